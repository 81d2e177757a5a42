// Command 32998: the system shape library downloaded from a local HTTPS server of our own.
#include "update/libupdate.h"
#include "update/updatejob.h"

#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "promptrecorder.h"
#include "testserver.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace UpdateCheck;
using update_test::Answer;
using update_test::Request;
using update_test::Server;
using update_test::response;

namespace {

// The tests append bare file names to this path, so it has to end with a separator.
QString userFolder()
{
    return Vor_ToQString(Vor_UserDataPath());
}

// A file that can't be opened reads as "<missing>", which keeps it apart from an existing empty
// file and makes a comparison with library bytes fail.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A system library of the given version with one empty sub-library, as stored.
QByteArray libraryBytes(int major, int minor, int build)
{
    const QString path = korvo_test::freshDir("made") + QStringLiteral("/lib.vlb");
    CVor_ModelRecordMainLib lib;
    lib.setVer(major, minor, build);
    lib.AddNewSubLib("测试", CVor_ModelRecordMainLib::SYSTEM_PART);
    // EXPECT instead of ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(lib.saveLib(Vor_FromQString(path), CVor_ModelRecordMainLib::SYSTEM_PART), 1);
    return readAll(path);
}

struct LibraryUpdate : ::testing::Test
{
    void SetUp() override
    {
        savedHosts = allowedHosts();
        certFolder = korvo_test::freshDir("certs");
        // The server comes first: its port is known only once it listens, and the allowed host
        // entry and both URLs contain that port.
        server = std::make_unique<Server>(true, certFolder);
        setAllowedHosts({server->authority()});
        setExtraCaCertificates({update_test::certs(certFolder).ca});
        CVor_LibraryUpdate::setUrls(server->url(QStringLiteral("/vexa/versionlib.txt")),
                                    server->url(QStringLiteral("/download/")));
        // The installed library: 3.2.1.
        installed = libraryBytes(3, 2, 1);
        QFile::remove(target());
        // A backup left by an earlier test would fail the checks that no backup was made.
        QFile::remove(backup());
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(installed);
        f.close();
        // The handler reads the two answers when a request comes in, so a test can set or change
        // them after SetUp and between runs.
        server->setHandler([this](const Request& q) -> Answer {
            if (q.target == "/vexa/versionlib.txt")
                return versionAnswer;
            // The library is requested under an .exe name but stored as .vlb; the body is the
            // library file itself.
            if (q.target == "/download/ZAvudUrereDad.exe")
                return libraryAnswer;
            return Answer(response(404, "<html>404</html>"));
        });
    }
    // Hosts, certificates, hook and size cap are set through static or free functions and outlast
    // the fixture, so they are put back here. The wait gives workers up to three seconds to end
    // while the server still exists, since the members go only after TearDown.
    void TearDown() override
    {
        setAllowedHosts(savedHosts);
        setExtraCaCertificates({});
        CVor_LibraryUpdate::setReplaceStepHook(nullptr);
        // Has to equal the built-in default, or TheDefaultCapIsThirtyTwoMebibytes would depend on
        // which tests ran before it.
        CVor_LibraryUpdate::setMaxLibraryBytes(32 << 20);
        EXPECT_TRUE(waitForWorkers(3000));
    }
    static QString target() { return userFolder() + QStringLiteral("ZAvudUrereDad.vlb"); }
    static QString backup() { return userFolder() + QStringLiteral("ZAvudUrereDad.bak"); }

