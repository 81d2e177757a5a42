// The bridge's socket server and request loop, over real sockets with a C++ client.
#include "agentbridge.h"
#include "afxfile.h"
#include "bridgeclient.h"
#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgerequest.h"
#include "bridgeserver.h"
#include "bridgetext.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

using nlohmann::json;
using namespace bridge_test;

namespace {

// A fixed present in milliseconds. The hand-written request lines below repeat this number as
// their deadline, so the two must change together.
const qint64 kNow = 1765000000000;

// The process ID keeps test programs that run at the same time off each other's sockets. Within
// one process the same word gives the same name, which the second-server test uses; a forked child
// would get another name, so paths are built before fork().
std::string pipeName(const char* test)
{
    return std::string("t-") + test + "-" + std::to_string(getpid());
}

// Builds one request line with its newline. An empty `{}` passed as params arrives as JSON null
// and is turned into an empty object, since the server refuses other types. Without a deadline it
// takes 20 s from the real clock, inside the 30 s the server allows; tests that set a fixed clock
// must pass their own.
std::string request(const json& id, const std::string& method, const json& params = json::object(),
                    const json& deadline = json())
{
    json r = {{"id", id}, {"method", method}, {"params", params.is_null() ? json::object() : params}};
    r["deadline_ms"] = deadline.is_null() ? json(QDateTime::currentMSecsSinceEpoch() + 20000) : deadline;
    return r.dump() + "\n";
}

// Without a newline, find() gives npos and the whole text is parsed. Bytes that are no JSON, also
// an empty reply, make parse() throw and fail the test.
json firstLine(const std::string& bytes)
{
    return json::parse(bytes.substr(0, bytes.find('\n')));
}

// A server whose dispatcher answers "echo" with its params and "big" with a string of n bytes.
struct EchoServer
{
    // Counted before the method is looked at, so calls that throw are included. Tests compare it
    // to show that a refused line never reached the dispatcher.
    int dispatched = 0;
    // The dispatcher captures `this`, so the object must stay where it was made. "native" throws
    // an MFC exception and "int" a bare number, two kinds a handler for std::exception alone might
    // miss.
    BridgeServer server{[this](const std::string& method, const json& params) -> json {
        ++dispatched;
        if (method == "big")
            return std::string(size_t(params.at("n").get<int>()), 'x');
        if (method == "native")
            throw CFileException(CFileException::diskFull);
        if (method == "int")
            throw -100;
        if (method == "dialog") {
            QDialog d;
            // The timer closes the dialog after 300 ms from inside its own event loop; without it
            // exec() would wait for a user.
            QTimer::singleShot(300, &d, &QDialog::accept);
            d.exec();
        }
        return params;
    }};
};

class BridgeServerTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a private runtime folder.
    void SetUp() override { ASSERT_FALSE(m_runtime.path().isEmpty()); }
    // Clocks and the folder hook are static and shared by the servers of the process. They are
    // reset after each test because a clock may refer to a local variable of the test that has
    // just ended.
    void TearDown() override
    {
        BridgeServer::setClocks(nullptr, nullptr);
        BridgeServer::setRelaxFolderForTests(false);
    }

private:
    // A fixture member outlives the locals of the test body, so the servers are gone before their
    // folder is.
    PrivateRuntimeFolder m_runtime;
};

} // namespace

