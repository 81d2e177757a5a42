// The update commands of the main frame, used from its Help menu: the check (32911), automatic
// checking on and off (33820), the automatic check after start, the shape-library download (32998),
// and what closing the frame does to a running check or download. The checker gets a fake clock
// and job; the download goes to a local HTTPS server.
#include "mainframe.h"
#include "mykorvoapp.h"
#include "shellids.h"
#include "update/libupdate.h"
#include "update/updatecheck.h"
#include "update/updatejob.h"

#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "promptrecorder.h"
#include "testserver.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace UpdateCheck;
using update_test::Answer;
using update_test::Request;
using update_test::Server;
using update_test::response;

namespace {

const quint64 kNow = 1'800'000'000;

// Runs the event loop until the condition holds or the time is up.
template <typename F>
bool waitFor(F cond, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(10);
    return cond();
}

// The frames of this test arm the automatic check as the program does.
struct AutomaticCheckOn
{
    QByteArray saved = qgetenv("KORVO_NO_AUTO_UPDATE_CHECK");
    AutomaticCheckOn() { qunsetenv("KORVO_NO_AUTO_UPDATE_CHECK"); }
    ~AutomaticCheckOn() { qputenv("KORVO_NO_AUTO_UPDATE_CHECK", saved); }
};

struct FrameUpdate : ::testing::Test
{
    void SetUp() override
    {
        // A first start: no check made or switched off by an earlier test.
        QFile::remove(app.ProfilePath());
        CMainFrame::setUpdateCheckHooks([this] {
            CVor_UpdateChecker::Hooks h;
            h.nowSeconds = [this] { return now; };
            h.tickMs = [this] { return tick; };
            h.startJob = [this](const QString& url, int, bool, bool) {
                urls.push_back(url);
                job = std::make_shared<Job>();
                return job;
            };
            h.frameInForeground = [] { return true; };
            h.showDialog = [this](const VersionInfo& info, bool&) {
                shown.push_back(info);
                return dialogAnswer;
            };
            h.openUrl = [](const QString&) { return true; };
            h.channelFile = korvo_test::freshDir("channel") + QStringLiteral("/update-channel.ini");
            return h;
        });
    }
    void TearDown() override { CMainFrame::setUpdateCheckHooks(nullptr); }

    CMainFrame* frame() { return app.mainFrame(); }
    CVor_UpdateChecker* checker() { return frame()->updateChecker(); }
    QMenu* helpMenu()
    {
        for (QAction* a : frame()->menuBar()->actions())
            if (a->menu())
                for (QAction* item : a->menu()->actions())
                    if (Vor_CommandId(item) == ID_CHECK_UPDATE)
                        return a->menu();
        return nullptr;
    }
    QAction* item(UINT id)
    {
        QMenu* m = helpMenu();
        for (QAction* a : m ? m->actions() : QList<QAction*>())
            if (Vor_CommandId(a) == id)
                return a;
        return nullptr;
    }
    // Opens the Help menu (its items update), closes it, answers the item.
    QAction* shownItem(UINT id)
    {
        QMenu* m = helpMenu();
        m->popup(QPoint(0, 0));
        QApplication::processEvents();
        m->hide();
        return item(id);
    }
    QString profile(const char* key) { return Vor_ToQString(app.GetProfileString("Update", key, "<none>")); }
    std::vector<QString> messages() const
    {
        std::vector<QString> out;
        for (const auto& p : rec.prompts())
            out.push_back(Vor_ToQString(p.text));
        return out;
    }
    static Result found(const char* version)
    {
        Result r;
        EXPECT_TRUE(parseVersion(QString::fromUtf8(version), r.info.version));
        r.info.downloadUrl = QStringLiteral("https://download.korvo.example/setup.exe");
        return r;
    }

    PromptRecorder rec;
    quint64 now = kNow, tick = 1000;
    int dialogAnswer = IDCANCEL;
    std::shared_ptr<Job> job;
    std::vector<QString> urls;
    std::vector<VersionInfo> shown;
    CMykorvoApp app;
};

} // namespace

TEST_F(FrameUpdate, TestRunsArmNoAutomaticCheck)
{
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_FALSE(checker()->timerActive(CVor_UpdateChecker::kAutoTimer));
    EXPECT_FALSE(checker()->isRunning());
}

