#include "gditext.h"

#include "codec.h"

#include <cstring>

QString gdiToQString(const char* text, int count)
{
    if (!text || count == 0)
        return QString();
    if (count < 0)
        count = int(std::strlen(text));
    // The user-defined area of code page 936 comes out in the private-use area (0xAAA1 -> U+E000).
    return Vor_ToQString(CString(text, count));
}

std::string gdiToUtf8(const char* text, int count)
{
    return gdiToQString(text, count).toStdString();
}
