// One instance per user, over real sockets in a private runtime folder.
#include "singleinstance.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString korvoProgram()
{
    return QStringLiteral(KORVO_BINARY_DIR "/bin/korvo");
}

// A private runtime folder of this test, for this process and the programs it starts.
struct Instance : ::testing::Test
{
    QString runtime;
    QString work;
    // The process's own runtime folder, back in place for the tests that come after.
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    void SetUp() override
    {
        runtime = korvo_test::freshDir("runtime");
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        work = korvo_test::freshDir("work");
    }
    void TearDown() override
    {
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QProcessEnvironment childEnv() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }
    // Runs the event loop until the condition holds or the time is up.
    template <typename F>
    static bool waitFor(F cond, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}
}

TEST(InstanceMessage, EncodesAbsolutePathsAndRefusesMalformedOnes)
{
    const QStringList paths = {QStringLiteral("/数据/一.pld"), QStringLiteral("/tmp/b c.jgd")};
    QStringList back;
    const QByteArray msg = CVor_SingleInstance::encode(paths);
    ASSERT_TRUE(CVor_SingleInstance::decode(msg, &back));
    EXPECT_EQ(back, paths);
    // No paths is a message too: the window comes to the front.
    ASSERT_TRUE(CVor_SingleInstance::decode(CVor_SingleInstance::encode({}), &back));
    EXPECT_TRUE(back.isEmpty());
    // Wrong magic, a length that does not match, a length beyond 64 KiB.
    QByteArray bad = msg;
    bad[0] = 'X';
    EXPECT_FALSE(CVor_SingleInstance::decode(bad, &back));
    EXPECT_FALSE(CVor_SingleInstance::decode(msg.left(msg.size() - 1), &back));
    QByteArray huge("KVO1\x01\x00\x01\x00", 8);
    EXPECT_FALSE(CVor_SingleInstance::decode(huge, &back));
    // Beyond 64 KiB the remaining paths stay behind and are named.
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("/very/long/folder/name/for/the/test/file%1.pld").arg(i, 5, 10, QLatin1Char('0')));
    QStringList dropped;
    const QByteArray capped = CVor_SingleInstance::encode(many, &dropped);
    EXPECT_LE(capped.size(), 8 + CVor_SingleInstance::kMaxPayload);
    ASSERT_TRUE(CVor_SingleInstance::decode(capped, &back));
    EXPECT_FALSE(dropped.isEmpty());
    EXPECT_EQ(back.size() + dropped.size(), many.size());
}

TEST_F(Instance, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    CVor_SingleInstance first(QStringLiteral("korvo"));
    ASSERT_EQ(first.start({}), CVor_SingleInstance::Primary);
    EXPECT_EQ(modeOf(first.folder()), 0700u);
    EXPECT_EQ(first.folder(), runtime + QStringLiteral("/korvo"));
    QSignalSpy received(&first, &CVor_SingleInstance::filesReceived);

    QProcess second;
    second.setProcessEnvironment(childEnv());
    second.setWorkingDirectory(work);
    second.start(korvoProgram(), {QStringLiteral("x.pld")});
    ASSERT_TRUE(second.waitForStarted(60000));
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    // The second start may end as soon as its message is written; the first reads it when its
    // event loop next runs.
    waitFor([&] { return received.size() >= 1; }, 120000);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{QDir(work).absoluteFilePath(QStringLiteral("x.pld"))});
}

TEST_F(Instance, AnotherUserGetsNoAnswer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a peer as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    CVor_SingleInstance first(QStringLiteral("korvo"));
    ASSERT_EQ(first.start({}), CVor_SingleInstance::Primary);
    QSignalSpy received(&first, &CVor_SingleInstance::filesReceived);
    QSignalSpy refused(&first, &CVor_SingleInstance::peerRefused);
    const QByteArray sock = QFile::encodeName(first.socketPath());
    const QByteArray msg = CVor_SingleInstance::encode({QStringLiteral("/tmp/evil.pld")});

    // Twice: through the private folder as it is (nobody cannot even reach the socket), and with
    // the folder and socket opened to everyone, so only the peer check stands in the way.
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened);
        if (opened) {
            ::chmod(QFile::encodeName(QFileInfo(runtime).absolutePath()).constData(), 0711);
            ::chmod(QFile::encodeName(runtime).constData(), 0711);
            ::chmod(QFile::encodeName(first.folder()).constData(), 0711);
            ::chmod(sock.constData(), 0777);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: drop to nobody, connect, send, and wait until the server ends the
            // connection. Exit 0: it ended without an answer; 1: an answer came; 2: the server
            // kept the connection open for a minute. The server may close before or while the
            // message is written: that write fails (no SIGPIPE) and counts as no answer.
            ::signal(SIGPIPE, SIG_IGN);
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, sock.constData(), sizeof(addr.sun_path) - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
                ::_exit(0);
            if (::send(fd, msg.constData(), size_t(msg.size()), MSG_NOSIGNAL) < 0)
                ::_exit(0);
            pollfd p = {fd, POLLIN, 0};
            char answer = 0;
            if (::poll(&p, 1, 60000) <= 0)
                ::_exit(2);
            ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);
        }
        int status = -1;
        ASSERT_TRUE(waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 120000));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        if (opened) {
            EXPECT_GE(refused.size(), 1);
        }
    }
    EXPECT_EQ(received.size(), 0);

    // The owner is still served.
    QLocalSocket own;
    own.connectToServer(first.socketPath());
    ASSERT_TRUE(own.waitForConnected(30000));
    own.write(CVor_SingleInstance::encode({QStringLiteral("/tmp/own.pld")}));
    ASSERT_TRUE(waitFor([&] { return received.size() == 1; }, 60000));
}

TEST_F(Instance, AfterTheFirstIsKilledTheNextStartServes)
{
    QProcess first;
    QProcessEnvironment env = childEnv();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(work);
    first.start(korvoProgram(), {});
    ASSERT_TRUE(first.waitForStarted(60000));
    const QString sock = runtime + QStringLiteral("/korvo/instance.sock");
    const QString lock = runtime + QStringLiteral("/korvo/instance.lock");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(sock); }, 120000)) << "the first instance never served";
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(60000));
    // Its lock file and socket are left behind.
    EXPECT_TRUE(QFileInfo::exists(lock));

    CVor_SingleInstance next(QStringLiteral("korvo"));
    EXPECT_EQ(next.start({}), CVor_SingleInstance::Primary);
    QSignalSpy received(&next, &CVor_SingleInstance::filesReceived);
    QLocalSocket client;
    client.connectToServer(next.socketPath());
    ASSERT_TRUE(client.waitForConnected(30000));
    client.write(CVor_SingleInstance::encode({QStringLiteral("/a.pld")}));
    ASSERT_TRUE(waitFor([&] { return received.size() == 1; }, 60000));
}

TEST_F(Instance, AFolderOfAnotherOwnerIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder away";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString dir = runtime + QStringLiteral("/korvo");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_TRUE(CVor_SingleInstance::privateFolder(QStringLiteral("korvo")).isEmpty());
    CVor_SingleInstance guard(QStringLiteral("korvo"));
    EXPECT_EQ(guard.start({}), CVor_SingleInstance::Alone);
}
