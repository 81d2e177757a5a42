// The application object and the main frame, started offscreen as the program starts them.
#include "activetable.h"
#include "appnames.h"
#include "codec.h"
#include "docframes.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "shellids.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A table view that records what the frame asks of it.
struct FakeTable : CVor_ActiveTable
{
    // Calls are kept in the order they arrive and compared as a whole list, so an extra, missing
    // or swapped call fails a test. The flag and number getters below are not logged, since update
    // passes may ask them at any moment.
    std::vector<std::string> calls;
    // Undo starts off and redo on, so the table command test sees one item disabled and the other
    // enabled without touching the table first.
    bool copy = true, paste = true, undo = false, redo = true, cover = false, table = true;
    // Five pages with page 1 current: the page box test takes its entry count (5 + 1 with the
    // cover) and the range in its message from these.
    int viewType = 1, pages = 5, page = 1;
    // The weight has three decimals so that the pane's rounding shows: 12.345 is expected as
    // 12.35.
    double zoom = 1.0, weight = 12.345;

    void log(const std::string& s) { calls.push_back(s); }
    bool canCopy() override { return copy; }
    bool canPaste() override { return paste; }
    bool canUndo() override { return undo; }
    bool canRedo() override { return redo; }
    int getViewType() override { return viewType; }
    bool showsCover() override { return cover; }
    bool hasTable() override { return table; }
    void OnDeleteRow() override { log("OnDeleteRow"); }
    void OnCopy() override { log("OnCopy"); }
    void OnCutRow() override { log("OnCutRow"); }
    void OnPaste() override { log("OnPaste"); }
    void OnUndo() override { log("OnUndo"); }
    void OnRedo() override { log("OnRedo"); }
    // The argument becomes part of the entry, so a command that passes another mode fails: ID_FIND
    // must leave SearchAndReplace0.
    void SearchAndReplace(int m) override { log("SearchAndReplace" + std::to_string(m)); }
    void doTextbig() override { log("doTextbig"); }
    void doTextsmall() override { log("doTextsmall"); }
    void setSelLineTextColor(COLORREF) override { log("setSelLineTextColor"); }
    void setSelLineHighNum(int n) override { log("setSelLineHighNum" + std::to_string(n)); }
    void repaint() override { log("repaint"); }
    // Records the message as its offset from WM_USER and carries nothing out. ID_PAGE_NEXT
    // therefore logs send+10 and send+17 while the page stays at 1.
    LRESULT SendMessage(UINT m, WPARAM, LPARAM) override
    {
        log("send+" + std::to_string(m - WM_USER));
        return 0;
    }
    // The other prefix keeps a posted message apart from a sent one: zooming out sends +5, zooming
    // in posts it. Nothing is delivered later.
    void PostMessage(UINT m, WPARAM, LPARAM) override { log("post+" + std::to_string(m - WM_USER)); }
    int getPages() override { return pages; }
    int getCurPage() override { return page; }
    // Takes the page without a range check. When a typed 6 leaves the page at 3, the refusal must
    // have come from the caller. Storing it lets getCurPage report the new page back to the page
    // box.
    void pageTo(int p) override
    {
        page = p;
        log("pageTo" + std::to_string(p));
    }
    // Stores the factor without logging it; the zoom test reads the field directly.
    void ZoomScale(double f) override { zoom = f; }
    // The zoom test sets zoom to 0 as its mark for "not changed". Callers asking for the scale get
    // 1.0 then, so they never see a zero scale.
    double getScale() override { return zoom > 0 ? zoom : 1.0; }
    double getsellineWeight() override { return weight; }
    void showDlg(int) override {}
};

class TableFrame : public CVEXADocFrame
{
public:
    // Held by value, so the pointer from activeTable() and the references the tests take are good
    // as long as the frame lives.
    FakeTable table;
    CVor_ActiveTable* activeTable() override { return &table; }
};

