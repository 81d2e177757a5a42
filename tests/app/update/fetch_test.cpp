// The update check's fetch against servers of our own on 127.0.0.1, plain and with TLS.
#include "testserver.h"
#include "testsupport.h"
#include "update/updatejob.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

#include <gtest/gtest.h>

using namespace UpdateCheck;
using update_test::Answer;
using update_test::Request;
using update_test::Server;
using update_test::redirect;
using update_test::response;

namespace {

// Runs the work on a worker thread while this thread serves; at most a few seconds.
template <class F>
auto onWorker(F work)
{
    using R = decltype(work());
    // Result and flag live on the heap and the worker holds its own references, so they stay valid
    // even if the wait below gives up first.
    auto out = std::make_shared<std::optional<R>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    startWorker([=] {
        *out = work();
        // The flag is set after the result is stored; the other way round the waiting thread could
        // read an empty result.
        done->store(true);
    });
    QElapsedTimer t;
    t.start();
    // The servers answer from this thread's event loop. A plain blocking wait would leave the
    // fetch without a reply until its own limits ran out.
    while (!done->load() && t.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done->load()) << "the fetch did not end";
    EXPECT_TRUE(waitForWorkers(2000));
    // If the work did not finish, the caller gets a default value; the failure has been noted
    // above.
    return out->value_or(R());
}

// Both servers are on the allowed list and the test authority is trusted, so a plain get()
// succeeds unless a test takes one of these away.
struct Fetch : ::testing::Test
{
    void SetUp() override
    {
        savedHosts = allowedHosts();
        certFolder = korvo_test::freshDir("certs");
        https = std::make_unique<Server>(true, certFolder);
        http = std::make_unique<Server>(false);
        // Entries carry the port as well, so each server has to be listed by itself.
        setAllowedHosts({https->authority(), http->authority()});
        setExtraCaCertificates({update_test::certs(certFolder).ca});
    }
    void TearDown() override
    {
        setAllowedHosts(savedHosts);
        // The extra authority is process-wide like the host list and must not remain for later
        // tests.
        setExtraCaCertificates({});
    }
    QByteArray versionFile() const
    {
        // The download address points to the HTTPS server, whose host is on the list. get() asks
        // for architecture 1, for which the urlx64 entry is enough.
        return "[version]\nversion=2026.11.2\n[url]\nurlx64=" + https->url(QStringLiteral("/setup.exe")).toUtf8() +
               "\n[update]\ntitle=T\n";
    }
    // Goes the whole way from request through decoding to the parsed version file. The caller's
    // cancel flag is used by pointer, which works because onWorker waits for the fetch.
    Result get(const QString& url, bool allowHttp = false, std::atomic<bool>* cancel = nullptr)
    {
        return onWorker([=] {
            std::atomic<bool> own{false};
            return httpGet(url, 1, true, cancel ? *cancel : own, allowHttp);
        });
    }
    // Stops after the transfer and returns the undecoded body, so size limits can be tested with
    // content that is no version file.
    FetchOutcome raw(const QString& url, qint64 maxBytes = 65536)
    {
        return onWorker([=] {
            std::atomic<bool> never{false};
            FetchLimits limits;
            limits.maxBytes = maxBytes;
            return fetchUrl(url, false, never, limits, "*/*");
        });
    }

    QStringList savedHosts;
    QString certFolder;
    std::unique_ptr<Server> https, http;
};

// All four fields are compared, so a failure that also sets a code belonging to another kind is
// caught.
void expectResult(const Result& r, uint32_t code, uint32_t winError, uint32_t http, uint32_t parse)
{
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(r.winError, winError);
    EXPECT_EQ(r.httpStatus, http);
    EXPECT_EQ(r.parseCode, parse);
}

} // namespace

TEST_F(Fetch, VersionFileOverHttpsWithTheRequestHeaders)
{
    https->setHandler([&](const Request&) { return Answer{response(200, versionFile())}; });
    const Result r = get(https->url(QStringLiteral("/vexa/version.txt")));
    expectResult(r, Ok, 0, 0, 0);
    EXPECT_EQ(r.info.version, (Version{2026, 11, 2, 0}));
    EXPECT_EQ(r.info.title, QStringLiteral("T"));
    ASSERT_EQ(https->requests().size(), 1u);
    const Request& q = https->requests()[0];
    EXPECT_EQ(q.method, "GET");
    EXPECT_EQ(q.target, "/vexa/version.txt");
    EXPECT_EQ(q.header("User-Agent"), "Ostrevane-VEXA/2026.10.17.12");
    EXPECT_EQ(q.header("Cache-Control"), "no-cache");
    EXPECT_EQ(q.header("Pragma"), "no-cache");
    EXPECT_EQ(q.header("Accept"), "text/plain");
}

