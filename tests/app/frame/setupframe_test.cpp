// The bar list window as a user sees it: its tabs, panes, bars, timer and frame commands over a
// real bar list document in the main frame.
#include "barlist_test_util.h"
#include "derived/sorttabrix.h"
#include "quantity/sltable.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "picturecheck.h"
#include "optiondlgs.h"
#include "promptrecorder.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setupview.h"
#include "shellids.h"
#include "structurepane.h"
#include "tabviews.h"
#include "toolbarloader.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {
// Drives a bar list window as a user would: the application is started, a new document is opened
// in a main frame of fixed size, its list is filled with generated members and bars, and the tests
// then click tabs or send command numbers. The results are read from the document's tables, the
// panes and the active view. The sort runner is wrapped with a counter, so that a regenerated sort
// sheet can be told from a reused one. That runner is reached through a static accessor and
// outlives the fixture, so TearDown has to put the real one back.
struct Window : ::testing::Test
{
    CMykorvoApp app;
    // Borrowed pointers: SetUp gets the document from the application's template and the frame
    // from the document's own list, and the fixture deletes neither.
    CVEXASetUpDoc* doc = nullptr;
    CVEXASetUpFrame* frame = nullptr;
    // The runner found at SetUp; the counting wrapper calls through to it and TearDown reinstalls
    // it.
    std::function<BOOL(CVEXASetUpDoc*)> realSort;
    int sortRuns = 0;

    void SetUp() override
    {
        // Read before the wrapper is assigned over it, otherwise the wrapper would end up calling
        // itself.
        realSort = CVEXA_SetUpMainView::sortRunner();
        CVEXA_SetUpMainView::sortRunner() = [this](CVEXASetUpDoc* d) {
            ++sortRuns;
            return realSort(d);
        };
        // A failed ASSERT in SetUp skips the test body, but GoogleTest still runs TearDown, so the
        // sort runner is restored in that case too.
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* main = app.mainFrame();
        // Any maximised or full screen state is cleared before the resize, so that the 1600 by
        // 1000 size takes effect.
        main->setWindowState(Qt::WindowNoState);
        main->resize(1600, 1000);
        doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(doc);
        // Checked first because front() on an empty list would be undefined.
        ASSERT_FALSE(doc->GetFrames().empty());
        frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
        ASSERT_TRUE(frame);
        fillList(*doc->setupTable, 6, 12);
        QApplication::setActiveWindow(main);
        // Lets queued show, layout and paint events run, so that tab rectangles are settled before
        // a test clicks them.
        QApplication::processEvents();
    }
    void TearDown() override { CVEXA_SetUpMainView::sortRunner() = realSort; }

    // Members with bars under each.
    static void fillList(CVor_SetupTable& t, int members, int barsEach)
    {
        // Emptying first makes a second call replace the content; the picture test relies on this
        // when it refills the list with 10 members of 8 bars.
        emptyTable(t);
        for (int m = 0; m < members; ++m) {
            CString name;
            name.Format("KL%d", m + 1);
            addElement(t, name, m % 3);
            // The remainders make values repeat: the eighth bar (b = 7) becomes {"8", 2700, 14, 3,
            // 5}, and a member of twelve bars holds each of the sizes 12 to 22 twice.
            for (int b = 0; b < barsEach; ++b)
                addBar(t, {std::to_string(b + 1), 2000 + 100 * b, float(12 + 2 * (b % 6)), 3, 2 + b % 4});
        }
        // Lines added straight to the table count as an edit only through this flag; the sort
        // tests start from a list that is out of date.
        t.setModified(1);
        t.setPageTo(1, 1);
    }
    CVEXA_SetUpMainView* view() { return frame->mainView(); }
    QTabBar* bar() { return view()->tabCtrl()->tabBar(); }
    void choose(int tab)
    {
        // A real click on the tab bar, so the window's own reaction to a tab change runs instead
        // of a direct call to it.
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(tab).center());
        QApplication::processEvents();
    }
    bool paneOpen(UINT id) { return frame->isPaneOpen(id); }
};
}

