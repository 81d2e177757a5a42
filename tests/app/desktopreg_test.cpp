// The program's file types, entry and icons on the desktop, written into private XDG folders.
#include "appicons.h"
#include "codec.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "shellfiletypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

// A file that cannot be opened gives an empty array, so the checks on its content fail without a
// separate test for its existence.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The code stays -1 when the tool is missing or does not finish in time, which sets that apart
// from a tool that ran and reported an error.
struct ToolRun
{
    int code = -1;
    QString out;
};

// Runs a desktop tool with the test's own XDG folders.
ToolRun runTool(const QString& tool, const QStringList& args, const QString& home)
{
    ToolRun r;
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    // Names a folder that is not there. Left empty, the variable would fall back to the system's
    // data folders, and types installed there could answer in place of the ones under test.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/none"));
    env.insert(QStringLiteral("HOME"), home);
    // Without the desktop's name xdg-mime does not hand the query to the tools of the desktop the
    // test happens to run on.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    // Trimmed because the tools end their answer with a line break and the tests compare whole
    // strings.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return r;
}

// The types the MIME package declares: extension -> (type, Chinese comment).
std::map<QString, std::pair<QString, QString>> packageTypes(const QByteArray& xml)
{
    // Type, comment and extension come from separate elements, so they are collected while a
    // mime-type element is open and stored at its end. The reader is at its end after an XML error
    // too, so broken input gives the types read up to there.
    std::map<QString, std::pair<QString, QString>> types;
    QXmlStreamReader r(xml);
    QString type, comment, ext;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("mime-type")) {
            type = r.attributes().value(QLatin1String("type")).toString();
            // Cleared at each new type, so one without a Chinese comment or a glob does not
            // inherit those of the type before.
            comment.clear();
            ext.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("comment") &&
                   r.attributes().value(QLatin1String("xml:lang")) == QLatin1String("zh_CN")) {
            comment = r.readElementText();
        } else if (r.isStartElement() && r.name() == QLatin1String("glob")) {
            // Drops the star: *.pld becomes .pld, the form in which the document templates give
            // their extension.
            ext = r.attributes().value(QLatin1String("pattern")).toString().mid(1);
        } else if (r.isEndElement() && r.name() == QLatin1String("mime-type")) {
            types[ext] = {type, comment};
        }
    }
    return types;
}

}  // namespace