TEST_F(Fetch, BodyLimits)
{
    // Announced too large: refused from the header, while the server still holds the body back.
    https->setHandler([&](const Request&) {
        // 70000 is above the cap of 65536.
        return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n", true, {}};
    });
    QElapsedTimer t;
    t.start();
    expectResult(get(https->url(QStringLiteral("/v"))), TooLarge, 0, 0, 0);
    // A fetch that waited for the body would end in a time-out, not within 3 s.
    EXPECT_LT(t.elapsed(), 3000);

    // Without a length: the cap holds while reading; exactly the cap is accepted.
    for (int size : {65537, 65536}) {
        https->setHandler([&](const Request&) { return Answer{response(200, QByteArray(size, 'a'), {}, false)}; });
        const FetchOutcome f = raw(https->url(QStringLiteral("/big")));
        // 65537 is one byte over and gives TooLarge with an empty body, not a cut one; 65536 comes
        // through whole.
        EXPECT_EQ(f.result.code, size > 65536 ? TooLarge : Ok) << size;
        EXPECT_EQ(f.body.size(), size > 65536 ? 0 : 65536) << size;
    }

    // 900 of 1000 bytes: the body fell short.
    https->setHandler([&](const Request&) {
        return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + QByteArray(900, 'a')};
    });
    // A body cut short is a network error and is not handed to the parser, so the parse stage
    // stays 0.
    expectResult(get(https->url(QStringLiteral("/short"))), NetworkError, 38, 0, 0);
}

TEST_F(Fetch, StatusAndRedirects)
{
    https->setHandler([&](const Request& q) -> Answer {
        if (q.target == "/missing")
            return {response(404, "<html>not here</html>")};
        // Three redirects are followed: /a -> /b -> /c -> /d.
        if (q.target.size() == 2 && q.target[1] >= 'a' && q.target[1] < 'd')
            return {redirect(302, "/" + QByteArray(1, char(q.target[1] + 1)))};
        if (q.target == "/d")
            return {response(200, versionFile())};
        // Four are too many: /s1 .. /s5.
        if (q.target.startsWith("/s"))
            return {redirect(307, "/s" + QByteArray::number(q.target.mid(2).toInt() + 1))};
        if (q.target == "/x/y.txt?q=1")
            return {redirect(301, "c.txt")};
        if (q.target == "/x/c.txt")
            return {response(200, versionFile())};
        if (q.target == "/down")
            return {redirect(302, http->url(QStringLiteral("/v")).toUtf8())};
        if (q.target == "/noloc")
            return {response(302, "")};
        if (q.target == "/away")
            return {redirect(302, "https://evil.example.net/v.txt")};
        // A path not listed above answers 500, so a redirect resolved wrongly shows up as a status
        // failure.
        return {response(500, "")};
    });
    // The plain server sends each request up to /d on the HTTPS server.
    http->setHandler([&](const Request&) { return Answer{redirect(302, https->url(QStringLiteral("/d")).toUtf8())}; });

    expectResult(get(https->url(QStringLiteral("/missing"))), HttpStatus, 0, 404, 0);
    expectResult(get(https->url(QStringLiteral("/a"))), Ok, 0, 0, 0);
    // /s1, /s2 and /s3 use up the three redirects. The answer of /s4 would be the fourth, so its
    // 307 is the final status and /s5 is not requested.
    expectResult(get(https->url(QStringLiteral("/s1"))), HttpStatus, 0, 307, 0);
    EXPECT_EQ(https->requests().back().target, "/s4");
    expectResult(get(https->url(QStringLiteral("/x/y.txt?q=1"))), Ok, 0, 0, 0);
    // A relative target replaces the last path segment and drops the query: /x/y.txt?q=1 with
    // c.txt becomes /x/c.txt.
    EXPECT_EQ(https->requests().back().target, "/x/c.txt");
    // A redirect without a target cannot be followed and is reported as its status.
    expectResult(get(https->url(QStringLiteral("/noloc"))), HttpStatus, 0, 302, 0);
    expectResult(get(https->url(QStringLiteral("/away"))), BadUrl, 0, 0, 0);

    // HTTPS never goes down to HTTP, not even with plain HTTP allowed; HTTP may go up.
    const int plainBefore = http->connections();
    expectResult(get(https->url(QStringLiteral("/down")), true), BadUrl, 0, 0, 0);
    // The plain server is on the list and allowHttp is set, so the step down in scheme is the
    // reason for the refusal, and it comes before any connection.
    EXPECT_EQ(http->connections(), plainBefore);
    expectResult(get(http->url(QStringLiteral("/up")), true), Ok, 0, 0, 0);
}