struct Shell : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so no application state is shared.
    // InitInstance is left to the test, because its arguments and result are part of what is
    // tested.
    CMykorvoApp app;
    CMainFrame* frame() { return app.mainFrame(); }
    // Every start here is a first start: no bar layout or list saved by an earlier test.
    void SetUp() override { QFile::remove(app.ProfilePath()); }

    // Updates the way the program does after an event, then answers whether the item is enabled.
    bool enabled(UINT id)
    {
        // A new CCmdUI for each question keeps the answer for one command from leaking into the
        // next. The id has to be set before DoUpdate, which works from it.
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(frame(), TRUE);
        return ui.m_bEnabled;
    }
    TableFrame* openTableFrame()
    {
        // Builds by hand what opening a bar list would give: document, frame and view are tied
        // together first, and the frame joins the main window last, when it is complete. The view
        // is a plain widget, because the commands reach the table through activeTable(). Being a
        // child of the frame, it is deleted with it.
        auto* f = new TableFrame;
        auto* doc = new CVEXAPendingDoc;
        doc->SetTitle("表");
        // The document belongs to the bar list template, so the program treats the frame as one of
        // that kind.
        app.setUpTemplate->AddDocument(doc);
        f->SetDocument(doc);
        doc->AddFrame(f);
        f->SetActiveView(new QWidget(f), nullptr);
        frame()->AddChildFrame(f);
        return f;
    }
};

// Compared entry by entry with toolBarIds(), zeros included, so a moved button or a shifted group
// fails as much as a missing one.
const UINT kToolbarOrder[] = {
    57600, 57601, 57603, 57607, 0, 57635, 57634, 57637, 57632, 0, 57643, 57644, 0, 33771, 33772, 33774, 33776, 33033,
    0, 32785, 32795, 32793, 32794, 32796, 32917, 32897, 32797, 32798, 0, 32810, 32811, 32819, 32820, 0,
    33029, 33030, 33031};
}

