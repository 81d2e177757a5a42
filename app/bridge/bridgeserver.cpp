/*
 * Serves the bridge over a Unix domain socket, one connection at a time, from timer ticks.
 * listen() checks the name, prepares the folder, binds the socket itself and hands the descriptor
 * to a QLocalServer. From then on serviceConnection() moves the current connection through accept,
 * age check, reading and answering until the peer leaves. The state of that connection is set anew
 * on accept and on reset, while the test clocks and the relax switch are shared by every server in
 * the process.
 */
#include "bridgeserver.h"

#include "bridgerequest.h"
#include "jobstop.h"

#include "bridgetext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using nlohmann::json;

namespace {

std::function<qint64()> g_monotonic;
std::function<qint64()> g_unixMs;
bool g_relax = false;

// Ages are differences of this clock, so setting the system time neither expires a connection nor
// prolongs it.
qint64 monotonicMs()
{
    if (g_monotonic)
        return g_monotonic();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

qint64 unixMs()
{
    return g_unixMs ? g_unixMs() : QDateTime::currentMSecsSinceEpoch();
}

[[noreturn]] void unavailable()
{
    throwBridgeError("PIPE_UNAVAILABLE", "Another enabled MFC instance may already own this pipe.");
}

bool fillAddress(sockaddr_un& addr, const QByteArray& path)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The array must also hold the closing NUL, already there from the memset, so a path as long
    // as the array is refused.
    if (size_t(path.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A listening socket at `path`; -1 when the name is taken by a live server.
int bindSocket(const QByteArray& path)
{
    sockaddr_un addr;
    fillAddress(addr, path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            unavailable();
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            if (listen(fd, 16) != 0) {
                close(fd);
                unavailable();
            }
            return fd;
        }
        // close() may overwrite errno, so the cause is saved first.
        const int err = errno;
        close(fd);
        // Only a taken name on the first attempt leads to the probe. The second attempt follows
        // the unlink, and if the name is taken again by then the call gives up.
        if (err != EADDRINUSE || attempt > 0)
            unavailable();
        // Taken: a socket that refuses connections was left by a process that died.
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            unavailable();
        const int rc = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        const int perr = errno;
        close(probe);
        struct stat st;
        // The file is removed only if connect() was refused and the path itself is a socket, since
        // lstat follows no link. A probe that connects has met a live server, and any other error
        // proves nothing.
        if (rc == 0 || perr != ECONNREFUSED || lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
            unavailable();
        unlink(path.constData());
    }
    unavailable();
}

} // namespace

BridgeServer::BridgeServer(Dispatch dispatch, QObject* parent) : QObject(parent), m_dispatch(std::move(dispatch))
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { serviceConnection(); });
}

BridgeServer::~BridgeServer()
{
    m_timer.stop();
    delete m_conn;
    m_conn = nullptr;
    if (m_server) {
        m_server->close();
        delete m_server;
    }
    // The socket goes with the server, unless another one took its name meanwhile.
    struct stat st;
    const QByteArray path = m_socketPath.toUtf8();
    if (!path.isEmpty() && lstat(path.constData(), &st) == 0 && st.st_ino == m_socketInode)
        unlink(path.constData());
}

void BridgeServer::setClocks(std::function<qint64()> monotonic, std::function<qint64()> unix)
{
    g_monotonic = std::move(monotonic);
    g_unixMs = std::move(unix);
}

void BridgeServer::setRelaxFolderForTests(bool on)
{
    g_relax = on;
}

QString BridgeServer::socketFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/pemsaral-mfc");
}

void BridgeServer::listen(const std::string& name)
{
    // The allowed characters leave out the slash, so the name cannot lead out of the folder. The
    // names "." and ".." would pass the character test and are refused here.
    if (name.empty() || name.size() > 100 || name == "." || name == "..")
        throwBridgeError("INVALID_PIPE", "Use a simple pipe name.");
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.'))
            throwBridgeError("INVALID_PIPE", "Use a simple pipe name.");

    const QByteArray folder = socketFolder().toUtf8();
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        throwBridgeError("PIPE_SECURITY", "Cannot create pipe ACL.");
    struct stat st;
    // A folder that existed before is accepted by mkdir's EEXIST, so it must prove itself here: no
    // link, owned by the effective user, no group or other bits. Mode 0750 fails because 0750 &
    // 077 leaves 050.
    if (lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0)
        throwBridgeError("PIPE_SECURITY", "Cannot create pipe ACL.");
    if (g_relax)
        chmod(folder.constData(), 0777);

    const QByteArray path = folder + '/' + QByteArray::fromStdString(name);
    sockaddr_un addr;
    if (!fillAddress(addr, path))
        throwBridgeError("INVALID_PIPE", "Use a simple pipe name.");
    const int fd = bindSocket(path);
    chmod(path.constData(), g_relax ? 0777 : 0600);
    if (lstat(path.constData(), &st) == 0)
        m_socketInode = st.st_ino;
    // Set before the server takes the descriptor, so that the destructor also removes the socket
    // file when that step fails.
    m_socketPath = QString::fromUtf8(path);

    m_server = new QLocalServer(this);
    if (!m_server->listen(qintptr(fd))) {
        close(fd);
        unavailable();
    }
    m_timer.start();
}

