// The start view with a scripted home page host: the start limit, the fallback, activation, the
// page's commands with their revisions, the legacy page's links and the tutorial videos.
#include "afxframe.h"
#include "codec.h"
#include "homehost.h"
#include "homemessages.h"
#include "promptrecorder.h"
#include "startview.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Stands in for the browser. The test sets its flags and fires its signals by hand, and the
// counters and the posted texts show what the view asked of it. Closing is final: nothing here
// clears the closed flag, so the host never reports ready again.
class FakeHost : public CVor_HomeHost
{
public:
    bool startResult = true;
    bool ready = false;
    bool closed = false;
    bool visible = true;
    int starts = 0;
    int focused = 0;
    int timeouts = 0;
    QStringList posted;

    bool start(QWidget*) override
    {
        ++starts;
        return startResult;
    }
    void close() override
    {
        closed = true;
        ready = false;
    }
    bool isReady() const override { return ready && !closed; }
    void setVisible(bool v) override { visible = v; }
    void resize() override {}
    void focus() override { ++focused; }
    void postJson(const QString& json) override
    {
        // Texts posted while the host is not ready are dropped, so the size of the list is the
        // number of states a page would have received.
        if (isReady())
            posted << json;
    }
    void onInitTimeout() override
    {
        ++timeouts;
        // A host that became ready in time stays open; only one that is still waiting gives up.
        if (!isReady())
            close();
    }
    // The page loaded: ready, and the view hears of it later, as from the browser.
    void becomeReady()
    {
        if (closed)
            return;
        ready = true;
        // Queued, so the view hears of it only when the event loop runs. A test has to wait after
        // this call before it checks the view.
        QMetaObject::invokeMethod(this, [this] { emit homeReady(); }, Qt::QueuedConnection);
    }
    // Sends the signal whatever the flags say, even from a closed host, so it is the view that has
    // to ignore it.
    void lateReady() { QMetaObject::invokeMethod(this, [this] { emit homeReady(); }, Qt::QueuedConnection); }
    int lastRevision() const
    {
        // 0 means that nothing was sent. It cannot be mistaken for a state, since the first
        // revision is 1.
        return posted.isEmpty() ? 0 : QJsonDocument::fromJson(posted.last().toUtf8()).object().value(u"revision").toInt();
    }
};

// A start view in its own frame with scripted hooks.
struct StartFixture
{
    // Null until the view asks for its host. The pointer is still used after the host was closed,
    // so closing must not destroy the object.
    FakeHost* host = nullptr;
    std::vector<UINT> commands;
    std::vector<CString> sheets, projects;
    std::vector<CString> openedSheets, openedProjects;
    QStringList openedFiles;
    bool playerWorks = true;
    // Runs inside the command hook, after the id was recorded. A command sent from here therefore
    // stands behind the outer one in the list.
    std::function<void(UINT)> onCommand;
    QString videos;

    // Fills the hooks with functions that hold a pointer to this fixture, so the fixture must
    // outlive the view: declare it first. The default limit of 20 seconds is far longer than the
    // waits in the tests, so only a test that passes a short limit runs into it.
    CVor_StartHooks hooks(int limitMs = 20000)
    {
        CVor_StartHooks h;
        h.makeHost = [this] {
            host = new FakeHost;
            return static_cast<CVor_HomeHost*>(host);
        };
        h.startLimitMs = limitMs;
        h.command = [this](UINT id) {
            commands.push_back(id);
            if (onCommand)
                onCommand(id);
        };
        h.openFile = [this](const QString& p) {
            openedFiles << p;
            return playerWorks;
        };
        // The folder's path is set here, so a test has to call this method before it puts video
        // files into the folder.
        videos = korvo_test::freshDir("videos");
        h.videoFolder = videos;
        h.recentSheets = [this] { return sheets; };
        h.recentProjects = [this] { return projects; };
        h.openSheet = [this](const CString& p) { openedSheets.push_back(p); };
        h.openProject = [this](const CString& p) { openedProjects.push_back(p); };
        return h;
    }
    // The hooks point into this object; left in place, they would be called on a destroyed fixture
    // by the next view.
    ~StartFixture() { Vor_ResetStartHooks(); }
};

CString local(const QString& path)
{
    return Vor_FromQString(path);
}

