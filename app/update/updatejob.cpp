/*
 * Carries a version check from start to stored result. startJob puts httpGet on a counted,
 * detached worker; httpGet chains fetchUrl, decodeText and parseVersionFile, and Job::finish
 * stores what came out for takeResult to copy. Inside fetchUrl each hop is one Attempt, and
 * lambdas called by reply signals and a timer on a local event loop decide when it ends. Two
 * process-wide states are shared between threads, each under its own mutex: the extra certificates
 * and the worker count that waitForWorkers watches.
 */
#include "updatejob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <condition_variable>
#include <thread>

#ifndef KORVO_UPDATE_URL
#define KORVO_UPDATE_URL ""
#endif

namespace UpdateCheck {

namespace {

QMutex g_caMutex;
QList<QSslCertificate> g_extraCa;

// Guards g_workers. It is a std::mutex because std::condition_variable can wait only with a
// std::unique_lock<std::mutex>.
std::mutex g_workersMutex;
std::condition_variable g_workersDone;
int g_workers = 0;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Used only for a reply that ended by itself: one aborted by stop() already has its outcome, and
// one aborted after its headers is judged by its status, so the cancellation error of abort()
// never gets here.
uint32_t winErrorOf(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return kErrCannotConnect;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return kErrNameNotResolved;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return kErrTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return kErrSecureFailure;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return kErrBadResponse;
    default:
        return kErrConnection;
    }
}

// One request of a fetch, driven by a local event loop until it ends or is stopped.
struct Attempt
{
    bool stopped = false;  // the fetch ended it (outcome set)
    Result outcome;
    // Stays 0 until a status line is known. readHeaders uses that to act only once, and fetchUrl
    // reads a final 0 as "no response".
    int status = 0;
    QByteArray location;
    QByteArray body;
    // -1 means no usable Content-Length came, which skips the length comparison at the end of the
    // fetch.
    qint64 contentLength = -1;
    bool tlsFailed = false;
    bool headersOnly = false; // ended after the status line and headers of a non-200 answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

} // namespace

// Replaces the list rather than adding to it. fetchUrl copies the list once at its start, so a
// fetch already running keeps the certificates it began with.
void setExtraCaCertificates(const QList<QSslCertificate>& certificates)
{
    QMutexLocker lock(&g_caMutex);
    g_extraCa = certificates;
}

QString defaultVersionFileUrl()
{
    return QString::fromUtf8(KORVO_UPDATE_URL);
}

QByteArray userAgent()
{
    return QByteArrayLiteral("Ostrevane-VEXA/") + formatVersionText(programVersion()).toLatin1();
}

Result resultFromLastError(uint32_t winError)
{
    if (winError == kErrSecureFailure)
        return Result(TlsFailure, winError, 0);
    if (winError == kErrTimeout)
        return Result(Timeout, winError, 0);
    return Result(NetworkError, winError, 0);
}

QString resolveRedirect(const QString& currentUrl, const Url& currentParsed, const QString& location)
{
    // Must be tested before the single "/" below, which would otherwise take the named host for a
    // path on the current one.
    if (location.startsWith(QStringLiteral("//"))) {
        const qsizetype colon = currentUrl.indexOf(u':');
        return currentUrl.left(colon < 0 ? 0 : colon) + u':' + location;
    }
    if (location.contains(QStringLiteral("://")))
        return location;
    if (location.isEmpty())
        return QString();
    const qsizetype sep = currentUrl.indexOf(QStringLiteral("://"));
    qsizetype end = sep < 0 ? 0 : sep + 3;
    while (end < currentUrl.size() && currentUrl[end] != u'/' && currentUrl[end] != u'?' &&
           currentUrl[end] != u'#')
        ++end;
    const QString origin = currentUrl.left(end);
    QString base = currentParsed.path;
    const qsizetype q = base.indexOf(u'?');
    // The query goes before the last "/" is looked for, since a query may contain slashes of its
    // own.
    if (q >= 0)
        base.truncate(q);
    if (location.startsWith(u'/'))
        return origin + location;
    if (location.startsWith(u'?'))
        return origin + base + location;
    const qsizetype slash = base.lastIndexOf(u'/');
    return origin + (slash < 0 ? QString() : base.left(slash + 1)) + location;
}

// Sets text only when it returns true. A bare FF FE mark counts as valid and gives an empty text,
// while an empty body is refused.
bool decodeText(const QByteArray& bytes, QString& text)
{
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        if (bytes.size() % 2)
            return false;
        QString out;
        out.reserve((bytes.size() - 2) / 2);
        for (qsizetype i = 2; i < bytes.size(); i += 2)
            out += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
        text = out;
        return true;
    }
    if (bytes.isEmpty())
        return false;
    {
        // UTF-8 is tried before GBK because its strict byte patterns rarely fit GBK text by
        // chance, while GBK would accept many UTF-8 sequences as wrong characters. An initial byte
        // order mark stays in the text as U+FEFF, which parseVersionFile skips.
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        // The bytes are decoded by this conversion to QString, so hasError() tells something only
        // after it.
        QString out = utf8(bytes);
        if (!utf8.hasError()) {
            text = out;
            return true;
        }
    }
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    // The GBK codec is not built into every Qt installation; without it the text counts as
    // undecodable.
    if (!gbk.isValid())
        return false;
    QString out = gbk(bytes);
    if (gbk.hasError())
        return false;
    text = out;
    return true;
}