TEST_F(BridgeServerTest, RequestsAreCheckedBeforeDispatch)
{
    // The second clock is the one deadlines are compared with; the first, left null here, measures
    // the age of connections.
    BridgeServer::setClocks(nullptr, [] { return kNow; });
    EchoServer e;
    const std::string expired =
        "DEADLINE_EXCEEDED: Request expired or has an invalid deadline; read current state before retrying.";
    // A deadline is valid from now up to 30000 ms ahead, both ends included: kNow and kNow + 30000
    // pass, kNow - 1 and kNow + 30001 do not. A fraction, a string or no deadline counts as
    // expired. The error keeps the request's id, even the number 7, which is itself the reason for
    // that refusal.
    struct Case
    {
        std::string line;
        std::string response;
    } cases[] = {
        {request("a", "echo", {{"k", 1}}, kNow + 30000), R"({"id":"a","result":{"k":1}})"},
        {request("a", "echo", {}, kNow), R"({"id":"a","result":{}})"},
        {request("a", "echo", {}, kNow + 30001), R"({"error":{"code":"BRIDGE_ERROR","message":")" + expired + R"("},"id":"a"})"},
        {request("a", "echo", {}, kNow - 1), R"({"error":{"code":"BRIDGE_ERROR","message":")" + expired + R"("},"id":"a"})"},
        {R"({"id":"a","method":"echo","params":{},"deadline_ms":1.5e12})", R"({"error":{"code":"BRIDGE_ERROR","message":")" + expired + R"("},"id":"a"})"},
        {R"({"id":"a","method":"echo","params":{},"deadline_ms":"1765000000000"})", R"({"error":{"code":"BRIDGE_ERROR","message":")" + expired + R"("},"id":"a"})"},
        {R"({"id":"a","method":"echo","params":{}})", R"({"error":{"code":"BRIDGE_ERROR","message":")" + expired + R"("},"id":"a"})"},
        {request(7, "echo", {}, kNow), R"({"error":{"code":"BRIDGE_ERROR","message":"INVALID_REQUEST: Expected id, method and params."},"id":7})"},
        {R"({"id":"a","method":"echo","params":[],"deadline_ms":1765000000000})", R"({"error":{"code":"BRIDGE_ERROR","message":"INVALID_REQUEST: Expected id, method and params."},"id":"a"})"},
        {request("a", "", {}, kNow), R"({"error":{"code":"BRIDGE_ERROR","message":"INVALID_ARGUMENT: method"},"id":"a"})"},
        {request("a", "native", {}, kNow), R"({"error":{"code":"NATIVE_ERROR","message":"Native operation failed; inspect the current document before retrying."},"id":"a"})"},
        {request("a", "int", {}, kNow), R"({"error":{"code":"NATIVE_ERROR","message":"Native operation failed."},"id":"a"})"},
        {request("a", "echo", {{"t", u8"钢筋"}, {"b", 1}, {"a", 2}}, kNow), std::string(u8R"({"id":"a","result":{"a":2,"b":1,"t":"钢筋"}})")},
    };
    for (const Case& c : cases) {
        // request() ends its lines with a newline, but handleRequestLine takes the line without
        // one and returns its answer with one.
        std::string line = c.line;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        EXPECT_EQ(e.server.handleRequestLine(line), c.response + "\n") << c.line;
    }
    // Not an object: the id cannot be read.
    const json array = firstLine(e.server.handleRequestLine("[1,2]"));
    EXPECT_TRUE(array.at("id").is_null());
    EXPECT_EQ(array.at("error").at("code"), "BRIDGE_ERROR");
    // A parse error quoting bytes that are no UTF-8 still gives a JSON line.
    const std::string bad = e.server.handleRequestLine("{\"id\":\"\xff\xfe");
    const json parsed = firstLine(bad);
    EXPECT_TRUE(parsed.at("id").is_null());
    EXPECT_EQ(parsed.at("error").at("code"), "BRIDGE_ERROR");
}

TEST_F(BridgeServerTest, OneLinePerConnectionWithinTheInputLimit)
{
    // The three parts share one server, so each also shows that the connection before it left the
    // server ready for the next client.
    EchoServer e;
    e.server.listen(pipeName("lines"));
    const QString path = e.server.socketPath();

    // Two lines at once: only the first is answered.
    const Reply two = exchangePumping(path, request("1", "echo") + request("2", "echo"), 300);
    EXPECT_EQ(two.bytes, "{\"id\":\"1\",\"result\":{}}\n");
    EXPECT_EQ(e.dispatched, 1);

    // A line of exactly 1 MiB with its newline is answered.
    std::string line = request("big", "echo");
    // The newline is taken off, spaces fill the gap and a newline closes the line. Spaces after
    // the object are valid JSON, so the request stays the same and only its size grows.
    line.pop_back();
    line += std::string(size_t(BridgeServer::kMaxInput) - line.size() - 1, ' ') + "\n";
    ASSERT_EQ(line.size(), size_t(BridgeServer::kMaxInput));
    EXPECT_EQ(exchangePumping(path, line).bytes, "{\"id\":\"big\",\"result\":{}}\n");

    // More than that: closed, never answered, with the newline missing or as the last byte.
    const Reply over = exchangePumping(path, std::string(size_t(BridgeServer::kMaxInput) + 1, ' '));
    EXPECT_TRUE(over.closed);
    EXPECT_EQ(over.bytes, "");
    // One more space goes in before the newline, so the newline is byte kMaxInput + 1. A server
    // that looks for the newline first and checks the size later would answer this line.
    line.insert(line.size() - 1, " ");
    ASSERT_EQ(line.size(), size_t(BridgeServer::kMaxInput) + 1);
    const Reply longLine = exchangePumping(path, line);
    EXPECT_TRUE(longLine.closed);
    EXPECT_EQ(longLine.bytes, "");
    // The two are the first line of the pair and the line of exactly the limit; neither of the
    // long ones was dispatched.
    EXPECT_EQ(e.dispatched, 2);
}

