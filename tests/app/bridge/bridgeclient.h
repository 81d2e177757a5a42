#pragma once
// A client of the bridge's socket for the tests: it runs on its own thread while the test's
// thread keeps the event loop (and so the bridge's timer) going.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace bridge_test {

// A runtime folder of the test's own, as a login session gives one: private to the user, made
// fresh, and removed at the end, when the folder the process had before is back in place. Tests
// that share one process never see each other's sockets or folder permissions.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
        : m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), m_before(qgetenv("XDG_RUNTIME_DIR"))
    {
        char dir[] = "/tmp/korvo-bridge-XXXXXX";
        if (mkdtemp(dir))
            m_dir = dir;
        qputenv("XDG_RUNTIME_DIR", m_dir);
    }
    ~PrivateRuntimeFolder()
    {
        if (m_had)
            qputenv("XDG_RUNTIME_DIR", m_before);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        if (!m_dir.isEmpty())
            QDir(QString::fromUtf8(m_dir)).removeRecursively();
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // Empty when no folder could be made.
    const QByteArray& path() const { return m_dir; }

private:
    bool m_had;
    QByteArray m_before;
    QByteArray m_dir;
};

// Runs the event loop until `done` or the time is up.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return done();
}

inline int connectTo(const QString& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toUtf8();
    std::memcpy(addr.sun_path, p.constData(), std::min<size_t>(size_t(p.size()), sizeof addr.sun_path - 1));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

struct Reply
{
    bool connected = false;
    std::string bytes;  // everything read
    bool closed = false; // the server closed the connection
};

// Sends `request` and reads until a newline arrived and `linger` ms passed after it (to catch
// anything more), or the server closed, or `timeoutMs` passed.
inline Reply exchange(const QString& path, const std::string& request, int linger = 0, int timeoutMs = 120000)
{
    Reply r;
    const int fd = connectTo(path);
    if (fd < 0)
        return r;
    r.connected = true;
    size_t sent = 0;
    QElapsedTimer t;
    t.start();
    qint64 newlineAt = -1;
    while (t.elapsed() < timeoutMs) {
        pollfd p{fd, short(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
        poll(&p, 1, 5);
        if ((p.revents & POLLOUT) && sent < request.size()) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EAGAIN)
                sent = request.size(); // the server is gone; read what is left
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[65536];
            const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                r.closed = true;
                break;
            }
            if (n > 0) {
                r.bytes.append(buf, size_t(n));
                if (newlineAt < 0 && r.bytes.find('\n') != std::string::npos)
                    newlineAt = t.elapsed();
            }
        }
        if (newlineAt >= 0 && t.elapsed() - newlineAt >= linger)
            break;
    }
    close(fd);
    return r;
}

// exchange() on a thread of its own while the event loop runs here.
inline Reply exchangePumping(const QString& path, const std::string& request, int linger = 0, int timeoutMs = 120000)
{
    std::atomic<bool> done{false};
    Reply r;
    std::thread th([&] {
        r = exchange(path, request, linger, timeoutMs);
        done = true;
    });
    pumpUntil([&] { return done.load(); }, timeoutMs + 5000);
    th.join();
    return r;
}

} // namespace bridge_test
