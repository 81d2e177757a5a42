// The windows of the processing list and the quantity list as a user sees them: tabs, the pane,
// the "钢筋规格" bar, the timer, the quantity list's sort commands and dialog 242.
#include "../listdocs_util.h"

#include "derived/sorttabrix.h"
#include "process/liaopaitable.h"
#include "picturecheck.h"
#include "testsupport.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "processdoc.h"
#include "barproppane.h"
#include "processframe.h"
#include "promptrecorder.h"
#include "quantitydoc.h"
#include "quantityframe.h"
#include "SetrixWidgets.h"
#include "sortsetdlg.h"
#include "toolbarloader.h"
#include "inputdlgs.h"
#include "jobstop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace listdocs;

namespace {
// Starts the application for a test, opens one processing document and one quantity document
// through their templates and fills both lists before the test body runs. A test then acts through
// the windows: activate brings a frame to the front, choose clicks a tab, and command numbers go
// to the main frame. Results are read back from the tables, rules and flags of the documents. The
// runner that rebuilds the sorted list is wrapped meanwhile, so that sortRuns tells whether a step
// really rebuilt it or left it alone.
struct ListWindows : ::testing::Test
{
    CMykorvoApp app;
    // The document and frame pointers are borrowed: SetUp gets them from the templates and their
    // documents, and the fixture deletes none of them.
    CVEXAProcessDoc* process = nullptr;
    CVEXAProcessFrame* processFrame = nullptr;
    CVEXASLDoc* sl = nullptr;
    CVEXASLFrame* slFrame = nullptr;
    // The runner found at start. The counting wrapper forwards to it and TearDown puts it back.
    std::function<BOOL(CVEXASLDoc*)> realSort;
    int sortRuns = 0;

    void SetUp() override
    {
        // Settings stored by an earlier run, such as the autoSave values of the timer test, must
        // be gone before InitInstance starts the application.
        QFile::remove(app.ProfilePath());
        // Saved before the first ASSERT, because TearDown runs even when SetUp stops early and
        // would otherwise install an empty function. It must also come before the replacement, or
        // the wrapper would end up calling itself.
        realSort = CVEXA_SLMainView::sortRunner();
        // The runner is shared beyond this fixture and the wrapper holds this, so it must not
        // outlive the test. A run is counted before it is forwarded, so one that fails counts too.
        CVEXA_SLMainView::sortRunner() = [this](CVEXASLDoc* d) {
            ++sortRuns;
            return realSort(d);
        };
        ASSERT_TRUE(app.InitInstance({}));
        // A maximized window would not take the size below. The fixed size keeps the tab positions
        // and the pictures comparable between runs.
        app.mainFrame()->setWindowState(Qt::WindowNoState);
        app.mainFrame()->resize(1600, 1000);
        // A null path asks the template for a new, untitled document. The cast gives null both for
        // a failed open and for a document of another type, so the one check covers both.
        process = dynamic_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(process);
        processFrame = dynamic_cast<CVEXAProcessFrame*>(process->GetFrames().front());
        ASSERT_TRUE(processFrame);
        sl = dynamic_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(sl);
        slFrame = dynamic_cast<CVEXASLFrame*>(sl->GetFrames().front());
        ASSERT_TRUE(slFrame);
        fillProcess(*process->processTable, 3, 8);
        fillQuantity(*sl->slTable, 3, 8);
        // Marks the quantity list as changed, which makes isCanSortSteel() true: the first visit
        // to the sorted tab has something to rebuild.
        sl->slTable->setModified(1);
        // Activation and the events left from opening both windows are dealt with here, so the
        // first click of a test meets a settled layout.
        QApplication::setActiveWindow(app.mainFrame());
        QApplication::processEvents();
    }
    void TearDown() override { CVEXA_SLMainView::sortRunner() = realSort; }