TEST(StartView, StartLimitBringsTheLegacyPageAndALateReadyHasNoEffect)
{
    StartFixture fx;
    // 100 ms, well inside the 3 seconds allowed below for the legacy page to appear.
    Vor_SetStartHooks(fx.hooks(100));
    CMDIChildWnd frame;
    CVEXAStartView view(&frame);
    view.OnInitialUpdate();
    ASSERT_TRUE(fx.host);
    EXPECT_EQ(view.page(), CVEXAStartView::Starting);
    QTRY_COMPARE_WITH_TIMEOUT(int(view.page()), int(CVEXAStartView::LegacyPage), 3000);
    EXPECT_EQ(fx.host->timeouts, 1);
    EXPECT_TRUE(fx.host->closed);
    EXPECT_EQ(view.legacyPage()->source(), QUrl(QStringLiteral("qrc:/home/START.html")));
    EXPECT_TRUE(view.legacyPage()->toPlainText().contains(QStringLiteral("新建钢筋配料单")));

    // The page becomes ready too late: the host is closed, nothing changes, nothing is sent.
    fx.host->becomeReady();
    fx.host->lateReady();
    // Lets the queued signal arrive. Without this wait the checks below would pass before the view
    // had heard anything.
    QTest::qWait(20);
    EXPECT_EQ(view.page(), CVEXAStartView::LegacyPage);
    EXPECT_TRUE(fx.host->posted.isEmpty());
    // Still 0: no state was even numbered, let alone sent.
    EXPECT_EQ(view.homeRevision(), 0u);
}

TEST(StartView, RefusedStartShowsTheLegacyPageAtOnce)
{
    StartFixture fx;
    CVor_StartHooks h = fx.hooks();
    auto make = h.makeHost;
    // The inner function has to run first, because it is what sets the fixture's host pointer. The
    // refusal is then in place before the view gets the host and starts it.
    h.makeHost = [&fx, make] {
        CVor_HomeHost* host = make();
        fx.host->startResult = false;
        return host;
    };
    Vor_SetStartHooks(h);
    CMDIChildWnd frame;
    CVEXAStartView view(&frame);
    view.OnInitialUpdate();
    // There is no wait before this check: the legacy page must be up by the time the initial
    // update returns.
    EXPECT_EQ(view.page(), CVEXAStartView::LegacyPage);
}

TEST(StartView, FallbackAfterReadyIsFinal)
{
    StartFixture fx;
    Vor_SetStartHooks(fx.hooks());
    CMDIChildWnd frame;
    CVEXAStartView view(&frame, &frame);
    frame.resize(600, 400);
    view.resize(600, 400);
    frame.show();
    view.OnInitialUpdate();
    fx.host->becomeReady();
    QTRY_COMPARE_WITH_TIMEOUT(int(view.page()), int(CVEXAStartView::HomePage), 2000);
    EXPECT_EQ(fx.host->lastRevision(), 1);
    EXPECT_TRUE(fx.host->visible);
    EXPECT_GE(fx.host->focused, 1);

    // Emitted directly, and no event loop runs before the checks, so the view has to change its
    // page and close the host within the signal.
    emit fx.host->homeFallback();
    EXPECT_EQ(view.page(), CVEXAStartView::LegacyPage);
    EXPECT_TRUE(fx.host->closed);
    // A ready signal after the fallback must not bring the home page back.
    fx.host->lateReady();
    QTest::qWait(20);
    EXPECT_EQ(view.page(), CVEXAStartView::LegacyPage);
}

// Ready while another tab is in front: hidden, the state sent; sent again when the tab comes up.
TEST(StartView, BackgroundTabGetsTheStateAgainOnActivation)
{
    StartFixture fx;
    Vor_SetStartHooks(fx.hooks());
    CMDIFrameWnd main;
    main.resize(800, 600);
    main.show();
    auto* startFrame = new CMDIChildWnd;
    CVEXAStartView* view = Vor_CreateStartView(nullptr, startFrame);
    main.AddChildFrame(startFrame);
    auto* other = new CMDIChildWnd;
    main.AddChildFrame(other);
    // The case depends on this: the frame added last is in front, so the start view is a
    // background tab when its page becomes ready.
    ASSERT_EQ(main.MDIGetActive(), other);
    // The test does not call the initial update itself here, so it waits until the view has asked
    // for its host.
    QTRY_VERIFY_WITH_TIMEOUT(fx.host != nullptr, 2000);

    fx.host->becomeReady();
    QTRY_COMPARE_WITH_TIMEOUT(int(view->page()), int(CVEXAStartView::HomePage), 2000);
    EXPECT_FALSE(fx.host->visible);
    ASSERT_EQ(fx.host->posted.size(), 1);
    EXPECT_EQ(fx.host->lastRevision(), 1);

    main.MDIActivate(startFrame);
    // Coming to the front sends a fresh state under the next revision, 2, and does not repeat
    // revision 1.
    QTRY_COMPARE_WITH_TIMEOUT(fx.host->posted.size(), 2, 2000);
    EXPECT_EQ(fx.host->lastRevision(), 2);
    EXPECT_TRUE(fx.host->visible);

    main.MDIActivate(other);
    QTRY_VERIFY_WITH_TIMEOUT(!fx.host->visible, 2000);
    // Going to the back only hides the host; no state is sent for it.
    EXPECT_EQ(fx.host->posted.size(), 2);
}