    // Runs the command to its message; the message shown.
    QString run()
    {
        CVor_LibraryUpdate update;
        QString text;
        bool done = false;
        update.onFinished = [&](const QString& t) {
            text = t;
            done = true;
        };
        EXPECT_TRUE(update.start());
        // A start while the command is running is refused with false and must not disturb the
        // first one.
        EXPECT_FALSE(update.start());
        QElapsedTimer t;
        t.start();
        // qWait keeps the event loop going, which the server needs to answer at all. After six
        // seconds the run counts as failed instead of hanging.
        while (!done && t.elapsed() < 6000)
            QTest::qWait(10);
        EXPECT_TRUE(done);
        // No copy of the version file may stay in the user folder, whatever the outcome.
        EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("versionlib.ini")));
        return text;
    }
    // Asks the program for the version of the installed library, so a file with the right bytes
    // that can't be read as a library fails too.
    static void expectVersion(int major, int minor, int build)
    {
        int a = 0, b = 0, c = 0;
        getSysLibVer(a, b, c);
        EXPECT_EQ(a, major);
        EXPECT_EQ(b, minor);
        EXPECT_EQ(c, build);
    }

    QStringList savedHosts;
    QString certFolder;
    std::unique_ptr<Server> server;
    // The exact bytes of the 3.2.1 library, the reference for both an untouched target and a
    // correct backup.
    QByteArray installed;
    Answer versionAnswer, libraryAnswer;
    PromptRecorder rec;
};

} // namespace

TEST_F(LibraryUpdate, NotNewer)
{
    // Installed is 3.2.1. The first text is equal, the second is older (3.2.0) and has its section
    // and keys in lower case, and in the third the major number 2 is below 3, so the absent keys
    // make no difference.
    for (const char* published : {"[Version]\nVer1=3\nVer2=2\nVer3=1\n", "[version]\nver1=3\nver2=2\nver3=0\n",
                                  "[Version]\nVer1=2\n"}) {
        versionAnswer = Answer(response(200, published));
        EXPECT_EQ(run(), QStringLiteral("目前钢筋大样库没有更新")) << published;
        EXPECT_EQ(readAll(target()), installed);
    }
    ASSERT_FALSE(rec.prompts().empty());
    EXPECT_EQ(Vor_ToQString(rec.prompts().back().text), QStringLiteral("目前钢筋大样库没有更新"));
    EXPECT_EQ(rec.prompts().back().type, UINT(MB_OK));
    // Only the version file was asked for.
    for (const Request& q : server->requests())
        EXPECT_EQ(q.target, "/vexa/versionlib.txt");
}

TEST_F(LibraryUpdate, NewerReplacesAndKeepsTheOld)
{
    versionAnswer = Answer(response(200, "[Version]\r\nVer1=3\r\nVer2=2\r\nVer3=2\r\n"));
    const QByteArray fresh = libraryBytes(3, 2, 2);
    libraryAnswer = Answer(response(200, fresh));
    EXPECT_EQ(run(), QStringLiteral("钢筋大样库更新成功"));
    EXPECT_EQ(readAll(target()), fresh);
    EXPECT_EQ(readAll(backup()), installed);
    expectVersion(3, 2, 2);
    // A second update replaces the backup; a missing key takes its default (Ver3 = 1).
    versionAnswer = Answer(response(200, "[Version]\nVer1=4\nVer2=0\n"));
    // Has to be 4.0.1: the published text has no Ver3, which counts as 1, and a library whose
    // version differs from the published one is refused.
    const QByteArray fourth = libraryBytes(4, 0, 1);
    libraryAnswer = Answer(response(200, fourth));
    EXPECT_EQ(run(), QStringLiteral("钢筋大样库更新成功"));
    EXPECT_EQ(readAll(target()), fourth);
    // The backup is now 3.2.2, the library just replaced, and no longer the 3.2.1 from the start.
    EXPECT_EQ(readAll(backup()), fresh);
    EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("ZAvudUrereDad.new")));
}

TEST_F(LibraryUpdate, BadDownloadsLeaveTheInstalledLibrary)
{
    versionAnswer = Answer(response(200, "[Version]\nVer1=3\nVer2=2\nVer3=2\n"));
    CVor_LibraryUpdate::setMaxLibraryBytes(4096);
    // With the cap at 4096, "oversized" sends 5000 bytes without a length, so the excess shows
    // only while reading. "announced too large" sends headers alone and stays open, so the refusal
    // can't wait for a body. "wrong version" delivers 3.2.3 where 3.2.2 was published. "cut short"
    // promises 3000 bytes, then closes after one library.
    struct Case
    {
        const char* name;
        Answer answer;
    } cases[] = {
        {"404 page", Answer(response(404, "<html>not found</html>"))},
        {"200 page", Answer(response(200, "<html>not found</html>"))},
        {"oversized", Answer(response(200, QByteArray(5000, 'x'), {}, false))},
        {"announced too large", Answer("HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\n", true)},
        {"wrong version", Answer(response(200, libraryBytes(3, 2, 3)))},
        {"empty", Answer(response(200, ""))},
        {"cut short", Answer("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close\r\n\r\n" +
                             libraryBytes(3, 2, 2))},
    };
    // Nothing is reset between the cases; each relies on the one before having left the folder as
    // it was.
    for (const Case& c : cases) {
        libraryAnswer = c.answer;
        EXPECT_EQ(run(), QStringLiteral("更新失败！原有钢筋大样库保持不变。")) << c.name;
        EXPECT_EQ(readAll(target()), installed) << c.name;
        EXPECT_FALSE(QFile::exists(backup())) << c.name;
        EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("ZAvudUrereDad.new"))) << c.name;
    }
    expectVersion(3, 2, 1);
}