    static QTabBar* tabs(CVEXAListFrame* f) { return f->mainView()->tabCtrl()->tabBar(); }
    // Clicks the middle of the tab as the mouse would and lets the resulting events run, so the
    // caller can check at once. It does not activate the frame; a test that goes on to send
    // commands calls activate first.
    void choose(CVEXAListFrame* f, int tab)
    {
        QTest::mouseClick(tabs(f), Qt::LeftButton, {}, tabs(f)->tabRect(tab).center());
        QApplication::processEvents();
    }
    // Makes the frame the active window of the main frame, so commands reach it.
    void activate(CVEXAListFrame* f)
    {
        app.mainFrame()->MDIActivate(f);
        QApplication::processEvents();
    }
    // Reads the captions from left to right, so comparing the vector checks their number and order
    // as well as the texts.
    static std::vector<QString> captions(CVEXAListFrame* f)
    {
        std::vector<QString> out;
        for (int i = 0; i < tabs(f)->count(); ++i)
            out.push_back(tabs(f)->tabText(i));
        return out;
    }
};
}

TEST_F(ListWindows, TabsTablesAndThePaneFollowingTheFirstTab)
{
    // Tables stand in tab order, since the same index picks the tab and the table. The first one
    // is the list itself, which the pane and the grade bar work on.
    const struct
    {
        CVEXAListFrame* frame;
        std::vector<QString> captions;
        std::vector<CVor_TableBase*> tables;
    } cases[] = {
        {processFrame,
         {QStringLiteral("加工明细单"), QStringLiteral("加工汇总单"), QStringLiteral("钢筋料牌")},
         {process->processTable, process->processListTable, process->liaoPaiTable}},
        {slFrame,
         {QStringLiteral("钢筋用量明细表"), QStringLiteral("钢筋用量汇总表"), QStringLiteral("钢筋连接类型汇总表"),
          QStringLiteral("钢筋规格排序表")},
         {sl->slTable, sl->summaryTable, sl->jointTable, sl->sortTable}},
    };
    for (const auto& c : cases) {
        activate(c.frame);
        EXPECT_EQ(captions(c.frame), c.captions);
        EXPECT_EQ(tabs(c.frame)->shape(), QTabBar::RoundedSouth);
        for (size_t i = 0; i < c.tables.size(); ++i)
            EXPECT_EQ(c.frame->mainView()->tabView(int(i))->getTable(), c.tables[i]) << i;
        // The main frame's idea of the active table view has to follow both the window change and
        // the tab change, because commands are carried out on that view.
        EXPECT_EQ(app.mainFrame()->getActiveTableView(), c.frame->mainView()->tabView(0));
        EXPECT_TRUE(c.frame->isPaneOpen());
        choose(c.frame, 1);
        EXPECT_FALSE(c.frame->isPaneOpen());
        EXPECT_EQ(app.mainFrame()->getActiveTableView(), c.frame->mainView()->tabView(1));
        choose(c.frame, 0);
        EXPECT_TRUE(c.frame->isPaneOpen());
        // The bar page over the list's own table; the command of the page shown closes the pane,
        // and closed by the user it stays closed when the first tab comes back.
        app.mainFrame()->ExecuteCommand(32792);
        // The pane was already open, so the first 32792 turned it to page 1 instead of closing it.
        // Sent again with that page showing, the command closes it.
        ASSERT_TRUE(c.frame->isPropertyPaneOn(1));
        EXPECT_EQ(c.frame->propertiesPane()->m_pTable, c.tables[0]);
        app.mainFrame()->ExecuteCommand(32792);
        EXPECT_FALSE(c.frame->isPaneOpen());
        // The same trip to the second tab and back reopened the pane earlier. The difference is
        // who closed it: hidden by the tab change it returns, closed by the command it does not.
        choose(c.frame, 1);
        choose(c.frame, 0);
        EXPECT_FALSE(c.frame->isPaneOpen());
        app.mainFrame()->ExecuteCommand(33032);
        EXPECT_TRUE(c.frame->isPaneOpen());
        // The grade bar and the timer.
        QToolBar* bar = c.frame->gradeBar();
        // The bar is used through its pointer from here on, so a missing one has to end the test.
        ASSERT_NE(bar, nullptr);
        QAction* hrb500 = nullptr;
        // The button is found by its command number, so the test does not depend on its place in
        // the bar. Separators are passed over before a number is asked for.
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && Vor_CommandId(a) == 32828u)
                hrb500 = a;
        ASSERT_NE(hrb500, nullptr);
        // Clicked with the first bar selected: grade 4 there, the list modified.
        CVor_TableBase* t = c.tables[0];
        t->clearSelect();
        t->AddSelect(2, 1);
        // Lowered first, so that the raised flag further down can come from the click alone.
        c.frame->GetActiveDocument()->SetModifiedFlag(FALSE);
        // The click goes to the button's own widget and not to the action, which also tests the
        // way from the bar to the frame.
        QTest::mouseClick(bar->widgetForAction(hrb500), Qt::LeftButton);
        // Index 1 is the selected bar's line. Index 2 is its unselected neighbour, which must keep
        // grade 3.
        EXPECT_EQ(t->getLines()[1]->getSteel()->getGrade(), 4);
        EXPECT_EQ(t->getLines()[2]->getSteel()->getGrade(), 3);
        EXPECT_TRUE(c.frame->GetActiveDocument()->IsModified());
        EXPECT_TRUE(c.frame->autoSaveTimer()->isActive());
        // The interval is in milliseconds: 5 * 60000 = 300000, five minutes.
        EXPECT_EQ(c.frame->autoSaveTimer()->interval(), 5 * 60000);
    }
}