// Looks at the window as SetUp leaves it, with no click made. The caption order also fixes the
// index that choose() takes.
TEST_F(Window, TabsInOrderUnderTheTable)
{
    std::vector<QString> captions;
    for (int i = 0; i < bar()->count(); ++i)
        captions.push_back(bar()->tabText(i));
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("钢筋配料单"), QStringLiteral("规格排序"),
                                              QStringLiteral("用量汇总"), QStringLiteral("接头汇总"),
                                              QStringLiteral("原材进货"), QStringLiteral("钢筋料牌"),
                                              QStringLiteral("优化断料"), QStringLiteral("目录")}));
    EXPECT_EQ(bar()->shape(), QTabBar::RoundedSouth);
    EXPECT_EQ(view()->tabCtrl()->GetCurSel(), 0);
    EXPECT_EQ(frame->activeTableView(), view()->tabView(CVEXA_SetUpMainView::TabSetup));
    EXPECT_EQ(view()->tabView(0)->getTable(), doc->setupTable);
    EXPECT_EQ(app.mainFrame()->getActiveTableView(), view()->tabView(0));
    // The window and its views joined the document, the views in their own order.
    const auto& views = doc->GetViews();
    // The main view plus the eight tab views. A tab's view stands one place after its tab index:
    // contents is tab 7 and view 8.
    ASSERT_EQ(views.size(), 9u);
    EXPECT_EQ(views[0], view());
    EXPECT_EQ(views[1], view()->tabView(CVEXA_SetUpMainView::TabSetup));
    EXPECT_EQ(views[2], view()->tabView(CVEXA_SetUpMainView::TabSort));
    EXPECT_EQ(views[3], view()->tabView(CVEXA_SetUpMainView::TabSummary));
    EXPECT_EQ(views[8], view()->tabView(CVEXA_SetUpMainView::TabContents));
}