// Nesting is limited while the line is parsed, before anything walks the values recursively; a
// deep line far below the size limit is refused and the program lives on.
TEST_F(BridgeServerTest, DeepNestingIsRefusedWhileParsing)
{
    // nested() writes kNow as its deadline, so the clock must stand at that time or the lines
    // would be refused as expired.
    BridgeServer::setClocks(nullptr, [] { return kNow; });
    EchoServer e;
    // The request object and params are two levels; `levels` arrays nest inside params.
    const auto nested = [](int levels) {
        return R"({"id":"n","method":"echo","params":{"a":)" + std::string(size_t(levels), '[') +
               std::string(size_t(levels), ']') + R"(},"deadline_ms":)" + std::to_string(kNow) + "}";
    };
    const std::string refused =
        R"({"error":{"code":"BRIDGE_ERROR","message":"INVALID_REQUEST: Nest objects and arrays at most 64 levels deep."},"id":null})"
        "\n";
    // Two levels around kBridgeMaxNesting - 2 arrays reach exactly the limit. With the 64 named in
    // the message that is 62 arrays.
    const json deepest = firstLine(e.server.handleRequestLine(nested(kBridgeMaxNesting - 2)));
    EXPECT_EQ(deepest.at("id"), "n");
    EXPECT_TRUE(deepest.contains("result"));
    EXPECT_EQ(e.dispatched, 1);
    // The first count is one level too deep; the others are deep enough to exhaust the stack of a
    // recursive walk. The answer has a null id although the id comes first in the line, because
    // nothing is taken from a line whose parse was stopped.
    for (const int levels : {kBridgeMaxNesting - 1, 60000, 100000})
        EXPECT_EQ(e.server.handleRequestLine(nested(levels)), refused) << levels;
    // Deep values elsewhere in the line, and objects as well as arrays.
    std::string deepId = "{\"id\":";
    // Nests 100000 objects as the value of "id", a place outside params, so a check on params
    // alone would not catch it.
    for (int i = 0; i < 100000; ++i)
        deepId += "{\"k\":";
    deepId += "1" + std::string(100000, '}') + R"(,"method":"echo","params":{},"deadline_ms":)" + std::to_string(kNow) + "}";
    EXPECT_EQ(e.server.handleRequestLine(deepId), refused);
    EXPECT_EQ(e.dispatched, 1);

    // Over the socket: refused, and the next request is answered.
    e.server.listen(pipeName("nesting"));
    // The line is about 200 kB, well under the input limit, so the nesting and not the size
    // decides the answer.
    EXPECT_EQ(exchangePumping(e.server.socketPath(), nested(100000) + "\n").bytes, refused);
    EXPECT_EQ(exchangePumping(e.server.socketPath(), request("after", "echo", {}, kNow)).bytes, "{\"id\":\"after\",\"result\":{}}\n");
}