TEST_F(FrameUpdate, CheckFromTheHelpMenu)
{
    ASSERT_TRUE(app.InitInstance({}));
    QAction* check = shownItem(ID_CHECK_UPDATE);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("检查更新"));
    EXPECT_TRUE(check->isEnabled());

    check->trigger();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], defaultVersionFileUrl());
    EXPECT_EQ(frame()->statusBar()->currentMessage(), QStringLiteral("正在检查更新…"));
    // The attempt is kept in the program's own profile.
    EXPECT_EQ(profile("LastAttempt"), QStringLiteral("1800000000"));
    EXPECT_EQ(shownItem(ID_CHECK_UPDATE)->text(), QStringLiteral("正在检查更新…"));
    // A second request while it runs starts nothing.
    shownItem(ID_CHECK_UPDATE)->trigger();
    EXPECT_EQ(urls.size(), 1u);

    // The frame's poll takes the result.
    Job::finish(job, Result(HttpStatus, 0, 404));
    ASSERT_TRUE(waitFor([&] { return !rec.prompts().empty(); }));
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("更新服务器返回 HTTP 404，请稍后重试。")});
    EXPECT_EQ(rec.prompts()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(profile("LastResult"), QStringLiteral("result=2; error=0; http=404; parse=0"));
    EXPECT_EQ(frame()->statusBar()->currentMessage(), QStringLiteral("就绪"));
    EXPECT_FALSE(checker()->timerActive(CVor_UpdateChecker::kPollTimer));
    EXPECT_EQ(shownItem(ID_CHECK_UPDATE)->text(), QStringLiteral("检查更新"));

    // A check that takes over 20 s is given up with its message.
    shownItem(ID_CHECK_UPDATE)->trigger();
    ASSERT_EQ(urls.size(), 2u);
    tick += 20000;
    ASSERT_TRUE(waitFor([&] { return rec.prompts().size() == 2; }));
    EXPECT_EQ(messages().back(), QStringLiteral("检查更新超时，请稍后重试。"));
    EXPECT_TRUE(job->cancelRequested.load());
}