// Begins with both panes and the find dialog open, since a closing can be seen only on something
// that was open.
TEST_F(Window, SummaryTabClosesBothPanesRegeneratesAndBecomesActive)
{
    EXPECT_TRUE(paneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_TRUE(paneOpen(CVEXASetUpFrame::PANE_TABLENODE));
    view()->setupView()->SearchAndReplace(0);
    QApplication::processEvents();
    ASSERT_TRUE(view()->setupView()->getSearchDlg());

    choose(CVEXA_SetUpMainView::TabSummary);
    EXPECT_FALSE(paneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_FALSE(paneOpen(CVEXASetUpFrame::PANE_TABLENODE));
    EXPECT_FALSE(view()->setupView()->getSearchDlg());
    EXPECT_GT(doc->summaryTable->getLineCount(), 0);
    // The frame keeps the table view and the framework keeps its own active view; a tab change has
    // to move both.
    EXPECT_EQ(frame->activeTableView(), view()->tabView(CVEXA_SetUpMainView::TabSummary));
    EXPECT_EQ(frame->GetActiveView(), view()->tabView(CVEXA_SetUpMainView::TabSummary));
    EXPECT_GE(doc->summaryTable->getCurPage(), 0);
    EXPECT_TRUE(view()->tabView(CVEXA_SetUpMainView::TabSummary)->widget()->isVisible());

    // Going back to the bar list reopens the two panes that the summary tab closed, without any
    // command from the user.
    choose(CVEXA_SetUpMainView::TabSetup);
    EXPECT_TRUE(paneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_TRUE(paneOpen(CVEXASetUpFrame::PANE_TABLENODE));
    EXPECT_EQ(frame->activeTableView(), view()->tabView(CVEXA_SetUpMainView::TabSetup));

    // Contents: printing goes to the contents view.
    choose(CVEXA_SetUpMainView::TabContents);
    EXPECT_EQ(frame->GetActiveView(), view()->tabView(CVEXA_SetUpMainView::TabContents));
}

// Follows the out of date flag through a full round: set by the filled list, cleared by the first
// successful sort, left clear by later visits, and set again by an edit.
TEST_F(Window, SortTabRegeneratesOnlyWhenOutOfDate)
{
    ASSERT_TRUE(doc->setupTable->isCanSortSteel());
    choose(CVEXA_SetUpMainView::TabSort);
    EXPECT_EQ(sortRuns, 1);
    EXPECT_FALSE(doc->setupTable->isCanSortSteel());
    EXPECT_GT(doc->sortTable->getLineCount(), 0);
    EXPECT_EQ(frame->GetActiveView(), view()->tabView(CVEXA_SetUpMainView::TabSort));
    // Leaving for another tab and returning with the list unchanged must reuse the sheet, so the
    // count stays at 1.
    choose(CVEXA_SetUpMainView::TabSummary);
    choose(CVEXA_SetUpMainView::TabSort);
    EXPECT_EQ(sortRuns, 1);
    // An edit of the list makes it out of date again.
    doc->setupTable->setModified(1);
    // The sort tab is still the current one, and a click on the current tab is no change, so the
    // test leaves it before choosing it again.
    choose(CVEXA_SetUpMainView::TabSetup);
    choose(CVEXA_SetUpMainView::TabSort);
    EXPECT_EQ(sortRuns, 2);
}

TEST_F(Window, SortCommandsSetOneBitAndRegenerateOnTheSortTab)
{
    // The cases run in order on the same rules and build on each other: 32956 expects the grade 32
    // that 32960 left behind while the state goes from 7 to 1, and 32957 then takes the state to
    // 4.
    const struct
    {
        UINT cmd;
        unsigned grade, state;
    } cases[] = {{32947, 1, 7}, {32950, 8, 7}, {32960, 32, 7}, {32956, 32, 1}, {32957, 32, 4}};
    choose(CVEXA_SetUpMainView::TabSort);
    // A reference, not a copy, so that each command's effect shows in it.
    const CVor_SortRules& rules = doc->setupTable->m_rules;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        // Taken again for each case, so every command has to cause exactly one further sort.
        const int runs = sortRuns;
        EXPECT_TRUE(app.mainFrame()->ExecuteCommand(c.cmd));
        EXPECT_EQ(rules.m_sortGrade, c.grade);
        EXPECT_EQ(rules.m_state, c.state);
        EXPECT_EQ(sortRuns, runs + 1);
    }
    // The merge flag toggles and shows as a tick.
    const int merge = rules.m_guibing;
    app.mainFrame()->ExecuteCommand(32940);
    EXPECT_EQ(rules.m_guibing, merge ? 0 : 1);
    // Asks for the command's menu state through the main frame, the route by which the tick
    // reaches the user.
    CCmdUI ui;
    ui.m_nID = 32940;
    ui.DoUpdate(app.mainFrame());
    EXPECT_EQ(ui.m_nCheck, rules.m_guibing);
}

TEST_F(Window, FailedSortSaysSoAndKeepsTheFlag)
{
    PromptRecorder rec;
    // Replaces the counting wrapper, so it does its own counting. No restore is needed here
    // because TearDown reinstalls the real runner.
    CVEXA_SetUpMainView::sortRunner() = [this](CVEXASetUpDoc*) -> BOOL {
        ++sortRuns;
        return FALSE;
    };
    choose(CVEXA_SetUpMainView::TabSort);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("转换失败，请重试。"));
    EXPECT_TRUE(rec.prompts()[0].type & MB_ICONERROR);
    // The flag has to survive a failure, because it is what makes the next visit to the tab try
    // the sort again.
    EXPECT_TRUE(doc->setupTable->isCanSortSteel());
    // Chosen again: tried again.
    choose(CVEXA_SetUpMainView::TabSetup);
    choose(CVEXA_SetUpMainView::TabSort);
    EXPECT_EQ(sortRuns, 2);
}

TEST_F(Window, EightBarsWithTheirButtonsAndTheGradeBarCommands)
{
    const struct
    {
        UINT id;
        const char16_t* title;
        Qt::ToolBarArea area;
    } bars[] = {{179, u"钢筋规格", Qt::RightToolBarArea},   {215, u"插入行", Qt::RightToolBarArea},
                {207, u"钢筋弯钩设置", Qt::RightToolBarArea}, {234, u"连接类型", Qt::RightToolBarArea},
                {280, u"钢筋大样", Qt::RightToolBarArea},    {244, u"汇总设置", Qt::RightToolBarArea},
                {285, u"计算工具", Qt::TopToolBarArea},     {292, u"钢筋级别", Qt::LeftToolBarArea}};
    for (const auto& b : bars) {
        QToolBar* tb = frame->bar(b.id);
        ASSERT_TRUE(tb) << b.id;
        EXPECT_EQ(tb->windowTitle(), QString::fromUtf16(b.title));
        // The bars belong to the frame's inner main window, so that window is the one asked for
        // their area.
        EXPECT_EQ(frame->inner()->toolBarArea(tb), b.area);
        EXPECT_FALSE(tb->actions().isEmpty());
    }
    QToolBar* grades = frame->bar(292);
    // isHidden() tells the bar's own state, whatever the visibility of its parents.
    EXPECT_TRUE(grades->isHidden());
    EXPECT_TRUE(frame->ExecuteCommand(33009));
    EXPECT_FALSE(grades->isHidden());
    // The same number sent twice leaves the bar shown: 33009 shows and 33008 hides, and neither
    // toggles.
    frame->ExecuteCommand(33009);
    EXPECT_FALSE(grades->isHidden());
    frame->ExecuteCommand(33008);
    EXPECT_TRUE(grades->isHidden());
}

TEST_F(Window, PanesFollowTheEditedTableAndAskForRepaints)
{
    QDockWidget* node = frame->pane(CVEXASetUpFrame::PANE_TABLENODE);
    // Brought to the front of its dock place, because the mouse events further down need a visible
    // tree.
    node->raise();
    QApplication::processEvents();
    ASSERT_TRUE(frame->tableNodePane() && frame->tableNodePane()->tree());
    CVEXATableNodeTreeCtrl* tree = frame->tableNodePane()->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 7); // six members and the total

    // An edit reported by the view: the tree follows.
    addElement(*doc->setupTable, "KZ9", 4);
    view()->tabView(0)->SendMessage(WM_NULL);
    // The notice carries the changed table as its last argument; without it the frame would not
    // learn of a line added straight to the table.
    frame->wnd()->SendMessage(VOR_WM_TABLENOTICE, 0, LPARAM(doc->setupTable));
    QApplication::processEvents();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 8);
    EXPECT_EQ(frame->currentTableView(), view()->tabView(0));

    // Double-click on a member: page and row move, the document takes the table's flag.
    doc->SetModifiedFlag(FALSE);
    // The table's flag is set while the document's is clear, so a modified document afterwards can
    // only have got it through the double click.
    doc->setupTable->setModified(1);
    // Children 0 to 5 are the first members and the total stays last, so the new member KZ9 is
    // child 6.
    QTreeWidgetItem* kz = tree->topLevelItem(0)->child(6);
    // The item's rectangle is a usable click target only while the item lies inside the viewport.
    tree->scrollToItem(kz);
    // Qt's item views accept a double click only on the item pressed before it, so a plain click
    // comes first, as with a real mouse.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(kz).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(kz).center());
    QApplication::processEvents();
    EXPECT_TRUE(doc->IsModified());
    // KZ9 was added at the end of the list, so its row is on the last page.
    EXPECT_EQ(doc->setupTable->getCurPage(), doc->setupTable->getPages());
}