TEST_F(BridgeServerTest, ResponsesUpToEightMegabytes)
{
    EchoServer e;
    e.server.listen(pipeName("big"));
    // {"id":"a","result":"x..."} and the newline.
    const int exact = int(BridgeServer::kMaxOutput) - 23;
    // 8 MiB through a sanitized build on a loaded machine: a generous limit.
    const Reply fits = exchangePumping(e.server.socketPath(), request("a", "big", {{"n", exact}}), 0, 120000);
    // The text around the string is 22 bytes and the newline one more, which is the 23 taken off.
    // The answer then fills kMaxOutput to the last byte, newline included.
    EXPECT_EQ(fits.bytes.size(), size_t(BridgeServer::kMaxOutput));
    EXPECT_EQ(fits.bytes.back(), '\n');
    // One byte more and the whole answer is replaced by a short error with the same id. It is not
    // cut, so the client still gets valid JSON.
    const Reply over = exchangePumping(e.server.socketPath(), request("a", "big", {{"n", exact + 1}}), 0, 120000);
    EXPECT_EQ(over.bytes,
              "{\"error\":{\"code\":\"RESPONSE_TOO_LARGE\",\"message\":\"Reduce the query range.\"},\"id\":\"a\"}\n");
}

TEST_F(BridgeServerTest, AnIdleClientIsClosedAtThirtySeconds)
{
    // The age clock is a local variable that the test moves by hand, so thirty seconds pass
    // without waiting.
    qint64 clock = 1000;
    BridgeServer::setClocks([&] { return clock; }, nullptr);
    EchoServer e;
    e.server.listen(pipeName("idle"));
    const int fd = connectTo(e.server.socketPath());
    ASSERT_GE(fd, 0);
    pumpUntil([] { return false; }, 100); // the tick takes the connection
    // The age is now exactly the limit, which is still allowed; the connection closes one
    // millisecond later.
    clock += BridgeServer::kMaxAgeMs;
    pumpUntil([] { return false; }, 100);
    char c;
    EXPECT_EQ(recv(fd, &c, 1, MSG_DONTWAIT), -1); // still open at 30 s
    clock += 1;
    bool closed = false;
    // recv gives -1 while the connection is open with nothing to read and 0 once the server has
    // closed it. The server works in this thread's event loop, so the test has to pump while it
    // waits.
    pumpUntil([&] { return closed = recv(fd, &c, 1, MSG_DONTWAIT) == 0; }, 2000);
    EXPECT_TRUE(closed);
    close(fd);
    // The next client is served.
    EXPECT_EQ(exchangePumping(e.server.socketPath(), request("n", "echo")).bytes, "{\"id\":\"n\",\"result\":{}}\n");
}

