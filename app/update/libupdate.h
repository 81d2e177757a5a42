#pragma once
// Command 32998 "在线更新钢筋大样库": the system shape library brought up to date from the
// publisher's host. The small version file "versionlib.ini" and then the library are fetched on a
// worker thread; the new library is checked (it must load and carry the published version) before
// it replaces the installed one in the per-user library folder, the previous one kept as ".bak".
// Every outcome ends in a message box.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace UpdateCheck {
struct Result;
}

class CVor_LibraryUpdate : public QObject
{
public:
    explicit CVor_LibraryUpdate(QObject* parent = nullptr);
    ~CVor_LibraryUpdate() override;

    // Starts the update; false (and nothing happens) while one runs.
    bool start();
    bool isRunning() const { return m_running; }
    // The program ends: the running download stops, nothing is replaced and nothing is shown.
    void cancel();
    // Called with the message once it has been shown.
    std::function<void(const QString&)> onFinished;

    // The published version file and the folder the library is fetched from (build settings).
    static QString versionFileUrl();
    static QString downloadFolderUrl();
    static void setUrls(const QString& versionFile, const QString& folder);
    // Largest library accepted (32 MiB).
    static qint64 maxLibraryBytes();
    static void setMaxLibraryBytes(qint64 bytes);
    // For tests: called before each step of the replacement (1: checked, 2: backup written,
    // 3: renamed in); false stops there as if the program had died.
    static void setReplaceStepHook(std::function<bool(int)> hook);

private:
    void versionFileArrived(const UpdateCheck::Result& result, bool written);
    void libraryArrived(const UpdateCheck::Result& result, bool written, int major, int minor, int build);
    void install(int major, int minor, int build);
    void finish(const QString& text);

    bool cancelled() const { return m_cancel && m_cancel->load(); }

    bool m_running = false;
    QString m_folder;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
