// The bar list window's own tab views as a user meets them: right clicks open the menus built for
// the row under the pointer, chosen entries act on the list, F2 opens the summary options, the tag
// count prompt, and the enabling of the page commands.
#include "barlist_test_util.h"
#include "inputdlgs.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "optiondlgs.h"
#include "promptrecorder.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setuptabviews.h"
#include "shellids.h"
#include "quantityviews.h"
#include "tagview.h"
#include "derived/sorttabrix.h"
#include "process/liaopaitable.h"
#include "variable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {
struct BarListViews : ::testing::Test
{
    CMykorvoApp app;
    CVEXASetUpDoc* doc = nullptr;
    CVEXASetUpFrame* frame = nullptr;
    // What the last menu showed, and the command the "user" picks from it.
    CVor_MenuEntries shown;
    int menus = 0;
    UINT pick = 0;
    CVor_MenuRunner previous;

    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* main = app.mainFrame();
        main->setWindowState(Qt::WindowNoState);
        main->resize(1400, 1000);
        doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(doc);
        frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
        ASSERT_TRUE(frame);
        CVor_SetupTable& t = *doc->setupTable;
        emptyTable(t);
        addElement(t, "KL1", 2);
        for (int b = 0; b < 4; ++b)
            addBar(t, {std::to_string(b + 1), 2000 + 100 * b, 12.0f, 3, 2});
        auto* unit = new CVor_SetupTableLine(VOR_LINE_UNIT);
        unit->setNull(0);
        t.addLine(unit);
        t.setPageTo(1, 1);
        QApplication::setActiveWindow(main);
        QApplication::processEvents();
        previous = Vor_SetMenuRunner([this](const CVor_MenuEntries& entries, QMenu&, QPoint) {
            shown = entries;
            ++menus;
            return pick;
        });
    }
    void TearDown() override { Vor_SetMenuRunner(previous); }

    CVEXASetUpView* view() { return dynamic_cast<CVEXASetUpView*>(frame->mainView()->setupView()); }
    CVor_SetupTable& table() { return *doc->setupTable; }
    // The client point of a cell of the current page.
    QPoint cellPoint(int row, int col)
    {
        view()->widget()->repaint();
        CRect r = table().getRect(row, col);
        view()->LPtoDP(r);
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    }
    void rightClick(int row, int col)
    {
        const QPoint p = cellPoint(row, col);
        QTest::mouseClick(view()->widget(), Qt::LeftButton, {}, p);
        QTest::mouseClick(view()->widget(), Qt::RightButton, {}, p);
        QApplication::processEvents();
    }
    int rowOf(CVor_TableBaseLine* line)
    {
        for (int r = 1; r <= int(table().getPageLines().size()); ++r)
            if (table().getLine(r) == line)
                return r;
        return -1;
    }
    CVor_SetupTableLine* line(int index) { return static_cast<CVor_SetupTableLine*>(table().getLines()[index]); }
    const CVor_MenuEntry* entry(UINT id) { return Vor_FindMenuEntry(shown, id); }
};
}

TEST_F(BarListViews, TheWindowMakesTheProgramsViews)
{
    CVEXA_SetUpMainView* mv = frame->mainView();
    EXPECT_TRUE(dynamic_cast<CVEXASetUpView*>(mv->tabView(CVEXA_SetUpMainView::TabSetup)));
    EXPECT_TRUE(dynamic_cast<CVEXASteelJinHuoView*>(mv->tabView(CVEXA_SetUpMainView::TabJinHuo)));
    EXPECT_TRUE(dynamic_cast<CVEXADuanLiaoView*>(mv->tabView(CVEXA_SetUpMainView::TabDuanLiao)));
    EXPECT_TRUE(dynamic_cast<CVEXATableContentsView*>(mv->tabView(CVEXA_SetUpMainView::TabContents)));
}