TEST(DesktopExec, QuotesWhatTheKeyReserves)
{
    // Two layers of escaping meet here. Inside quotes the Exec key wants a backslash before $, a
    // quote or a backslash, and the entry file then doubles each backslash. So $ becomes \$ and is
    // written \\$, and one backslash is written as four. The C++ literals double them once more. A
    // percent sign is doubled, as a single one starts a field code, and needs no quotes.
    struct Case
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/lib/korvo/korvo", "/usr/lib/korvo/korvo"},
        {"/home/u/my apps/korvo", "\"/home/u/my apps/korvo\""},
        {"/opt/a$b/korvo", "\"/opt/a\\\\$b/korvo\""},
        {"/opt/q\"t/korvo", "\"/opt/q\\\\\"t/korvo\""},
        {"/opt/back\\slash/korvo", "\"/opt/back\\\\\\\\slash/korvo\""},
        {"/opt/100%/korvo", "/opt/100%%/korvo"},
        {"/opt/new\nline/korvo", "\"/opt/new\\nline/korvo\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vor_DesktopExecArgument(QString::fromUtf8(c.path)).toStdString(), c.exec) << c.path;
}

TEST(DesktopRegistration, TheDesktopKnowsTheFilesAndOpensThemWithTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    // The first registration into an empty folder, so the entry and the MIME package must both be
    // among the files written.
    const CVor_DesktopRegistration r = Vor_RegisterKorvoFileTypes(root);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.written.contains(QStringLiteral("applications/korvo.desktop")));
    EXPECT_TRUE(r.written.contains(QStringLiteral("mime/packages/korvo.xml")));

    // The entry is valid and starts this program by its absolute path.
    const QString entry = root + QStringLiteral("/applications/korvo.desktop");
    const ToolRun validate = runTool(QStringLiteral("desktop-file-validate"), {entry}, root);
    // Without the tool the test fails here and does not skip.
    ASSERT_NE(validate.code, -1) << "desktop-file-validate is not installed";
    EXPECT_EQ(validate.code, 0) << validate.out.toStdString();
    const QByteArray text = readAll(entry);
    // The line breaks at both ends make the match cover a whole line, so a longer path or another
    // key does not pass.
    const QByteArray exec =
        "\nExec=" + Vor_DesktopExecArgument(QCoreApplication::applicationFilePath()).toUtf8() + " %F\n";
    EXPECT_TRUE(text.contains(exec)) << text.toStdString();
    EXPECT_TRUE(text.contains("\nIcon=korvo\n"));

    // The database the desktop's tool made answers each type for a sample file, and the program is
    // the application for each.
    ASSERT_TRUE(r.toolsRun.contains(QStringLiteral("update-mime-database")));
    const QByteArray globs = readAll(root + QStringLiteral("/mime/globs2"));
    const std::pair<const char*, const char*> types[] = {{"pld", "application/x-korvo-pld"},
                                                         {"jgd", "application/x-korvo-jgd"},
                                                         {"ylb", "application/x-korvo-ylb"}};
    for (const auto& [ext, type] : types) {
        EXPECT_TRUE(globs.contains(QByteArray(":") + type + ":*." + ext)) << type;
        const QString sample = root + QStringLiteral("/样例.") + QLatin1String(ext);
        QFile f(sample);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The three samples have the same content, so only their extension can tell the types
        // apart.
        f.write("VEXA");
        f.close();
        const ToolRun filetype = runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), sample}, root);
        ASSERT_NE(filetype.code, -1) << "xdg-mime is not installed";
        EXPECT_EQ(filetype.out, QLatin1String(type)) << ext;
        const ToolRun app = runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(type)}, root);
        EXPECT_EQ(app.out, QStringLiteral("korvo.desktop")) << type;
    }

    // The program's icon and the document icons at every theme size.
    for (KorvoIcon icon : kKorvoIcons)
        for (int size : kKorvoIconSizes) {
            // The size fills both places in the folder name, as in
            // icons/hicolor/48x48/apps/korvo.png.
            const QString png = QStringLiteral("%1/icons/hicolor/%2x%2/%3/%4.png")
                                    .arg(root).arg(size).arg(Vor_KorvoIconContext(icon), Vor_KorvoIconName(icon));
            const QImage img(png);
            ASSERT_FALSE(img.isNull()) << png.toStdString();
            EXPECT_EQ(img.size(), QSize(size, size));
            // The middle has to be nearly opaque, 255 being the full value, so an empty picture of
            // the right size does not pass.
            EXPECT_GT(qAlpha(img.pixel(size / 2, size / 2)), 200) << png.toStdString();
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "the corner stays transparent: " << png.toStdString();
        }

    // A second start finds everything in place and writes nothing.
    const QDateTime stamp = QFileInfo(entry).lastModified();
    const CVor_DesktopRegistration again = Vor_RegisterKorvoFileTypes(root);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.written.isEmpty()) << again.written.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(again.toolsRun.isEmpty());
    // The time of the file shows a rewrite even if the result did not report it.
    EXPECT_EQ(QFileInfo(entry).lastModified(), stamp);

    // A program at another place, or a lost icon, brings the copies up to date.
    CVor_DesktopFiles moved = Vor_KorvoDesktopFiles(QStringLiteral("/opt/柯沃 算料/korvo"));
    // Same folder, other program path: the entry is out of date and must be written again. The new
    // path has a blank in it, so it appears in quotes in the entry.
    const CVor_DesktopRegistration third = Vor_RegisterDesktopFiles(moved, root);
    EXPECT_TRUE(third.written.contains(QStringLiteral("applications/korvo.desktop")));
    EXPECT_TRUE(readAll(entry).contains(QByteArray(u8"\nExec=\"/opt/柯沃 算料/korvo\" %F\n")));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/icons/hicolor/48x48/apps/korvo.png")));
    // Uses the same files as the call before, so the lost icon is what there is to repair. The
    // result names the icons as one item and not file by file.
    const CVor_DesktopRegistration fourth = Vor_RegisterDesktopFiles(moved, root);
    EXPECT_TRUE(fourth.written.contains(QStringLiteral("icons")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/icons/hicolor/48x48/apps/korvo.png")));
}

TEST(DesktopRegistration, MissingDesktopToolsNeverFailIt)
{
    QTemporaryDir home, emptyPath;
    ASSERT_TRUE(home.isValid() && emptyPath.isValid());
    const QByteArray path = qgetenv("PATH");
    // A PATH that holds only an empty folder hides the desktop tools. It is restored straight
    // after the call, before the checks.
    qputenv("PATH", emptyPath.path().toUtf8());
    const CVor_DesktopRegistration r = Vor_RegisterKorvoFileTypes(home.path());
    qputenv("PATH", path);
    // The tools only refresh what the desktop derives from the files. Registration counts as done
    // without them, and the entry and the package are written all the same.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.toolsRun.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/applications/korvo.desktop")));
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/mime/packages/korvo.xml")));
}

TEST(DesktopRegistration, TheStartRegistersEveryDocumentTemplate)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // The start of the program registers its types in the user's data folder, so that folder is
    // moved to a temporary one before the application object exists.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    PromptRecorder rec;
    {
        // The block makes the application end while the variable still points to the temporary
        // folder; only then is the old value put back.
        CMykorvoApp app;
        ASSERT_TRUE(app.InitInstance({}));
        // Every document kind's extension is registered under its file-type name.
        const auto types = packageTypes(readAll(home.path() + QStringLiteral("/mime/packages/korvo.xml")));
        int kinds = 0;
        for (const auto& t : app.GetDocTemplates()) {
            // The extension comes with its dot, like the keys of packageTypes. Templates without
            // one have no file type to register and are passed over.
            const QString ext = Vor_ToQString(t->GetDocString(CDocTemplate::filterExt));
            if (ext.isEmpty())
                continue;
            ++kinds;
            const auto it = types.find(ext);
            ASSERT_NE(it, types.end()) << ext.toStdString();
            // The Chinese comment in the package is what the desktop shows for a file, so it has
            // to be the template's registered type name.
            EXPECT_EQ(it->second.second, Vor_ToQString(t->GetDocString(CDocTemplate::regFileTypeName)));
            // Without its dot the extension ends the type's name: .pld gives
            // application/x-korvo-pld.
            EXPECT_EQ(it->second.first, QStringLiteral("application/x-korvo-") + ext.mid(1));
        }
        // Keeps the loop from passing without having checked anything, should the templates be
        // missing or lose their extensions.
        EXPECT_EQ(kinds, 3);
        EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/applications/korvo.desktop")));
        EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/icons/hicolor/256x256/apps/korvo.png")));
    }
    qputenv("XDG_DATA_HOME", data);
}
