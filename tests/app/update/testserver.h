/*
 * Plays the remote side of a download inside the test process. A Server listens from its
 * constructor on and works through Qt signals, so a test has to keep the event loop running while
 * it waits. Incoming bytes are gathered up to the blank line after the headers, parsed into a
 * Request, recorded and passed to the handler, whose Answer goes out unchanged. That lets a test
 * send broken or partial responses by hand, while response and redirect build well-formed ones.
 */
#pragma once
// A small scripted HTTP server on 127.0.0.1 for the update tests, plain or with TLS. Each request
// is answered by the handler with raw bytes; the connection then closes, or stays open when the
// answer asks for it. The certificates come from tools/make-test-cert.sh, made at test time.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>

#include <type_traits>

#include <functional>
#include <memory>
#include <vector>

namespace update_test {

struct Request
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    // The first header of that name wins. An absent header and one with an empty value both give
    // an empty result.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

struct Answer
{
    // A default Answer sends nothing and closes the connection.
    Answer(QByteArray b = {}, bool keep = false, std::function<void()> after = {})
        : bytes(std::move(b)), keepOpen(keep), afterSend(std::move(after))
    {
    }
    QByteArray bytes;      // the whole response as sent
    bool keepOpen = false; // leave the connection open after sending
    // Called once the bytes are written and flushed, before the connection is closed.
    std::function<void()> afterSend;
};

// "HTTP/1.1 <status>" with the headers and the body; Content-Length unless told otherwise.
inline QByteArray response(int status, const QByteArray& body, const QByteArray& extraHeaders = {},
                           bool withLength = true)
{
    // The extra headers are inserted as they are, so each must bring its own "\r\n". Without a
    // length the client learns the end of the body only from the close.
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extraHeaders;
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += "Connection: close\r\n\r\n" + body;
    return r;
}

inline QByteArray redirect(int status, const QByteArray& location)
{
    return response(status, QByteArray(), "Location: " + location + "\r\n");
}

// Test certificates, made once per process.
struct Certs
{
    QSslCertificate ca, server, otherServer;
    QSslKey key, otherKey;
};

// The folder counts on the first call only; later calls return the same set whatever folder they
// name.
inline const Certs& certs(const QString& folder)
{
    static std::unique_ptr<Certs> made;
    if (!made) {
        made = std::make_unique<Certs>();
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(KORVO_SOURCE_DIR "/tools/make-test-cert.sh"), folder});
        p.waitForFinished(20000);
        auto read = [&](const char* name) {
            QFile f(folder + u'/' + QString::fromLatin1(name));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        made->ca = QSslCertificate(read("ca.crt"));
        made->server = QSslCertificate(read("server.crt"));
        // The keys are read as elliptic-curve keys, so the script has to make that kind.
        made->key = QSslKey(read("server.key"), QSsl::Ec);
        made->otherServer = QSslCertificate(read("server-other.crt"));
        made->otherKey = QSslKey(read("server-other.key"), QSsl::Ec);
    }
    return *made;
}

class Server
{
public:
    using Handler = std::function<Answer(const Request&)>;

    // tls: serve HTTPS with the certificate of the test authority (or the untrusted one).
    explicit Server(bool tls, const QString& certFolder = {}, bool untrusted = false)
        : m_server(tls ? new Counting<QSslServer>(this) : static_cast<QTcpServer*>(new Counting<QTcpServer>(this)))
    {
        if (tls) {
            const Certs& c = certs(certFolder);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(untrusted ? c.otherServer : c.server);
            conf.setPrivateKey(untrusted ? c.otherKey : c.key);
            // The server asks its clients for no certificate; whether the client accepts the
            // server's is up to the client.
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            static_cast<QSslServer*>(m_server.get())->setSslConfiguration(conf);
            static_cast<QSslServer*>(m_server.get())->setHandshakeTimeout(3000);
        }
        // With TLS a connection becomes pending only after its handshake, so serve gets sockets
        // that are ready for plain reads and writes.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket* s = m_server->nextPendingConnection())
                serve(s);
        });
        // Port 0 lets the system pick a free port, so port, authority and url are meaningful only
        // from here on.
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    void setHandler(Handler h) { m_handler = std::move(h); }
    quint16 port() const { return m_server->serverPort(); }
    QString authority() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const
    {
        return QString(m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + authority() + path;
    }
    int connections() const { return m_connections; }
    const std::vector<Request>& requests() const { return m_requests; }

private:
    template <class Base>
    struct Counting : Base
    {
        explicit Counting(Server* owner) : m_owner(owner) { owner->m_tls = std::is_same_v<Base, QSslServer>; }
        void incomingConnection(qintptr handle) override
        {
            // Counted before the base class starts any handshake, so connections can be higher
            // than the number of requests.
            ++m_owner->m_connections;
            Base::incomingConnection(handle);
        }
        Server* m_owner;
    };

    void serve(QTcpSocket* s)
    {
        // Shared by the readyRead calls of one socket, because a request may arrive in several
        // pieces.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            // "GET /a?b=1 HTTP/1.1" gives the method GET and the target /a?b=1; missing parts
            // become empty.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
            }
            // Drops whatever followed the headers, so request bodies are not kept, and a later
            // request on an open connection starts afresh.
            buffer->clear();
            m_requests.push_back(r);
            Answer a = m_handler ? m_handler(r) : Answer{response(404, "none"), false, {}};
            s->write(a.bytes);
            s->flush();
            if (a.afterSend)
                a.afterSend();
            // disconnectFromHost still sends what is waiting to be written before it closes.
            if (!a.keepOpen)
                s->disconnectFromHost();
            else
                m_open.push_back(s);
        });
    }

    // Must stay declared before m_server: the Counting constructor sets it while m_server is
    // initialized, and a later initializer would turn it back to false.
    bool m_tls = false;
    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    int m_connections = 0;
    std::vector<Request> m_requests;
    // Sockets delete themselves on disconnect, and QPointer then turns null instead of dangling.
    std::vector<QPointer<QTcpSocket>> m_open;
};

} // namespace update_test