TEST_F(BarListViews, RightClickOnCellsShowsTheLinesEntries)
{
    const int barRow = rowOf(line(1));
    ASSERT_GT(barRow, 0);
    rightClick(barRow, VOR_COL_LENGTH);
    ASSERT_EQ(menus, 1);
    ASSERT_TRUE(entry(32799));
    EXPECT_FALSE(entry(32799)->checked); // the bars carry typed lengths
    EXPECT_TRUE(entry(57635));          // the clicked row is selected
    EXPECT_TRUE(Vor_FindSubmenu(shown, QStringLiteral("插入")));

    rightClick(rowOf(line(0)), 1);
    EXPECT_TRUE(entry(33777));
    EXPECT_FALSE(entry(32799));

    line(5)->mergeUnitNames = 1;
    line(5)->sameBarsInUnits = 0;
    rightClick(rowOf(line(5)), 1);
    ASSERT_TRUE(entry(32901));
    EXPECT_TRUE(entry(32901)->checked);
    EXPECT_FALSE(entry(32902)->checked);
}

TEST_F(BarListViews, ChosenEntriesActOnTheListAndMarkItModified)
{
    const int barRow = rowOf(line(1));
    doc->SetModifiedFlag(FALSE);
    table().setModified(0);
    pick = 32799;
    rightClick(barRow, VOR_COL_LENGTH);
    EXPECT_EQ(line(1)->steel().isAutoLength(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().isModified());
    rightClick(barRow, VOR_COL_LENGTH);
    EXPECT_EQ(line(1)->steel().isAutoLength(), 0);

    // The unit line's flags record an undo step.
    doc->SetModifiedFlag(FALSE);
    line(5)->mergeUnitNames = 0;
    pick = 32901;
    rightClick(rowOf(line(5)), 1);
    EXPECT_EQ(line(5)->mergeUnitNames, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().CanUndo());
    pick = 0;
    rightClick(rowOf(line(5)), 1);
    EXPECT_TRUE(entry(32901)->checked);
}

TEST_F(BarListViews, RowsTwoThreeAndFiveMoveNothingRowsTwoAndThreeMove)
{
    struct Case
    {
        std::vector<int> rows;
        bool moves;
    } cases[] = {{{2, 3, 5}, false}, {{2, 3}, true}, {{4}, true}};
    for (const Case& c : cases) {
        table().clearSelect();
        for (int r : c.rows)
            table().AddSelect(r, 0);
        const CVor_MenuEntries m = view()->contextMenu();
        EXPECT_EQ(Vor_FindMenuEntry(m, 32810) != nullptr, c.moves);
        EXPECT_EQ(Vor_FindMenuEntry(m, 32811) != nullptr, c.moves);
    }
    table().clearSelect();
    const CVor_MenuEntries none = view()->contextMenu();
    EXPECT_FALSE(Vor_FindMenuEntry(none, 57635));
    EXPECT_FALSE(Vor_FindSubmenu(none, QStringLiteral("设置行高")));
}

TEST_F(BarListViews, F2OpensTheSummaryOptions)
{
    int runs = 0;
    auto saved = CVEXASetUpView::summaryDialogRunner();
    CVEXASetUpView::summaryDialogRunner() = [&](CVEXATotalSetDlg&) {
        ++runs;
        return IDCANCEL;
    };
    auto summaryRows = [this] {
        int n = 0;
        for (CVor_TableBaseLine* l : table().getLines())
            if (static_cast<CVor_SetupTableLine*>(l)->isTextLine() &&
                static_cast<CVor_SetupTableLine*>(l)->GetText(0).Find("汇总结束") >= 0)
                ++n;
        return n;
    };
    view()->widget()->setFocus();
    QTest::keyClick(view()->widget(), Qt::Key_F2);
    EXPECT_EQ(runs, 1);
    // Cancelled: no summary block was written.
    EXPECT_EQ(summaryRows(), 0);
    CVEXASetUpView::summaryDialogRunner() = [&](CVEXATotalSetDlg&) {
        ++runs;
        return IDOK;
    };
    QTest::keyClick(view()->widget(), Qt::Key_F2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(summaryRows(), 1);
    CVEXASetUpView::summaryDialogRunner() = saved;
}

TEST_F(BarListViews, TagCountPromptStoresTheCount)
{
    auto saved = CVEXASetUpView::numberDialogRunner();
    CString prompt;
    int offered = -1, answer = 3, result = IDOK;
    CVEXASetUpView::numberDialogRunner() = [&](CVEXAEDITNumDlg& dlg) {
        prompt = dlg.m_strPrompt;
        offered = dlg.m_nValue;
        dlg.m_nValue = answer;
        return result;
    };
    table().setCurRow(rowOf(line(2)));
    table().AddSelect(rowOf(line(2)), 1);
    doc->SetModifiedFlag(FALSE);
    view()->ExecuteCommand(33791);
    EXPECT_EQ(prompt, CString("输入此钢筋需要生成的料牌数量"));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(line(2)->steel().getLiaopaiNum(), 3u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().CanUndo());

    struct Case
    {
        int answer, result;
        unsigned stored;
    } cases[] = {{5, IDCANCEL, 3}, {7, IDOK, 7}, {2, IDCANCEL, 7}};
    for (const Case& c : cases) {
        answer = c.answer;
        result = c.result;
        view()->ExecuteCommand(33791);
        EXPECT_EQ(line(2)->steel().getLiaopaiNum(), c.stored) << c.answer;
    }
    // Not a bar line: no prompt.
    offered = -1;
    table().setCurRow(rowOf(line(0)));
    view()->ExecuteCommand(33791);
    EXPECT_EQ(offered, -1);
    CVEXASetUpView::numberDialogRunner() = saved;
}

TEST_F(BarListViews, PreviousPageEnabledOnPageOneOnlyWithACover)
{
    auto enabled = [this](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        view()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.m_bEnabled != FALSE;
    };
    struct Case
    {
        int cover, page;
        bool prev, first, next, del;
    } cases[] = {{1, 1, true, false, false, false}, {0, 1, false, false, false, false}};
    for (const Case& c : cases) {
        table().setFengmian(c.cover);
        table().setPageTo(c.page, 1);
        EXPECT_EQ(enabled(32793), c.prev) << c.cover;
        EXPECT_EQ(enabled(32795), c.first);
        EXPECT_EQ(enabled(32794), c.next);
        EXPECT_EQ(enabled(32798), c.del);
    }
    table().setFengmian(0);
    table().addPage();
    table().setPageTo(1, 1);
    EXPECT_TRUE(enabled(32794));
    EXPECT_TRUE(enabled(32796));
    EXPECT_TRUE(enabled(32798));
    EXPECT_FALSE(enabled(32793));
    table().setPageTo(2, 1);
    EXPECT_TRUE(enabled(32793));
    EXPECT_TRUE(enabled(32795));
    EXPECT_FALSE(enabled(32796));
    EXPECT_TRUE(enabled(33033));
}

TEST_F(BarListViews, ZoomAndPageBoxesFollowTheView)
{
    table().setScale(0.8);
    view()->SendMessage(WM_USER + 5);
    EXPECT_EQ(app.mainFrame()->zoomBox()->currentText(), QStringLiteral("80%"));
    table().addPage();
    table().setPageTo(2, 1);
    view()->SendMessage(WM_USER + 17);
    EXPECT_EQ(app.mainFrame()->pageBox()->currentText(), QStringLiteral("2"));
}

TEST_F(BarListViews, CoverMenuAndSheetViewMenus)
{
    table().setFengmian(1);
    table().setPageTo(0, 1);
    const CVor_MenuEntries cover = view()->contextMenu();
    EXPECT_TRUE(Vor_FindMenuEntry(cover, 32786));
    EXPECT_FALSE(Vor_FindSubmenu(cover, QStringLiteral("钢筋编号")));

    // The contents tab: page entries and print only, shown by a right click.
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CVEXA_SetUpMainView::TabContents).center());
    QApplication::processEvents();
    CVor_TableViewBase* contents = mv->tabView(CVEXA_SetUpMainView::TabContents);
    QTest::mouseClick(contents->widget(), Qt::RightButton, {}, QPoint(50, 50));
    ASSERT_EQ(menus, 1);
    const std::vector<UINT> ids = Vor_MenuIds(shown);
    EXPECT_EQ(ids.back(), 57607u);
}