TEST_F(BridgeServerTest, TheSocketFolderIsPrivateAndStrangersAreRefused)
{
    // Without root the child could not change its user, and the results below would say nothing
    // about strangers.
    ASSERT_EQ(geteuid(), 0u) << "the stranger is made by dropping root";
    auto strangerConnects = [](const QString& path) {
        // A child that becomes "nobody" and tries the socket: 0 answered, 1 closed unread,
        // 2 no connection.
        const QByteArray req = QByteArray::fromStdString(request("s", "echo"));
        // The child leaves through _exit on each path, so it does not run the parent's test and Qt
        // cleanup a second time.
        const pid_t child = fork();
        if (child == 0) {
            // The group goes first, because after setuid the child would no longer have the right
            // to change it. Code 9 keeps a failed change apart from the three real outcomes.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(9);
            const int fd = connectTo(path);
            if (fd < 0)
                _exit(2);
            send(fd, req.constData(), size_t(req.size()), MSG_NOSIGNAL);
            char buf[64];
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 5000);
            _exit(recv(fd, buf, sizeof buf, 0) > 0 ? 0 : 1);
        }
        int status = 0;
        // The server runs in this process, so a blocking waitpid would stop it from accepting or
        // closing the child's connection. WNOHANG lets the event loop run between the checks.
        pumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 120000);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    EchoServer e;
    e.server.listen(pipeName("private"));
    struct stat st;
    ASSERT_EQ(stat(BridgeServer::socketFolder().toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // 2 means that no connection was made: mode 0700 stops the stranger at the folder, before the
    // socket itself matters.
    EXPECT_EQ(strangerConnects(e.server.socketPath()), 2);

    // With the folder opened to all by the test hook the stranger reaches the socket, and the
    // peer check closes the connection before anything is read.
    BridgeServer::setRelaxFolderForTests(true);
    // The path to the socket leads through the runtime folder, so that one must be opened too, or
    // the stranger would again end with 2.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    chmod(runtime.constData(), 0755);
    EchoServer open;
    open.server.listen(pipeName("relaxed"));
    EXPECT_EQ(strangerConnects(open.server.socketPath()), 1);
    EXPECT_EQ(open.dispatched, 0);
    // The hook is off but the folder still has its open mode, so the next listen must notice the
    // mode it finds and throw.
    BridgeServer::setRelaxFolderForTests(false);
    // A folder open to others is refused.
    EchoServer refused;
    try {
        refused.server.listen(pipeName("refused"));
        ADD_FAILURE() << "listened in a folder open to all";
    } catch (const BridgeError& err) {
        EXPECT_EQ(err.code(), "PIPE_SECURITY");
    }
    // The modes are put back before the last exchange. It shows that the server which turned the
    // stranger away still answers its own user.
    chmod(BridgeServer::socketFolder().toUtf8().constData(), 0700);
    chmod(runtime.constData(), 0700);
    EXPECT_EQ(exchangePumping(open.server.socketPath(), request("u", "echo")).bytes, "{\"id\":\"u\",\"result\":{}}\n");
}

TEST_F(BridgeServerTest, ASecondServerIsRefusedAndADeadOnesSocketReclaimed)
{
    // Both servers use one name in one process. The second must fail without harming the first,
    // which is asked again afterwards.
    EchoServer first;
    first.server.listen(pipeName("second"));
    EchoServer second;
    try {
        second.server.listen(pipeName("second"));
        ADD_FAILURE() << "the second server listened";
    } catch (const BridgeError& err) {
        EXPECT_STREQ(err.what(), "PIPE_UNAVAILABLE: Another enabled MFC instance may already own this pipe.");
    }
    EXPECT_EQ(exchangePumping(first.server.socketPath(), request("1", "echo")).bytes, "{\"id\":\"1\",\"result\":{}}\n");

    // A process that listened on the name and was killed leaves its socket behind.
    const QByteArray path = (BridgeServer::socketFolder() + QLatin1Char('/') +
                             QString::fromStdString(pipeName("killed"))).toUtf8();
    // The address is zeroed first, so the copied path ends with a zero byte. It is filled before
    // the fork, as pipeName() in the child would use another process ID.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const pid_t child = fork();
    if (child == 0) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The child binds with plain system calls and then sleeps, so the socket file is the work
        // of a foreign process, not of a BridgeServer.
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0)
            _exit(1);
        for (;;)
            pause();
    }
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(QString::fromUtf8(path)); }, 120000));
    // SIGKILL leaves the child no chance to remove its socket file. waitpid makes sure it is gone,
    // and its listening socket closed, before the next server tries the name.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EchoServer next;
    next.server.listen(pipeName("killed"));
    EXPECT_EQ(exchangePumping(next.server.socketPath(), request("k", "echo")).bytes, "{\"id\":\"k\",\"result\":{}}\n");
}

TEST_F(BridgeServerTest, ANestedEventLoopDoesNotReenterTheConnection)
{
    EchoServer e;
    e.server.listen(pipeName("nested"));
    // The dispatcher runs a dialog of its own for a while; the ticks inside it do nothing.
    EXPECT_EQ(exchangePumping(e.server.socketPath(), request("d", "dialog", {{"x", 1}})).bytes,
              "{\"id\":\"d\",\"result\":{\"x\":1}}\n");
    // The dialog runs an event loop for 300 ms while the request is in work. Had a tick inside it
    // taken up the same connection again, the count would be higher.
    EXPECT_EQ(e.dispatched, 1);
}

TEST_F(BridgeServerTest, PipeNames)
{
    EchoServer e;
    const std::string invalid = "INVALID_PIPE: Use a simple pipe name.";
    // Path parts, both kinds of slash, a space, the empty name and 101 characters are refused with
    // one message. The name becomes a file in the socket folder, so "." or "a/b" would point
    // elsewhere.
    for (const std::string& name : {std::string("."), std::string(".."), std::string(101, 'a'), std::string("a b"),
                                   std::string("a\\b"), std::string("a/b"), std::string()}) {
        try {
            e.server.listen(name);
            ADD_FAILURE() << name;
        } catch (const BridgeError& err) {
            // The right side is a std::string, so the texts are compared and not two pointers.
            EXPECT_EQ(err.what(), invalid) << name;
        }
    }
}