TEST_F(Shell, StartsWithTheStartPageMaximised)
{
    // An empty list stands for a start without a file argument, the case that opens the start
    // page.
    ASSERT_TRUE(app.InitInstance({}));
    QApplication::processEvents();
    EXPECT_TRUE(frame()->isMaximized());
    EXPECT_EQ(frame()->windowTitle(), korvoAppTitle() + QStringLiteral(" - 开始"));
    const QList<CMDIChildWnd*> children = frame()->childFrames();
    // Stops the test here if the count is wrong, since the lines below index the first child.
    ASSERT_EQ(children.size(), 1);
    ASSERT_NE(children[0]->GetActiveDocument(), nullptr);
    EXPECT_EQ(children[0]->GetActiveDocument()->GetTitle(), CString("开始"));
    EXPECT_EQ(children[0]->GetActiveDocument()->GetDocTemplate(), app.startTemplate);
    EXPECT_EQ(frame()->mdiArea()->viewMode(), QMdiArea::TabbedView);

    // The toolbar in its order, captions under the icons, three pop-ups.
    EXPECT_EQ(frame()->toolBar()->windowTitle(), QStringLiteral("工具栏"));
    EXPECT_EQ(frame()->toolBarIds(), std::vector<UINT>(std::begin(kToolbarOrder), std::end(kToolbarOrder)));
    EXPECT_EQ(frame()->toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(frame()->toolAction(ID_EDIT_UNDO)->text(), QStringLiteral("撤销"));
    EXPECT_EQ(frame()->zoomBox()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(frame()->zoomBox()->count(), 6);
    EXPECT_TRUE(frame()->pageBox()->isEditable());
    EXPECT_EQ(frame()->zoomBox()->width(), 120); // scaleByUi(80) at 96 dpi

    // Status panes: the weight disabled, the version.
    EXPECT_EQ(frame()->weightPane()->text(), QStringLiteral("重量"));
    EXPECT_FALSE(frame()->weightPane()->isEnabled());
    // A fixed text: it has to change together with the version the pane shows.
    EXPECT_EQ(frame()->versionPane()->text(), QStringLiteral("2026.10.17.12"));
    // A status message never runs under the information pane: the pane stays shown, right of
    // the message text.
    const auto* info = frame()->statusBar()->findChild<QLabel*>(QStringLiteral("pane59142"));
    // The pane is found by its object name; a renamed pane gives null, and the checks below would
    // dereference it.
    ASSERT_NE(info, nullptr);
    const QString message = QStringLiteral("正在检查更新…正在检查更新…");
    frame()->statusBar()->showMessage(message);
    QApplication::processEvents();
    EXPECT_TRUE(info->isVisible());
    // The pane's left edge must lie beyond the width the message takes in the status bar's own
    // font, so the check holds whatever font the machine has.
    EXPECT_GT(info->x(), frame()->statusBar()->fontMetrics().horizontalAdvance(message));
    frame()->statusBar()->showMessage(QStringLiteral("就绪"));
    // The project pane; the update check is there, its automatic start kept off in test runs.
    EXPECT_TRUE(frame()->projectPane()->isVisible());
    EXPECT_EQ(frame()->projectPane()->windowTitle(), QStringLiteral("工程管理"));
    ASSERT_NE(frame()->updateChecker(), nullptr);
    EXPECT_FALSE(frame()->updateChecker()->timerActive(CVor_UpdateChecker::kAutoTimer));

    // A later start sends nothing: the start page stays the only document.
    app.openFromShell({});
    EXPECT_EQ(frame()->childFrames().size(), 1);
}

TEST_F(Shell, WithAFileArgumentThereIsNoStartPage)
{
    const QString dir = korvo_test::freshDir("shell");
    const QString path = dir + QStringLiteral("/梁.pld");
    // An empty table saved to disk gives the start a real file to load, and its Chinese name takes
    // the path through the string conversions both ways.
    ASSERT_TRUE(CVor_SetupTable().SaveFile(Vor_FromQString(path)));
    ASSERT_TRUE(app.InitInstance({path}));
    const QList<CMDIChildWnd*> children = frame()->childFrames();
    // One child, not two: the file takes the place of the start page instead of opening next to
    // it.
    ASSERT_EQ(children.size(), 1);
    CDocument* doc = children[0]->GetActiveDocument();
    EXPECT_EQ(doc->GetDocTemplate(), app.setUpTemplate);
    EXPECT_EQ(doc->GetPathName(), Vor_FromQString(path));
    EXPECT_TRUE(frame()->isMaximized());
    // A file sent by a later start opens beside it.
    const QString other = dir + QStringLiteral("/b.ylb");
    ASSERT_TRUE(CVor_SLTable().SaveFile(Vor_FromQString(other)));
    app.openFromShell({other});
    EXPECT_EQ(frame()->childFrames().size(), 2);
    // The file sent later also becomes the active one, and its kind decides the template: the .pld
    // above went to setUpTemplate, this .ylb goes to slTemplate.
    EXPECT_EQ(frame()->MDIGetActive()->GetActiveDocument()->GetDocTemplate(), app.slTemplate);
}

// A file named at start (a double click in a file manager) is the document the user works on: its
// commands are enabled at once, without choosing it again.
TEST_F(Shell, AFileNamedAtStartIsTheActiveDocument)
{
    const QString dir = korvo_test::freshDir("shell-active");
    const QString path = dir + QStringLiteral("/柱.pld");
    ASSERT_TRUE(CVor_SetupTable().SaveFile(Vor_FromQString(path)));
    ASSERT_TRUE(app.InitInstance({path}));
    QApplication::processEvents();
    for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE, ID_PAGE_NEW, ID_PAGE_BOX}) {
        // Adds the command id to a failure message; without it, a failure in the loop would not
        // tell which command was meant.
        SCOPED_TRACE(id);
        EXPECT_TRUE(enabled(id));
    }
    // What the user sees: the toolbar's Save and the page box, after the program's own update pass.
    QTRY_VERIFY_WITH_TIMEOUT(frame()->toolAction(ID_FILE_SAVE)->isEnabled(), 10000);
    EXPECT_TRUE(frame()->pageBox()->isEnabled());
    // Save writes the file.
    QFile::remove(path);
    // The file was removed just before, so finding it afterwards proves that the command wrote it
    // and not that it was left from the setup.
    frame()->ExecuteCommand(ID_FILE_SAVE);
    EXPECT_TRUE(QFile::exists(path));
    // Save As names the window after the new file.
    const QString other = dir + QStringLiteral("/梁.pld");
    PromptRecorder rec;
    // The answer is queued before the command runs, because Save As asks for the name while it
    // executes.
    rec.answerFile(Vor_FromQString(other));
    frame()->ExecuteCommand(ID_FILE_SAVE_AS);
    ASSERT_TRUE(QFile::exists(other));
    // The title carries the file name without its folder.
    EXPECT_EQ(frame()->windowTitle(), korvoAppTitle() + QStringLiteral(" - 梁.pld"));
}

TEST_F(Shell, AStartWhoseOnlyFileCannotBeOpenedEnds)
{
    // The recorder has to exist before InitInstance, which reports the failed file while it runs.
    // One prompt is expected: the user is told once, and the false result ends the start.
    PromptRecorder rec;
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/nonexistent/a.pld")}));
    EXPECT_EQ(rec.prompts().size(), 1u);
}