// Blocks the calling thread until the fetch ends. Each pass of the loop makes one request, and a
// followed redirect starts the next. The clock runs across all passes, so redirects share
// limits.budgetMs instead of getting a new one each.
FetchOutcome fetchUrl(const QString& url, bool allowHttp, const std::atomic<bool>& cancelFlag,
                      const FetchLimits& limits, const QByteArray& accept)
{
    QElapsedTimer clock;
    clock.start();
    QString current = url;
    int redirects = 0;
    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QList<QSslCertificate> extra;
    {
        // The lock covers just the copy, so setExtraCaCertificates never waits for the network.
        QMutexLocker lock(&g_caMutex);
        extra = g_extraCa;
    }
    for (;;) {
        FetchOutcome done;
        if (cancelFlag.load()) {
            done.result = Result(Cancelled, 0, 0);
            return done;
        }
        if (clock.elapsed() >= limits.budgetMs) {
            done.result = Result(Timeout, 0, 0);
            return done;
        }
        Url parsed;
        if (!Url::parse(current, allowHttp, &parsed)) {
            done.result = Result(BadUrl, 0, 0);
            return done;
        }
        // Built from the parsed parts, not from current, so that the address requested is the one
        // Url::parse accepted: host in lower case, default port and fragment gone.
        const QUrl target(QString(parsed.secure ? QStringLiteral("https://") : QStringLiteral("http://")) +
                              parsed.host + parsed.path,
                          QUrl::TolerantMode);
        if (!target.isValid()) {
            done.result = Result(BadUrl, 0, 0);
            return done;
        }
        QNetworkRequest request(target);
        request.setRawHeader("User-Agent", userAgent());
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
        request.setRawHeader("Accept", accept);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        if (parsed.secure) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setProtocol(QSsl::TlsV1_2OrLater);
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            if (!extra.isEmpty())
                tls.setCaCertificates(tls.caCertificates() + extra);
            request.setSslConfiguration(tls);
        }

        Attempt a;
        QEventLoop loop;
        QNetworkReply* reply = nam.get(request);
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        // The first call wins. stopped is set before abort() because abort() emits finished at
        // once, and handlers run from there must already see that the attempt is over. A later
        // time-out or cancel cannot replace the outcome.
        auto stop = [&](Result r) {
            if (a.stopped)
                return;
            a.stopped = true;
            a.outcome = r;
            reply->abort();
            loop.quit();
        };
        // Called from several signals and once more after the loop, since the status may become
        // known at any of these points. An announced length above the limit ends the attempt
        // before the body is read.
        auto readHeaders = [&] {
            if (a.status)
                return;
            a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (a.status == 200) {
                bool ok = false;
                const qint64 len = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
                if (ok && len >= 0) {
                    a.contentLength = len;
                    if (len > limits.maxBytes)
                        stop(Result(TooLarge, 0, 0));
                }
            } else if (a.status != 0) {
                // A redirect or an error status: the headers say all; no body is read.
                if (isRedirect(a.status))
                    a.location = reply->rawHeader("Location");
                // Set before abort() for the same reason as stopped: drain must not read a body
                // while the reply is being ended.
                a.headersOnly = true;
                reply->abort();
                loop.quit();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            sinceProgress.restart();
            readHeaders();
        });
        auto drain = [&] {
            if (a.stopped)
                return;
            // Arriving data restarts the step limit, so a slow but steady body is bounded by the
            // overall budget alone.
            sinceProgress.restart();
            readHeaders();
            if (a.stopped)
                return;
            if (a.headersOnly)
                return;
            while (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(qMin<qint64>(reply->bytesAvailable(), 16384));
                // Checked before appending, so body never grows past the limit. With maxBytes at
                // 65536, a body of exactly 65536 bytes passes and one more byte gives TooLarge.
                if (a.body.size() + chunk.size() > limits.maxBytes) {
                    stop(Result(TooLarge, 0, 0));
                    return;
                }
                a.body += chunk;
            }
            if (cancelFlag.load())
                stop(Result(Cancelled, 0, 0));
        };
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
        // Only notes the failure. As ignoreSslErrors() is not called, Qt breaks off the handshake,
        // and the flag later turns the missing response into TlsFailure.
        QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>&) {
            a.tlsFailed = true;
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            a.error = reply->error();
            loop.quit();
        });
        QTimer watch;
        watch.setInterval(10);
        // Covers the times when the network is silent and no reply signal would notice a cancel or
        // a limit. An exhausted budget carries system error 0 and a stalled step carries
        // kErrTimeout, which keeps the two time-outs apart in the result.
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (cancelFlag.load())
                stop(Result(Cancelled, 0, 0));
            else if (clock.elapsed() >= limits.budgetMs)
                stop(Result(Timeout, 0, 0));
            else if (sinceProgress.elapsed() >= limits.stepMs)
                stop(Result(Timeout, kErrTimeout, 0));
        });
        watch.start();
        // A quit() made before exec() is lost, so the loop is not entered for a reply that has
        // already finished.
        if (!reply->isFinished())
            loop.exec();
        watch.stop();
        if (!a.stopped) {
            readHeaders();
            // What is still buffered once the reply has finished.
            drain();
        }
        // The connected lambdas refer to locals of this pass, so they are cut off before the reply
        // is destroyed. Deleting directly is possible here because the loop has returned and no
        // handler of the reply is running.
        reply->disconnect(&loop);
        delete reply;

        if (a.stopped) {
            done.result = a.outcome;
            return done;
        }
        if (a.status == 0) {
            // No response at all.
            done.result = a.tlsFailed ? Result(TlsFailure, kErrSecureFailure, 0)
                                      : resultFromLastError(winErrorOf(a.error));
            // Finished without an error and yet without an HTTP status: the answer was not usable
            // HTTP.
            if (a.error == QNetworkReply::NoError)
                done.result = Result(NetworkError, kErrBadResponse, 0);
            return done;
        }
        if (isRedirect(a.status)) {
            // Three redirects are followed; a fourth, or one without a Location, is reported as
            // HttpStatus with its own code, such as 302.
            if (redirects == 3 || a.location.isEmpty()) {
                done.result = Result(HttpStatus, 0, uint32_t(a.status));
                return done;
            }
            const QString next = resolveRedirect(current, parsed, QString::fromUtf8(a.location));
            if (parsed.secure && toLowerAscii(next.left(8)) != QStringLiteral("https://")) {
                done.result = Result(BadUrl, 0, 0);
                return done;
            }
            current = next;
            ++redirects;
            continue;
        }
        if (a.status != 200) {
            done.result = Result(HttpStatus, 0, uint32_t(a.status));
            return done;
        }
        // A cancel that comes after the last data still wins over a complete body.
        if (cancelFlag.load()) {
            done.result = Result(Cancelled, 0, 0);
            return done;
        }
        // Tested before the network error, so a connection lost in mid-body is reported as
        // kErrShortBody: 100 bytes announced and 60 received, for example.
        if (a.contentLength >= 0 && a.contentLength != a.body.size()) {
            done.result = Result(NetworkError, kErrShortBody, 0);
            return done;
        }
        if (a.error != QNetworkReply::NoError) {
            done.result = resultFromLastError(winErrorOf(a.error));
            return done;
        }
        done.body = a.body;
        return done;
    }
}