TEST_F(Window, AutoSaveFollowsTheSettingOnAnyTab)
{
    ASSERT_TRUE(frame->autoSaveTimer()->isActive());
    EXPECT_EQ(frame->autoSaveTimer()->interval(), 5 * 60000);
    const QString folder = QString::fromUtf8(qgetenv("XDG_DATA_HOME"));
    // Counts the files in the autosave folder; a folder that does not exist yet gives 0.
    auto autosaves = [&] {
        return QDir(QDir(folder).filePath(QStringLiteral("柯沃算料/autosave"))).entryList(QDir::Files).size();
    };
    const auto before = autosaves();
    app.WriteProfileInt("settings", "autoSave", 0);
    // The document is marked modified, so that a missing file is explained by the setting and not
    // by having nothing to save.
    doc->SetModifiedFlag(TRUE);
    // Calls the timer's handler directly instead of waiting the five minutes.
    frame->OnTimer(1);
    EXPECT_EQ(autosaves(), before);
    app.WriteProfileInt("settings", "autoSave", 1);
    choose(CVEXA_SetUpMainView::TabSummary);
    doc->SetModifiedFlag(TRUE);
    frame->OnTimer(1);
    EXPECT_EQ(autosaves(), before + 1);
}

TEST_F(Window, SummarySettingsRegenerateTheActiveSheetEvenWhenCancelled)
{
    choose(CVEXA_SetUpMainView::TabSummary);
    // The sheet is emptied by hand, so lines found after the command prove that it was generated
    // again.
    doc->summaryTable->clearnAllLineOnly();
    doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(app.mainFrame()->ExecuteCommand(32939));
    EXPECT_GT(doc->summaryTable->getLineCount(), 0);
    // A cancelled dialog changed nothing the list stores.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Window, PurchaseHeaderDialogOkTakesTheTextsCancelChangesNothing)
{
    // Answers the dialog when it shows: types into "客户名称" and presses the button.
    auto answer = [](const QString& button) {
        // The command blocks in the modal dialog's own event loop, so the answer is queued
        // beforehand and fires inside that loop. The button text is captured by value because the
        // outer call has returned by then.
        QTimer::singleShot(0, [button] {
            auto* dlg = qobject_cast<CVEXATiHuoTableSetDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            dlg->field(2)->setFocus();
            // Typed at the end of what the field already holds, which is why the accepted text is
            // the old one followed by "ACME".
            QTest::keyClicks(dlg->field(2), QStringLiteral("ACME"));
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    CString before[8];
    for (int i = 0; i < 8; ++i)
        before[i] = doc->setupTable->m_jinhuoHead[i];
    doc->SetModifiedFlag(FALSE);
    answer(QStringLiteral("取消"));
    EXPECT_TRUE(app.mainFrame()->ExecuteCommand(32953));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(doc->setupTable->m_jinhuoHead[i], before[i]) << i;
    EXPECT_FALSE(doc->IsModified());

    answer(QStringLiteral("确定"));
    EXPECT_TRUE(app.mainFrame()->ExecuteCommand(32953));
    EXPECT_EQ(doc->setupTable->m_jinhuoHead[2], before[2] + "ACME");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(Window, ExportButtonOnAnotherTabWritesTheBarListToExcel)
{
    PromptRecorder rec;
    const QString out = QDir::temp().filePath(QStringLiteral("korvo-frame-export.xlsx"));
    // A file left by an earlier run would make the existence check pass without an export.
    QFile::remove(out);
    rec.answerFile(Vor_FromQString(out));
    choose(CVEXA_SetUpMainView::TabDuanLiao);
    int menus = 0;
    // A copy of the current runner, put back at the end by hand, since TearDown restores only the
    // sort runner.
    auto old = CVEXASetUpFrame::exportMenuRunner();
    CVEXASetUpFrame::exportMenuRunner() = [&] {
        ++menus;
        // 0 stands for a menu closed with nothing chosen.
        return 0u;
    };
    EXPECT_TRUE(app.mainFrame()->ExecuteCommand(ID_EXPORT));
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(QFileInfo::exists(out));
    // On the bar list tab the button asks; nothing chosen, nothing written.
    choose(CVEXA_SetUpMainView::TabSetup);
    QFile::remove(out);
    app.mainFrame()->ExecuteCommand(ID_EXPORT);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(QFileInfo::exists(out));
    CVEXASetUpFrame::exportMenuRunner() = old;
    QFile::remove(out);
}

TEST_F(Window, PictureOfTheWindowShowsBarsPanesPageAndTabs)
{
    fillList(*doc->setupTable, 10, 8);
    frame->pane(CVEXASetUpFrame::PANE_TABLENODE)->raise();
    // fillList changes the table without telling the window, so the frame is handed the table
    // again before the picture is taken.
    frame->attachTable(doc->setupTable);
    view()->tabView(0)->SendMessage(WM_USER + 3);
    QApplication::processEvents();
    QWidget* top = app.mainFrame();
    const QImage image = top->grab().toImage();
    const QString out = QStringLiteral(KORVO_BINARY_DIR "/test-output/setupframe.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    // Saved before the checks, so that a failing run still leaves the picture to look at.
    EXPECT_TRUE(image.save(out));

    // A filled page in the bar list's view, the eight tabs with their captions under it.
    QWidget* page = view()->tabView(0)->widget();
    korvo_test::expectPageShown(image, page, top);
    const QRect pageAt = korvo_test::placeIn(page, top), tabsAt = korvo_test::placeIn(bar(), top);
    ASSERT_FALSE(tabsAt.isEmpty());
    EXPECT_GE(tabsAt.top(), pageAt.bottom() - 2);
    // Tab rectangles are relative to the tab bar and are moved to the bar's place in the whole
    // picture.
    for (int i = 0; i < bar()->count(); ++i)
        EXPECT_GT(korvo_test::markedIn(image, bar()->tabRect(i).translated(tabsAt.topLeft())), 20) << "caption of tab " << i;
    // The command bars show their pictures beside the page.
    int bars = 0;
    for (QToolBar* b : frame->inner()->findChildren<QToolBar*>()) {
        if (!b->isVisible())
            continue;
        const QRect at = korvo_test::placeIn(b, top);
        ASSERT_FALSE(at.isEmpty()) << b->windowTitle().toStdString();
        EXPECT_FALSE(at.intersects(pageAt)) << b->windowTitle().toStdString();
        EXPECT_GT(korvo_test::markedIn(image, at), 30) << b->windowTitle().toStdString();
        ++bars;
    }
    // Eight bars exist and the grade bar starts hidden, which leaves seven.
    EXPECT_GE(bars, 7);
    // The structure pane, raised over the properties, lists the members beside the page.
    auto* tree = frame->pane(CVEXASetUpFrame::PANE_TABLENODE)->findChild<CVEXATableNodeTreeCtrl*>();
    ASSERT_NE(tree, nullptr);
    const QRect treeAt = korvo_test::placeIn(tree, top);
    ASSERT_FALSE(treeAt.isEmpty());
    EXPECT_FALSE(treeAt.intersects(pageAt));
    // Item rectangles are relative to the tree's viewport, so they are mapped through it into the
    // picture.
    for (int row : {0, 1})
        EXPECT_GT(korvo_test::inkIn(image, korvo_test::viewportPlaceIn(tree, tree->visualItemRect(tree->topLevelItem(0)->child(row)), top)),
                  20)
            << "member " << row;
}
