/*
 * Decides whether this process serves later starts, hands its files to a running one, or works
 * alone. start() first tries the lock; the holder listens on the socket, while others encode their
 * paths and wait for a one-byte answer. On the serving side each connection is checked for its
 * user, its bytes are gathered until the announced length is reached, and the decoded paths leave
 * through filesReceived. The private folder must be settled first, because both the lock and the
 * socket path are built from it.
 */
#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Exactly four characters with no terminating NUL, so the length is passed wherever it is used.
const char kMagic[4] = {'K', 'V', 'O', '1'};
constexpr int kHeader = 8;

// Needs at least kHeader bytes; callers test the size first. Reading through unsigned char keeps
// bytes above 0x7F from being sign-extended. The bytes 2C 01 00 00 give 44 + 256 = 300.
quint32 readLength(const QByteArray& b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + 4;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The user of the process at the other end of a local socket, or -1.
long long peerUid(qintptr fd)
{
    struct ucred cred = {};
    socklen_t len = sizeof(cred);
    if (fd < 0 || getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return -1;
    return static_cast<long long>(cred.uid);
}
}

CVor_SingleInstance::CVor_SingleInstance(const QString& instanceName, QObject* parent)
    : QObject(parent), m_name(instanceName)
{
}

// The server closes before the lock is released. Closing removes the socket file, and in the other
// order it could remove the one a new lock holder has just made.
CVor_SingleInstance::~CVor_SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString CVor_SingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/instance.sock");
}

QString CVor_SingleInstance::lockPath() const
{
    return m_folder + QStringLiteral("/instance.lock");
}

QString CVor_SingleInstance::privateFolder(const QString& instanceName)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || instanceName.isEmpty() || instanceName.contains(QLatin1Char('/')))
        return QString();
    const QString dir = runtime + QLatin1Char('/') + instanceName;
    const QByteArray native = QFile::encodeName(dir);
    // An existing folder is the normal case after the first start; the checks below decide whether
    // it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st = {};
    // Not a symbolic link, a folder, ours.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return dir;
}

QByteArray CVor_SingleInstance::encode(const QStringList& paths, QStringList* dropped)
{
    QByteArray payload;
    for (const QString& p : paths) {
        const QByteArray u = p.toUtf8();
        // NUL separates the paths, so one that contains it would arrive as two.
        if (u.isEmpty() || u.contains('\0'))
            continue;
        // Counts the separator too: "/a" followed by "/bc" needs 2 + 1 + 3 = 6 bytes. A path that
        // does not fit is skipped and the loop goes on, since a shorter one may still fit.
        const int need = payload.size() + (payload.isEmpty() ? 0 : 1) + u.size();
        if (need > kMaxPayload) {
            if (dropped)
                dropped->append(p);
            continue;
        }
        if (!payload.isEmpty())
            payload.append('\0');
        payload.append(u);
    }
    QByteArray msg(kMagic, 4);
    const quint32 n = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        msg.append(char((n >> (8 * i)) & 0xFF));
    msg.append(payload);
    return msg;
}

bool CVor_SingleInstance::decode(const QByteArray& message, QStringList* paths)
{
    if (message.size() < kHeader || !message.startsWith(QByteArray(kMagic, 4)))
        return false;
    const quint32 n = readLength(message);
    // The length must match exactly, neither short nor with bytes left over. *paths is untouched
    // when false is returned.
    if (n > quint32(kMaxPayload) || quint32(message.size() - kHeader) != n)
        return false;
    paths->clear();
    const QByteArray payload = message.mid(kHeader);
    // A start without files sends an empty payload; that is a valid message with no paths.
    if (payload.isEmpty())
        return true;
    for (const QByteArray& part : payload.split('\0')) {
        QString p = QString::fromUtf8(part);
        if (!p.isEmpty() && QDir::isAbsolutePath(p))
            paths->append(p);
    }
    return true;
}

