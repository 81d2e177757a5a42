// The update check in the main frame: start rules, polling, the 20 s limit, results, settings and
// dialog 396, with a fake clock, a fake job and a scripted dialog.
#include "update/updatecheck.h"

#include "codec.h"
#include "promptrecorder.h"
#include "testserver.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace UpdateCheck;

namespace {

// Runs the update checker against a fixture in which clock, job, dialog, browser and status bar
// are hooks that read or record plain fields. A test sets the fields, starts a check, ends the
// fake job with a chosen result and calls the timer handler by hand, then looks at the prompts,
// the recorded calls and the settings file. Time moves only when a test changes it: seconds for
// the once-a-day rule, milliseconds for the limit on a running check. Two tests leave the fixture:
// one lets the real job refuse an address, the other operates the real dialog.
const quint64 kNow = 1'800'000'000;

// The hooks capture this, so assigning a field changes the checker's surroundings at once, even in
// the middle of a check.
struct Checker : ::testing::Test
{
    void SetUp() override
    {
        // The host list is shared by the whole process. It is saved here and put back in TearDown,
        // or later tests would run with this one.
        savedHosts = allowedHosts();
        setAllowedHosts({QStringLiteral("upd.example.net")});
        dir = korvo_test::freshDir("checker");
        iniPath = dir + QStringLiteral("/profile.ini");
        CVor_UpdateChecker::Hooks h;
        // Each call opens the same ini file anew, so checker and test meet only through what is
        // stored there.
        h.profile = [this] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); };
        h.nowSeconds = [this] { return now; };
        h.tickMs = [this] { return tick; };
        // The call is recorded before the failure is thrown, so a failed start still counts in
        // starts, while job keeps pointing to the previous one.
        h.startJob = [this](const QString& url, int arch, bool pro, bool allowHttp) {
            starts.push_back({url, arch, pro, allowHttp});
            if (failStart)
                throw std::runtime_error("no thread");
            // Test and checker share the job: the test can end it, and it sees the cancel flag the
            // checker sets.
            job = std::make_shared<Job>();
            return job;
        };
        h.frameEnabled = [this] { return enabled; };
        h.frameInForeground = [this] { return foreground; };
        h.setStatusText = [this](const QString& t) { status = t; };
        // autoCheck goes both ways. The value coming in is the state the box would open with and
        // is recorded; the value going out is what the user is taken to have left there.
        h.showDialog = [this](const VersionInfo& info, bool& autoCheck) {
            shown.push_back(info);
            dialogAuto.push_back(autoCheck);
            autoCheck = answerAuto;
            return dialogAnswer;
        };
        h.openUrl = [this](const QString& url) {
            // The address is recorded even when the opening is set to fail, so an empty list
            // proves the hook was not called.
            opened.push_back(url);
            return openOk;
        };
        // Only the path is set. The file does not exist until a test writes it, and until then the
        // default address applies.
        h.channelFile = dir + QStringLiteral("/update-channel.ini");
        checker = std::make_unique<CVor_UpdateChecker>(&frame, h);
    }
    void TearDown() override
    {
        // The checker goes first, while the frame, the fields behind its hooks and the test's host
        // list are still in place.
        checker.reset();
        setAllowedHosts(savedHosts);
    }

    QVariant setting(const char* key) const
    {
        return QSettings(iniPath, QSettings::IniFormat).value(QStringLiteral("Update/") + QString::fromLatin1(key));
    }
    void set(const char* key, const QVariant& v)
    {
        // The temporary QSettings writes its change out when it is destroyed at the end of the
        // function, before the checker reads the file.
        QSettings s(iniPath, QSettings::IniFormat);
        s.setValue(QStringLiteral("Update/") + QString::fromLatin1(key), v);
    }
    // The running job ends with the result; the poll takes it.
    void finish(const Result& r)
    {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(job);
        Job::finish(job, r);
        // One poll by hand stands for the timer. It may leave the result waiting, for instance
        // while the frame is not in the foreground.
        checker->onTimer(CVor_UpdateChecker::kPollTimer);
    }
    // The default address is HTTPS on the allowed host, so a test that passes only a version gets
    // a result fit for download. The code stays at its default, which is recorded as result=0.
    static Result found(const char* version, const char* url = "https://upd.example.net/setup.exe")
    {
        Result r;
        EXPECT_TRUE(parseVersion(QString::fromUtf8(version), r.info.version));
        r.info.downloadUrl = QString::fromUtf8(url);
        return r;
    }
    // The list grows over the whole test and is not reset between checks, so the expected counts
    // below are running totals.
    std::vector<QString> messages() const
    {
        std::vector<QString> out;
        for (const auto& p : rec.prompts())
            out.push_back(Vor_ToQString(p.text));
        return out;
    }

    struct Start
    {
        QString url;
        int arch;
        bool pro;
        bool allowHttp;
    };
    QStringList savedHosts;
    QString dir, iniPath;
    QWidget frame;
    PromptRecorder rec;
    quint64 now = kNow, tick = 1000;
    bool enabled = true, foreground = true, failStart = false, answerAuto = true, openOk = true;
    // Cancel is the default answer, so no address is opened unless a test asks for it.
    int dialogAnswer = IDCANCEL;
    std::shared_ptr<Job> job;
    std::vector<Start> starts;
    std::vector<VersionInfo> shown;
    std::vector<bool> dialogAuto;
    std::vector<QString> opened;
    QString status;
    // Declared last and so destroyed first, ahead of the fields its hooks use.
    std::unique_ptr<CVor_UpdateChecker> checker;
};

} // namespace

