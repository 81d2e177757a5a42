/*
 * Installs a program's desktop entry, MIME package and icons below a per-user data folder and
 * refreshes the desktop's caches for them. Registration compares each of the two text files with
 * its copy on disk, lets those results and a check for missing icons decide whether the icon tree
 * is rewritten, and runs the cache tools last, once the files they index are in place. A repeated
 * call with unchanged input and complete icons therefore writes nothing and starts no process. The
 * Exec quoting is separate: its result is text for a caller to put into the entry.
 */
#include "desktopreg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Writes `bytes` to `path` unless the file already holds exactly them. Answers 1 when written,
// 0 when unchanged, -1 on failure.
int syncFile(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        // The size test comes first, so a file of another length is not read at all.
        if (old.size() == bytes.size() && old.readAll() == bytes)
            return 0;
        old.close();
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return -1;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves the previous file whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return -1;
    return 1;
}

bool runTool(const QString& name, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(name);
    if (exe.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(exe, args);
    if (!p.waitForStarted(5000))
        return false;
    // Bounds how long the caller can block: up to 5 s for the start and 30 s for the run, then the
    // tool is killed and given 1 s to end.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // The exit code is not looked at: a tool that ends with an error code still counts as run, a
    // crashed one does not.
    return p.exitStatus() == QProcess::NormalExit;
}

}  // namespace

QString Vor_XdgDataHome()
{
    // A relative value is ignored, as the XDG base directory rules demand.
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

CVor_DesktopRegistration Vor_RegisterDesktopFiles(const CVor_DesktopFiles& files, const QString& dataHome)
{
    CVor_DesktopRegistration r;
    if (files.appId.isEmpty() || dataHome.isEmpty()) {
        r.ok = false;
        return r;
    }
    const QString root = QDir::cleanPath(dataHome);
    const auto sync = [&](const QString& relative, const QByteArray& bytes) {
        const int w = syncFile(root + QLatin1Char('/') + relative, bytes);
        if (w < 0)
            r.ok = false;
        else if (w > 0)
            r.written << relative;
        return w;
    };
    const QString entry = QStringLiteral("applications/%1.desktop").arg(files.appId);
    const QString package = QStringLiteral("mime/packages/%1.xml").arg(files.appId);
    const bool entryChanged = sync(entry, files.desktopEntry) != 0;
    const bool packageChanged = sync(package, files.mimePackage) != 0;

    bool iconsChanged = false;
    // An empty writeIcons means the caller has no icons to install.
    if (files.writeIcons) {
        const QString icons = root + QStringLiteral("/icons");
        bool missing = false;
        // Tests existence only; the contents of icons are not compared.
        for (const QString& f : files.iconFiles)
            if (!QFileInfo::exists(icons + QLatin1Char('/') + f)) {
                missing = true;
                break;
            }
        if (missing || entryChanged || packageChanged) {
            if (files.writeIcons(icons))
                iconsChanged = true;
            else
                r.ok = false;
            r.written << QStringLiteral("icons");
        }
    }

    if (packageChanged && runTool(QStringLiteral("update-mime-database"), {root + QStringLiteral("/mime")}))
        r.toolsRun << QStringLiteral("update-mime-database");
    if (entryChanged &&
        runTool(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), root + QStringLiteral("/applications")}))
        r.toolsRun << QStringLiteral("update-desktop-database");
    // -t lets the tool work on a hicolor folder without an index.theme, usual for a per-user one.
    if (iconsChanged && runTool(QStringLiteral("gtk-update-icon-cache"),
                                {QStringLiteral("-f"), QStringLiteral("-t"), QStringLiteral("-q"),
                                 root + QStringLiteral("/icons/hicolor")}))
        r.toolsRun << QStringLiteral("gtk-update-icon-cache");
    return r;
}

QString Vor_DesktopExecArgument(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : program)
        if (reserved.contains(c)) {
            quote = true;
            break;
        }
    QString arg;
    if (quote) {
        arg += QLatin1Char('"');
        for (QChar c : program) {
            // Inside double quotes these four still need a backslash: /opt/a$b becomes "/opt/a\$b"
            // here and "/opt/a\\$b" after the doubling below.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = program;
    }
    // The key is a string: its own escapes come on top of the quoting's, and a field code's '%'
    // is doubled.
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Must follow the backslash doubling, which would otherwise turn this \n into \\n.
    arg.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    arg.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return arg;
}
