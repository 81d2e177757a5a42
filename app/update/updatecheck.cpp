/*
 * Runs one update check at a time and turns its outcome into a message, a dialog or silence.
 * startUpdateCheck() creates the job and the poll timer, onTimer() collects the result when the
 * moment suits the user, and handleUpdateResult() decides what is shown. m_updateJob doubles as
 * the mark of a running check; m_updateInteractive says whether the user waits for an answer, and
 * m_updateAbandoned that the time limit has passed. The settings are read afresh from the profile
 * at each use, so a change made during a check still counts when its result arrives.
 */
#include "updatecheck.h"

#include "afxwin.h"
#include "codec.h"
#include "folders.h"
#include "prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

using namespace UpdateCheck;

namespace {

const char* const kSection = "Update";

// Converts dialog units to pixels, so the layout numbers below are dialog units and not pixels.
QRect dlu(int x, int y, int cx, int cy)
{
    const CRect r = CDialog::MapDialogRect(x, y, cx, cy);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The value of a key of an INI text, as the profile functions find it: sections and keys without
// regard to case, the value trimmed; false when absent.
bool iniValue(const QByteArray& content, const QString& section, const QString& key, QString& value)
{
    QString current;
    const QString text = QString::fromUtf8(content);
    for (const QString& raw : text.split(u'\n')) {
        const QString line = trim(raw);
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A broken header clears the section, so its keys match no named section.
            current = close < 0 ? QString() : trim(line.mid(1, close - 1));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 drops lines without "=" and lines with an empty key. The first match wins, so a
        // later duplicate of the key is ignored.
        if (eq <= 0 || current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (trim(line.left(eq)).compare(key, Qt::CaseInsensitive) == 0) {
            value = trim(line.mid(eq + 1));
            return true;
        }
    }
    return false;
}

} // namespace

// --- Dialog 396 ---------------------------------------------------------------------------------------

CUpdateCheckDialog::CUpdateCheckDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("396"));
    setWindowTitle(QStringLiteral("软件更新"));
    setFixedSize(dlu(0, 0, 340, 224).size());
    // Makes the dialog the parent, and so the owner, of the control. The id in decimal becomes the
    // object name, such as "4901"; id 0 leaves a plain label unnamed.
    auto place = [this](QWidget* w, int id, const QRect& r) {
        w->setParent(this);
        if (id)
            w->setObjectName(QString::number(id));
        w->setGeometry(r);
        return w;
    };
    m_headline = new QLabel;
    place(m_headline, IDC_HEADLINE, dlu(10, 10, 320, 31));
    m_headline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(new QLabel(QStringLiteral("更新说明")), 0, dlu(10, 46, 100, 12));
    m_notes = new QPlainTextEdit;
    place(m_notes, IDC_NOTES, dlu(10, 61, 320, 106));
    m_notes->setReadOnly(true);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_box = new QCheckBox(QStringLiteral("启动时自动检查更新（每天最多一次）"));
    place(m_box, IDC_AUTOCHECK, dlu(10, 176, 310, 12));
    m_download = new QPushButton(QStringLiteral("前往下载"));
    place(m_download, IDOK, dlu(90, 201, 76, 16));
    m_download->setDefault(true);
    m_skip = new QPushButton(QStringLiteral("跳过此版本"));
    place(m_skip, IDC_SKIP, dlu(172, 201, 76, 16));
    m_later = new QPushButton(QStringLiteral("以后再说"));
    place(m_later, IDCANCEL, dlu(254, 201, 76, 16));
    // The buttons go through the virtual OnCommand() and not straight to done(), so an override
    // sees each click.
    connect(m_download, &QPushButton::clicked, this, [this] { OnCommand(IDOK); });
    connect(m_skip, &QPushButton::clicked, this, [this] { OnCommand(IDC_SKIP); });
    connect(m_later, &QPushButton::clicked, this, [this] { OnCommand(IDCANCEL); });
}

QPushButton* CUpdateCheckDialog::button(int id) const
{
    switch (id) {
    case IDOK:
        return m_download;
    case IDC_SKIP:
        return m_skip;
    case IDCANCEL:
        return m_later;
    default:
        return nullptr;
    }
}