TEST(StartView, PageCommandsAndRecentEntries)
{
    StartFixture fx;
    const QString dir = korvo_test::freshDir("recent");
    const QString a = dir + QStringLiteral("/A&B.pld");
    const QString c = dir + QStringLiteral("/C.pld");
    // Empty files are enough, since the view only needs the entries to exist on disk.
    QFile(a).open(QIODevice::WriteOnly);
    QFile(c).open(QIODevice::WriteOnly);
    QDir(dir).mkpath(QStringLiteral("project1"));
    const QString project = dir + QStringLiteral("/project1");
    fx.sheets = {local(a), CString(), local(c), CString()};
    // By index: 0 does not exist, 1 is a real folder, 2 is a file where a folder is needed. Only 1
    // may open.
    fx.projects = {local(dir + QStringLiteral("/gone")), local(project), local(c)};
    Vor_SetStartHooks(fx.hooks());
    CMDIChildWnd frame;
    CVEXAStartView view(&frame);
    view.OnInitialUpdate();
    fx.host->becomeReady();
    QTRY_COMPARE_WITH_TIMEOUT(fx.host->posted.size(), 1, 2000);

    // The empty slot moves the third file to index 1; files come before projects.
    const QJsonObject state = QJsonDocument::fromJson(fx.host->posted.last().toUtf8()).object();
    const auto recent = state.value(u"recent").toArray();
    // Two sheets and three projects. Entries that are missing on disk are still listed; they are
    // checked only when one is chosen.
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent[1].toObject().value(u"path").toString(), c);
    EXPECT_EQ(recent[1].toObject().value(u"index").toInt(), 1);
    EXPECT_EQ(recent[2].toObject().value(u"kind").toString(), QStringLiteral("project"));
    EXPECT_EQ(recent[0].toObject().value(u"name").toString(), QStringLiteral("A&B.pld"));
    ASSERT_EQ(view.recentSheets().size(), 2u);

    PromptRecorder prompts;
    // Current revision, index 1: the third slot's file opens.
    view.OnHomeMessage(kHomeRecentSheet, packHomeMessage(1, 1));
    ASSERT_EQ(fx.openedSheets.size(), 1u);
    EXPECT_EQ(fx.openedSheets[0], local(c));
    // An index beyond the list is ignored.
    view.OnHomeMessage(kHomeRecentSheet, packHomeMessage(1, 2));
    EXPECT_EQ(fx.openedSheets.size(), 1u);
    // A project that exists opens; a missing one and a file in its place give the message.
    view.OnHomeMessage(kHomeRecentProject, packHomeMessage(1, 1));
    ASSERT_EQ(fx.openedProjects.size(), 1u);
    EXPECT_EQ(fx.openedProjects[0], local(project));
    view.OnHomeMessage(kHomeRecentProject, packHomeMessage(1, 0));
    view.OnHomeMessage(kHomeRecentProject, packHomeMessage(1, 2));
    // A folder given as a recent file: the message too.
    fx.sheets = {local(project)};
    // The command below has to name this new revision, or it would be refused as outdated before
    // the folder is looked at.
    view.pushHomeState(); // revision 2
    view.OnHomeMessage(kHomeRecentSheet, packHomeMessage(2, 0));
    EXPECT_EQ(fx.openedProjects.size(), 1u);
    EXPECT_EQ(fx.openedSheets.size(), 1u);
    // One message each for the missing project, the file in place of a project and the folder in
    // place of a sheet. The index beyond the list gave none.
    ASSERT_EQ(prompts.prompts().size(), 3u);
    for (const auto& p : prompts.prompts()) {
        EXPECT_EQ(p.text, CString("最近记录对应的文件或工程目录已移动或不存在，请使用“打开”重新选择。"));
        EXPECT_TRUE(p.type & MB_ICONINFORMATION);
    }
    // The entries stay.
    EXPECT_EQ(view.recentSheets().size(), 1u);

    // Revision 3 pushed and then 4: a command naming 3 opens nothing and brings state 5.
    view.pushHomeState();
    // Both pushes carry the same list, so it is the revision alone that makes the command naming 3
    // outdated.
    view.pushHomeState();
    ASSERT_EQ(view.homeRevision(), 4u);
    const int sent = fx.host->posted.size();
    view.OnHomeMessage(kHomeRecentSheet, packHomeMessage(3, 0));
    EXPECT_EQ(fx.openedSheets.size(), 1u);
    EXPECT_EQ(fx.host->posted.size(), sent + 1);
    EXPECT_EQ(fx.host->lastRevision(), 5);
    // An outdated command is answered with a new state only, not with a message to the user.
    EXPECT_EQ(prompts.prompts().size(), 3u);

    // "home:ready" asks for the state again.
    view.OnHomeMessage(kHomeReady, 0);
    EXPECT_EQ(fx.host->lastRevision(), 6);

    // The six commands reach the program's commands.
    for (uint t = kHomeNewSheet; t <= kHomeCheckUpdate; ++t)
        view.OnHomeMessage(t, 0);
    // The loop relies on the types being consecutive, 1 to 6, and the ids stand in that order:
    // type 4, open project, gives 32887, and type 6, check update, gives 32911.
    EXPECT_EQ(fx.commands, (std::vector<UINT>{57600, 57601, 32886, 32887, 33780, 32911}));
}

