// The home data folder and the start-up log.
#include "homehost.h"
#include "homelog.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These tests check which folder the home page uses for its data, what is written to the log
// there, and which page files are accepted. The folder comes from an environment variable or, when
// that is empty or refused, from a default. The variable and the log clock are shared by the whole
// process, so tests that set them hold a guard that clears both. A fixed clock makes the log lines
// predictable, so whole files can be compared as text.
QString readLog(const QString& folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral("home-host.log")));
    // A missing log gives a marker, so it cannot be mistaken for an empty one. The file is opened
    // without text mode, which keeps the carriage returns the tests compare.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<none>");
    return QString::fromLatin1(f.readAll());
}

// The variable is removed before asking, and stays removed. Call this before setting the variable
// for a test, or that setting is lost.
QString defaultFolder()
{
    qunsetenv("TOLM_HOME_DATA_DIR");
    return homeDataDirectory().path;
}

struct EnvGuard
{
    ~EnvGuard()
    {
        qunsetenv("TOLM_HOME_DATA_DIR");
        Vor_SetHomeLogClock(nullptr);
    }
};

TEST(HomeLog, LinesWithTheClockAndStartTruncates)
{
    EnvGuard guard;
    const QString dir = korvo_test::freshDir("homelog");
    // The mode is set explicitly because a folder that others can enter would be refused and the
    // log would land in the default folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    qputenv("TOLM_HOME_DATA_DIR", QFile::encodeName(dir));
    Vor_SetHomeLogClock([] { return QTime(9, 5, 3); });

    // The last argument starts the log afresh, and the calls without it append. Each line holds
    // the time, the event and the code as eight hex digits, and ends in CR LF.
    writeHomeHostLog("start", kHomeOk, true);
    writeHomeHostLog("page-ready", kHomeOk);
    writeHomeHostLog("navigation-blocked", kHomeAccessDenied);
    EXPECT_EQ(readLog(dir), QStringLiteral("09:05:03 start 0x00000000\r\n"
                                           "09:05:03 page-ready 0x00000000\r\n"
                                           "09:05:03 navigation-blocked 0x80070005\r\n"));

    Vor_SetHomeLogClock([] { return QTime(23, 59, 0); });
    // The three earlier lines must be gone after this second start.
    writeHomeHostLog("start", kHomeOk, true);
    EXPECT_EQ(readLog(dir), QStringLiteral("23:59:00 start 0x00000000\r\n"));
}