bool CUpdateCheckDialog::OnInitDialog()
{
    // Everything shown comes from m_info and m_autoCheck, so both must be set before exec().
    m_headline->setText(QStringLiteral("发现新版本 %1（%2）\r\n当前版本：%3")
                            .arg(formatVersionText(m_info.version), QStringLiteral("64 位"),
                                 formatVersionText(programVersion())));
    QString body = m_info.title;
    if (!body.isEmpty())
        body += QStringLiteral("\r\n\r\n");
    body += m_info.notes.isEmpty() ? QStringLiteral("发布方未提供更新说明。") : m_info.notes;
    body += QStringLiteral("\r\n\r\n下载地址：\r\n") + m_info.downloadUrl;
    m_notes->setPlainText(body);
    m_box->setChecked(m_autoCheck);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->geometry();
        // Centres the dialog on its owner's window. For an owner of 800 x 600 at (100, 100) and a
        // dialog of 400 x 300, (499, 399) minus (199, 149) gives (300, 250).
        move(owner.center() - rect().center());
    }
    m_later->setFocus();
    // False is the MFC answer of a dialog that has set the focus itself; exec() does not use it.
    return false;
}

void CUpdateCheckDialog::OnOK()
{
    // The box is copied before done(), because the caller reads m_autoCheck after exec() has
    // returned.
    m_autoCheck = m_box->isChecked();
    done(IDOK);
}

void CUpdateCheckDialog::OnCancel()
{
    // The tick counts on this way out as well. reject() is routed here, so closing with Escape
    // also keeps the user's choice.
    m_autoCheck = m_box->isChecked();
    done(IDCANCEL);
}

void CUpdateCheckDialog::OnCommand(int id)
{
    if (id == IDC_SKIP) {
        m_autoCheck = m_box->isChecked();
        done(IDC_SKIP);
    } else if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

void CUpdateCheckDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sets the focus again after the base class has handled the event, so that whatever the base
    // class did to it does not last.
    m_later->setFocus();
}

int CUpdateCheckDialog::exec()
{
    // Refills the controls on each run, before the event loop starts.
    OnInitDialog();
    return QDialog::exec();
}

// --- The checker --------------------------------------------------------------------------------------

CVor_UpdateChecker::CVor_UpdateChecker(QWidget* frame, Hooks hooks) : QObject(frame), m_frame(frame), m_hooks(std::move(hooks))
{
    // Each hook left empty gets a working default here, so the rest of the class calls hooks
    // without testing them.
    if (!m_hooks.profile)
        m_hooks.profile = [] { return std::make_unique<QSettings>(); };
    if (!m_hooks.nowSeconds)
        m_hooks.nowSeconds = [] { return quint64(QDateTime::currentSecsSinceEpoch()); };
    if (!m_hooks.tickMs) {
        // A std::function can be copied; the shared pointer lets the copies read one clock that
        // started at a single moment.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_hooks.tickMs = [clock] { return quint64(clock->elapsed()); };
    }
    if (!m_hooks.startJob)
        m_hooks.startJob = [](const QString& url, int arch, bool pro, bool allowHttp) {
            return UpdateCheck::startJob(url, arch, pro, allowHttp);
        };
    if (!m_hooks.frameEnabled)
        m_hooks.frameEnabled = [this] {
            // m_frame is a QPointer and turns null when the frame is destroyed. The answer is then
            // false, which holds back the automatic check and the delivery of results.
            return m_frame && m_frame->isEnabled() && !QApplication::activeModalWidget() &&
                   !QApplication::activePopupWidget();
        };
    if (!m_hooks.frameInForeground)
        m_hooks.frameInForeground = [this] { return m_frame && QApplication::activeWindow() == m_frame->window(); };
    if (!m_hooks.setStatusText)
        m_hooks.setStatusText = [](const QString&) {};
    if (!m_hooks.showDialog)
        m_hooks.showDialog = [this](const VersionInfo& info, bool& autoCheck) {
            CUpdateCheckDialog dlg(m_frame);
            dlg.m_autoCheck = autoCheck;
            dlg.m_info = info;
            const int r = dlg.exec();
            autoCheck = dlg.m_autoCheck;
            return r;
        };
    if (!m_hooks.openUrl)
        m_hooks.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); };
    if (m_hooks.channelFile.isEmpty())
        m_hooks.channelFile = Vor_ToQString(GetVEXAFilePath()) + QStringLiteral("update-channel.ini");

    // Both timers are children of this object and are only set up here; armAutomaticCheck() and
    // startUpdateCheck() start them.
    m_autoTimer = new QTimer(this);
    m_autoTimer->setObjectName(QStringLiteral("timer18960"));
    m_autoTimer->setInterval(5000);
    connect(m_autoTimer, &QTimer::timeout, this, [this] { onTimer(kAutoTimer); });
    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("timer18961"));
    m_pollTimer->setInterval(250);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { onTimer(kPollTimer); });
}

