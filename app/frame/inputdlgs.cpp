/*
 * Two prompts and a progress runner share one modal pattern: the caller fills members, exec runs
 * the dialog, and the outcome comes back as a result code plus those members. The prompts load
 * their controls in showEvent and write the members back only in accept, so a cancelled prompt
 * leaves them as they were. The progress dialog hands its job to a worker thread and talks to it
 * only through atomics: m_stop goes in, m_exitCode and m_done come out. A 50 ms timer on the GUI
 * thread polls m_done and closes the dialog. Each run must join its thread, because a joinable
 * m_thread makes takeJob refuse the next job.
 */
#include "inputdlgs.h"

#include "afxdoc.h"
#include "codec.h"
#include "jobstop.h"
#include "prompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {
// The slots are connected as QDialog::accept and reject, but both are virtual, so OK reaches the
// accept override of the dialog passed in.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* box = new QDialogButtonBox(d);
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// The framework's whole-number exchange: blanks around an optional sign and digits, within int.
bool parseInt(const QString& text, int* out)
{
    // *out is written only on success, so a caller's variable keeps its value when the text is
    // refused.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    // A lone sign such as "-" has no digits and is refused.
    if (i >= t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        v = v * 10 + (ch.unicode() - '0');
        // Checking after each digit keeps v far from the long long limit however long the text is.
        // The bound is one above INT_MAX so that "-2147483648" gets through; an unsigned
        // "2147483648" also passes here and is refused by the range check after the sign is
        // applied.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    *out = int(v);
    return true;
}
}

// --- CVEXAEDITNumDlg -----------------------------------------------------------------------------

CVEXAEDITNumDlg::CVEXAEDITNumDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("输入整数"));
    auto* lay = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("输入整数"), this);
    m_edit = new QLineEdit(this);
    lay->addWidget(m_label);
    lay->addWidget(m_edit);
    lay->addWidget(okCancel(this));
}

int CVEXAEDITNumDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CVEXAEDITNumDlg::showEvent(QShowEvent* e)
{
    // An empty prompt keeps the label text set by the constructor. The members are read at show
    // time, so they may be set at any point before DoModal.
    if (!m_strPrompt.IsEmpty())
        m_label->setText(Vor_ToQString(m_strPrompt));
    m_edit->setText(QString::number(m_nValue));
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(e);
}

void CVEXAEDITNumDlg::accept()
{
    int v = 0;
    // Returning without QDialog::accept keeps the modal loop running, and m_nValue still holds the
    // value from before.
    if (!parseInt(m_edit->text(), &v)) {
        AfxMessageBox("请输入一个整数。", MB_OK | MB_ICONEXCLAMATION);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_nValue = v;
    QDialog::accept();
}

// --- CVEXAJEditDlg -------------------------------------------------------------------------------

CVEXAJEditDlg::CVEXAJEditDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请输入"));
    auto* lay = new QVBoxLayout(this);
    m_header = new QLabel(this);
    QFont f = m_header->font();
    f.setBold(true);
    m_header->setFont(f);
    m_header->setMinimumHeight(32);
    m_header->setStyleSheet(QStringLiteral("QLabel { background: #dfe8f5; padding: 6px; }"));
    m_note = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_check = new QCheckBox(this);
    m_check->hide();
    lay->addWidget(m_header);
    lay->addWidget(m_note);
    lay->addWidget(m_edit);
    lay->addWidget(m_check);
    lay->addWidget(okCancel(this));
    resize(360, 0);
}

int CVEXAJEditDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CVEXAJEditDlg::showEvent(QShowEvent* e)
{
    const QString title = Vor_ToQString(m_strTitle);
    m_header->setText(title);
    setWindowTitle(title);
    m_note->setText(Vor_ToQString(m_strNote));
    m_note->setVisible(!m_strNote.IsEmpty());
    m_edit->setText(Vor_ToQString(m_strText));
    m_edit->selectAll();
    m_edit->setFocus();
    m_check->setText(Vor_ToQString(m_strCheckText));
    m_check->setChecked(m_bCheck != 0);
    m_check->setVisible(m_bShowCheck != 0);
    QDialog::showEvent(e);
}

void CVEXAJEditDlg::accept()
{
    // The text is taken as typed, neither trimmed nor checked, so an empty line is accepted.
    // m_bCheck is stored as 0 or 1 even when the box was hidden.
    m_strText = Vor_FromQString(m_edit->text());
    m_bCheck = m_check->isChecked() ? 1 : 0;
    QDialog::accept();
}

// --- CVEXAJinChengDlg ----------------------------------------------------------------------------

CVEXAJinChengDlg::CVEXAJinChengDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("正在转换中……请稍等片刻"), this));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    lay->addWidget(m_progress);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    // A focused auto-default button would be clicked by Enter, which must not cancel the job.
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->hide();
    lay->addWidget(m_cancelButton, 0, Qt::AlignRight);
    connect(m_cancelButton, &QPushButton::clicked, this, &CVEXAJinChengDlg::onCancel);
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &CVEXAJinChengDlg::onTick);
    resize(300, 70);
}

namespace {
// One delay in milliseconds for every progress dialog in the process; setShowDelay turns negative
// values into 0.
int g_showDelay = 1000;
}

int CVEXAJinChengDlg::showDelay()
{
    return g_showDelay;
}

void CVEXAJinChengDlg::setShowDelay(int ms)
{
    g_showDelay = std::max(0, ms);
}