Result httpGet(const QString& url, int architecture, bool pro, const std::atomic<bool>& cancelFlag, bool allowHttp)
{
    FetchOutcome f = fetchUrl(url, allowHttp, cancelFlag, FetchLimits(), QByteArrayLiteral("text/plain"));
    if (f.result.code != Ok)
        return f.result;
    QString text;
    if (!decodeText(f.body, text)) {
        // parseCode stays 0 here, which tells undecodable bytes from a text that parseVersionFile
        // refused with 1 to 5.
        Result r(ParseError, 0, 0);
        return r;
    }
    Result r;
    uint32_t parseCode = 0;
    // A download address is only ever offered over HTTPS, whatever the version file came over.
    if (!parseVersionFile(text, architecture, pro, false, r.info, parseCode)) {
        Result refused(ParseError, 0, 0);
        refused.parseCode = parseCode;
        return refused;
    }
    return r;
}

void Job::cancel(const std::shared_ptr<Job>& job)
{
    if (job)
        job->cancelRequested.exchange(true);
}

// The stored result is copied, not moved out, so later polls get it again. False means there is no
// job or the worker has not finished.
bool Job::takeResult(const std::shared_ptr<Job>& job, Result& out)
{
    if (!job)
        return false;
    std::lock_guard<std::mutex> lock(job->mutex);
    if (!job->done)
        return false;
    out = job->result;
    return true;
}