TEST_F(Shell, WithOnlyTheStartPageTableCommandsWithARuleAreDisabled)
{
    ASSERT_TRUE(app.InitInstance({}));
    for (UINT id : {ID_EDIT_CLEAR, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_EDIT_REDO, ID_FIND, ID_REPLACE,
                    ID_TEXT_BIG, ID_TEXT_SMALL, ID_TEXT_COLOR, ID_PAGE_COVER, ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_FIRST,
                    ID_PAGE_LAST, ID_PAGE_NEW, ID_ROW_UP, ID_ROW_DOWN, ID_PAGE_BOX, ID_PANE_BAR, ID_PANE_TABLE,
                    ID_ZOOM_IN, ID_ZOOM_OUT, ID_PAGE_DELETE, ID_ROW_LOCK, ID_ROW_UNLOCK, ID_ROW_HIGH2}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(enabled(id));
    }
    // Those that need no table stay enabled; a disabled command run anyway does nothing.
    PromptRecorder rec;
    for (UINT id : {ID_ZOOM_BOX, ID_FILE_NEW, ID_AUTOSAVE_SETTINGS, ID_PANE_PROJECTS}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(enabled(id));
    }
    // With a table, this command asks before deleting, as the next test shows. No prompt here
    // means the handler was not reached at all.
    frame()->ExecuteCommand(ID_PAGE_DELETE);
    EXPECT_TRUE(rec.prompts().empty());
    // The toolbar buttons show the same.
    QApplication::processEvents();
    EXPECT_FALSE(frame()->toolAction(ID_EDIT_COPY)->isEnabled());
    EXPECT_TRUE(frame()->toolAction(ID_FILE_OPEN)->isEnabled());
    EXPECT_FALSE(frame()->pageBox()->isEnabled());
}