TEST_F(ListWindows, TheProcessingSheetIsRebuiltOnlyWhenTheListChanged)
{
    activate(processFrame);
    choose(processFrame, CVEXA_ProcessMainView::TabSheet);
    CVor_TableViewBase* sheetView = processFrame->mainView()->tabView(CVEXA_ProcessMainView::TabSheet);
    // repaint() paints before it returns, where update() would only queue it. The sheet is brought
    // up to date while painting, so its line count can be read on the next line.
    sheetView->widget()->repaint();
    const int rows = process->processListTable->getLineCount();
    EXPECT_GT(rows, 0);
    // A change of the sheet itself stays until the list changes.
    process->processListTable->clearnAllLine();
    sheetView->widget()->repaint();
    EXPECT_EQ(process->processListTable->getLineCount(), 0);
    // Recording an undo step counts as a change of the list although no bar is altered, so the
    // rebuilt sheet must have exactly the earlier number of lines.
    process->processTable->AddUndo();
    sheetView->widget()->repaint();
    EXPECT_EQ(process->processListTable->getLineCount(), rows);
}

TEST_F(ListWindows, QuantityTabsRegenerateTheirSheets)
{
    activate(slFrame);
    choose(slFrame, CVEXA_SLMainView::TabSummary);
    EXPECT_GT(sl->summaryTable->getLineCount(), 0);
    // The frame's active view must be the view of the chosen tab, not just the page that is
    // visible.
    EXPECT_EQ(slFrame->GetActiveView(), slFrame->mainView()->tabView(CVEXA_SLMainView::TabSummary));
    choose(slFrame, CVEXA_SLMainView::TabJoint);
    EXPECT_GT(sl->jointTable->getLineCount(), 0);
    // The sorted list only when out of date.
    ASSERT_TRUE(sl->slTable->isCanSortSteel());
    // The flag is up, so this visit calls the sort runner once, fills the sorted table and lowers
    // the flag.
    choose(slFrame, CVEXA_SLMainView::TabSort);
    EXPECT_EQ(sortRuns, 1);
    EXPECT_GT(sl->sortTable->getLineCount(), 0);
    EXPECT_FALSE(sl->slTable->isCanSortSteel());
    // Leaves the sorted tab and returns with the flag down: the runner is not called again and the
    // count stays at 1.
    choose(slFrame, CVEXA_SLMainView::TabSummary);
    choose(slFrame, CVEXA_SLMainView::TabSort);
    EXPECT_EQ(sortRuns, 1);
    // A failed rebuild says so and keeps the flag.
    PromptRecorder rec;
    // Replaces the counting wrapper by a runner that fails without touching the table. It needs no
    // undoing here, since TearDown restores the real one.
    CVEXA_SLMainView::sortRunner() = [this](CVEXASLDoc*) -> BOOL {
        ++sortRuns;
        return FALSE;
    };
    // The successful build lowered the flag, so it is raised again; otherwise the next visit would
    // not reach the failing runner.
    sl->slTable->setModified(1);
    choose(slFrame, CVEXA_SLMainView::TabSummary);
    choose(slFrame, CVEXA_SLMainView::TabSort);
    // Exactly one message is required, and the check has to be fatal because the first prompt is
    // read right after it.
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("转换失败，请重试。"));
    EXPECT_TRUE(sl->slTable->isCanSortSteel());
}