bool BridgeServer::peerIsUs(QLocalSocket* socket) const
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == geteuid();
}

void BridgeServer::resetConnection()
{
    // m_conn must be null after the abort, because the next tick accepts a new connection only
    // then.
    if (m_conn) {
        m_conn->abort();
        m_conn->deleteLater();
        m_conn = nullptr;
    }
    m_requestTaken = false;
    m_input.clear();
    m_connectedAt = monotonicMs();
}

void BridgeServer::serviceConnection()
{
    // A request waits while a progress job runs: the job may be reading a document.
    if (m_busy || !m_server || Vor_JobsRunning() > 0)
        return;
    // If the dispatcher runs an event loop, the timer can fire again inside a request, and the
    // flag turns that nested tick away. Clear lowers it on every return and on an exception.
    m_busy = true;
    struct Clear
    {
        bool& b;
        ~Clear() { b = false; }
    } clear{m_busy};

    if (!m_conn) {
        QLocalSocket* next = m_server->nextPendingConnection();
        if (!next)
            return;
        if (!peerIsUs(next)) {
            next->abort();
            next->deleteLater();
            return;
        }
        // The server is the parent of the sockets it hands out. Without it, this one lives until
        // resetConnection() or the destructor ends it.
        next->setParent(nullptr);
        m_conn = next;
        m_requestTaken = false;
        m_input.clear();
        m_connectedAt = monotonicMs();
    }
    // The age counts from accept and is tested before reading, so a late line goes unanswered, and
    // an answered connection whose peer lingers is closed too.
    if (monotonicMs() - m_connectedAt > kMaxAgeMs) {
        resetConnection();
        return;
    }
    if (m_requestTaken) {
        // One request per connection: whatever follows is read and dropped.
        m_conn->skip(m_conn->bytesAvailable());
    } else {
        while (m_conn->bytesAvailable() > 0) {
            // One byte past the limit may be read, so that an overlong line shows. The loop
            // continues only with at most kMaxInput bytes held, which keeps room at 1 or more.
            const qint64 room = kMaxInput + 1 - qint64(m_input.size());
            const QByteArray chunk = m_conn->read(std::min<qint64>(room, 65536));
            const size_t from = m_input.size();
            m_input.append(chunk.constData(), size_t(chunk.size()));
            // The limit holds for the line with its newline, checked before the line is taken:
            // a line that ends past it is never answered, even when its newline has arrived.
            const size_t nl = m_input.find('\n', from);
            // A line of 1048575 bytes plus its newline counts 1048576 and passes; one byte more
            // resets the connection.
            if (qint64(nl == std::string::npos ? m_input.size() : nl + 1) > kMaxInput) {
                resetConnection();
                return;
            }
            if (nl != std::string::npos) {
                m_requestTaken = true;
                const std::string line = m_input.substr(0, nl);
                m_input.clear();
                m_input.shrink_to_fit();
                m_conn->skip(m_conn->bytesAvailable());
                const std::string response = handleRequestLine(line);
                if (m_conn)
                    m_conn->write(response.data(), qint64(response.size()));
                break;
            }
        }
    }
    // Answering does not close the connection. The reset waits until the peer has gone and nothing
    // is left to read or send.
    if (m_conn && m_conn->state() != QLocalSocket::ConnectedState && m_conn->bytesAvailable() == 0 &&
        m_conn->bytesToWrite() == 0)
        resetConnection();
}

std::string BridgeServer::handleRequestLine(const std::string& line)
{
    return Vor_BridgeHandleLine(line, m_dispatch, unixMs());
}