// A command that runs its own event loop (a dialog) gets no second command meanwhile.
TEST(StartView, BusyViewDropsCommands)
{
    StartFixture fx;
    Vor_SetStartHooks(fx.hooks());
    CMDIChildWnd frame;
    CVEXAStartView view(&frame);
    view.OnInitialUpdate();
    fx.host->becomeReady();
    QTRY_COMPARE_WITH_TIMEOUT(fx.host->posted.size(), 1, 2000);
    int nested = 0;
    fx.onCommand = [&](UINT) {
        // Only the first command nests. Otherwise a view that let the inner command through would
        // call this function without end, and the open command sent further down would nest as
        // well.
        if (nested++ == 0) {
            EXPECT_TRUE(view.busy());
            view.OnHomeMessage(kHomeOpenSheet, 0);
            view.OnHomeMessage(kHomeReady, 0);
        }
    };
    view.OnHomeMessage(kHomeNewSheet, 0);
    // The inner command was dropped, not kept for later: it does not run once the outer one has
    // returned.
    EXPECT_EQ(fx.commands, std::vector<UINT>{57600});
    // The request for the state was dropped too, so the count is still that of the first state.
    EXPECT_EQ(fx.host->posted.size(), 1);
    EXPECT_FALSE(view.busy());
    view.OnHomeMessage(kHomeOpenSheet, 0);
    EXPECT_EQ(fx.commands, (std::vector<UINT>{57600, 57601}));

    // Nothing is carried out before the page is ready.
    fx.host->ready = false;
    // Readiness is asked of the host at the time of the command, so clearing its flag is enough to
    // stop commands on a page that already worked.
    view.OnHomeMessage(kHomeNewSheet, 0);
    EXPECT_EQ(fx.commands.size(), 2u);
}

