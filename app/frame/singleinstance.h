#pragma once
// One instance of the program per user. The first start takes a lock file and serves a local
// socket, both in a private folder (mode 0700) of the user's runtime folder; a later start sends
// its file arguments there as absolute UTF-8 paths and ends. The server answers only peers of its
// own user (checked with SO_PEERCRED; any other connection is closed unread), opens the files it
// gets and raises its window.
//
// Message: "KVO1", the payload length (4 bytes, little endian), the paths separated by NUL bytes;
// at most 64 KiB of paths. The server answers one byte 1 when it has taken the message.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class CVor_SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum Result
    {
        Primary,   // this process runs the program and serves later starts
        Forwarded, // another instance took the files; this process ends
        Alone      // no private folder or socket could be had: run without the rule
    };
    static constexpr int kMaxPayload = 64 * 1024;

    explicit CVor_SingleInstance(const QString& instanceName, QObject* parent = nullptr);
    ~CVor_SingleInstance() override;

    // Paths are made absolute against the current folder before they are sent.
    Result start(const QStringList& files);

    QString folder() const { return m_folder; }
    QString socketPath() const;
    QString lockPath() const;

    // The message for the paths (absolute already); paths beyond the limit are left out and
    // listed in *dropped.
    static QByteArray encode(const QStringList& paths, QStringList* dropped = nullptr);
    // The paths of a whole message; false when it is not one.
    static bool decode(const QByteArray& message, QStringList* paths);
    // <runtime folder>/<name>, made with mode 0700 when missing; empty when it is not a folder
    // owned by this user or its mode cannot be made 0700.
    static QString privateFolder(const QString& instanceName);

signals:
    // A later start sent these paths (possibly none): open them and raise the window.
    void filesReceived(const QStringList& paths);
    // A connection was closed unread (another user, or a malformed message).
    void peerRefused();

private:
    bool forward(const QStringList& absolute);
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