// The folder named by TOLM_HOME_DATA_DIR is taken only when it is the user's own private folder.
TEST(HomeLog, EnvironmentFolderOnlyWhenPrivate)
{
    EnvGuard guard;
    const QString fallback = defaultFolder();
    ASSERT_FALSE(fallback.isEmpty());
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/HomeData")));
    const QString root = korvo_test::freshDir("homedata");

    const QString priv = root + QStringLiteral("/private");
    ASSERT_EQ(::mkdir(QFile::encodeName(priv).constData(), 0700), 0);
    const QString open = root + QStringLiteral("/open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    // The mode given to mkdir is reduced by the process umask, so chmod sets the exact 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    // The link points to the folder that passes on its own, so being a link is the only ground for
    // refusing it.
    const QString link = root + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(priv).constData(), QFile::encodeName(link).constData()), 0);
    const QString file = root + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    // Neither of the two levels exists yet, so the call has to create the parent as well.
    const QString missing = root + QStringLiteral("/new/deeper");

    // An empty variable leaves both flags false: the default folder is used, but nothing counts as
    // refused.
    struct Case
    {
        QString value;
        bool used;
        bool refused;
    };
    const Case cases[] = {
        {QString(), false, false}, {priv, true, false},  {open, false, true},
        {link, false, true},       {file, false, true}, {missing, true, false},
    };
    for (const Case& c : cases) {
        if (c.value.isEmpty())
            qputenv("TOLM_HOME_DATA_DIR", QByteArray());
        else
            qputenv("TOLM_HOME_DATA_DIR", QFile::encodeName(c.value));
        const HomeDataFolder got = homeDataDirectory();
        EXPECT_EQ(got.path, c.used ? c.value : fallback) << c.value.toStdString();
        EXPECT_EQ(got.refused, c.refused) << c.value.toStdString();
    }
    // The missing folder was made private.
    struct stat st;
    // lstat does not follow links, so it describes the path itself. The mask 07777 also takes in
    // the set-id and sticky bits, which must be off.
    ASSERT_EQ(::lstat(QFile::encodeName(missing).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Another user's folder is refused too (only the superuser can make one here).
    if (::geteuid() == 0) {
        const QString foreign = root + QStringLiteral("/foreign");
        ASSERT_EQ(::mkdir(QFile::encodeName(foreign).constData(), 0700), 0);
        // The mode stays 0700, so the owner is the only difference from the accepted folder.
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        qputenv("TOLM_HOME_DATA_DIR", QFile::encodeName(foreign));
        EXPECT_TRUE(homeDataDirectory().refused);
    }
}

// A refused folder is noted in the log of the folder used instead; the log of a start that gives up
// names why.
TEST(HomeLog, StartThatGivesUpSaysWhy)
{
    EnvGuard guard;
    const QString fallback = defaultFolder();
    const QString open = korvo_test::freshDir("homedata-open");
    // A folder open to everyone forces the refusal, while the page set below does not exist, so
    // the start must also fail.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    qputenv("TOLM_HOME_DATA_DIR", QFile::encodeName(open));
    Vor_SetHomeLogClock([] { return QTime(9, 5, 3); });

    CHomeWebView host;
    host.setPageResource(QStringLiteral(":/home/missing.html"));
    QWidget owner;
    EXPECT_FALSE(host.start(&owner));
    EXPECT_FALSE(host.isReady());
    // The browser engine is checked before the page, so a build without it reports that and never
    // gets as far as the missing page.
    const QString last = Vor_HomeWebEngineBuilt() ? QStringLiteral("09:05:03 html-resource 0x80004005\r\n")
                                                  : QStringLiteral("09:05:03 webengine-unavailable 0x80070002\r\n");
    EXPECT_EQ(readLog(fallback), QStringLiteral("09:05:03 start 0x00000000\r\n"
                                                "09:05:03 home-data-refused 0x80070005\r\n") +
                                     last);
    // The refused folder must stay untouched, even by the line that reports the refusal.
    EXPECT_FALSE(QFileInfo::exists(QDir(open).filePath(QStringLiteral("home-host.log"))));
}

TEST(HomeLog, PageResourceLimits)
{
    const QString dir = korvo_test::freshDir("homepage");
    // The file object is destroyed when the lambda returns, which flushes and closes it, so the
    // loader reads complete contents from the returned path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_FALSE(loadHomePageResource(QStringLiteral(":/home/home.html")).isEmpty());
    EXPECT_EQ(loadHomePageResource(write("one", "x")), QByteArray("x"));
    EXPECT_TRUE(loadHomePageResource(write("empty", QByteArray())).isEmpty());
    // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte. The next case ends
    // after two bytes of a three-byte sequence. Either one rejects the whole page.
    EXPECT_TRUE(loadHomePageResource(write("bad", QByteArray("<p>\xC3\x28</p>"))).isEmpty());
    EXPECT_TRUE(loadHomePageResource(write("cut", QByteArray("<p>\xE4\xB8"))).isEmpty());
    // 0x1FFFFF is 2097151 bytes, the largest size accepted. One byte more gives 2 MiB and an empty
    // result.
    EXPECT_EQ(loadHomePageResource(write("max", QByteArray(0x1FFFFF, 'a'))).size(), 0x1FFFFF);
    EXPECT_TRUE(loadHomePageResource(write("big", QByteArray(0x200000, 'a'))).isEmpty());
    EXPECT_TRUE(loadHomePageResource(dir + QStringLiteral("/none")).isEmpty());
}

} // namespace

namespace {

// The browser engine ends the whole process when it runs as the superuser with its sandbox on:
// then the home page does not start and the legacy page shows.
TEST(HomeLog, SuperuserWithTheSandboxOnDoesNotStartTheBrowser)
{
    if (::geteuid() != 0 || !Vor_HomeWebEngineBuilt())
        GTEST_SKIP() << "only the superuser in a build with the browser meets this";
    EnvGuard guard;
    const QString folder = defaultFolder();
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull tests below rely on this to restore only what was set.
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    Vor_SetHomeLogClock([] { return QTime(9, 5, 3); });
    CHomeWebView host;
    QWidget owner;
    const bool started = host.start(&owner);
    // The variables are put back before the checks, so a failing check cannot leave later tests
    // with a changed sandbox setting.
    if (!sandbox.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
    if (!flags.isNull())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    EXPECT_FALSE(started);
    EXPECT_EQ(host.page(), nullptr);
    // The log gives the same reason and code as a build without the browser engine.
    EXPECT_EQ(readLog(folder), QStringLiteral("09:05:03 start 0x00000000\r\n"
                                              "09:05:03 webengine-unavailable 0x80070002\r\n"));
}

} // namespace