CVor_UpdateChecker::~CVor_UpdateChecker()
{
    shutdown();
}

int CVor_UpdateChecker::profileInt(const char* key, int def) const
{
    auto s = m_hooks.profile();
    const QVariant v = s->value(QString::fromLatin1(kSection) + u'/' + QString::fromLatin1(key));
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // A value that is present but is no whole number counts as missing: " 1 " gives 1, "yes" gives
    // def.
    return v.isValid() && ok ? n : def;
}

QString CVor_UpdateChecker::profileString(const char* key, const QString& def) const
{
    auto s = m_hooks.profile();
    const QVariant v = s->value(QString::fromLatin1(kSection) + u'/' + QString::fromLatin1(key));
    return v.isValid() ? v.toString() : def;
}

void CVor_UpdateChecker::writeProfile(const char* key, const QVariant& value)
{
    auto s = m_hooks.profile();
    s->setValue(QString::fromLatin1(kSection) + u'/' + QString::fromLatin1(key), value);
    // Written out at once, so the next read through a new settings object finds the value.
    s->sync();
}

void CVor_UpdateChecker::message(const QString& text)
{
    AfxMessageBox(Vor_FromQString(text), MB_OK | MB_ICONINFORMATION);
}

// Any id other than kAutoTimer means the poll timer, here and in timerActive().
void CVor_UpdateChecker::killTimer(unsigned id)
{
    (id == kAutoTimer ? m_autoTimer : m_pollTimer)->stop();
}

bool CVor_UpdateChecker::timerActive(unsigned id) const
{
    return (id == kAutoTimer ? m_autoTimer : m_pollTimer)->isActive();
}

void CVor_UpdateChecker::armAutomaticCheck()
{
    m_autoTimer->start();
}

QString CVor_UpdateChecker::checkUpdateMenuText() const
{
    // The text follows the job itself, so it stays "checking" after a timeout until the cancelled
    // job has been collected.
    return m_updateJob ? QStringLiteral("正在检查更新…") : QStringLiteral("检查更新");
}

bool CVor_UpdateChecker::autoUpdateChecked() const
{
    return profileInt("Automatic", 1) != 0;
}

QString CVor_UpdateChecker::readManifestUrl() const
{
    QFile f(m_hooks.channelFile);
    if (!f.open(QIODevice::ReadOnly))
        return defaultVersionFileUrl();
    QString value;
    // Only a missing file or key falls back to the default address. A key that is present with an
    // empty value gives an empty address.
    if (!iniValue(f.read(1 << 20), QStringLiteral("Update"), QStringLiteral("ManifestUrl"), value))
        return defaultVersionFileUrl();
    // An overlong value gives an empty address, which the check refuses.
    return value.size() < 8192 ? trim(value) : QString();
}

QString CVor_UpdateChecker::updateErrorText(const Result& r)
{
    QString text;
    switch (r.code) {
    case HttpStatus:
        text = QStringLiteral("更新服务器返回 HTTP %1，请稍后重试。").arg(r.httpStatus);
        break;
    case ParseError:
        // Parse codes 3 and 5 share one text, 4 has its own, and other codes get the general one
        // about incomplete or malformed data.
        if (r.parseCode == 3 || r.parseCode == 5)
            text = QStringLiteral("发布信息未提供匹配当前程序架构的升级包或下载页面。请联系软件发布方。");
        else if (r.parseCode == 4)
            text = QStringLiteral("服务器提供的下载地址无效或不安全，请联系软件发布方。");
        else
            text = QStringLiteral("服务器版本信息不完整或格式错误，暂时无法确认是否有更新。");
        break;
    case BadUrl:
        text = QStringLiteral("更新服务器地址无效。请使用指定发布域名的 HTTP 或 HTTPS 地址。");
        break;
    case TooLarge:
        text = QStringLiteral("服务器版本信息过大，无法检查更新。");
        break;
    case Timeout:
        text = QStringLiteral("检查更新超时，请稍后重试。");
        break;
    case Cancelled:
        text = QStringLiteral("本次更新检查已取消。");
        break;
    case TlsFailure:
        text = QStringLiteral("更新服务器的 HTTPS 安全连接验证失败，请联系发布方检查证书或网络。");
        break;
    default:
        text = QStringLiteral("无法连接更新服务器，请检查网络或稍后重试。");
        break;
    }
    // The system error is added to whichever text was chosen; zero adds nothing.
    if (r.winError)
        text += QStringLiteral("\n错误代码：%1").arg(r.winError);
    return text;
}