TEST_F(BarListViews, TagLayoutFiveByTwoRebuildsTheTags)
{
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CVEXA_SetUpMainView::TabLiaoPai).center());
    QApplication::processEvents();
    auto* tags = dynamic_cast<CVEXALiaoPaiView*>(mv->tabView(CVEXA_SetUpMainView::TabLiaoPai));
    ASSERT_TRUE(tags);
    ASSERT_EQ(frame->GetActiveView(), tags);
    doc->SetModifiedFlag(FALSE);
    pick = 32982;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    EXPECT_EQ(table().getLiaoPaiDirect(), 5u);
    EXPECT_EQ(doc->liaoPaiTable->getLiaoPaiDerect(), 5u);
    EXPECT_EQ(doc->liaoPaiTable->getRowNum(), 10);
    EXPECT_GT(doc->liaoPaiTable->getStore().size(), 0u);
    EXPECT_TRUE(doc->IsModified());
    pick = 0;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    std::vector<UINT> ticks;
    for (UINT id : {32875u, 32876u, 32888u, 32976u, 32977u, 32982u, 32983u, 32984u})
        if (entry(id) && entry(id)->checked)
            ticks.push_back(id);
    EXPECT_EQ(ticks, std::vector<UINT>{32982});

    // Long to short, then by member name: only the member-name order is ticked.
    for (UINT order : {32954u, 33021u}) {
        pick = order;
        QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    }
    pick = 0;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    ticks.clear();
    for (UINT id : {33021u, 32941u, 32942u, 32954u, 32955u})
        if (entry(id)->checked)
            ticks.push_back(id);
    EXPECT_EQ(ticks, std::vector<UINT>{33021});

    // The merge option acts from the view's menu only; from elsewhere the number goes on.
    const int merge = table().getLiaoPaiGuibing();
    tags->ExecuteCommand(32911);
    EXPECT_EQ(table().getLiaoPaiGuibing(), merge);
    pick = 32911;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    EXPECT_EQ(table().getLiaoPaiGuibing(), merge ? 0 : 1);
}