TEST_F(FrameUpdate, AutomaticCheckAfterStart)
{
    AutomaticCheckOn on;
    ASSERT_TRUE(app.InitInstance({}));
    auto* timer = checker()->findChild<QTimer*>(QStringLiteral("timer18960"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    // From here the test calls the rounds itself: on a loaded machine the five seconds could run
    // out on their own between two steps.
    timer->setInterval(24 * 3600 * 1000);

    // While a modal dialog is open the check waits for the next round.
    QDialog modal(frame());
    QTimer::singleShot(0, &modal, [&] {
        checker()->onTimer(CVor_UpdateChecker::kAutoTimer);
        modal.reject();
    });
    modal.exec();
    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(timer->isActive());

    checker()->onTimer(CVor_UpdateChecker::kAutoTimer);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_FALSE(timer->isActive());
    // A newer version shows the dialog; skipping it is remembered in the program's profile.
    dialogAnswer = CUpdateCheckDialog::IDC_SKIP;
    Job::finish(job, found("2026.11.2"));
    ASSERT_TRUE(waitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(formatVersionText(shown[0].version), QStringLiteral("2026.11.2.0"));
    EXPECT_EQ(profile("SkippedVersion"), QStringLiteral("2026.11.2.0"));
    EXPECT_EQ(profile("LastResult"), QStringLiteral("result=0; error=0; http=0; parse=0"));
    EXPECT_TRUE(rec.prompts().empty());

    // The next start within a day makes no check.
    CMainFrame again;
    ASSERT_TRUE(again.OnCreate());
    ASSERT_TRUE(again.updateChecker()->timerActive(CVor_UpdateChecker::kAutoTimer));
    now += 3600;
    again.updateChecker()->onTimer(CVor_UpdateChecker::kAutoTimer);
    EXPECT_EQ(urls.size(), 1u);
}

TEST_F(FrameUpdate, AutomaticCheckingOnAndOff)
{
    AutomaticCheckOn on;
    ASSERT_TRUE(app.InitInstance({}));
    QAction* toggle = shownItem(ID_AUTO_UPDATE);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());

    // Off while the automatic check runs: the check is cancelled, the timer stays off.
    checker()->onTimer(CVor_UpdateChecker::kAutoTimer);
    ASSERT_TRUE(job);
    toggle->trigger();
    EXPECT_EQ(profile("Automatic"), QStringLiteral("0"));
    EXPECT_TRUE(job->cancelRequested.load());
    EXPECT_FALSE(shownItem(ID_AUTO_UPDATE)->isChecked());
    EXPECT_FALSE(checker()->timerActive(CVor_UpdateChecker::kAutoTimer));

    // On again: armed for 5 s later.
    shownItem(ID_AUTO_UPDATE)->trigger();
    EXPECT_EQ(profile("Automatic"), QStringLiteral("1"));
    EXPECT_TRUE(shownItem(ID_AUTO_UPDATE)->isChecked());
    EXPECT_TRUE(checker()->timerActive(CVor_UpdateChecker::kAutoTimer));
}

TEST_F(FrameUpdate, ClosingTheFrameCancelsTheRunningCheck)
{
    AutomaticCheckOn on;
    ASSERT_TRUE(app.InitInstance({}));
    shownItem(ID_CHECK_UPDATE)->trigger();
    ASSERT_TRUE(job);
    frame()->close();
    EXPECT_TRUE(job->cancelRequested.load());
    EXPECT_FALSE(checker()->isRunning());
    EXPECT_FALSE(checker()->timerActive(CVor_UpdateChecker::kAutoTimer));
    EXPECT_FALSE(checker()->timerActive(CVor_UpdateChecker::kPollTimer));
    // The worker's late result shows nothing.
    Job::finish(job, found("2026.11.2"));
    QTest::qWait(300);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(rec.prompts().empty());
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray libraryBytes(int major, int minor, int build)
{
    const QString path = korvo_test::freshDir("made") + QStringLiteral("/lib.vlb");
    CVor_ModelRecordMainLib lib;
    lib.setVer(major, minor, build);
    lib.AddNewSubLib("测试", CVor_ModelRecordMainLib::SYSTEM_PART);
    EXPECT_EQ(lib.saveLib(Vor_FromQString(path), CVor_ModelRecordMainLib::SYSTEM_PART), 1);
    return readAll(path);
}

struct FrameLibrary : FrameUpdate
{
    void SetUp() override
    {
        FrameUpdate::SetUp();
        savedHosts = allowedHosts();
        const QString certs = korvo_test::freshDir("certs");
        server = std::make_unique<Server>(true, certs);
        setAllowedHosts({server->authority()});
        setExtraCaCertificates({update_test::certs(certs).ca});
        CVor_LibraryUpdate::setUrls(server->url(QStringLiteral("/vexa/versionlib.txt")),
                                    server->url(QStringLiteral("/download/")));
        installed = libraryBytes(3, 2, 1);
        QFile::remove(backup());
        QFile f(target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(installed);
        f.close();
        server->setHandler([this](const Request& q) -> Answer {
            if (q.target == "/vexa/versionlib.txt")
                return Answer(response(200, "[Version]\nVer1=3\nVer2=2\nVer3=2\n"));
            if (q.target == "/download/ZAvudUrereDad.exe")
                return libraryAnswer;
            return Answer(response(404, "none"));
        });
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForWorkers(3000));
        setAllowedHosts(savedHosts);
        setExtraCaCertificates({});
        FrameUpdate::TearDown();
    }
    static QString folder() { return Vor_ToQString(Vor_UserDataPath()); }
    static QString target() { return folder() + QStringLiteral("ZAvudUrereDad.vlb"); }
    static QString backup() { return folder() + QStringLiteral("ZAvudUrereDad.bak"); }

    QStringList savedHosts;
    std::unique_ptr<Server> server;
    QByteArray installed;
    Answer libraryAnswer;
};

} // namespace

TEST_F(FrameLibrary, LibraryUpdateFromTheHelpMenu)
{
    ASSERT_TRUE(app.InitInstance({}));
    const QByteArray fresh = libraryBytes(3, 2, 2);
    libraryAnswer = Answer(response(200, fresh));
    QAction* update = shownItem(ID_LIBRARY_UPDATE);
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isEnabled());
    update->trigger();
    // A second request while it runs does nothing.
    shownItem(ID_LIBRARY_UPDATE)->trigger();
    ASSERT_TRUE(waitFor([&] { return !rec.prompts().empty(); }, 6000));
    EXPECT_EQ(messages(), std::vector<QString>{QStringLiteral("钢筋大样库更新成功")});
    EXPECT_EQ(readAll(target()), fresh);
    EXPECT_EQ(readAll(backup()), installed);
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(FrameLibrary, ClosingTheFrameStopsTheDownload)
{
    ASSERT_TRUE(app.InitInstance({}));
    // The library arrives in part, then the server goes quiet.
    bool sent = false;
    libraryAnswer = Answer("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(5000, 'x'), true,
                           [&] { sent = true; });
    shownItem(ID_LIBRARY_UPDATE)->trigger();
    ASSERT_TRUE(waitFor([&] { return sent; }));
    QTest::qWait(50);
    frame()->close();
    EXPECT_TRUE(waitForWorkers(2000));
    QTest::qWait(50);
    EXPECT_FALSE(frame()->libraryUpdate()->isRunning());
    EXPECT_TRUE(rec.prompts().empty());
    EXPECT_EQ(readAll(target()), installed);
    EXPECT_FALSE(QFile::exists(backup()));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("ZAvudUrereDad.new")));
}
