// What the program installs for the desktop: its .desktop entry and the file types of its documents.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points into the source tree through a path set at build time, so both tests read the files there
// and need no installed program.
const QString kData = QStringLiteral(KORVO_SOURCE_DIR "/data/desktop");

// Returns an empty string when the tool is not on the PATH, which the tests take as a reason to
// skip.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromUtf8(name));
}
}

TEST(DesktopFiles, TheEntryValidates)
{
    const QString validate = tool("desktop-file-validate");
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess p;
    p.start(validate, {kData + QStringLiteral("/korvo.desktop")});
    // Also false when the tool could not be started, so the exit code below is that of a finished
    // run.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
    QFile f(kData + QStringLiteral("/korvo.desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The validator knows the format but not the program. The name and %F, by which the desktop
    // passes a list of files, are therefore checked here.
    EXPECT_TRUE(text.contains(QStringLiteral("Name=柯沃算料表")));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=korvo %F")));
}

TEST(DesktopFiles, TheMimePackageMapsTheThreeExtensions)
{
    const QString update = tool("update-mime-database");
    if (update.isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    QTemporaryDir prefix;
    const QString mime = prefix.path() + QStringLiteral("/mime");
    // The tool reads the packages folder below the directory it is given and writes its results
    // beside that folder. A temporary directory keeps the user's own database out of it.
    ASSERT_TRUE(QDir().mkpath(mime + QStringLiteral("/packages")));
    ASSERT_TRUE(QFile::copy(kData + QStringLiteral("/korvo-mime.xml"), mime + QStringLiteral("/packages/korvo-mime.xml")));
    QProcess p;
    p.start(update, {mime});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QFile globs(mime + QStringLiteral("/globs2"));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(globs.readAll());
    // A line in globs2 begins with a weight, as in 50:type:*.ext, so only the part after it is
    // looked for.
    for (const char* line : {"application/x-korvo-pld:*.pld", "application/x-korvo-jgd:*.jgd", "application/x-korvo-ylb:*.ylb"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // The .desktop entry claims exactly these types.
    QFile entry(kData + QStringLiteral("/korvo.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(entry.readAll())
                    .contains(QStringLiteral("MimeType=application/x-korvo-pld;application/x-korvo-jgd;application/x-korvo-ylb;")));
}
