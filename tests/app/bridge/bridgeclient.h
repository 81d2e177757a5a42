#pragma once
// A client of the bridge's socket for the tests: it runs on its own thread while the test's
// thread keeps the event loop (and so the bridge's timer) going.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace bridge_test {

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