// The summary and the joint summary are built when their tab is chosen, not again while the list
// stays as it was, and again after an edit of the list or a change of its sort order.
TEST_F(ListWindows, QuantitySummariesAreBuiltOnlyWhenTheListChanged)
{
    activate(slFrame);
    struct Case
    {
        const char* name;
        int tab;
        // A function giving the sheet as its base class, so one loop can handle two different
        // table types.
        std::function<CVor_TableBase*()> sheet;
    };
    const Case cases[] = {
        {"summary", CVEXA_SLMainView::TabSummary, [&] { return static_cast<CVor_TableBase*>(sl->summaryTable); }},
        {"joint summary", CVEXA_SLMainView::TabJoint, [&] { return static_cast<CVor_TableBase*>(sl->jointTable); }},
    };
    struct Change
    {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        // A bar's count changed: an edit of the list, committed as every edit is.
        {"edit", [&] {
             choose(slFrame, CVEXA_SLMainView::TabDetail);
             CVor_SLTable& t = *sl->slTable;
             // A line need not hold a bar, hence the check. ASSERT in a lambda leaves just the
             // lambda, and the test goes on after it.
             CVor_Armix* bar = t.getLines()[1]->getSteel();
             ASSERT_TRUE(bar);
             // Adding one to the present count makes this a real change however often the step
             // runs.
             bar->setNum(bar->getNum() + 1);
             t.commitEdit();
             sl->contentChanged();
         }},
        // The order by diameter chosen on the sorted list, which the summaries follow.
        {"sort order", [&] {
             choose(slFrame, CVEXA_SLMainView::TabSort);
             // The command depends on the order in force: 32941 when m_sortDN is non-zero, 32942
             // when it is zero. This step runs once for both sheets within the same test, and a
             // fixed command would find its order already set the second time.
             ASSERT_TRUE(app.mainFrame()->ExecuteCommand(sl->slTable->getSortRules().m_sortDN ? 32941 : 32942));
             choose(slFrame, CVEXA_SLMainView::TabDetail);
         }},
    };
    for (const Case& c : cases)
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + change.name);
            choose(slFrame, CVEXA_SLMainView::TabDetail);
            choose(slFrame, c.tab);
            // Taken after a first visit, since that visit may itself build the sheet. With 5 here,
            // the counter must still be 5 after the next visit and 6 after the change. The sort
            // order change also passes through the sorted tab, so a build of the sorted list must
            // not be counted here.
            const int builds = sl->sheetBuilds();
            EXPECT_GT(c.sheet()->getLineCount(), 0);
            choose(slFrame, CVEXA_SLMainView::TabDetail);
            choose(slFrame, c.tab);
            EXPECT_EQ(sl->sheetBuilds(), builds);
            change.make();
            EXPECT_TRUE(sl->IsModified());
            choose(slFrame, c.tab);
            EXPECT_EQ(sl->sheetBuilds(), builds + 1);
            EXPECT_GT(c.sheet()->getLineCount(), 0);
        }
}

