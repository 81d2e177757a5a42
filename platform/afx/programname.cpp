/*
 * One title literal serves both encodings; the folder name is a shorter literal.
 */
#include "programname.h"

#include "codec.h"

QString Vor_ProgramTitle()
{
    return QStringLiteral("柯沃算料表");
}

CString Vor_ProgramTitleText()
{
    return Vor_FromQString(Vor_ProgramTitle());
}

QString Vor_ProgramFolderName()
{
    return QStringLiteral("柯沃算料");
}
