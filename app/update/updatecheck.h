#pragma once
// The update check as the main frame drives it: the automatic check 5 s after start (at most once
// a day), the manual check, the 250 ms poll of the running job, the 20 s limit, the "Update"
// settings, the dialog that announces a newer version, and the texts of every outcome.
//
// The frame owns one checker and calls it from its commands (32911, 33820), its timers and its
// destruction; everything the checker needs from outside comes through Hooks, so tests can give a
// fake clock, a fake job and a scripted dialog.
#include "updatejob.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QTimer;

// Dialog 396 "软件更新".
class CUpdateCheckDialog : public QDialog
{
public:
    enum
    {
        IDD = 396,
        IDC_HEADLINE = 4901,
        IDC_NOTES = 4902,
        IDC_AUTOCHECK = 4903,
        IDC_SKIP = 4904,
    };
    explicit CUpdateCheckDialog(QWidget* parent = nullptr);

    bool m_autoCheck = false;
    UpdateCheck::VersionInfo m_info;

    // Fills the texts from m_info and ticks the box; called when the dialog runs.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Commands of the buttons: 1, 2 and 4904.
    virtual void OnCommand(int id);
    int exec() override;
    void reject() override { OnCancel(); }

    QLabel* headline() const { return m_headline; }
    QPlainTextEdit* notes() const { return m_notes; }
    QCheckBox* autoCheckBox() const { return m_box; }
    QPushButton* button(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_headline = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QCheckBox* m_box = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_later = nullptr;
};

class CVor_UpdateChecker : public QObject
{
public:
    enum : unsigned
    {
        kAutoTimer = 18960, // 5000 ms after creation: the automatic check
        kPollTimer = 18961, // 250 ms while a check runs
    };

    struct Hooks
    {
        // The application's profile; section "Update" holds the settings.
        std::function<std::unique_ptr<QSettings>()> profile;
        // Seconds since 1970-01-01 UTC, and a millisecond tick that only moves forward.
        std::function<quint64()> nowSeconds;
        std::function<quint64()> tickMs;
        std::function<std::shared_ptr<UpdateCheck::Job>(const QString& url, int arch, bool pro, bool allowHttp)>
            startJob;
        // No modal dialog or message box of the program is open.
        std::function<bool()> frameEnabled;
        // The user works in the program's main window.
        std::function<bool()> frameInForeground;
        std::function<void(const QString&)> setStatusText;
        // Runs dialog 396; answers its result (1, 2, 4904; -1 when it could not run).
        std::function<int(const UpdateCheck::VersionInfo& info, bool& autoCheck)> showDialog;
        // Hands an address to the desktop's browser; false when that failed.
        std::function<bool(const QString& url)> openUrl;
        // "update-channel.ini" beside the program.
        QString channelFile;
    };

    explicit CVor_UpdateChecker(QWidget* frame, Hooks hooks = Hooks());
    ~CVor_UpdateChecker() override;

    // Arms the automatic check (frame creation).
    void armAutomaticCheck();
    // Command 32911 with interactive true; the automatic check with false.
    void startUpdateCheck(bool interactive);
    // Command 33820 "启动时自动检查更新".
    void onToggleAutoUpdate();
    void onTimer(unsigned id);
    void handleUpdateResult(const UpdateCheck::Result& result);
    // The frame closes: timers stop, a running check is cancelled and let go.
    void shutdown();

    // The menu item of 32911 and the tick of 33820.
    QString checkUpdateMenuText() const;
    bool autoUpdateChecked() const;

    QString readManifestUrl() const;
    static QString updateErrorText(const UpdateCheck::Result& result);

    bool isRunning() const { return bool(m_updateJob); }
    bool isInteractive() const { return m_updateInteractive; }
    bool isAbandoned() const { return m_updateAbandoned; }
    bool timerActive(unsigned id) const;
    const Hooks& hooks() const { return m_hooks; }

private:
    int profileInt(const char* key, int def) const;
    QString profileString(const char* key, const QString& def) const;
    void writeProfile(const char* key, const QVariant& value);
    void message(const QString& text);
    void killTimer(unsigned id);

    QPointer<QWidget> m_frame;
    Hooks m_hooks;
    QTimer* m_autoTimer = nullptr;
    QTimer* m_pollTimer = nullptr;
    std::shared_ptr<UpdateCheck::Job> m_updateJob;
    bool m_updateInteractive = false;
    bool m_updateAbandoned = false;
    quint64 m_updateStartTick = 0;
};