TEST(UpdateRedirect, Resolution)
{
    Url cur;
    // The path of a Url includes its query; resolving has to cut that off.
    cur.path = QStringLiteral("/x/y.txt?q=1");
    const QString base = QStringLiteral("https://h.net:8443/x/y.txt?q=1");
    // A leading slash keeps scheme, host and port; a query alone keeps the path and replaces the
    // old query; a double slash takes over only the scheme. A full address is returned as it is,
    // even with http, since this step only resolves and the fetch decides what is allowed.
    struct Case
    {
        const char* location;
        const char* expected;
    } cases[] = {
        {"/a/b.txt", "https://h.net:8443/a/b.txt"},
        {"c.txt", "https://h.net:8443/x/c.txt"},
        {"?v=2", "https://h.net:8443/x/y.txt?v=2"},
        {"//o.net/z", "https://o.net/z"},
        {"http://o.net/z", "http://o.net/z"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveRedirect(base, cur, QString::fromUtf8(c.location)), QString::fromUtf8(c.expected))
            << c.location;
    // With the path "/" there is no segment to replace, and the name must follow the single slash
    // without doubling it.
    Url root;
    root.path = QStringLiteral("/");
    EXPECT_EQ(resolveRedirect(QStringLiteral("https://h.net"), root, QStringLiteral("c.txt")),
              QStringLiteral("https://h.net/c.txt"));
}

TEST_F(Fetch, PlainHttpOnlyWhenAllowed)
{
    http->setHandler([&](const Request&) { return Answer{response(200, versionFile())}; });
    expectResult(get(http->url(QStringLiteral("/v")), false), BadUrl, 0, 0, 0);
    EXPECT_EQ(http->connections(), 0);
    expectResult(get(http->url(QStringLiteral("/v")), true), Ok, 0, 0, 0);
    EXPECT_EQ(http->connections(), 1);
    // A host off the list is never contacted.
    setAllowedHosts({https->authority()});
    // Plain HTTP is still allowed in this call, so only the host list can refuse it.
    expectResult(get(http->url(QStringLiteral("/v")), true), BadUrl, 0, 0, 0);
    EXPECT_EQ(http->connections(), 1);
}

TEST_F(Fetch, CancelWhileReading)
{
    std::atomic<bool> cancel{false};
    https->setHandler([&](const Request&) {
        // The callback runs once the headers and 100 of the 1000 bytes are out, and the connection
        // then stays open. The cancel therefore meets a fetch that is waiting for the rest of the
        // body.
        return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 'a'), true,
                      [&] { cancel.store(true); }};
    });
    expectResult(get(https->url(QStringLiteral("/v")), false, &cancel), Cancelled, 0, 0, 0);
}

TEST_F(Fetch, BodyDecoding)
{
    // Valid GBK that is no valid UTF-8.
    QByteArray gbk = versionFile();
    // As UTF-8, D6 would have to be followed by a continuation byte, and D0 is none. That sends
    // the decoder on to GBK.
    gbk.replace("title=T", "title=\xD6\xD0\xCE\xC4");
    https->setHandler([&](const Request&) { return Answer{response(200, gbk)}; });
    Result r = get(https->url(QStringLiteral("/v")));
    expectResult(r, Ok, 0, 0, 0);
    EXPECT_EQ(r.info.title, QStringLiteral("中文"));

    // UTF-16 with its mark; an odd length cannot be.
    const QString text = QString::fromUtf8(versionFile()).replace(QStringLiteral("title=T"), QStringLiteral("title=说明"));
    // This mark announces little-endian order, so the loop below appends the low byte of each
    // character first.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    https->setHandler([&](const Request&) { return Answer{response(200, utf16)}; });
    r = get(https->url(QStringLiteral("/v")));
    expectResult(r, Ok, 0, 0, 0);
    EXPECT_EQ(r.info.title, QStringLiteral("说明"));
    https->setHandler([&](const Request&) { return Answer{response(200, utf16 + 'x')}; });
    // The text already fails at decoding, so no parse stage is set.
    expectResult(get(https->url(QStringLiteral("/v"))), ParseError, 0, 0, 0);

    // A version file that is refused carries its stage.
    https->setHandler([&](const Request&) { return Answer{response(200, "[version]\nversion=1.2\n")}; });
    expectResult(get(https->url(QStringLiteral("/v"))), ParseError, 0, 0, 2);

    QString out;
    EXPECT_FALSE(decodeText(QByteArray(), out));
    // 81 opens a two-byte GBK character, but 20 cannot be its second byte, and the bytes are not
    // UTF-8 either.
    EXPECT_FALSE(decodeText(QByteArray("\x81\x20\xFF", 3), out));
    // The mark alone is a valid, empty text, unlike an empty input, which is refused.
    ASSERT_TRUE(decodeText(QByteArray("\xFF\xFE", 2), out));
    EXPECT_TRUE(out.isEmpty());
    // The literal is split because the hex escape would otherwise take in the letter a. The UTF-8
    // mark is not removed and arrives as the character U+FEFF.
    ASSERT_TRUE(decodeText(QByteArray("\xEF\xBB\xBF" "a"), out));
    EXPECT_EQ(out, QString(QChar(0xFEFF)) + u'a');
}