TEST_F(Checker, AutomaticCheckAtMostOnceADay)
{
    // The age of the last attempt is now minus the stored seconds, and a check is due from 86400
    // on: 1800000000 - 1799913600 = 86400 starts, one second less does not. A missing or
    // unreadable value counts as no attempt. Automatic 0 wins even when no attempt was ever
    // stored.
    struct Case
    {
        const char* lastAttempt; // null: never written
        int automatic;           // -1: never written
        bool starts;
    } cases[] = {
        {nullptr, -1, true},
        {"1799913601", 1, false}, // 86399 s ago
        {"1799913600", 1, true}, // 86400 s ago
        {"1799999999", 1, false},
        {"1800000000", 1, false},
        {"1800000500", 1, true}, // in the future: the clock was set back
        {"not a number", 1, true},
        {nullptr, 0, false},
    };
    for (const Case& c : cases) {
        // Without this a row marked as never written would find the values of the row before.
        QFile::remove(iniPath);
        if (c.lastAttempt)
            set("LastAttempt", QString::fromUtf8(c.lastAttempt));
        if (c.automatic >= 0)
            set("Automatic", c.automatic);
        starts.clear();
        // Ends the check the previous row may have started; the fake job never ends by itself.
        checker->shutdown();
        checker->armAutomaticCheck();
        EXPECT_TRUE(checker->timerActive(CVor_UpdateChecker::kAutoTimer));
        // A modal window keeps the timer waiting.
        enabled = false;
        checker->onTimer(CVor_UpdateChecker::kAutoTimer);
        EXPECT_TRUE(starts.empty());
        // Had the timer stopped here, the check would be lost for as long as the modal window
        // stood open.
        EXPECT_TRUE(checker->timerActive(CVor_UpdateChecker::kAutoTimer));
        enabled = true;
        checker->onTimer(CVor_UpdateChecker::kAutoTimer);
        // With the frame enabled the timer has done its work and stops, whether or not a check was
        // due.
        EXPECT_FALSE(checker->timerActive(CVor_UpdateChecker::kAutoTimer));
        EXPECT_EQ(starts.size(), c.starts ? 1u : 0u) << (c.lastAttempt ? c.lastAttempt : "-");
        EXPECT_EQ(checker->isRunning(), c.starts);
        if (c.starts) {
            // The attempt is stored at the start, with the job still running, so a check that
            // later fails uses up the day as well.
            EXPECT_EQ(setting("LastAttempt").toString(), QStringLiteral("1800000000"));
            EXPECT_TRUE(checker->timerActive(CVor_UpdateChecker::kPollTimer));
            EXPECT_EQ(starts[0].arch, 1);
            EXPECT_TRUE(starts[0].pro);
            EXPECT_FALSE(starts[0].allowHttp);
            // There is no channel file and no AllowHttp setting here, so the default address and
            // HTTPS alone apply.
            EXPECT_EQ(starts[0].url, defaultVersionFileUrl());
        }
    }
    // A manual check ignores the day and postpones the next automatic one.
    checker->shutdown();
    set("Automatic", 1);
    set("LastAttempt", QString::number(kNow - 10));
    starts.clear();
    // The attempt 10 s ago would hold back an automatic check.
    checker->startUpdateCheck(true);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(status, QStringLiteral("正在检查更新…"));
    EXPECT_EQ(checker->checkUpdateMenuText(), QStringLiteral("正在检查更新…"));
    // The 10 s old value has been replaced by the current time, which starts a new day for the
    // automatic check.
    EXPECT_EQ(setting("LastAttempt").toString(), QStringLiteral("1800000000"));
}