void CVor_UpdateChecker::onToggleAutoUpdate()
{
    // a is the setting before the toggle, so a == 0 means that the automatic check has just been
    // switched on.
    const int a = profileInt("Automatic", 1);
    writeProfile("Automatic", a == 0 ? 1 : 0);
    if (a == 0) {
        m_autoTimer->start();
    } else {
        killTimer(kAutoTimer);
        // Only a check nobody asked for is cancelled. The job is kept until the poll collects it,
        // and handleUpdateResult() then stays silent because the setting is off.
        if (m_updateJob && !m_updateInteractive)
            Job::cancel(m_updateJob);
    }
}

void CVor_UpdateChecker::startUpdateCheck(bool interactive)
{
    if (m_updateJob) {
        // A manual request during an automatic check takes that check over instead of starting
        // another, and its result will then be shown. The flag is only ever raised here, so an
        // automatic request cannot silence a manual check.
        if (interactive || m_updateInteractive) {
            m_updateInteractive = true;
            if (interactive && m_updateAbandoned)
                message(QStringLiteral("上一次检查正在结束，请稍后重试。"));
        }
        return;
    }
    const quint64 now = m_hooks.nowSeconds();
    const QString lastText = profileString("LastAttempt", QStringLiteral("0"));
    if (!interactive) {
        if (profileInt("Automatic", 1) == 0)
            return;
        bool ok = false;
        const quint64 last = lastText.trimmed().toULongLong(&ok);
        // One automatic check in 86400 seconds: with the last attempt at 1000000, a call at
        // 1086399 returns and one at 1086400 goes on. A stored time in the future, as after the
        // clock was set back, does not block; testing last <= now first also keeps the unsigned
        // subtraction from wrapping.
        if (ok && last != 0 && last <= now && now - last < 86400)
            return;
    }
    m_pollTimer->start();
    const QString url = readManifestUrl();
    // Plain HTTP only when the setting allows it: the version file decides what is offered.
    const bool allowHttp = profileInt("AllowHttp", 0) == 1;
    try {
        m_updateJob = m_hooks.startJob(url, 1, true, allowHttp);
        // A null job is turned into an exception, so it shares the clean-up of a start that threw:
        // no job, no poll timer, and no recorded attempt that would hold off the next automatic
        // check.
        if (!m_updateJob)
            throw std::runtime_error("no job");
    } catch (...) {
        m_updateJob.reset();
        killTimer(kPollTimer);
        if (interactive)
            message(QStringLiteral("无法启动更新检查，请稍后重试。"));
        return;
    }
    m_updateInteractive = interactive;
    m_updateAbandoned = false;
    m_updateStartTick = m_hooks.tickMs();
    // Recorded when the check starts and not when it succeeds, so a check that fails later still
    // uses up the automatic one of that day. Manual checks count too.
    writeProfile("LastAttempt", QString::number(now));
    if (interactive)
        m_hooks.setStatusText(QStringLiteral("正在检查更新…"));
}