// A sorted-list build still running after the show delay shows the progress dialog; "取消" there
// leaves the sorted list empty and out of date, and says nothing. The next visit builds it.
TEST_F(ListWindows, CancelledQuantitySortLeavesTheSortedListEmpty)
{
    activate(slFrame);
    PromptRecorder prompts;
    // Without an out-of-date list no build would start and no dialog could appear, so the rest of
    // the test would prove nothing.
    ASSERT_TRUE(sl->slTable->isCanSortSteel());
    // The delay is a setting shared by the dialogs of the program. It is kept here and put back by
    // hand after the cancelled visit.
    const int delay = CVEXAJinChengDlg::showDelay();
    CVEXAJinChengDlg::setShowDelay(0);
    // The build waits on its worker until it is asked to stop (at most half a minute).
    CVEXASLDoc::sortJobStarts() = [] {
        // 6000 rounds of 5 ms make 30 s. The limit turns a click that gets lost into a failed test
        // instead of one that hangs.
        for (int i = 0; i < 6000 && !Vor_JobStopRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    bool dialogSeen = false;
    // The click on the sorted tab does not return while the modal dialog is open, so the cancel
    // click has to come from a timer that fires inside the dialog's event loop.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CVEXAJinChengDlg*>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up, or while its button cannot be pressed, do
        // nothing and leave the work to a later tick.
        if (!dlg || !dlg->cancelButton()->isVisible() || !dlg->cancelButton()->isEnabled())
            return;
        dialogSeen = true;
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    clicker.start(10);
    choose(slFrame, CVEXA_SLMainView::TabSort);
    clicker.stop();
    // The hook has to go before the second visit, or that build would wait on its worker for the
    // full half minute with nobody to cancel it.
    CVEXASLDoc::sortJobStarts() = nullptr;
    CVEXAJinChengDlg::setShowDelay(delay);

    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(sl->jobCancelled());
    // Both the lines and the bars behind them must be gone, so no half-sorted result stays in the
    // table.
    EXPECT_EQ(sl->sortTable->getLineCount(), 0);
    EXPECT_TRUE(sl->sortTable->getBars().empty());
    // The flag is still up after the cancel, and this is what makes the later visit build the
    // list.
    EXPECT_TRUE(sl->slTable->isCanSortSteel());
    EXPECT_TRUE(prompts.prompts().empty());

    // Passing through another tab makes the next click a real change of tab, which is what starts
    // the build.
    choose(slFrame, CVEXA_SLMainView::TabSummary);
    choose(slFrame, CVEXA_SLMainView::TabSort);
    // A completed build also clears the mark left by the cancelled one.
    EXPECT_FALSE(sl->jobCancelled());
    EXPECT_GT(sl->sortTable->getLineCount(), 0);
    EXPECT_FALSE(sl->slTable->isCanSortSteel());
}

TEST_F(ListWindows, SortCommandsSetMasksAndRebuildTheSortedList)
{
    activate(slFrame);
    choose(slFrame, CVEXA_SLMainView::TabSort);
    // A reference to the list's own rules, so the checks in the loop see what the last command
    // stored.
    const CVor_SortRules& rules = sl->slTable->getSortRules();
    // Grade and state are bit masks: the grade commands leave a single bit from 1 to 32, and state
    // 7 is 1, 2 and 4 together. The order of the rows matters, because the last three change the
    // state while the grade 32 set by 32960 stays in force.
    const struct
    {
        UINT cmd;
        unsigned grade, state;
        bool throughDialog; // rebuilt with the progress dialog of the tabbed view
    } cases[] = {{32947, 1, 7, true},   {32948, 2, 7, true},   {32949, 4, 7, true}, {32950, 8, 7, true},
                 {32959, 16, 7, false}, {32960, 32, 7, false}, {32956, 32, 1, true}, {32958, 32, 2, true},
                 {32957, 32, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        // Counted from the present value, since opening the tab already ran a build. With 1 before
        // the first row, 32947 must bring it to 2, while 32959 must leave it as it was.
        const int runs = sortRuns;
        EXPECT_TRUE(app.mainFrame()->ExecuteCommand(c.cmd));
        EXPECT_EQ(rules.m_sortGrade, c.grade);
        EXPECT_EQ(rules.m_state, c.state);
        EXPECT_EQ(sortRuns, runs + (c.throughDialog ? 1 : 0));
    }
    // One grade in the sorted list: HRB400 bars are there, cold-rolled twisted bars none of ours.
    app.mainFrame()->ExecuteCommand(32949);
    // The line counts are kept before the next command rebuilds the same table with another grade.
    const int onlyThird = sl->sortTable->getLineCount();
    app.mainFrame()->ExecuteCommand(32948);
    const int onlySecond = sl->sortTable->getLineCount();
    app.mainFrame()->ExecuteCommand(32960);
    // Being strictly shorter than both also shows that neither earlier list was empty. The table
    // above has 32960 passing by the sort runner, so this proves that the sorted list is rebuilt
    // all the same.
    EXPECT_LT(sl->sortTable->getLineCount(), onlyThird);
    EXPECT_LT(sl->sortTable->getLineCount(), onlySecond);
    // Merge twice is unmerged; the merge is stored, so the list is modified.
    sl->SetModifiedFlag(FALSE);
    // The command switches m_guibing over: 0 becomes 1 here, and the second call brings it back to
    // 0.
    app.mainFrame()->ExecuteCommand(32940);
    EXPECT_EQ(rules.m_guibing, 1);
    EXPECT_TRUE(sl->IsModified());
    app.mainFrame()->ExecuteCommand(32940);
    EXPECT_EQ(rules.m_guibing, 0);
}

TEST_F(ListWindows, SortDialogOpensUnchosenAndTheDiameterFollowsTheRange)
{
    CVEXASTeelGuigeSortDlg dlg;
    // Shown without a modal loop, so the test can look at the controls and work them directly.
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("钢筋排序设置"));
    // Index -1 is a combo box without a selection: neither order is chosen in advance, while the
    // range combo starts on its first item.
    EXPECT_EQ(dlg.comboBox(4005)->currentIndex(), -1);
    EXPECT_EQ(dlg.comboBox(4034)->currentIndex(), -1);
    EXPECT_EQ(dlg.comboBox(1077)->currentIndex(), 0);
    EXPECT_FALSE(dlg.diameterBox()->isEnabled());
    for (int id = 1029; id <= 1038; ++id)
        EXPECT_FALSE(dlg.checkBox(id)->isChecked()) << id;
    // The range combo as a user works it: "小于直径值＜" enables the diameter, "不按直径确定" disables
    // it again and the chosen diameter stays.
    QComboBox* range = dlg.comboBox(1077);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user. The
    // signal is therefore sent by hand, so that the dialog reacts as it would to a real choice.
    auto pick = [&](int index) {
        range->setFocus();
        range->setCurrentIndex(index);
        emit range->activated(index);
        QApplication::processEvents();
    };
    pick(1);
    EXPECT_TRUE(dlg.diameterBox()->isEnabled());
    EXPECT_EQ(dlg.dnStateStyle, 1);
    // Set while the box is enabled, then read again once range 0 has disabled it.
    dlg.diameterBox()->setDN(20);
    pick(0);
    EXPECT_FALSE(dlg.diameterBox()->isEnabled());
    EXPECT_FLOAT_EQ(dlg.diameterBox()->dn(), 20);
    // A length order outside the items shows no selection and comes back as -1.
    CVEXASTeelGuigeSortDlg second;
    // The fields are filled before show(), because the combos are checked right after it.
    second.lengthOrder = 3;
    second.diameterOrder = 1;
    second.show();
    QApplication::processEvents();
    EXPECT_EQ(second.comboBox(4034)->currentIndex(), -1);
    EXPECT_EQ(second.comboBox(4005)->currentIndex(), 1);
    // The first push button among the children is the accepting one, as the result below confirms.
    QTest::mouseClick(second.findChildren<QPushButton*>().front(), Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Accepted);
    // On accepting, the combo indexes are written back to the fields: 3 selected nothing and
    // returns as -1, while 1 selected item 1 and returns as 1.
    EXPECT_EQ(second.lengthOrder, -1);
    EXPECT_EQ(second.diameterOrder, 1);
}

TEST_F(ListWindows, SortSettingsFromTheDialogAndCancelKeepsTheRules)
{
    activate(slFrame);
    // Held by a non-const reference, so the starting masks can be set directly and the same object
    // checked after each round.
    CVor_SortRules& rules = sl->slTable->getSortRules();
    rules.setSortGrade(2);
    rules.setState(4);
    struct Answer
    {
        // Boxes to click, not boxes to end up ticked: a click on a ticked box clears it.
        std::vector<int> tick;
        int diameter, length;
        bool ok;
    };
    // Runs the dialog as a user: the boxes given are clicked, the combos chosen, OK or cancel.
    const Answer* current = nullptr;
    auto old = CVEXASLFrame::sortDialogRunner();
    // Takes the place of the modal run of the dialog. It refers to locals of this test, so the old
    // runner has to be back before they go out of scope.
    CVEXASLFrame::sortDialogRunner() = [&](CVEXASTeelGuigeSortDlg& dlg) {
        dlg.show();
        QApplication::processEvents();
        // The click lands near the left edge, on the box itself, because the middle of a wide
        // control may lie beyond its text.
        for (int id : current->tick)
            QTest::mouseClick(dlg.checkBox(id), Qt::LeftButton, {}, QPoint(4, dlg.checkBox(id)->height() / 2));
        dlg.comboBox(4005)->setCurrentIndex(current->diameter);
        dlg.comboBox(4034)->setCurrentIndex(current->length);
        // Index 2 is set without the activated signal of a user's choice, and the range style of
        // the rules is expected to stay 0.
        dlg.comboBox(1077)->setCurrentIndex(2);
        const auto buttons = dlg.findChildren<QPushButton*>();
        // In child order the first button accepts and the second cancels.
        QTest::mouseClick(buttons[current->ok ? 0 : 1], Qt::LeftButton);
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    // 1: from grade 2 and bar kind 4, tick the five other grades and 五级钢, both orders 1.
    Answer first{{1029, 1031, 1032, 1036, 1037, 1038, 1033, 1034}, 1, 1, true};
    current = &first;
    app.mainFrame()->ExecuteCommand(32951);
    // The grade mask started at 2 and gains 1 + 4 + 8 + 16 + 32 = 61, which gives 63. The state
    // started at 4 and gains 1 and 2, which gives 7.
    EXPECT_EQ(rules.m_sortGrade, 63u);
    EXPECT_EQ(rules.m_state, 7u);
    EXPECT_EQ(rules.m_sortDN, 1u);
    EXPECT_EQ(rules.m_sortLen, 1u);
    EXPECT_EQ(rules.getDNstateStyle(), 0u);
    // 2: untick all but 二级钢, choose 不按长度排序.
    Answer second{{1029, 1031, 1032, 1036, 1037, 1033, 1034}, 0, 2, true};
    current = &second;
    app.mainFrame()->ExecuteCommand(32951);
    // The dialog opens with the rules of the first round, so clicking the boxes again clears their
    // bits: 63 - 61 = 2 for the grades and 7 - 3 = 4 for the state.
    EXPECT_EQ(rules.m_sortGrade, 2u);
    EXPECT_EQ(rules.m_state, 4u);
    EXPECT_EQ(rules.m_sortDN, 0u);
    EXPECT_EQ(rules.m_sortLen, 2u);
    // 3: cancelled: nothing changes.
    Answer third{{1029, 1033}, 1, 0, false};
    // The answers differ from the rules in force, for example length 0 against the stored 2, so a
    // cancelled dialog that still wrote its values would be noticed.
    current = &third;
    app.mainFrame()->ExecuteCommand(32951);
    EXPECT_EQ(rules.m_sortGrade, 2u);
    EXPECT_EQ(rules.m_state, 4u);
    EXPECT_EQ(rules.m_sortLen, 2u);
    CVEXASLFrame::sortDialogRunner() = old;
}

TEST_F(ListWindows, TheTimerSavesAModifiedListOnAnyTab)
{
    // The test checks that a file is absent before it checks that it appears, so nothing may be
    // left here from an earlier run.
    const QString dir = korvo_test::freshDir("listtimer");
    app.WriteProfileInt("settings", "autoSaveType", 1);
    const struct
    {
        CVEXAListFrame* frame;
        CDocument* doc;
        CVor_TableBase* table;
        const char* name;
    } cases[] = {{processFrame, process, process->processTable, "p.jgd"}, {slFrame, sl, sl->slTable, "q.ylb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activate(c.frame);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        // The timer's copy is named after the document's path, so the list is first saved and
        // given one. FALSE keeps the path out of the recent files.
        ASSERT_TRUE(c.doc->OnSaveDocument(Vor_FromQString(path)));
        c.doc->SetPathName(Vor_FromQString(path), FALSE);
        // The second tab is in front while the list of the first is the one to be saved.
        choose(c.frame, 1);
        c.table->setModified(1);
        c.doc->SetModifiedFlag(TRUE);
        // The setting is read when the timer fires: switching it from 0 to 1 takes effect at the
        // next call without restarting anything.
        app.WriteProfileInt("settings", "autoSave", 0);
        // Called directly, so the test need not wait out the interval.
        c.frame->OnTimer(1);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("$$$")));
        app.WriteProfileInt("settings", "autoSave", 1);
        c.frame->OnTimer(1);
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("$$$")));
        // The copy with "$$$" added to its name does not replace a save by the user, so the
        // document stays modified.
        EXPECT_TRUE(c.doc->IsModified());
    }
}

