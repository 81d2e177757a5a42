// The command route of the framework: view, document, child frame, main frame, application; and
// the update handlers that enable, tick and name menu items and buttons.
#include "afxframe.h"
#include "afxdoc.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QCoreApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each level records the commands it ran; ids 1..5 are handled by exactly one level, id 10 by every
// level, id 11 by the frame and the application only.
std::vector<std::string>* g_log = nullptr;

// The handlers are lambdas that capture nothing, so they reach the log of the running test through
// g_log. SetUp must have pointed it at a log before any command runs.
void note(const char* level, UINT id)
{
    g_log->push_back(std::string(level) + ":" + std::to_string(id));
}

// A plain command target and not a widget: the fixture hands it to the child frame next to a
// separate page widget.
class ViewTarget : public CCmdTarget
{
public:
    ViewTarget()
    {
        ON_COMMAND(1, [] { note("view", 1); });
        ON_COMMAND(10, [] { note("view", 10); });
        ON_UPDATE_COMMAND_UI(20, [](CCmdUI* ui) { ui->Enable(FALSE); });
        // Passes the update on: the next level decides.
        ON_UPDATE_COMMAND_UI(21, [](CCmdUI* ui) { ui->ContinueRouting(); });
    }
};

// Handles id 10 like the view, so its "doc:10" would appear in a log only if the route went past
// the view. Its update handler for 21 gets its turn because the view's handler calls
// ContinueRouting.
class Doc : public CDocument
{
public:
    Doc()
    {
        ON_COMMAND(2, [] { note("doc", 2); });
        ON_COMMAND(10, [] { note("doc", 10); });
        ON_UPDATE_COMMAND_UI(21, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
};

class Child : public CMDIChildWnd
{
public:
    Child()
    {
        ON_COMMAND(3, [] { note("child", 3); });
        ON_COMMAND(10, [] { note("child", 10); });
    }
};

class Frame : public CMDIFrameWnd
{
public:
    Frame()
    {
        ON_COMMAND(4, [] { note("frame", 4); });
        ON_COMMAND(10, [] { note("frame", 10); });
        ON_COMMAND(11, [] { note("frame", 11); });
        // Sets a text and nothing else. The command for 22 sits in the application, so naming the
        // item here must not cost it its enabled state.
        ON_UPDATE_COMMAND_UI(22, [](CCmdUI* ui) { ui->SetText("新的名字"); });
    }
};

class App : public CWinApp
{
public:
    App() : CWinApp("routing")
    {
        ON_COMMAND(5, [] { note("app", 5); });
        ON_COMMAND(10, [] { note("app", 10); });
        ON_COMMAND(11, [] { note("app", 11); });
        ON_COMMAND(22, [] { note("app", 22); });
    }
};

struct Route : ::testing::Test
{
    std::vector<std::string> log;
    // Nothing in SetUp hands the application to the frame, yet "app:5" is expected from a command
    // given to the frame: the route finds the application by itself.
    App app;
    Frame* frame = nullptr;
    Child* child = nullptr;
    Doc* doc = nullptr;
    ViewTarget view;

    void SetUp() override
    {
        g_log = &log;
        frame = new Frame;
        child = new Child;
        doc = new Doc;
        // The fixture deletes the document itself in TearDown, so it must not delete itself when
        // its last frame goes, as happens in the test that closes the child window.
        doc->m_bAutoDelete = FALSE;
        // The link is made from both sides: the frame learns its document, and the document lists
        // the frame.
        child->SetDocument(doc);
        doc->AddFrame(child);
        auto* page = new QWidget(child);
        // The view target is a member of the fixture and is passed by address. The page is a child
        // widget of the frame and dies with it.
        child->SetActiveView(page, &view);
        frame->AddChildFrame(child);
        frame->show();
    }
    void TearDown() override
    {
        // The frame goes before the document, so no window is left that refers to a deleted
        // document. A test may already have deleted the frame and set it to null, which makes this
        // a no-op.
        delete frame;
        delete doc;
        g_log = nullptr;
    }
};
}

TEST_F(Route, EachCommandReachesTheFirstLevelThatHandlesIt)
{
    const struct
    {
        UINT id;
        const char* expected; // "" when nobody handles it
    } cases[] = {
        {1, "view:1"}, {2, "doc:2"}, {3, "child:3"}, {4, "frame:4"}, {5, "app:5"},
        {10, "view:10"}, {11, "frame:11"}, {99, ""},
    };
    for (const auto& c : cases) {
        // One fixture serves all cases, so the log starts empty for each. Comparing the whole
        // vector then also shows that no second level ran: id 11 gives just "frame:11", without
        // "app:11".
        log.clear();
        const BOOL handled = frame->ExecuteCommand(c.id);
        SCOPED_TRACE(c.id);
        // The first character of expected decides: "" begins with the terminating zero, so id 99
        // must return false and leave the log empty.
        EXPECT_EQ(handled != 0, *c.expected != 0);
        if (*c.expected) {
            EXPECT_EQ(log, std::vector<std::string>{c.expected});
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(Route, WithoutAChildFrameTheMainFrameAndApplicationRemain)
{
    child->subWindow()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIGetActive(), nullptr);
    // These ids belong to the view, the document and the child frame. The document object is still
    // alive here, so id 2 shows that closing the window takes it off the route.
    for (UINT id : {1u, 2u, 3u})
        EXPECT_FALSE(frame->ExecuteCommand(id));
    frame->ExecuteCommand(10);
    frame->ExecuteCommand(5);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:10", "app:5"}));
}

TEST_F(Route, UpdateHandlersEnableTickAndName)
{
    struct
    {
        UINT id;
        bool enabled;
        int check;
        const char* text;
    } cases[] = {
        {1, true, 0, nullptr},         // a command handler in the view and no update handler
        {5, true, 0, nullptr},         // handled only by the application
        {99, false, 0, nullptr},       // no handler anywhere: disabled
        {20, false, 0, nullptr},       // the view's update handler disables it
        {21, true, 1, nullptr},        // the view passes on; the document ticks it
        {22, true, 0, "新的名字"},     // the frame names it; the application has its command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // No menu item or button is attached; the outcome is read from the fields of the object,
        // so each case needs a fresh one.
        CCmdUI ui;
        ui.m_nID = c.id;
        // TRUE asks for an item without any handler to be disabled, which is what turns 99 off. Id
        // 21 has no command handler either but stays enabled, because an update handler answered
        // for it.
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.m_bEnabled != 0, c.enabled);
        EXPECT_EQ(ui.m_nCheck, c.check);
        if (c.text) {
            EXPECT_EQ(ui.m_strText, CString(c.text));
        }
    }
}

TEST_F(Route, MenuItemsUpdateBeforeTheMenuShowsAndRunThroughTheRoute)
{
    QMenu* menu = frame->menuBar()->addMenu(QStringLiteral("测试"));
    QAction* known = Vor_NewCommandAction(menu, QStringLiteral("二"), 2);
    QAction* unknown = Vor_NewCommandAction(menu, QStringLiteral("无"), 99);
    QAction* ticked = Vor_NewCommandAction(menu, QStringLiteral("勾"), 21);
    menu->addAction(known);
    menu->addAction(unknown);
    menu->addAction(ticked);
    frame->binder()->bindMenu(menu);
    EXPECT_EQ(Vor_CommandId(known), 2u);

    // Qt emits this signal just before a menu opens. Emitting it by hand runs the update without a
    // popup on the screen.
    emit menu->aboutToShow();
    EXPECT_TRUE(known->isEnabled());
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(ticked->isChecked());

    known->trigger();
    // The single entry also shows that the update pass looked for handlers without running them.
    EXPECT_EQ(log, std::vector<std::string>{"doc:2"});
}

TEST_F(Route, ToolbarUpdatesAreCoalescedIntoOnePass)
{
    auto* bar = new QToolBar(frame);
    QAction* a = Vor_NewCommandAction(bar, QStringLiteral("四"), 4);
    QAction* b = Vor_NewCommandAction(bar, QStringLiteral("无"), 99);
    bar->addAction(a);
    bar->addAction(b);
    frame->binder()->bindWidget(bar);
    // Work left over from binding is finished first, so that it does not count as a pass of the
    // requests below.
    QCoreApplication::processEvents();
    const int before = frame->binder()->passCount();
    // All requests are made before the event loop turns again, so they share one pass: with a
    // count of 3 before, 4 is expected after.
    for (int i = 0; i < 5; ++i)
        Vor_RequestCommandUpdate();
    doc->SetModifiedFlag(TRUE);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->binder()->passCount(), before + 1);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(Route, TheActiveTabDecidesTheRoute)
{
    // A second document window without the view's handlers becomes current.
    auto* other = new Child;
    auto* otherDoc = new CDocument;
    otherDoc->m_bAutoDelete = FALSE;
    other->SetDocument(otherDoc);
    otherDoc->AddFrame(other);
    frame->AddChildFrame(other);
    EXPECT_EQ(frame->MDIGetActive(), other);
    // Id 1 finds nobody, since the new window has no view, although the view of the other window
    // handles it. Id 3 is handled by both windows alike, so id 1 is what tells the routes apart.
    frame->ExecuteCommand(1);
    frame->ExecuteCommand(3);
    EXPECT_EQ(log, std::vector<std::string>{"child:3"});
    log.clear();
    frame->MDIActivate(child);
    EXPECT_EQ(frame->MDIGetActive(), child);
    frame->ExecuteCommand(1);
    EXPECT_EQ(log, std::vector<std::string>{"view:1"});
    // The window lives until TearDown deletes the main frame, so the link is cut on both sides
    // before its document is deleted.
    other->SetDocument(nullptr);
    otherDoc->RemoveFrame(other);
    delete otherDoc;
}

TEST_F(Route, BarsHearInputOnlyInTheirOwnWindowAndTheWindowsItOwns)
{
    auto* bar = new QToolBar(frame);
    bar->addAction(Vor_NewCommandAction(bar, QStringLiteral("四"), 4));
    frame->addToolBar(bar);
    frame->binder()->bindWidget(bar);
    // Owned by the frame but on the stack: it is destroyed at the end of the test, before TearDown
    // deletes the frame, so Qt does not delete it a second time.
    QDialog owned(frame);
    owned.show();
    QWidget stranger;
    stranger.show();
    const struct
    {
        const char* where;
        QWidget* widget;
        bool heard;
    } cases[] = {{"its own bar", bar, true}, {"a dialog it owns", &owned, true}, {"another window", &stranger, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QCoreApplication::processEvents();
        const int before = frame->binder()->passCount();
        // A key and a click arrive before events are processed, so a window that is heard costs
        // one pass and not two.
        QTest::keyClick(c.widget, Qt::Key_F13);
        QTest::mouseClick(c.widget, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->binder()->passCount(), before + (c.heard ? 1 : 0));
    }
}

TEST_F(Route, BarsOfADocumentWindowOutlivingTheMainWindowDoNothing)
{
    // A document window never put into the main window (its file did not open) routes its bars
    // through the main window, which closes before the document window is gone.
    auto* left = new Child;
    auto* bar = new QToolBar(left);
    QAction* four = Vor_NewCommandAction(bar, QStringLiteral("四"), 4);
    bar->addAction(four);
    // The main frame is the root that commands go to, while the binder belongs with the document
    // window, which outlives that root.
    auto* binder = new CCmdBinder(frame, left);
    binder->bindWidget(bar);
    binder->updateAll();
    EXPECT_TRUE(four->isEnabled());
    EXPECT_EQ(binder->root(), frame);

    delete frame;
    frame = nullptr;
    EXPECT_EQ(binder->root(), nullptr);
    const int before = binder->passCount();
    Vor_RequestCommandUpdate();
    // A pass still runs and is counted without a root; it just has nowhere to route. The timeout
    // is an upper limit, and the wait ends as soon as the count rises.
    QTRY_COMPARE_WITH_TIMEOUT(binder->passCount(), before + 1, 60000);
    four->trigger();
    EXPECT_TRUE(log.empty());
    // This window was never added to the main frame, so deleting the frame did not take it along.
    delete left;
}