// Clicks on the legacy page's links, as the user makes them.
TEST(StartView, LegacyLinks)
{
    StartFixture fx;
    CVor_StartHooks h = fx.hooks();
    auto make = h.makeHost;
    h.makeHost = [&fx, make] {
        CVor_HomeHost* host = make();
        fx.host->startResult = false;
        return host;
    };
    Vor_SetStartHooks(h);
    // Video 1 gets a real file and video 2 a folder of the right name, while video 0 gets nothing.
    // The table below relies on these three cases. The hooks had to be made first, as they set the
    // folder.
    QFile(QDir(fx.videos).filePath(QStringLiteral("tutorial-shape-copy.mp4"))).open(QIODevice::WriteOnly);
    QDir(fx.videos).mkpath(QStringLiteral("tutorial-table-export.mp4"));

    CMDIChildWnd frame;
    CVEXAStartView view(&frame, &frame);
    frame.resize(800, 600);
    view.resize(800, 600);
    frame.show();
    view.OnInitialUpdate();
    ASSERT_EQ(view.page(), CVEXAStartView::LegacyPage);
    QTextBrowser* page = view.legacyPage();

    // Every "app:" link of the page, clicked.
    QStringList links;
    // Links are found as anchor formats on pieces of text. A link made of several pieces is listed
    // more than once, which does no harm as only its presence is checked.
    for (QTextBlock b = page->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().charFormat().anchorHref();
    EXPECT_TRUE(links.contains(QStringLiteral("app:1")));
    EXPECT_TRUE(links.contains(QStringLiteral("app:home:video:4")));
    PromptRecorder prompts;
    QSignalSpy clicked(page, &QTextBrowser::anchorClicked);
    QTextCursor cur = page->document()->find(QStringLiteral("新建钢筋配料单"));
    ASSERT_FALSE(cur.isNull());
    // Two characters into the link's text, so that the click lands inside the link and not on its
    // edge.
    cur.setPosition(cur.selectionStart() + 2);
    // The rectangle is in the viewport's coordinates, which is why the click goes to the viewport
    // and not to the browser widget.
    const QRect first = page->cursorRect(cur);
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, 2000);
    EXPECT_EQ(fx.commands, std::vector<UINT>{57600});

    // The links the page offers and a few it does not, as the browser hands them over.
    struct LinkCase
    {
        const char* href;
        std::vector<UINT> commands;
        int opened;
        int prompts;
    };
    // Case counts only after the scheme: QUrl turns "APP" into lower case, so "APP:4" works, while
    // "app:HOME:VIDEO:1" keeps its capitals and does nothing. Numbers the page does not offer,
    // such as command 7 or video 9, are ignored without a message.
    const LinkCase cases[] = {
        {"app:2", {57601}, 0, 0},
        {"app:3", {32886}, 0, 0},
        {"APP:4", {32887}, 0, 0},
        {"app:5", {33780}, 0, 0},
        {"app:6", {32911}, 0, 0},
        {"app:7", {}, 0, 0},
        {"app:HOME:VIDEO:1", {}, 0, 0},
        {"app:home:video:1", {}, 1, 0},
        {"app:home:video:9", {}, 0, 0},
        {"app:home:video:0", {}, 0, 1}, // missing
        {"app:home:video:2", {}, 0, 1}, // a folder
        {"https://example.invalid/", {}, 0, 0},
    };
    for (const LinkCase& c : cases) {
        // The three records are emptied for each row, so that a row is judged by its own effects
        // only.
        fx.commands.clear();
        fx.openedFiles.clear();
        prompts.clear();
        emit page->anchorClicked(QUrl(QString::fromLatin1(c.href)));
        EXPECT_EQ(fx.commands, c.commands) << c.href;
        EXPECT_EQ(fx.openedFiles.size(), c.opened) << c.href;
        EXPECT_EQ(int(prompts.prompts().size()), c.prompts) << c.href;
        if (c.prompts) {
            EXPECT_EQ(prompts.prompts()[0].text,
                      CString("未找到离线教程视频。请重新安装包含教程的柯沃算料表安装包。"));
            EXPECT_EQ(prompts.prompts()[0].caption, CString("视频教程"));
        }
    }
    // Neither the real click nor any of the links, the web address included, has moved the browser
    // off its page.
    EXPECT_EQ(page->source(), QUrl(QStringLiteral("qrc:/home/START.html")));
}

TEST(StartView, VideoThatNoPlayerOpens)
{
    StartFixture fx;
    Vor_SetStartHooks(fx.hooks());
    // The hook reads this flag when it is called, so it can still be changed after the hooks were
    // set.
    fx.playerWorks = false;
    QFile(QDir(fx.videos).filePath(QStringLiteral("tutorial-first-rebar-sheet.mp4"))).open(QIODevice::WriteOnly);
    PromptRecorder prompts;
    // Called without a view or a parent window. Video 4 exists, so the path reaches the player
    // hook first, and the message follows from the hook's false answer.
    playTutorialVideo(nullptr, 4);
    ASSERT_EQ(fx.openedFiles.size(), 1);
    EXPECT_TRUE(fx.openedFiles[0].endsWith(QStringLiteral("/tutorial-first-rebar-sheet.mp4")));
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(prompts.prompts()[0].text, CString("无法打开视频。请检查系统是否设置了 MP4 默认播放器。"));
    // 5 is past the last video, 4. Unlike a missing file, a number without a video is ignored
    // silently, so the count of messages stays at 1.
    playTutorialVideo(nullptr, 5);
    EXPECT_EQ(prompts.prompts().size(), 1u);
}

} // namespace