CVor_SingleInstance::Result CVor_SingleInstance::start(const QStringList& files)
{
    m_folder = privateFolder(m_name);
    if (m_folder.isEmpty()) {
        std::fprintf(stderr, "korvo: no private runtime folder; running without the single-instance rule\n");
        return Alone;
    }
    QStringList absolute;
    for (const QString& f : files)
        absolute.append(QFileInfo(f).absoluteFilePath());

    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over by tryLock.
    m_lock->setStaleLockTime(0);
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (m_lock->tryLock(0)) {
            // Holding the lock shows that no other instance is serving, so a socket file found
            // here is a leftover that could make listen() fail.
            QLocalServer::removeServer(socketPath());
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server->listen(socketPath())) {
                std::fprintf(stderr, "korvo: cannot serve %s\n", qPrintable(socketPath()));
                return Alone;
            }
            connect(m_server, &QLocalServer::newConnection, this, &CVor_SingleInstance::onNewConnection);
            return Primary;
        }
        // The lock is tried again in each round, so if its holder ends meanwhile, this process
        // becomes the primary.
        if (forward(absolute))
            return Forwarded;
        // The instance holding the lock may still be starting; give it a moment.
        if (clock.elapsed() > 1500) {
            std::fprintf(stderr, "korvo: another instance holds %s but does not answer\n", qPrintable(lockPath()));
            return Alone;
        }
        QThread::msleep(50);
    }
}

bool CVor_SingleInstance::forward(const QStringList& absolute)
{
    QStringList dropped;
    const QByteArray msg = encode(absolute, &dropped);
    for (const QString& d : dropped)
        std::fprintf(stderr, "korvo: too many paths; not sent: %s\n", qPrintable(d));
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(500))
        return false;
    socket.write(msg);
    if (!socket.waitForBytesWritten(1000))
        return false;
    // One deadline spans all the waits, so repeated wake-ups cannot stretch the second.
    QDeadlineTimer deadline(1000);
    while (socket.bytesAvailable() < 1 && !deadline.hasExpired())
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    const QByteArray answer = socket.read(1);
    socket.disconnectFromServer();
    return answer.size() == 1 && answer[0] == '\1';
}

void CVor_SingleInstance::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (peerUid(socket->socketDescriptor()) != static_cast<long long>(::geteuid())) {
            // Another user: closed without reading a byte.
            socket->abort();
            socket->deleteLater();
            emit peerRefused();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never completes its message is dropped.
        QTimer::singleShot(3000, socket, [socket] { socket->abort(); });
        // Bytes that came before readyRead was connected raise no further signal; without this
        // call a complete message could wait until the timer drops it.
        if (socket->bytesAvailable())
            onReadyRead(socket);
    }
}

void CVor_SingleInstance::onReadyRead(QLocalSocket* socket)
{
    // The unfinished message is kept on the socket itself, so several connections can arrive
    // interleaved without mixing.
    QByteArray buffer = socket->property("korvoBuffer").toByteArray();
    // Reads at most one byte more than the longest message, enough to notice a surplus without
    // buffering without limit.
    buffer.append(socket->read(kHeader + kMaxPayload + 1 - buffer.size()));
    // The header is judged as soon as its 8 bytes are in. The limit is tested before the length is
    // converted to int, which keeps the sum in range. With an announced length of 5, a 14th byte
    // is refused.
    if (buffer.size() >= kHeader &&
        (!buffer.startsWith(QByteArray(kMagic, 4)) || readLength(buffer) > quint32(kMaxPayload) ||
         buffer.size() > kHeader + int(readLength(buffer)))) {
        socket->abort();
        emit peerRefused();
        return;
    }
    if (buffer.size() < kHeader || buffer.size() < kHeader + int(readLength(buffer))) {
        socket->setProperty("korvoBuffer", buffer);
        return;
    }
    QStringList paths;
    if (!decode(buffer, &paths)) {
        socket->abort();
        emit peerRefused();
        return;
    }
    socket->setProperty("korvoBuffer", QByteArray());
    // The answer goes out before filesReceived is emitted: the sender waits one second, and
    // opening the files may take longer.
    socket->write("\1", 1);
    socket->flush();
    socket->disconnectFromServer();
    emit filesReceived(paths);
}
