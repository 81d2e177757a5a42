#pragma once
// Three small modal dialogs of the shell: an integer prompt, a one-line text prompt with an
// optional check box, and the progress dialog that runs a long job on a worker thread.
#include "afxtypes.h"
#include "CString.h"

#include <QDialog>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class CDocument;

// "输入整数": the caller sets m_strPrompt and m_nValue, runs DoModal and on IDOK reads m_nValue.
// OK with a text that is no whole number says so and keeps the dialog open.
class CVEXAEDITNumDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXAEDITNumDlg(QWidget* parent = nullptr);
    int DoModal();

    int m_nValue = 0;
    CString m_strPrompt;

    QLineEdit* edit() const { return m_edit; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};

// "请输入": a header text (also the caption), one line of text, and a check box shown only when a
// caption was given for it.
class CVEXAJEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXAJEditDlg(QWidget* parent = nullptr);
    int DoModal();

    void setTitle(const CString& text) { m_strTitle = text; }
    void setText(const CString& text) { m_strText = text; }
    void setCheckText(const CString& text)
    {
        m_strCheckText = text;
        m_bShowCheck = 1;
    }
    void setCheck(int check) { m_bCheck = check; }
    CString getText() const { return m_strText; }

    CString m_strText;
    CString m_strNote;
    int m_bCheck = 0;
    CString m_strCheckText;
    int m_bShowCheck = 0;

    QLineEdit* edit() const { return m_edit; }
    QCheckBox* checkBox() const { return m_check; }
    QLabel* header() const { return m_header; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CString m_strTitle;
    QLabel* m_header;
    QLabel* m_note;
    QLineEdit* m_edit;
    QCheckBox* m_check;
};

// The progress dialog: runs the job on a worker thread while a borderless modal dialog animates a
// bar every 50 ms; only the end of the job ends it (Enter and Esc do nothing). The job gets its
// argument and nothing else: it must not touch widgets. Its answer 0 is success; an exception counts
// as failure.
//
// runQuietly is the form for a job that mostly ends at once: nothing shows, and no event is
// handled, while the job may still end within the show delay; a job still running then shows the
// dialog with "取消", which asks the job to stop (see jobstop.h) and ends the dialog once it has.
class CVEXAJinChengDlg : public QDialog
{
    Q_OBJECT
public:
    using Job = std::function<long(void*)>;

    explicit CVEXAJinChengDlg(QWidget* parent = nullptr);
    ~CVEXAJinChengDlg() override;

    // FALSE at once for no job or while a worker exists; otherwise runs the dialog until the job has
    // ended and answers TRUE when it answered 0.
    BOOL runWithProgress(Job job, void* argument);
    // The same for a job that rebuilds a document's tables: the document is busy meanwhile, so its
    // views do not paint the tables and its timed save waits.
    BOOL runWithProgress(Job job, CDocument* document);
    // The job on the worker with the document busy; the dialog shows only when the job is still
    // running after the show delay. TRUE when the job answered 0 and was not stopped.
    BOOL runQuietly(Job job, CDocument* document);
    // Whether the last run was ended by "取消".
    bool wasCancelled() const { return m_cancelled; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // How long runQuietly waits before it shows the dialog (1000 ms unless set; tests set less).
    static int showDelay();
    static void setShowDelay(int ms);

    int ticks() const { return m_ticks; }
    QProgressBar* progressBar() const { return m_progress; }

public slots:
    void accept() override {}
    void reject() override {}

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Takes the job and its argument and resets the state of a run; false for no job or while a
    // worker exists.
    bool takeJob(Job job, void* argument);
    void onTick();
    void finish(int result);
    void startWorker();
    void onCancel();

    Job m_pfnJob;
    void* m_pJobArg = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<long> m_exitCode{1};
    std::atomic<bool> m_stop{false};
    std::mutex m_doneLock;
    std::condition_variable m_doneSignal;
    bool m_started = false;
    bool m_cancelled = false;
    int m_ticks = 0;
    QProgressBar* m_progress;
    QPushButton* m_cancelButton;
    QTimer* m_timer;
};