TEST_F(Checker, SkippedVersion)
{
    checker->startUpdateCheck(true);
    // The answer is read only when the dialog is shown, so it can be set after the start.
    dialogAnswer = CUpdateCheckDialog::IDC_SKIP;
    finish(found("26.11.2"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(checker->isRunning());
    EXPECT_FALSE(checker->timerActive(CVor_UpdateChecker::kPollTimer));
    // A two-digit year gains its century and the absent fourth part becomes 0: "26.11.2" is stored
    // as 2026.11.2.0.
    EXPECT_EQ(setting("SkippedVersion").toString(), QStringLiteral("2026.11.2.0"));
    // The setting was never written before; the dialog's ticked box puts it there.
    EXPECT_EQ(setting("Automatic").toInt(), 1);
    EXPECT_EQ(setting("LastResult").toString(), QStringLiteral("result=0; error=0; http=0; parse=0"));
    // The automatic check that finds the same version stays silent; a manual one shows it.
    set("LastAttempt", QStringLiteral("0"));
    // The first check stored the current time as its attempt. Setting it to 0 makes sure that the
    // skipped version, not the day rule, is what keeps this check silent.
    checker->startUpdateCheck(false);
    finish(found("2026.11.2"));
    // Still the one dialog from the first check.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(rec.prompts().empty());
    checker->startUpdateCheck(true);
    dialogAnswer = IDCANCEL;
    finish(found("2026.11.2"));
    EXPECT_EQ(shown.size(), 2u);
    // A newer one than the skipped version is shown by the automatic check, once the user works in
    // the program.
    set("LastAttempt", QStringLiteral("0"));
    checker->startUpdateCheck(false);
    foreground = false;
    finish(found("2026.11.3"));
    EXPECT_EQ(shown.size(), 2u);
    // The job has ended, yet the check still counts as running: the result is held until a poll
    // finds the frame in the foreground.
    EXPECT_TRUE(checker->isRunning());
    foreground = true;
    checker->onTimer(CVor_UpdateChecker::kPollTimer);
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(Checker, ErrorTextsAndLastResult)
{
    checker->startUpdateCheck(true);
    // The three arguments are the result code, the system error and the HTTP status. The parse
    // stage is a separate field that starts at 0.
    finish(Result(NetworkError, 12029, 0));
    checker->startUpdateCheck(true);
    finish(Result(HttpStatus, 0, 404));
    // Only the latest outcome is kept; the 404 has replaced the connection error of the first
    // check.
    EXPECT_EQ(setting("LastResult").toString(), QStringLiteral("result=2; error=0; http=404; parse=0"));
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], QStringLiteral("无法连接更新服务器，请检查网络或稍后重试。\n错误代码：12029"));
    EXPECT_EQ(messages()[1], QStringLiteral("更新服务器返回 HTTP 404，请稍后重试。"));
    EXPECT_EQ(rec.prompts()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(status, QStringLiteral("就绪"));

    // An automatic check only records.
    set("LastAttempt", QStringLiteral("0"));
    checker->startUpdateCheck(false);
    finish(Result(TlsFailure, 12175, 0));
    // The two prompts are those of the manual checks above.
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(setting("LastResult").toString(), QStringLiteral("result=9; error=12175; http=0; parse=0"));

    // Parse stages 3 and 5 share one text, 4 has its own and 0 falls back to the general one. The
    // line with the error code appears only for a system error other than 0: Timeout with 12002
    // has it, Exception with 0 does not.
    struct Case
    {
        Result r;
        uint32_t parse;
        const char16_t* text;
    } cases[] = {
        {Result(ParseError, 0, 0), 3, u"发布信息未提供匹配当前程序架构的升级包或下载页面。请联系软件发布方。"},
        {Result(ParseError, 0, 0), 5, u"发布信息未提供匹配当前程序架构的升级包或下载页面。请联系软件发布方。"},
        {Result(ParseError, 0, 0), 4, u"服务器提供的下载地址无效或不安全，请联系软件发布方。"},
        {Result(ParseError, 0, 0), 0, u"服务器版本信息不完整或格式错误，暂时无法确认是否有更新。"},
        {Result(BadUrl, 0, 0), 0, u"更新服务器地址无效。请使用指定发布域名的 HTTP 或 HTTPS 地址。"},
        {Result(TooLarge, 0, 0), 0, u"服务器版本信息过大，无法检查更新。"},
        {Result(Timeout, 12002, 0), 0, u"检查更新超时，请稍后重试。\n错误代码：12002"},
        {Result(Cancelled, 0, 0), 0, u"本次更新检查已取消。"},
        {Result(Exception, 0, 0), 0, u"无法连接更新服务器，请检查网络或稍后重试。"},
        {Result(NetworkError, 38, 0), 0, u"无法连接更新服务器，请检查网络或稍后重试。\n错误代码：38"},
    };
    for (Case& c : cases) {
        c.r.parseCode = c.parse;
        EXPECT_EQ(CVor_UpdateChecker::updateErrorText(c.r), QString::fromUtf16(c.text));
    }

    // Not newer: a manual check says so.
    checker->startUpdateCheck(true);
    // The release equals the running version, and equal is not newer: a message appears instead of
    // the dialog.
    finish(found("2026.10.17.12"));
    EXPECT_EQ(messages().back(), QStringLiteral("当前版本：2026.10.17.12\n服务器发布版本：2026.10.17.12\n目前无需升级。"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Checker, TwentySecondLimit)
{
    checker->startUpdateCheck(true);
    // One millisecond short of the limit; the next step of 1 reaches exactly 20000.
    tick += 19999;
    checker->onTimer(CVor_UpdateChecker::kPollTimer);
    EXPECT_FALSE(checker->isAbandoned());
    // A modal window open: the limit waits.
    enabled = false;
    tick += 1;
    checker->onTimer(CVor_UpdateChecker::kPollTimer);
    EXPECT_FALSE(checker->isAbandoned());
    enabled = true;
    // The tick has not moved since the last poll. Only the enabled frame makes the difference, so
    // the limit was held back and not forgotten.
    checker->onTimer(CVor_UpdateChecker::kPollTimer);
    EXPECT_TRUE(checker->isAbandoned());
    // Giving up only asks the worker to stop. The job stays until it ends, which is why the poll
    // timer must keep running.
    EXPECT_TRUE(job->cancelRequested.load());
    ASSERT_EQ(messages().size(), 1u);
    // The checker's own limit has no system error, so no code line follows, unlike a time-out
    // reported by the fetch.
    EXPECT_EQ(messages()[0], QStringLiteral("检查更新超时，请稍后重试。"));
    EXPECT_EQ(status, QStringLiteral("就绪"));
    // The timer runs on until the worker ends; a manual request meanwhile is told to wait.
    EXPECT_TRUE(checker->timerActive(CVor_UpdateChecker::kPollTimer));
    checker->startUpdateCheck(true);
    // No second job is started beside the one still winding down.
    EXPECT_EQ(starts.size(), 1u);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], QStringLiteral("上一次检查正在结束，请稍后重试。"));
    // The eventual outcome is only recorded.
    finish(found("2027.1.1"));
    EXPECT_FALSE(checker->isRunning());
    // The worker's real outcome is recorded, not the time-out the user was told of. Although
    // 2027.1.1 is newer, no dialog follows.
    EXPECT_EQ(setting("LastResult").toString(), QStringLiteral("result=0; error=0; http=0; parse=0"));
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(checker->timerActive(CVor_UpdateChecker::kPollTimer));
}

TEST_F(Checker, RequestsWhileRunningAndSwitchingOff)
{
    // A manual request during an automatic check turns it interactive.
    checker->startUpdateCheck(false);
    EXPECT_FALSE(checker->isInteractive());
    checker->startUpdateCheck(true);
    // The running job is taken over; a second one is not started.
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_TRUE(checker->isInteractive());
    // Switching automatic checks off does not cancel a manual one...
    checker->onToggleAutoUpdate();
    // The setting was never written and counts as on, so the first toggle stores 0.
    EXPECT_EQ(setting("Automatic").toInt(), 0);
    EXPECT_FALSE(checker->autoUpdateChecked());
    EXPECT_FALSE(job->cancelRequested.load());
    finish(Result(HttpStatus, 0, 500));
    // The failure is told because the check had become interactive, although it began as an
    // automatic one.
    EXPECT_EQ(messages().size(), 1u);
    // ... but cancels an automatic one, which then ends silently.
    checker->onToggleAutoUpdate();
    EXPECT_TRUE(checker->timerActive(CVor_UpdateChecker::kAutoTimer));
    EXPECT_TRUE(checker->autoUpdateChecked());
    set("LastAttempt", QStringLiteral("0"));
    checker->onTimer(CVor_UpdateChecker::kAutoTimer);
    // If no check ran here, job would still be the finished one from above and the cancel test
    // below would say nothing.
    ASSERT_TRUE(checker->isRunning());
    checker->onToggleAutoUpdate();
    EXPECT_FALSE(checker->timerActive(CVor_UpdateChecker::kAutoTimer));
    // The cancel flag does not end the check by itself; that takes the job's result and a poll.
    EXPECT_TRUE(job->cancelRequested.load());
    finish(Result(Cancelled, 0, 0));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(setting("LastResult").toString(), QStringLiteral("result=7; error=0; http=0; parse=0"));

    // A start that fails is told to a user who asked.
    failStart = true;
    // The hook throws. The checker has to take the exception and come back to idle, with no job
    // and no poll timer left behind.
    checker->startUpdateCheck(true);
    EXPECT_FALSE(checker->isRunning());
    EXPECT_FALSE(checker->timerActive(CVor_UpdateChecker::kPollTimer));
    EXPECT_EQ(messages().back(), QStringLiteral("无法启动更新检查，请稍后重试。"));
}

TEST_F(Checker, DialogOutcomes)
{
    // Unticking the box stores "Automatic" 0; "前往下载" hands the address to the browser.
    answerAuto = false;
    dialogAnswer = IDOK;
    checker->startUpdateCheck(true);
    finish(found("2027.1.1"));
    // The state of the box is stored whichever button ends the dialog, here together with the
    // download.
    EXPECT_EQ(setting("Automatic").toInt(), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("https://upd.example.net/setup.exe"));
    // The box opens ticked as long as the setting was never written.
    EXPECT_TRUE(dialogAuto[0]);
    // The browser cannot be started.
    openOk = false;
    checker->startUpdateCheck(true);
    finish(found("2027.1.1"));
    // The second dialog opens unticked, from the 0 that the first one stored.
    EXPECT_FALSE(dialogAuto[1]);
    EXPECT_EQ(messages().back(), QStringLiteral("无法打开下载地址，请检查默认浏览器设置。"));
    // A plain HTTP address is never handed on; nor one off the hosts.
    opened.clear();
    checker->startUpdateCheck(true);
    finish(found("2027.1.1", "http://upd.example.net/setup.exe"));
    checker->startUpdateCheck(true);
    finish(found("2027.1.1", "https://elsewhere.example.org/setup.exe"));
    // The dialog answered OK both times, and openUrl records even failing calls, so the addresses
    // were stopped before the hook.
    EXPECT_TRUE(opened.empty());
    // The dialog could not run: the setting stays.
    set("Automatic", 1);
    dialogAnswer = -1;
    checker->startUpdateCheck(true);
    finish(found("2027.1.1"));
    // answerAuto is still false, so the hook handed back an unticked box; with a result of -1 that
    // value must not reach the settings.
    EXPECT_EQ(setting("Automatic").toInt(), 1);
}

TEST_F(Checker, ManifestUrlFromTheChannelFile)
{
    QFile f(dir + QStringLiteral("/update-channel.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Section and key are matched without regard to case, the key in another section is passed
    // over, and blanks around the value are dropped. The comma must survive; QSettings would split
    // an unquoted value there into a list.
    f.write("[other]\nManifestUrl=https://no/\n[UPDATE]\nmanifesturl =  https://upd.example.net/c.txt?a=1,2 \n");
    f.close();
    EXPECT_EQ(checker->readManifestUrl(), QStringLiteral("https://upd.example.net/c.txt?a=1,2"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Update]\nManifestUrl=https://upd.example.net/" + QByteArray(8200, 'a') + "\n");
    f.close();
    // An overlong address yields an empty string, neither a shortened address nor the default,
    // which is for a missing file.
    EXPECT_EQ(checker->readManifestUrl(), QString());
    QFile::remove(f.fileName());
    EXPECT_EQ(checker->readManifestUrl(), defaultVersionFileUrl());
    // "AllowHttp" 1 lets a plain HTTP version file through.
    set("AllowHttp", 1);
    checker->startUpdateCheck(true);
    EXPECT_TRUE(starts.back().allowHttp);
}

// With the real job: a version file address on a host off the list is refused without a connection.
TEST(CheckerReal, ManifestOffTheListIsNeverContacted)
{
    update_test::Server server(false);
    server.setHandler([](const update_test::Request&) { return update_test::Answer(update_test::response(200, "x")); });
    const QString dir = korvo_test::freshDir("real");
    QFile f(dir + QStringLiteral("/update-channel.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The server speaks plain HTTP, but the address is written as https. That leaves the host list
    // as the only reason for the refusal, not the rule about plain HTTP.
    f.write("[Update]\nManifestUrl=" + server.url(QStringLiteral("/version.txt")).replace(QStringLiteral("http:"), QStringLiteral("https:")).toUtf8() + "\n");
    f.close();
    const QStringList saved = allowedHosts();
    setAllowedHosts({QStringLiteral("upd.example.net")});
    PromptRecorder rec;
    QWidget frame;
    // No startJob hook is set, which leaves the checker with its real job.
    CVor_UpdateChecker::Hooks h;
    const QString ini = dir + QStringLiteral("/profile.ini");
    h.profile = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
    h.channelFile = f.fileName();
    h.frameEnabled = [] { return true; };
    CVor_UpdateChecker checker(&frame, h);
    checker.startUpdateCheck(true);
    QElapsedTimer t;
    t.start();
    // qWait runs the event loop, so the checker's own poll timer collects the result here. The 5 s
    // keep a hanging check from blocking the run.
    while (checker.isRunning() && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_FALSE(checker.isRunning());
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(Vor_ToQString(rec.prompts()[0].text),
              QStringLiteral("更新服务器地址无效。请使用指定发布域名的 HTTP 或 HTTPS 地址。"));
    EXPECT_EQ(server.connections(), 0);
    setAllowedHosts(saved);
    // The worker must have ended before the next test changes the shared host list.
    EXPECT_TRUE(waitForWorkers(2000));
}

TEST(UpdateDialog, TextsButtonsAndBox)
{
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    struct Case
    {
        const char* key; // how the dialog ends
        int result;
    } cases[] = {{"ok", IDOK}, {"skip", CUpdateCheckDialog::IDC_SKIP}, {"later", IDCANCEL}, {"esc", IDCANCEL}};
    for (const Case& c : cases) {
        CUpdateCheckDialog dlg(&owner);
        dlg.m_autoCheck = true;
        dlg.m_info.version = {2026, 11, 2, 0};
        dlg.m_info.title = QStringLiteral("柯沃算料表 2026.11");
        dlg.m_info.notes = QStringLiteral("修正了打印。\r\n新增大样。");
        dlg.m_info.downloadUrl = QStringLiteral("https://upd.example.net/setup.exe");
        // exec() blocks, so the checks and clicks are queued first and run inside the dialog's own
        // event loop.
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.headline()->text(), QStringLiteral("发现新版本 2026.11.2.0（64 位）\r\n当前版本：2026.10.17.12"));
            // Title, notes and address are joined by blank lines, and the CR LF pairs of the notes
            // arrive as single line breaks.
            EXPECT_EQ(dlg.notes()->toPlainText(),
                      QStringLiteral("柯沃算料表 2026.11\n\n修正了打印。\n新增大样。\n\n下载地址：\nhttps://upd.example.net/setup.exe"));
            EXPECT_TRUE(dlg.notes()->isReadOnly());
            EXPECT_TRUE(dlg.autoCheckBox()->isChecked());
            EXPECT_EQ(dlg.focusWidget(), dlg.button(IDCANCEL));
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("软件更新"));
            if (std::string(c.key) == "ok") {
                QDir().mkpath(QStringLiteral(KORVO_BINARY_DIR "/test-output"));
                dlg.grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/dialog396.png"));
                // A click without a position lands in the middle of the widget, which may lie
                // beyond the label and miss. Six pixels from the left edge is on the box itself.
                QTest::mouseClick(dlg.autoCheckBox(), Qt::LeftButton, {}, QPoint(6, dlg.autoCheckBox()->height() / 2));
                QTest::mouseClick(dlg.button(IDOK), Qt::LeftButton);
            } else if (std::string(c.key) == "skip") {
                QTest::mouseClick(dlg.button(CUpdateCheckDialog::IDC_SKIP), Qt::LeftButton);
            } else if (std::string(c.key) == "later") {
                QTest::mouseClick(dlg.autoCheckBox(), Qt::LeftButton, {}, QPoint(6, dlg.autoCheckBox()->height() / 2));
                QTest::mouseClick(dlg.button(IDCANCEL), Qt::LeftButton);
            } else {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dlg.exec(), c.result) << c.key;
        // The box is unticked in the "ok" and "later" runs and left alone in the others. "later"
        // shows that the change is kept even when the dialog ends with cancel.
        EXPECT_EQ(dlg.m_autoCheck, std::string(c.key) == "skip" || std::string(c.key) == "esc") << c.key;
    }
    // Without notes and title.
    CUpdateCheckDialog dlg;
    dlg.m_info.downloadUrl = QStringLiteral("https://u/");
    // Called directly, this fills the controls without showing the dialog.
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.notes()->toPlainText(), QStringLiteral("发布方未提供更新说明。\n\n下载地址：\nhttps://u/"));
}