class AgentBridgeStart : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_runtime.path().isEmpty()); }
    void TearDown() override
    {
        // The bridge is one instance for the whole process. It is stopped before the variables are
        // cleared and before the runtime folder goes, so the next test starts with none running.
        stopAgentBridge();
        for (const char* v : {"PEMSARAL_MFC_MCP", "PEMSARAL_MFC_PIPE", "PEMSARAL_MFC_WORKSPACE"})
            qunsetenv(v);
    }

private:
    PrivateRuntimeFolder m_runtime;
};

TEST_F(AgentBridgeStart, OnlyExactlyOneSwitchesItOn)
{
    // Workspace and pipe name are valid from the start, so the switch alone decides whether a
    // server appears.
    const QString ws = korvo_test::freshDir("start-ws");
    qputenv("PEMSARAL_MFC_WORKSPACE", ws.toUtf8());
    qputenv("PEMSARAL_MFC_PIPE", QByteArray::fromStdString(pipeName("start")));
    // The value is compared as text, not read as a number or a truth word: "01" and "1 " leave the
    // bridge off.
    for (const char* value : {"true", "1 ", "01", ""}) {
        qputenv("PEMSARAL_MFC_MCP", value);
        startAgentBridge();
        EXPECT_EQ(agentBridgeServer(), nullptr) << value;
    }
    qputenv("PEMSARAL_MFC_MCP", "1");
    startAgentBridge();
    ASSERT_NE(agentBridgeServer(), nullptr);
    const QString socket = agentBridgeServer()->socketPath();
    // The request passes through the real dispatcher here, not the echo one, so the answer shows
    // that the workspace from the environment reached it.
    const json status = firstLine(exchangePumping(socket, request("s", "status")).bytes).at("result");
    EXPECT_EQ(status.at("application"), "pemsaral-mfc");
    EXPECT_EQ(status.at("workspace"), ws.toStdString());
    EXPECT_EQ(status.at("pid"), unsigned(getpid()));
    stopAgentBridge();
    // Stopping must also remove the socket file, or the name would look taken until a later server
    // reclaims it.
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST_F(AgentBridgeStart, FailuresGoToStandardErrorAndNothingRuns)
{
    qputenv("PEMSARAL_MFC_MCP", "1");
    qputenv("PEMSARAL_MFC_PIPE", QByteArray::fromStdString(pipeName("fail")));
    // A path that exists but is a regular file, to tell "exists" from "is a directory". The
    // temporary QFile creates it and closes it at the end of the statement.
    const QString file = korvo_test::freshDir("start-fail") + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    struct Case
    {
        QByteArray workspace;
        std::string stderrText;
    } cases[] = {
        {QByteArray(), "INVALID_PATH: Use an absolute local drive path under 260 characters, without streams.\n"},
        {file.toUtf8(), "INVALID_WORKSPACE: Set PEMSARAL_MFC_WORKSPACE to an existing local directory.\n"},
        {"/", "INVALID_WORKSPACE: Set PEMSARAL_MFC_WORKSPACE to an existing local directory.\n"},
    };
    // startAgentBridge reports a fault as one line on standard error and does not throw. Each
    // start is captured alone, so an extra line would fail the comparison. The root folder is
    // refused although it is a directory.
    for (const Case& c : cases) {
        qputenv("PEMSARAL_MFC_WORKSPACE", c.workspace);
        testing::internal::CaptureStderr();
        startAgentBridge();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(agentBridgeServer(), nullptr);
    }
    // The workspace is made valid before the name is spoilt, so the message can come only from the
    // pipe name.
    qputenv("PEMSARAL_MFC_WORKSPACE", korvo_test::freshDir("start-ok").toUtf8());
    qputenv("PEMSARAL_MFC_PIPE", "a b");
    testing::internal::CaptureStderr();
    startAgentBridge();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INVALID_PIPE: Use a simple pipe name.\n");
    EXPECT_EQ(agentBridgeServer(), nullptr);
}