TEST_F(BarListViews, SortTabLengthOrderAndMemberScope)
{
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CVEXA_SetUpMainView::TabSort).center());
    QApplication::processEvents();
    auto* sorted = dynamic_cast<CVEXASortTableView*>(mv->tabView(CVEXA_SetUpMainView::TabSort));
    ASSERT_TRUE(sorted);
    for (UINT c : {32961u, 32955u}) {
        pick = c;
        QTest::mouseClick(sorted->widget(), Qt::RightButton, {}, QPoint(60, 60));
    }
    EXPECT_EQ(table().getSortOrderLen(), 1u);
    EXPECT_EQ(doc->sortTable->m_rules.m_sortLen, 1u);
    pick = 0;
    QTest::mouseClick(sorted->widget(), Qt::RightButton, {}, QPoint(60, 60));
    EXPECT_TRUE(entry(32955)->checked);
    EXPECT_FALSE(entry(32961)->checked);
    EXPECT_FALSE(entry(32954)->checked);
}

TEST_F(BarListViews, DoubleClickOnAPurchaseFieldOpensTheHeaderDialog)
{
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CVEXA_SetUpMainView::TabJinHuo).center());
    QApplication::processEvents();
    CVor_TableViewBase* view = mv->tabView(CVEXA_SetUpMainView::TabJinHuo);
    view->widget()->repaint();
    CVor_TableBase* t = view->getTable();
    ASSERT_TRUE(t);
    const CVor_Variable* drawn = t->getDrawnField(VOR_FIELD_FOOTLEFT);
    ASSERT_NE(drawn, nullptr);
    CVor_Variable outline;
    outline.set(drawn);
    CRect box;
    outline.LocateRect(box);
    CRect pt(box.CenterPoint(), box.CenterPoint());
    view->LPtoDP(pt);
    int edits = 0;
    auto saved = CVEXASetUpDoc::setHeaderEditor([&](CString(&)[8]) {
        ++edits;
        return false;
    });
    QTest::mouseDClick(view->widget(), Qt::LeftButton, {}, QPoint(pt.left, pt.top));
    QApplication::processEvents();
    EXPECT_EQ(edits, 1);
    // Outside the fields: no dialog.
    QTest::mouseDClick(view->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(edits, 1);
    CVEXASetUpDoc::setHeaderEditor(saved);
}