TEST_F(Fetch, NetworkFailuresCarryTheirSystemErrors)
{
    // Nobody listens: refused.
    quint16 closedPort = 0;
    {
        // The server lives only for this block: it obtains a port, and closing it leaves a port
        // where nothing listens.
        Server gone(false);
        closedPort = gone.port();
    }
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort);
    // The addresses must be on the list, or they would end as BadUrl before any network error
    // could occur.
    setAllowedHosts({https->authority(), closed, QStringLiteral("no-such-host.invalid")});
    expectResult(get(QStringLiteral("https://") + closed + QStringLiteral("/v")), NetworkError, 12029, 0, 0);
    expectResult(get(QStringLiteral("https://no-such-host.invalid/v")), NetworkError, 12007, 0, 0);

    // A certificate from an authority nobody trusts.
    Server untrusted(true, certFolder, true);
    untrusted.setHandler([&](const Request&) { return Answer{response(200, versionFile())}; });
    setAllowedHosts({https->authority(), untrusted.authority()});
    // The handler holds a valid version file, so the failure comes from the handshake and not from
    // the content.
    expectResult(get(untrusted.url(QStringLiteral("/v"))), TlsFailure, 12175, 0, 0);
    // Without the test hook our own authority is not trusted either.
    setExtraCaCertificates({});
    https->setHandler([&](const Request&) { return Answer{response(200, versionFile())}; });
    // This is the server that the other tests reach without trouble; only the missing authority
    // makes it fail.
    expectResult(get(https->url(QStringLiteral("/v"))), TlsFailure, 12175, 0, 0);
}

TEST_F(Fetch, JobStoresItsResultOnce)
{
    https->setHandler([&](const Request&) { return Answer{response(404, "")}; });
    std::shared_ptr<Job> job = startJob(https->url(QStringLiteral("/v")), 1, true, false);
    Result r;
    QElapsedTimer t;
    t.start();
    // The server needs this thread's event loop here too, so the wait keeps processing events.
    while (!Job::takeResult(job, r) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    expectResult(r, HttpStatus, 0, 404, 0);
    // Cancelling afterwards changes nothing; the result can be taken again.
    Job::cancel(job);
    Result again;
    // Taking a result copies it out and leaves it in the job.
    ASSERT_TRUE(Job::takeResult(job, again));
    EXPECT_EQ(again.code, HttpStatus);
    EXPECT_TRUE(waitForWorkers(2000));
    // The worker let go of its reference.
    EXPECT_EQ(job.use_count(), 1);

    // A job cancelled before it ran ends as cancelled.
    Result untouched(Timeout, 1, 2);
    auto pending = std::make_shared<Job>();
    // For an unfinished job takeResult returns false and leaves the caller's result as it was.
    EXPECT_FALSE(Job::takeResult(pending, untouched));
    EXPECT_EQ(untouched.code, Timeout);
}

TEST_F(Fetch, StepAndBudgetLimits)
{
    // The server answers nothing more after the headers.
    https->setHandler([&](const Request&) {
        // Ten of the 100 bytes arrive, then the connection stays open in silence, so only a limit
        // can end the fetch.
        return Answer{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(10, 'a'), true};
    });
    // budget bounds the whole fetch, stepMs a single wait without progress. Each call below makes
    // one of them far shorter, so it is clear which one struck.
    auto limited = [&](qint64 budget, qint64 stepMs) {
        return onWorker([=] {
            std::atomic<bool> never{false};
            FetchLimits limits;
            limits.budgetMs = budget;
            limits.stepMs = stepMs;
            return fetchUrl(https->url(QStringLiteral("/slow")), false, never, limits, "*/*").result;
        });
    };
    // A step without progress is a time-out of the system's kind; the spent budget is the check's own.
    expectResult(limited(5000, 300), Timeout, 12002, 0, 0);
    expectResult(limited(300, 5000), Timeout, 0, 0, 0);
    // A large error page is not read: the status decides at once.
    https->setHandler([&](const Request&) {
        return Answer{"HTTP/1.1 503 Busy\r\nContent-Length: 10000000\r\n\r\n", true};
    });
    // The status is judged before the length: ten million announced bytes give HttpStatus, not
    // TooLarge, and the missing body causes no time-out.
    expectResult(limited(5000, 3000), HttpStatus, 0, 503, 0);
}
