/*
 * Turns two shipped resources into the set of files that is registered with the desktop. The
 * desktop entry is rewritten line by line for the running program, the MIME package passes through
 * unchanged, and the icons travel as a list of relative names plus a callback that writes them.
 * The appId is filled in after both resources have been read, so an empty one tells the
 * registering function to stop.
 */
#include "shellfiletypes.h"

#include "appicons.h"
#include "appnames.h"
#include "codec.h"
#include "folders.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// A resource that is not found, cannot be opened or has no content gives an empty array, so one
// isEmpty() test covers all three.
QByteArray readResource(const char* relative)
{
    const CString path = Vor_FindResource(relative);
    if (path.IsEmpty())
        return {};
    QFile f(Vor_ToQString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

CVor_DesktopFiles Vor_KorvoDesktopFiles(const QString& program)
{
    CVor_DesktopFiles files;
    const QByteArray shipped = readResource("desktop/korvo.desktop");
    const QByteArray package = readResource("desktop/korvo-mime.xml");
    if (shipped.isEmpty() || package.isEmpty())
        return files;

    // The shipped entry starts the program from the PATH; the user's copy names this program, and
    // carries the version that wrote it so that a new version writes its own.
    QList<QByteArray> lines = shipped.split('\n');
    // Text that ends in a newline splits into one extra empty piece: "a\nb\n" gives "a", "b" and
    // "". Left in, it would become a blank line before the version line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray entry;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Exec="))
            entry += "Exec=" + Vor_DesktopExecArgument(program).toUtf8() + " %F\n";
        else if (!line.startsWith("X-Korvo-Version="))
            entry += line + '\n';
    }
    // Any version line of the shipped entry was skipped in the loop, so this is the single one in
    // the result.
    entry += QStringLiteral("X-Korvo-Version=%1.%2.%3.%4\n")
                 .arg(kVersion[0]).arg(kVersion[1]).arg(kVersion[2]).arg(kVersion[3]).toUtf8();

    files.appId = QStringLiteral("korvo");
    files.desktopEntry = entry;
    files.mimePackage = package;
    files.writeIcons = [](const QString& folder) { return Vor_WriteKorvoIconTheme(folder); };
    for (KorvoIcon icon : kKorvoIcons) {
        const QString name = Vor_KorvoIconName(icon);
        const QString ctx = Vor_KorvoIconContext(icon);
        // The one size fills both places of %1: 48 would give hicolor/48x48/<context>/<name>.png.
        for (int size : kKorvoIconSizes)
            files.iconFiles << QStringLiteral("hicolor/%1x%1/%2/%3.png").arg(size).arg(ctx, name);
        files.iconFiles << QStringLiteral("hicolor/scalable/%1/%2.svg").arg(ctx, name);
    }
    return files;
}

CVor_DesktopRegistration Vor_RegisterKorvoFileTypes(const QString& dataHome)
{
    const CVor_DesktopFiles files = Vor_KorvoDesktopFiles(QCoreApplication::applicationFilePath());
    if (files.appId.isEmpty()) {
        CVor_DesktopRegistration r;
        r.ok = false;
        return r;
    }
    return Vor_RegisterDesktopFiles(files, dataHome);
}