TEST_F(ListWindows, ThePaneRepaintRequestCarriesTheModifiedFlag)
{
    // Only the first entry needs its tuple type written out; the second is converted to it, which
    // turns the derived pointers into base pointers.
    for (auto [frame, doc, table] : {std::tuple<CVEXAListFrame*, CDocument*, CVor_TableBase*>{processFrame, process,
                                                                                              process->processTable},
                                     {slFrame, sl, sl->slTable}}) {
        // Both flags start low, so the table's flag is the single difference between the two
        // repaint requests below.
        doc->SetModifiedFlag(FALSE);
        table->setModified(0);
        frame->wnd()->SendMessage(WM_USER + 42, 0, LPARAM(table));
        EXPECT_EQ(frame->currentTableView(), frame->activeTableView());
        // The request hands on the table's flag: with 0 the document stays unmodified, with 1 the
        // same message marks it modified.
        frame->wnd()->SendMessage(WM_USER + 120, 0, 0);
        EXPECT_FALSE(doc->IsModified());
        table->setModified(1);
        frame->wnd()->SendMessage(WM_USER + 120, 0, 0);
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(ListWindows, PicturesOfBothWindowsShowBarPanePageAndTabs)
{
    const QString outDir = QStringLiteral(KORVO_BINARY_DIR "/test-output");
    // Saving an image does not create missing directories, so the folder is made first.
    QDir().mkpath(outDir);
    fillProcess(*process->processTable, 4, 6);
    fillQuantity(*sl->slTable, 4, 6);
    const struct
    {
        CVEXAListFrame* frame;
        int tab;
        const char* name;
    } shots[] = {{processFrame, 0, "processframe.png"}, {processFrame, 1, "processsheet.png"},
                 {slFrame, 0, "quantityframe.png"},   {slFrame, 1, "quantitysummary.png"}};
    for (const auto& s : shots) {
        activate(s.frame);
        choose(s.frame, s.tab);
        s.frame->mainView()->tabView(s.tab)->SendMessage(WM_USER + 3);
        QApplication::processEvents();
        QWidget* top = app.mainFrame();
        // Grabbing the main frame draws its child widgets too. Positions are therefore worked out
        // relative to it before they are looked up in the image.
        const QImage image = top->grab().toImage();
        EXPECT_TRUE(image.save(outDir + QLatin1Char('/') + QLatin1String(s.name)));
        SCOPED_TRACE(s.name);
        // The chosen tab's page, the tabs with their captions under it, the grade bar's pictures
        // and the pane beside it.
        QWidget* page = s.frame->mainView()->tabView(s.tab)->widget();
        korvo_test::expectPageShown(image, page, top);
        const QRect pageAt = korvo_test::placeIn(page, top), tabsAt = korvo_test::placeIn(tabs(s.frame), top);
        ASSERT_FALSE(tabsAt.isEmpty());
        // The tabs belong below the page, with two pixels allowed for touching borders: a page
        // ending at 900 accepts tabs from 898 on.
        EXPECT_GE(tabsAt.top(), pageAt.bottom() - 2);
        // tabRect counts from the corner of the tab bar, so it is moved by the bar's place in the
        // main frame before the image is searched.
        for (int i = 0; i < tabs(s.frame)->count(); ++i)
            EXPECT_GT(korvo_test::markedIn(image, tabs(s.frame)->tabRect(i).translated(tabsAt.topLeft())), 20) << "tab " << i;
        const QRect barAt = korvo_test::placeIn(s.frame->gradeBar(), top);
        ASSERT_FALSE(barAt.isEmpty());
        EXPECT_FALSE(barAt.intersects(pageAt));
        EXPECT_GT(korvo_test::markedIn(image, barAt), 30) << "the grade bar's pictures";
        // The properties pane shows beside the list's own tab only.
        const QRect paneAt = korvo_test::placeIn(s.frame->pane(), top);
        // An empty rectangle means that the pane is not shown. The two sides must agree: visible
        // on tab 0, gone on the others.
        EXPECT_EQ(paneAt.isEmpty(), s.tab != 0);
        if (!paneAt.isEmpty()) {
            EXPECT_FALSE(paneAt.intersects(pageAt));
            EXPECT_GT(korvo_test::inkIn(image, paneAt), 200) << "the pane's rows";
        }
    }
    CVEXASTeelGuigeSortDlg dlg;
    // Some choices are set before showing, so the picture has ticked boxes and a selected order in
    // it.
    dlg.grade1 = dlg.grade3 = dlg.stateZhi = 1;
    dlg.diameterOrder = 0;
    dlg.show();
    QApplication::processEvents();
    const QImage dialog = dlg.grab().toImage();
    EXPECT_TRUE(dialog.save(outDir + QStringLiteral("/sortsetdlg.png")));
    korvo_test::expectControlsLaidOut(dialog, &dlg);
}