CVEXAJinChengDlg::~CVEXAJinChengDlg()
{
    // The worker uses this object's members, and destroying a joinable std::thread terminates the
    // program. The job is therefore asked to stop and waited for, which blocks until it returns.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CVEXAJinChengDlg::takeJob(Job job, void* argument)
{
    // The thread stays joinable until the run that started it has joined it, so this also refuses
    // a nested call made while a job is running.
    if (!job || m_thread.joinable())
        return false;
    m_pfnJob = std::move(job);
    m_pJobArg = argument;
    m_started = false;
    m_done = false;
    m_stop = false;
    m_cancelled = false;
    // Failure is the starting answer; only a worker that finishes with 0 changes the outcome to
    // success.
    m_exitCode = 1;
    m_ticks = 0;
    return true;
}

BOOL CVEXAJinChengDlg::runWithProgress(Job job, void* argument)
{
    if (!takeJob(std::move(job), argument))
        return FALSE;
    m_cancelButton->hide();
    // The worker starts from showEvent, once the dialog is up, and exec returns after onTick has
    // seen m_done.
    const int rc = exec();
    if (m_thread.joinable())
        m_thread.join();
    // Dropping the job frees whatever the function object captured.
    m_pfnJob = nullptr;
    return rc == IDOK;
}

BOOL CVEXAJinChengDlg::runWithProgress(Job job, CDocument* document)
{
    if (document)
        document->BeginBusy();
    // The cast selects the void* overload; passing the CDocument pointer itself would call this
    // function again without end. BeginBusy and EndBusy stay paired even when the job is refused.
    const BOOL ok = runWithProgress(std::move(job), static_cast<void*>(document));
    if (document)
        document->EndBusy();
    return ok;
}

BOOL CVEXAJinChengDlg::runQuietly(Job job, CDocument* document)
{
    if (!takeJob(std::move(job), document))
        return FALSE;
    if (document)
        document->BeginBusy();
    int rc = IDCANCEL;
    try {
        startWorker();
    } catch (...) {
        // No thread could be started, so the block below is skipped and rc stays IDCANCEL.
        m_done = true;
    }
    if (m_thread.joinable()) {
        {
            // No event is handled meanwhile: nothing can change the document under the job.
            std::unique_lock<std::mutex> lock(m_doneLock);
            // The wait ends as soon as the worker signals, or after g_showDelay. With 1000 ms, a
            // job of 200 ms returns after about 200 ms and no dialog appears.
            m_doneSignal.wait_for(lock, std::chrono::milliseconds(g_showDelay), [this] { return m_done.load(); });
        }
        if (m_done) {
            rc = m_exitCode.load() != 0 ? IDCANCEL : IDOK;
        } else {
            m_cancelButton->show();
            m_cancelButton->setEnabled(true);
            // showEvent finds the thread already joinable, so it starts only the timer and not a
            // second worker.
            rc = exec();
            // A dialog that could not run asks the job to stop before it is waited for.
            m_stop = true;
        }
        m_thread.join();
        m_progress->setValue(100);
    }
    m_pfnJob = nullptr;
    if (document)
        document->EndBusy();
    // A job may still answer 0 after the cancel button was pressed; that run counts as not done.
    return rc == IDOK && !m_cancelled;
}

void CVEXAJinChengDlg::startWorker()
{
    // Counted before the thread exists, so Vor_JobEnded must follow on both paths: at the end of
    // the worker, or in the catch below when the thread cannot be created.
    Vor_JobStarted();
    try {
        m_thread = std::thread([this] {
            Vor_SetJobStopFlag(&m_stop);
            long code = 1;
            // An exception leaving a thread function would terminate the program, so it becomes
            // exit code 1.
            try {
                code = m_pfnJob(m_pJobArg);
            } catch (...) {
                code = 1;
            }
            Vor_SetJobStopFlag(nullptr);
            // The exit code must be stored before m_done, since readers fetch it as soon as they
            // see m_done set.
            m_exitCode = code;
            Vor_JobEnded();
            // Setting m_done under the lock keeps runQuietly from missing the signal between
            // testing the flag and going to sleep.
            std::lock_guard<std::mutex> lock(m_doneLock);
            m_done = true;
            m_doneSignal.notify_all();
        });
    } catch (...) {
        Vor_JobEnded();
        throw;
    }
}

void CVEXAJinChengDlg::onCancel()
{
    // This only requests the stop. The dialog stays open, with the button disabled, until the
    // worker has returned and onTick closes it.
    m_cancelled = true;
    m_stop = true;
    m_cancelButton->setEnabled(false);
}

void CVEXAJinChengDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A further show event within the same run must not restart the bar or start another worker.
    if (m_started)
        return;
    m_started = true;
    m_progress->setValue(0);
    m_timer->start();
    if (!m_timer->isActive()) {
        finish(IDCANCEL);
        return;
    }
    // runQuietly started the worker before the dialog showed.
    if (m_thread.joinable())
        return;
    try {
        startWorker();
    } catch (...) {
        finish(IDCANCEL);
    }
}

void CVEXAJinChengDlg::onTick()
{
    ++m_ticks;
    if (m_done) {
        m_progress->setValue(100);
        finish(m_exitCode.load() != 0 ? IDCANCEL : IDOK);
        return;
    }
    // The job reports no progress, so the bar just cycles: 98, 99, then 0 again.
    m_progress->setValue((m_progress->value() + 1) % 100);
}

void CVEXAJinChengDlg::finish(int result)
{
    m_timer->stop();
    // accept and reject are empty in this class, so the dialog is ended through QDialog::done
    // directly.
    QDialog::done(result);
}

void CVEXAJinChengDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc do not end the dialog; only the job does.
    e->accept();
}