TEST_F(Shell, TableCommandsReachTheCurrentTableView)
{
    ASSERT_TRUE(app.InitInstance({}));
    TableFrame* tf = openTableFrame();
    FakeTable& t = tf->table;
    PromptRecorder rec;
    // Answers are used in the order they are queued: No for the first ID_PAGE_DELETE below, Yes
    // for the second. Moving those two cases, or adding another command that asks, shifts the
    // answers.
    rec.answerMessage(IDNO);
    rec.answerMessage(IDYES);
    const struct
    {
        UINT id;
        std::vector<std::string> calls;
    } cases[] = {
        {ID_EDIT_COPY, {"OnCopy"}},
        {ID_EDIT_CLEAR, {"OnDeleteRow"}},
        {ID_FIND, {"SearchAndReplace0", "repaint"}},
        {ID_ROW_HIGH3, {"setSelLineHighNum3", "repaint"}},
        {ID_ZOOM_OUT, {"send+1", "send+5"}},
        {ID_ZOOM_IN, {"send+2", "post+5"}},
        {ID_PAGE_NEXT, {"send+10", "send+17"}},
        {ID_PAGE_COVER, {"send+16", "send+17"}},
        {ID_PAGE_DELETE, {}},                      // asked, answered No
        {ID_PAGE_DELETE, {"send+15", "send+17"}},  // asked, answered Yes
        {ID_ROW_LOCK, {"send+27"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so a list holds what this one command did.
        t.calls.clear();
        frame()->ExecuteCommand(c.id);
        EXPECT_EQ(t.calls, c.calls);
    }
    // Two prompts over the whole run: the two page deletions asked, and none of the other commands
    // did.
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].text, CString("确实要删除当前页？"));

    // Enabling follows the view's rules.
    EXPECT_FALSE(enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(enabled(ID_EDIT_REDO));
    // Copying is still allowed at this point, so it is the view type alone that turns Find off.
    t.viewType = 2;
    EXPECT_FALSE(enabled(ID_FIND));
    t.copy = false;
    EXPECT_FALSE(enabled(ID_TEXT_BIG));
    // The cover flag is enough by itself: copy is still false and the view type still 2, yet the
    // text size command comes back.
    t.cover = true;
    EXPECT_TRUE(enabled(ID_TEXT_BIG));

    // The weight pane follows the selection of the current view.
    Vor_RequestCommandUpdate();
    QApplication::processEvents();
    EXPECT_TRUE(frame()->weightPane()->isEnabled());
    EXPECT_EQ(frame()->weightPane()->text(), QStringLiteral("重量:12.35"));
    // A whole number still gets two decimals: 3 becomes 3.00.
    t.weight = 3;
    Vor_RequestCommandUpdate();
    QApplication::processEvents();
    EXPECT_EQ(frame()->weightPane()->text(), QStringLiteral("重量:3.00"));
}

TEST_F(Shell, PageBox)
{
    ASSERT_TRUE(app.InitInstance({}));
    TableFrame* tf = openTableFrame();
    FakeTable& t = tf->table;
    frame()->show();
    QApplication::processEvents();
    QComboBox* box = frame()->pageBox();
    // The user types into the box: the window is active and the box has the focus. The window is
    // wide enough for the whole toolbar (the offscreen screen is small).
    frame()->setWindowState(Qt::WindowNoState);
    // The start leaves the window maximised, so it has to be back in its normal state before a
    // size of its own can take effect.
    frame()->resize(2000, 700);
    QApplication::setActiveWindow(frame());
    box->lineEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->lineEdit()->hasFocus());
    // The list holds the cover and every page.
    EXPECT_EQ(box->count(), t.pages + 1);
    EXPECT_EQ(box->currentText(), QStringLiteral("1"));
    PromptRecorder rec;
    // The cases run in sequence on one table, and a refused entry keeps the page of the case
    // before. After 3 is accepted, 6 (too high), 1a (not a number) and an empty box all leave page
    // 3; the spaces around 5 are ignored.
    const struct
    {
        const char* typed;
        int page;        // the page afterwards
        bool message;
    } cases[] = {{"0", 0, false}, {"3", 3, false}, {"6", 3, true}, {"1a", 3, true}, {"", 3, true}, {" 5 ", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Forgets the prompts of earlier cases, so the count below is 0 or 1 for this entry alone.
        rec.clear();
        // Select and delete empty the box first. In the case with the empty text nothing is typed
        // after that, so Return is pressed on an empty box.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(t.page, c.page);
        ASSERT_EQ(rec.prompts().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(rec.prompts()[0].text, CString("请输入0到5之间的页码，0表示封面。"));
            // The type holds button and icon bits together; the mask leaves the icon to compare.
            EXPECT_EQ(rec.prompts()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
        } else {
            // An accepted entry is shown as the plain number, so the typed " 5 " ends as "5".
            EXPECT_EQ(box->currentText(), QString::number(c.page));
        }
    }
}

TEST_F(Shell, ZoomBox)
{
    ASSERT_TRUE(app.InitInstance({}));
    TableFrame* tf = openTableFrame();
    FakeTable& t = tf->table;
    frame()->show();
    QComboBox* box = frame()->zoomBox();
    // Accepted entries are divided by 100 and shown with a percent sign whether or not one was
    // typed: 125 gives 1.25 and "125%". Refused ones stay in the box exactly as typed.
    const struct
    {
        const char* typed;
        double zoom;      // 0: unchanged
        const char* shown;
    } cases[] = {{"125", 1.25, "125%"}, {"80%", 0.8, "80%"}, {"0", 0, "0"}, {"abc", 0, "abc"}, {"-50", 0, "-50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set back to the "not changed" mark before each entry; otherwise the 0.8 from the second
        // case would still be there in the third.
        t.zoom = 0;
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(t.zoom, c.zoom);
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
    }
}

TEST_F(Shell, PasteGoesToAFocusedTextEditor)
{
    ASSERT_TRUE(app.InitInstance({}));
    TableFrame* tf = openTableFrame();
    frame()->show();
    QApplication::setActiveWindow(frame());
    // The editor sits inside the table's frame, so both could take the paste, and the focus
    // decides between them.
    auto* editor = new QLineEdit(tf);
    editor->show();
    editor->setFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral("钢筋"));
    // Everything below depends on the editor really having the focus, which Qt gives only within
    // the active window.
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_TRUE(enabled(ID_EDIT_PASTE));
    frame()->ExecuteCommand(ID_EDIT_PASTE);
    EXPECT_EQ(editor->text(), QStringLiteral("钢筋"));
    // The paste must not reach the table as well; the list is empty because nothing has been
    // logged since the frame was made.
    EXPECT_TRUE(tf->table.calls.empty());
    // Without an editor in focus the rows are pasted.
    editor->clearFocus();
    frame()->setFocus();
    QApplication::processEvents();
    frame()->ExecuteCommand(ID_EDIT_PASTE);
    // The list was not cleared in between, so one entry also confirms that the first paste added
    // none.
    EXPECT_EQ(tf->table.calls, std::vector<std::string>{"OnPaste"});
}

TEST_F(Shell, EachKindOfDocumentBringsItsMenu)
{
    ASSERT_TRUE(app.InitInstance({}));
    // Reads the menu bar anew at each call, since the menus change with the active document.
    auto titles = [this] {
        QStringList t;
        for (QAction* a : frame()->menuBar()->actions())
            t << a->text();
        return t;
    };
    // Kept as the reference for the end of the test, where the start page must bring back exactly
    // these titles in this order.
    const QStringList start = titles();
    EXPECT_FALSE(start.contains(QStringLiteral("表格")));
    app.OnFileNew();
    ASSERT_EQ(frame()->MDIGetActive()->GetActiveDocument()->GetDocTemplate(), app.setUpTemplate);
    EXPECT_TRUE(titles().contains(QStringLiteral("表格")));
    EXPECT_TRUE(titles().contains(QStringLiteral("编辑(&E)")));
    // Back on the start page, its menu returns.
    frame()->MDIActivate(frame()->childFrames().front());
    QApplication::processEvents();
    EXPECT_EQ(titles(), start);
}

TEST_F(Shell, NewAlwaysMakesABarList)
{
    ASSERT_TRUE(app.InitInstance({}));
    frame()->ExecuteCommand(ID_FILE_NEW);
    frame()->ExecuteCommand(ID_FILE_NEW);
    // The start page and two new lists; the second one carries number 2 in its title.
    ASSERT_EQ(frame()->childFrames().size(), 3);
    EXPECT_EQ(frame()->MDIGetActive()->GetActiveDocument()->GetTitle(), CString("翻样任务2"));
    EXPECT_EQ(app.setUpTemplate->GetDocuments().size(), 2u);
}

TEST_F(Shell, RecentProjects)
{
    ASSERT_TRUE(app.InitInstance({}));
    // Real folders are needed: a path that does not exist is answered with 0 below and stays out
    // of the list.
    const QString a = korvo_test::freshDir("projA"), b = korvo_test::freshDir("projB");
    EXPECT_EQ(frame()->openRecentProjectPath(Vor_FromQString(a)), 1);
    EXPECT_EQ(frame()->openRecentProjectPath(Vor_FromQString(b)), 1);
    EXPECT_EQ(frame()->openRecentProjectPath(Vor_FromQString(a)), 1);
    EXPECT_EQ(frame()->openRecentProjectPath("/no/such/folder"), 0);
    CRecentFileList* list = app.getRecentProjectList();
    // Opening A, B and A again leaves two entries, A before B: a repeated folder moves to the
    // front instead of being listed twice.
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ((*list)[0], Vor_FromQString(a));
    // Written at once.
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project1"), Vor_FromQString(a));
    // The stored names count from 1 while the list counts from 0, so Project2 is entry 1.
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project2"), Vor_FromQString(b));
    // Choosing the second entry makes it the project without reordering the list.
    frame()->ExecuteCommand(ID_RECENT_PROJECT1 + 1);
    // The command id plus 1 picks entry 1, which is B. It becomes the current project, while A
    // stays first in the stored list.
    EXPECT_EQ(app.currentProjectPath, Vor_FromQString(b));
    EXPECT_EQ(frame()->projectView()->projectPath(), Vor_FromQString(b));
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project1"), Vor_FromQString(a));
}

TEST_F(Shell, BarLayoutIsSavedAtCloseAndRestored)
{
    ASSERT_TRUE(app.InitInstance({}));
    // The pane is visible after a first start, so running the command once hides it. This is the
    // state the second frame has to bring back.
    frame()->ExecuteCommand(ID_PANE_PROJECTS);
    EXPECT_FALSE(frame()->projectPane()->isVisible());
    CCmdUI ui;
    ui.m_nID = ID_PANE_PROJECTS;
    ui.DoUpdate(frame());
    // The menu item's check mark follows the pane: hidden means unchecked.
    EXPECT_EQ(ui.m_nCheck, 0);
    frame()->close();
    EXPECT_FALSE(app.GetProfileBinary("CommandBars", "State").isEmpty());
    // A second frame in the same application reads the profile the first one wrote at close, which
    // stands in for a restart.
    CMainFrame again;
    ASSERT_TRUE(again.OnCreate());
    // The window must be shown before the check: in a window not yet shown every pane counts as
    // invisible, and the test would pass without any layout being restored.
    again.show();
    EXPECT_FALSE(again.projectPane()->isVisible());
}
