#pragma once
// The agent bridge's transport: a local socket in a private folder of the user's runtime folder,
// served from a 25 ms timer on the user-interface thread. Each connection carries one request
// line (a JSON object) and gets one response line; the dispatcher behind it gives the result.
//
//   BridgeServer server([](const std::string& method, const nlohmann::json& params) { ... });
//   server.listen("pemsaral-mfc-mcp");   // raises BridgeError when it cannot
//
// Only a peer of the same user is served: the folder is 0700 and the peer's uid is checked on
// every connection (a stranger's connection is closed unread). A request carries `id` (string),
// `method`, `params` (object) and `deadline_ms` (Unix milliseconds, from now to now + 30 s).
// Input is capped at 1 MiB, a response at 8 MiB, a connection's age at 30 s.
#include "bridgerequest.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

class BridgeServer : public QObject
{
public:
    using Dispatch = BridgeDispatch;

    static constexpr qint64 kMaxInput = 1048576;
    static constexpr qint64 kMaxOutput = kBridgeMaxOutput;
    static constexpr qint64 kMaxAgeMs = 30000;
    static constexpr int kTickMs = 25;

    explicit BridgeServer(Dispatch dispatch, QObject* parent = nullptr);
    ~BridgeServer() override;

    // Makes the private folder and the socket `name` in it and starts the timer. Raises
    // INVALID_PIPE, PIPE_SECURITY or PIPE_UNAVAILABLE; a socket left by a dead process (one that
    // refuses connections) is replaced.
    void listen(const std::string& name);
    QString socketPath() const { return m_socketPath; }

    // One timer tick: accept, read, answer, write, reset.
    void serviceConnection();
    // The response line (with its "\n") for one request line.
    std::string handleRequestLine(const std::string& line);

    // The folder the sockets live in: "pemsaral-mfc" in the runtime folder.
    static QString socketFolder();

    // Tests: the clocks (monotonic and Unix milliseconds); null restores the real ones.
    static void setClocks(std::function<qint64()> monotonic, std::function<qint64()> unixMs);
    // Tests: after the checks, open the folder and the socket to every user, so that only the
    // peer check keeps strangers out.
    static void setRelaxFolderForTests(bool on);

private:
    void resetConnection();
    bool peerIsUs(QLocalSocket* socket) const;

    Dispatch m_dispatch;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_conn = nullptr;
    QTimer m_timer;
    QString m_socketPath;
    unsigned long long m_socketInode = 0;
    bool m_requestTaken = false;
    bool m_busy = false;
    std::string m_input;
    qint64 m_connectedAt = 0;
};
