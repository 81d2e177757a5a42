#pragma once
// One update check: the published version file fetched on a worker thread of its own, turned into
// a result that the main frame takes when it polls. The fetch follows at most three redirects
// itself (each target checked again, never from HTTPS down to HTTP), caps the body while reading
// and keeps within an overall time budget with a shorter limit per step.
#include "versionfile.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace UpdateCheck {

enum ResultCode : uint32_t
{
    Ok = 0,
    NetworkError = 1,
    HttpStatus = 2,
    ParseError = 3,
    BadUrl = 4,
    TooLarge = 5,
    Timeout = 6,
    Cancelled = 7,
    Exception = 8,
    TlsFailure = 9,
};

// System error numbers the results carry, as the publisher's support knows them.
enum : uint32_t
{
    kErrShortBody = 38,        // the body is shorter or longer than announced
    kErrTimeout = 12002,       // a step took too long
    kErrNameNotResolved = 12007,
    kErrCannotConnect = 12029, // refused, unreachable
    kErrConnection = 12030,    // the connection broke
    kErrBadResponse = 12152,   // not HTTP
    kErrSecureFailure = 12175, // TLS handshake or certificate
};

struct Result
{
    Result() = default;
    Result(uint32_t code_, uint32_t winError_, uint32_t httpStatus_)
        : code(code_), winError(winError_), httpStatus(httpStatus_)
    {
    }
    uint32_t code = Ok;
    uint32_t winError = 0;
    uint32_t httpStatus = 0;
    uint32_t parseCode = 0;
    VersionInfo info;
};

// Limits of one fetch.
struct FetchLimits
{
    qint64 budgetMs = 20000; // the whole fetch, redirects included
    qint64 stepMs = 4000;    // any step without progress
    qint64 maxBytes = 65536; // the body
};

// What a fetch brought: a result without version information, and the body on success.
struct FetchOutcome
{
    Result result;
    QByteArray body;
};

class Job
{
public:
    std::mutex mutex;
    std::atomic<bool> cancelRequested{false};
    bool done = false;
    Result result;

    // Asks the worker to stop; never blocks.
    static void cancel(const std::shared_ptr<Job>& job);
    // A copy of the result once the worker stored it.
    static bool takeResult(const std::shared_ptr<Job>& job, Result& out);
    // Stores the outcome (the worker does this once).
    static void finish(const std::shared_ptr<Job>& job, Result result);
};

// Starts a check on a worker thread of its own; throws when the thread cannot start.
std::shared_ptr<Job> startJob(const QString& url, int architecture, bool pro, bool allowHttp);
// Runs a piece of work on a detached worker thread that the waiting below counts.
void startWorker(std::function<void()> work);
// Waits until every worker has ended, at most ms; true when none runs.
bool waitForWorkers(int ms);

// The whole check on the calling thread (it runs an event loop of its own while it waits).
Result httpGet(const QString& url, int architecture, bool pro, const std::atomic<bool>& cancelFlag, bool allowHttp);
// The fetch alone: GET with the check's headers, redirects, limits and error mapping.
FetchOutcome fetchUrl(const QString& url, bool allowHttp, const std::atomic<bool>& cancelFlag,
                      const FetchLimits& limits, const QByteArray& accept);

// Body bytes to text: UTF-16 LE after FF FE, else UTF-8, else code page 936; false when none fits.
bool decodeText(const QByteArray& bytes, QString& text);
QString resolveRedirect(const QString& currentUrl, const Url& currentParsed, const QString& location);
// A result for a system error number: TLS failure, time-out or network error.
Result resultFromLastError(uint32_t winError);
// The built-in version-file address (a build setting).
QString defaultVersionFileUrl();
// "Ostrevane-VEXA/" and the program's version.
QByteArray userAgent();

// Certificates of authorities trusted beside the system's (tests put their own here).
void setExtraCaCertificates(const QList<QSslCertificate>& certificates);

} // namespace UpdateCheck
