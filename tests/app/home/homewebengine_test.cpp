// The home page in the embedded browser, offscreen: it loads from its scheme, asks for the state
// and gets it, its commands reach the program, and it cannot leave its page, open windows or
// outlive its page process. Skipped (with a message) in a build without the browser.
#include "afxframe.h"
#include "codec.h"
#include "homehost.h"
#include "homelog.h"
#include "homemessages.h"
#include "startview.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KORVO_HOME_WEBENGINE
#include <QWebEnginePage>
#endif

// The browser engine's own library deletes some objects through a base of another size, and keeps
// some allocations for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore\nleak:libfontconfig\nleak:libQt6Core\nleak:libQt6Gui\nleak:libglib\n";
}

namespace {

// Before the application object: the page's scheme, software drawing, and (as the superuser, which
// Chromium's sandbox refuses) no sandbox.
struct BrowserSetup
{
    BrowserSetup()
    {
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        Vor_PrepareHomePage();
    }
} g_browserSetup;

#ifdef KORVO_HOME_WEBENGINE

QString readLog(const QString& folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral("home-host.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Runs a script in the page and waits (bounded) for its result.
QVariant runScript(CHomeWebView* host, const QString& script)
{
    auto* page = qobject_cast<QWebEnginePage*>(host ? host->page() : nullptr);
    if (!page)
        return QVariant();
    bool done = false;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QVariant();
    return result;
}

struct BrowserFixture
{
    QString data;
    std::vector<UINT> commands;
    std::vector<CString> sheets;
    std::vector<CString> openedSheets;
    CMDIChildWnd frame;
    CVEXAStartView* view = nullptr;

    explicit BrowserFixture(const char* name)
    {
        data = korvo_test::freshDir(name);
        ::chmod(QFile::encodeName(data).constData(), 0700);
        qputenv("TOLM_HOME_DATA_DIR", QFile::encodeName(data));
        Vor_SetHomeLogClock([] { return QTime(9, 5, 3); });
        CVor_StartHooks h;
        h.command = [this](UINT id) { commands.push_back(id); };
        h.recentSheets = [this] { return sheets; };
        h.recentProjects = [] { return std::vector<CString>{CString("/srv/工程/一号楼"), CString("D:\\项目\\二号楼\\")}; };
        h.openFile = [](const QString&) { return true; };
        h.openSheet = [this](const CString& p) { openedSheets.push_back(p); };
        Vor_SetStartHooks(h);
        const QString real = data + QStringLiteral("/A&B.pld");
        QFile(real).open(QIODevice::WriteOnly);
        sheets = {Vor_FromQString(real), CString(), CString("C:\\图纸\\基础.pld")};
        view = new CVEXAStartView(&frame, &frame);
        frame.resize(1000, 720);
        view->resize(1000, 720);
        frame.show();
    }
    ~BrowserFixture()
    {
        delete view;
        Vor_ResetStartHooks();
        Vor_SetHomeLogClock(nullptr);
        qunsetenv("TOLM_HOME_DATA_DIR");
    }
    CHomeWebView* host() const { return static_cast<CHomeWebView*>(view->host()); }

    // Starts the page; false (the test is skipped) when the engine cannot start here.
    bool startPage()
    {
        view->OnInitialUpdate();
        if (view->page() == CVEXAStartView::LegacyPage)
            return false;
        return QTest::qWaitFor([&] { return view->page() != CVEXAStartView::Starting; }, 20000) &&
               view->page() == CVEXAStartView::HomePage;
    }
    // The page shows the state of the view's last revision.
    bool pageHasCurrentState()
    {
        return QTest::qWaitFor(
            [&] {
                return view->homeRevision() > 0 &&
                       runScript(host(), QStringLiteral("window.homeState ? homeState.revision : 0")).toUInt() ==
                           view->homeRevision();
            },
            8000);
    }
    void maybeShoot(const char* file)
    {
        const QString dir = qEnvironmentVariable("KORVO_SHOT_DIR");
        if (!dir.isEmpty())
            frame.grab().save(QDir(dir).filePath(QString::fromLatin1(file)));
    }
};

#endif

TEST(HomeWebEngine, PageLoadsTalksAndStaysConfined)
{
#ifndef KORVO_HOME_WEBENGINE
    GTEST_SKIP() << "built without Qt WebEngine: the start page shows its legacy page";
#else
    BrowserFixture fx("home-browser");
    if (!fx.startPage())
        GTEST_SKIP() << "the browser engine does not start here: " << readLog(fx.data).toStdString();
    ASSERT_TRUE(fx.pageHasCurrentState());
    EXPECT_EQ(readLog(fx.data), QStringLiteral("09:05:03 start 0x00000000\r\n"
                                               "09:05:03 environment-ready 0x00000000\r\n"
                                               "09:05:03 controller-ready 0x00000000\r\n"
                                               "09:05:03 page-ready 0x00000000\r\n"));
    EXPECT_TRUE(QFileInfo(QDir(fx.data).filePath(QStringLiteral("HomeWebView2"))).isDir());
    CHomeWebView* host = fx.host();

    // The state reached the page decoded: "&" and backslashes intact, files before projects, the
    // empty slot skipped.
    EXPECT_EQ(runScript(host, QStringLiteral("homeState.recent.map(function(e){return e.kind+e.index+'|'+e.name+'|'+e.path;}).join('\\n')"))
                  .toString(),
              QStringLiteral("sheet0|A&B.pld|") + fx.data + QStringLiteral("/A&B.pld\nsheet1|基础.pld|C:\\图纸\\基础.pld\n"
                             "project0|一号楼|/srv/工程/一号楼\nproject1|二号楼|D:\\项目\\二号楼\\"));
    EXPECT_EQ(runScript(host, QStringLiteral("document.querySelectorAll('#recent-sheets li.entry').length")).toInt(), 2);
    fx.maybeShoot("home-page.png");

    // A command from the page reaches the program once.
    runScript(host, QStringLiteral("homeHost.postMessage('home:new-sheet')"));
    QTRY_COMPARE_WITH_TIMEOUT(fx.commands.size(), size_t(1), 5000);
    EXPECT_EQ(fx.commands[0], 57600u);

    // Dropped: 64 characters, a non-string; then a good one shows the two were handled before it.
    runScript(host, QStringLiteral("homeHost.postMessage('home:open-sheet' + ' '.repeat(49))"));
    runScript(host, QStringLiteral("homeHost.postMessage({text: 'home:open-sheet'})"));
    runScript(host, QStringLiteral("homeHost.postMessage('home:check-update')"));
    QTRY_COMPARE_WITH_TIMEOUT(fx.commands.size(), size_t(2), 5000);
    EXPECT_EQ(fx.commands[1], 32911u);
    EXPECT_EQ(QStringLiteral("home:open-sheet").size() + 49, 64);

    // A recent entry clicked in the page names the revision it was shown under, and opens.
    runScript(host, QStringLiteral("document.querySelectorAll('#recent-sheets li.entry')[0].click(); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(fx.openedSheets.size(), size_t(1), 5000);
    EXPECT_EQ(fx.openedSheets[0], fx.sheets[0]);

    // Leaving the page is refused and logged; the page stays. A fragment of the page passes.
    auto* page = qobject_cast<QWebEnginePage*>(host->page());
    runScript(host, QStringLiteral("location.href = 'https://example.invalid/'; 1"));
    QTRY_VERIFY_WITH_TIMEOUT(readLog(fx.data).contains(QStringLiteral("navigation-blocked 0x80070005")), 5000);
    runScript(host, QStringLiteral("location.hash = 'videos'; 1"));
    QTRY_COMPARE_WITH_TIMEOUT(page->url().fragment(), QStringLiteral("videos"), 5000);
    EXPECT_EQ(page->url().adjusted(QUrl::RemoveFragment), QUrl(QStringLiteral("korvo-home:home")));
    EXPECT_EQ(readLog(fx.data).count(QStringLiteral("navigation-blocked")), 1);
    EXPECT_EQ(fx.view->page(), CVEXAStartView::HomePage);
    EXPECT_TRUE(host->isReady());

    // No window opens.
    const int windows = QApplication::topLevelWidgets().size();
    EXPECT_EQ(runScript(host, QStringLiteral("window.open('korvo-home:home') === null")).toBool(), true);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(fx.view->page(), CVEXAStartView::HomePage);

    // Still talking: "home:ready" brings a new state.
    const uint32_t revision = fx.view->homeRevision();
    runScript(host, QStringLiteral("homeHost.postMessage('home:ready')"));
    QTRY_COMPARE_WITH_TIMEOUT(fx.view->homeRevision(), revision + 1, 5000);
#endif
}

TEST(HomeWebEngine, PageProcessEndBringsTheLegacyPage)
{
#ifndef KORVO_HOME_WEBENGINE
    GTEST_SKIP() << "built without Qt WebEngine: the start page shows its legacy page";
#else
    BrowserFixture fx("home-browser-kill");
    if (!fx.startPage())
        GTEST_SKIP() << "the browser engine does not start here: " << readLog(fx.data).toStdString();
    auto* page = qobject_cast<QWebEnginePage*>(fx.host()->page());
    ASSERT_TRUE(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, 5000);
    ASSERT_EQ(::kill(pid_t(page->renderProcessPid()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(fx.view->page()), int(CVEXAStartView::LegacyPage), 10000);
    EXPECT_TRUE(readLog(fx.data).endsWith(QStringLiteral("09:05:03 browser-process-exited 0x80004005\r\n")));
    EXPECT_FALSE(fx.host()->isReady());
    EXPECT_EQ(fx.host()->page(), nullptr);
    fx.maybeShoot("legacy-page.png");
#endif
}

} // namespace