TEST_F(LibraryUpdate, TheDefaultCapIsThirtyTwoMebibytes)
{
    // 32 << 20 is 33554432; the length announced below is 33554433, one byte over.
    EXPECT_EQ(CVor_LibraryUpdate::maxLibraryBytes(), 32 << 20);
    versionAnswer = Answer(response(200, "[Version]\nVer1=3\nVer2=2\nVer3=2\n"));
    libraryAnswer = Answer("HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\n", true);
    EXPECT_EQ(run(), QStringLiteral("更新失败！原有钢筋大样库保持不变。"));
    EXPECT_EQ(readAll(target()), installed);
}

TEST_F(LibraryUpdate, VersionFileFailure)
{
    // A failed version request has its own message, different from that of a failed library
    // download.
    versionAnswer = Answer(response(404, "<html>404</html>"));
    EXPECT_EQ(run(), QStringLiteral("网络连接失败！"));
    // A host off the list is never asked.
    setAllowedHosts({QStringLiteral("upd.example.net")});
    // Connections are counted as they are accepted, before TLS, so even an attempt that broke off
    // in the handshake would show.
    const int before = server->connections();
    EXPECT_EQ(run(), QStringLiteral("网络连接失败！"));
    EXPECT_EQ(server->connections(), before);
    EXPECT_EQ(readAll(target()), installed);
}

// Stopped at any point of the replacement, the library that loads is the old or the new one.
TEST_F(LibraryUpdate, InterruptedReplacement)
{
    versionAnswer = Answer(response(200, "[Version]\nVer1=3\nVer2=2\nVer3=2\n"));
    const QByteArray fresh = libraryBytes(3, 2, 2);
    libraryAnswer = Answer(response(200, fresh));
    for (int stopAt : {1, 2, 3}) {
        // Put back in every round, because a stop at step 3 leaves the new library in place.
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(installed);
        f.close();
        // Stopped: no message comes; wait until the replacement reached its step.
        bool reached = false;
        // Returning false stops the replacement at that step. For stopAt 2, step 1 returns true
        // and goes on, and step 2 sets the flag and stops.
        CVor_LibraryUpdate::setReplaceStepHook([&, stopAt](int s) {
            if (s == stopAt)
                reached = true;
            return s != stopAt;
        });
        CVor_LibraryUpdate update;
        ASSERT_TRUE(update.start());
        QElapsedTimer t;
        t.start();
        while (!reached && t.elapsed() < 6000)
            QTest::qWait(10);
        ASSERT_TRUE(reached) << stopAt;
        const QByteArray now = readAll(target());
        EXPECT_TRUE(now == installed || now == fresh) << stopAt;
        // Stops at steps 1 and 2 leave the old file under the target name; by step 3 the new one
        // has taken its place.
        EXPECT_EQ(now == fresh, stopAt == 3) << stopAt;
        CVor_ModelRecordMainLib lib;
        EXPECT_EQ(lib.loadLib("", CVor_ModelRecordMainLib::SYSTEM_PART), 1) << stopAt;
        int a = 0, b = 0, c = 0;
        lib.getVer(a, b, c);
        // Only the last number tells the two apart: 3.2.1 is the old library, 3.2.2 the new one.
        EXPECT_EQ(c, stopAt == 3 ? 2 : 1) << stopAt;
    }
}