// result and done change under one lock, so a poll never sees done with a half-written result.
void Job::finish(const std::shared_ptr<Job>& job, Result result)
{
    std::lock_guard<std::mutex> lock(job->mutex);
    job->result = std::move(result);
    job->done = true;
}

void startWorker(std::function<void()> work)
{
    {
        // Counted before the thread exists; otherwise waitForWorkers could find 0 while a worker
        // was about to start.
        std::lock_guard<std::mutex> lock(g_workersMutex);
        ++g_workers;
    }
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            work = nullptr; // the work's references go before it counts as ended
            // The notification is sent with the mutex held, so a waiter cannot return and let the
            // program tear down these globals before notify_all() is through.
            std::lock_guard<std::mutex> lock(g_workersMutex);
            --g_workers;
            g_workersDone.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        --g_workers;
        throw;
    }
}

// False means the time ran out with workers still running; they are neither stopped nor detached
// from their work by this. With no worker it returns at once.
bool waitForWorkers(int ms)
{
    std::unique_lock<std::mutex> lock(g_workersMutex);
    return g_workersDone.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_workers == 0; });
}

std::shared_ptr<Job> startJob(const QString& url, int architecture, bool pro, bool allowHttp)
{
    auto job = std::make_shared<Job>();
    // The worker holds its own reference to the job, so the caller may drop its pointer early and
    // the cancel flag passed into httpGet stays alive.
    startWorker([job, url, architecture, pro, allowHttp] {
        Result r;
        // An exception leaving a thread's function would end the whole program, so it becomes a
        // result that the poll can report.
        try {
            r = httpGet(url, architecture, pro, job->cancelRequested, allowHttp);
        } catch (...) {
            r = Result(Exception, 0, 0);
        }
        Job::finish(job, std::move(r));
    });
    return job;
}

} // namespace UpdateCheck