void CVor_UpdateChecker::onTimer(unsigned id)
{
    if (id == kAutoTimer) {
        // While a dialog is open the timer is left running and tries again at its next tick, 5
        // seconds later.
        if (m_hooks.frameEnabled()) {
            killTimer(kAutoTimer);
            startUpdateCheck(false);
        }
        return;
    }
    if (id != kPollTimer)
        return;
    if (!m_updateJob) {
        killTimer(kPollTimer);
        return;
    }
    Result result;
    if (!Job::takeResult(m_updateJob, result)) {
        // The limit is applied only when no dialog is open, so its message does not land on top of
        // one. Started at tick 5000, the job goes on at 24999 and is cancelled at 25000.
        if (!m_updateAbandoned && m_hooks.frameEnabled() && m_hooks.tickMs() - m_updateStartTick >= 20000) {
            Job::cancel(m_updateJob);
            // Set before the message, since timer ticks can arrive while a message box is open and
            // would otherwise report the timeout again. The job stays, and later ticks wait for it
            // to end.
            m_updateAbandoned = true;
            m_hooks.setStatusText(QStringLiteral("就绪"));
            if (m_updateInteractive)
                message(updateErrorText(Result(Timeout, 0, 0)));
        }
        return;
    }
    // The result waits while a dialog is open; the job and the timer are kept, so the next tick
    // asks again.
    if (!m_hooks.frameEnabled())
        return;
    // A check the user asked for, an abandoned one and a failed one need no further waiting.
    bool now = m_updateInteractive || m_updateAbandoned || result.code != Ok;
    if (!now) {
        // A newer version found by the automatic check waits until the user works in the program.
        now = !isNewer(result.info.version, programVersion()) || m_hooks.frameInForeground();
    }
    if (!now)
        return;
    // The timer and the job go before the result is handled, because handling may open a dialog
    // with its own event loop, where a tick would otherwise collect the same job again. result is
    // a local copy and outlives the job.
    killTimer(kPollTimer);
    m_updateJob.reset();
    handleUpdateResult(result);
}

void CVor_UpdateChecker::handleUpdateResult(const Result& result)
{
    // Written before any of the early returns, so that silent and abandoned checks leave a record
    // as well.
    writeProfile("LastResult", QStringLiteral("result=%1; error=%2; http=%3; parse=%4")
                                   .arg(result.code)
                                   .arg(result.winError)
                                   .arg(result.httpStatus)
                                   .arg(result.parseCode));
    m_hooks.setStatusText(QStringLiteral("就绪"));
    // The late result of an abandoned check is dropped, whatever it says; a waiting user has
    // already seen the timeout message.
    if (m_updateAbandoned)
        return;
    // Read again because the user may have switched the automatic check off while it ran.
    if (!m_updateInteractive && profileInt("Automatic", 1) == 0)
        return;
    if (result.code != Ok) {
        if (m_updateInteractive)
            message(updateErrorText(result));
        return;
    }
    const Version published = result.info.version;
    if (isNewer(published, programVersion())) {
        if (!m_updateInteractive) {
            Version skipped;
            // Only exactly the skipped version stays quiet, and only for automatic checks: a
            // manual check offers it again, and a later version is announced as usual.
            if (parseVersion(profileString("SkippedVersion", QString()), skipped) && skipped == published)
                return;
        }
        bool autoCheck = profileInt("Automatic", 1) != 0;
        const int r = m_hooks.showDialog(result.info, autoCheck);
        // -1 means that the dialog did not run, so autoCheck holds no choice of the user. Any
        // other answer stores the tick, even when the offer was declined.
        if (r != -1)
            writeProfile("Automatic", autoCheck ? 1 : 0);
        if (r == CUpdateCheckDialog::IDC_SKIP) {
            writeProfile("SkippedVersion", formatVersionText(published));
        } else if (r == IDOK) {
            // Only an HTTPS address of the publisher's hosts goes to the browser.
            if (Url::parse(result.info.downloadUrl, false) && !m_hooks.openUrl(result.info.downloadUrl))
                message(QStringLiteral("无法打开下载地址，请检查默认浏览器设置。"));
        }
        return;
    }
    // Reached when the published version is the same or older; an automatic check ends here
    // without a word.
    if (m_updateInteractive)
        message(QStringLiteral("当前版本：%1\n服务器发布版本：%2\n目前无需升级。")
                    .arg(formatVersionText(programVersion()), formatVersionText(published)));
}

void CVor_UpdateChecker::shutdown()
{
    // May run twice, once when the frame closes and again from the destructor: stopping a stopped
    // timer does nothing, and the job pointer is null by then.
    if (m_autoTimer)
        m_autoTimer->stop();
    if (m_pollTimer)
        m_pollTimer->stop();
    if (m_updateJob) {
        // Cancelled before the reference is dropped, since a worker may still hold the job. With
        // the poll timer stopped, its result is not collected and nothing is shown.
        Job::cancel(m_updateJob);
        m_updateJob.reset();
    }
}
