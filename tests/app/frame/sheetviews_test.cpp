// The processing list's views, the bar tag view and the quantity list's views, each over real
// tables in a window of its own: right clicks show the menus, chosen entries act on the lists, and
// the processing sheet is rebuilt only when what it shows changed.
#include "barlist_test_util.h"
#include "derived/sorttabrix.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "processviews.h"
#include "quantity/sltable.h"
#include "quantityviews.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "tagview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Records the menus shown and answers the scripted command.
struct MenuScript
{
    // Holds the entries of the last menu shown. When a click brings up no menu, the entries of the
    // one before stay here, so a test for "no menu" looks at menus instead.
    CVor_MenuEntries shown;
    int menus = 0;
    // Stays in force for later menus until a test changes it. Tests set it to 0 when they want to
    // read a menu without running a command.
    UINT pick = 0;
    CVor_MenuRunner previous;
    MenuScript()
    {
        // The runner captures this, so the object has to stay where it was built for as long as
        // the runner is installed.
        previous = Vor_SetMenuRunner([this](const CVor_MenuEntries& entries, QMenu&, QPoint) {
            shown = entries;
            ++menus;
            return pick;
        });
    }
    // Without this a later menu would call a runner whose captured object is gone.
    ~MenuScript() { Vor_SetMenuRunner(previous); }
    const CVor_MenuEntry* entry(UINT id) const { return Vor_FindMenuEntry(shown, id); }
    // The result follows the order of the ids asked for, not the order in the menu. An id that the
    // menu lacks is skipped just like an unticked one.
    std::vector<UINT> ticked(std::initializer_list<UINT> ids) const
    {
        std::vector<UINT> out;
        for (UINT id : ids)
            if (const CVor_MenuEntry* e = entry(id); e && e->checked)
                out.push_back(id);
        return out;
    }
};

// Automatic length starts at 0, which the cut length test relies on, and the line is marked as not
// null because firstBarRow passes over null lines.
CVor_ProcessSteel processBar(const char* number, int length, int count, float dn = 16.0f)
{
    CVor_ProcessSteel b;
    b.setRecordId(barlisttest::shape(1, 1));
    b.setSteel(3, dn, 0);
    b.setAutoLength(0);
    b.setLength(length);
    b.setNum(count);
    b.setSteelId(CString(number));
    b.setNull(0);
    return b;
}

// Builds one member, KL1, with four bars under it. The first page is made current last, since
// firstBarRow and clickCell work on the current page.
void fillProcess(CVor_ProcessTable& t)
{
    auto* e = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
    e->setEle(CString("KL1"));
    e->setSteelNull(1);
    e->setNull(0);
    t.addLine(e);
    const char* numbers[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) {
        // For i = 3 this gives number 4, length 2500, count 5 and diameter 10; for i = 0 it gives
        // number 1, length 2000, count 2 and diameter 16.
        CVor_ProcessSteel b = processBar(numbers[i], 2000 + 500 * (i % 2), 2 + i, i < 2 ? 16.0f : 10.0f);
        t.Add(&b);
    }
    t.regenData();
    t.setPageTo(1, 1);
}

// A view made as a window of its own over a table.
template <class View>
std::unique_ptr<View> makeView(CVor_TableBase* table, CDocument* doc = nullptr)
{
    auto view = std::make_unique<View>();
    EXPECT_TRUE(view->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 1400, 1000), nullptr, 1));
    view->widget()->resize(1400, 1000);
    view->widget()->show();
    // Clicks and repaints need a window that is really on the screen. A failure is recorded here,
    // but the view is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view->widget()));
    // Tests that pass a document take it off again with SetDocument(nullptr) as their last step,
    // while view and document both still exist.
    if (doc)
        view->SetDocument(doc);
    // The view is given a bare pointer, so callers declare the table before the view; the view is
    // then destroyed first.
    view->setTable(table);
    return view;
}

// The script is the first member, so the scripted menu runner is in place before the document and
// the list exist and is taken out after they are gone.
struct Sheets : ::testing::Test
{
    MenuScript script;
    CDocument doc;
    CVor_ProcessTable list;

    void SetUp() override { fillProcess(list); }
    // Takes a point in widget pixels. Pending events are run after the click, so whatever the
    // click posted has been handled before the test looks at the result.
    template <class View>
    void rightClick(View& view, QPoint p)
    {
        QTest::mouseClick(view.widget(), Qt::RightButton, {}, p);
        QApplication::processEvents();
    }
    // A left then a right click in the middle of a cell of the list's current page.
    template <class View>
    void clickCell(View& view, CVor_TableBase& t, int row, int col)
    {
        // repaint() paints at once, so any work done while painting is finished before the cell's
        // place is read.
        view.widget()->repaint();
        CRect r = t.getRect(row, col);
        // The table gives the cell in logical units, while the mouse events need device pixels.
        view.LPtoDP(r);
        const CPoint c = r.CenterPoint();
        // The left click selects the cell first, because the right click menu depends on the
        // selection.
        QTest::mouseClick(view.widget(), Qt::LeftButton, {}, QPoint(c.x, c.y));
        rightClick(view, QPoint(c.x, c.y));
    }
    // Rows count from 1 up to and including the number of page lines. Member lines and null lines
    // are passed over, and -1 means the page has no filled bar, so callers check for a row above
    // 0.
    int firstBarRow(CVor_TableBase& t)
    {
        for (int r = 1; r <= int(t.getPageLines().size()); ++r)
            if (t.getLine(r) && t.getLine(r)->isSteelLine() && !t.getLine(r)->isNull())
                return r;
        return -1;
    }
};
}

TEST_F(Sheets, DetailViewCutLengthEntrySwitchesTheBarsLength)
{
    auto view = makeView<CVEXAProcessView>(&list, &doc);
    const int row = firstBarRow(list);
    ASSERT_GT(row, 0);
    CVor_Armix* bar = list.getLine(row)->getSteel();
    ASSERT_TRUE(bar);
    // The pick is still 0, so this click only reads the menu: the length entry comes first and is
    // unticked because the bar starts with automatic length 0.
    clickCell(*view, list, row, 4);
    ASSERT_EQ(script.menus, 1);
    EXPECT_EQ(Vor_MenuIds(script.shown).front(), 32799u);
    EXPECT_FALSE(script.entry(32799)->checked);
    // One page: neither page entries nor page deletion.
    EXPECT_FALSE(script.entry(32794));
    EXPECT_FALSE(script.entry(32798));

    // Cleared so that the flag found set below must come from the command, not from filling the
    // list.
    doc.SetModifiedFlag(FALSE);
    const unsigned long long changes = list.changeCount();
    script.pick = 32799;
    clickCell(*view, list, row, 4);
    EXPECT_EQ(bar->isAutoLength(), 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_GT(list.changeCount(), changes);
    // The same entry is still picked, so it runs a second time and the bar goes from 0 to 1 and
    // back to 0.
    clickCell(*view, list, row, 4);
    EXPECT_EQ(bar->isAutoLength(), 0);

    // Another column: no length entry.
    script.pick = 0;
    clickCell(*view, list, row, 2);
    EXPECT_FALSE(script.entry(32799));
    view->SetDocument(nullptr);
}

TEST_F(Sheets, DetailViewWithoutSelectionShowsNothing)
{
    auto view = makeView<CVEXAProcessView>(&list, &doc);
    list.clearSelect();
    rightClick(*view, QPoint(5, 5));
    // The counter is checked rather than the entries, as it tells a menu that never opened from
    // one that opened empty.
    EXPECT_EQ(script.menus, 0);
    // Rows 2, 3 and 5 are no run: no moving; rows 2 and 3 are.
    for (const auto& [rows, moves] : std::vector<std::pair<std::vector<int>, bool>>{{{2, 3, 5}, false}, {{2, 3}, true}}) {
        // Without clearing, row 5 of the first round would still be selected in the second and
        // rows 2 and 3 would again be no run.
        list.clearSelect();
        for (int r : rows)
            list.AddSelect(r, 0);
        // Asks the view for its entries directly, without a click, which could change the
        // selection just set up.
        const CVor_MenuEntries m = view->contextMenu();
        EXPECT_EQ(Vor_FindMenuEntry(m, 32810) != nullptr, moves);
        EXPECT_EQ(Vor_FindMenuEntry(m, 32811) != nullptr, moves);
    }
    view->SetDocument(nullptr);
}

// Each step makes a change and then repaints, as the rebuild is seen at painting. The count goes 1
// for the first paint, 2 after the inserted row, 3 after the new order and 4 after the change of
// list, with repaints in between that must not add to it.
TEST_F(Sheets, ProcessingSheetIsRebuiltOnlyWhenItsListChanged)
{
    CVor_ProcessListTable sheet;
    auto view = makeView<CVEXAProcessListView>(&sheet, &doc);
    view->setDetailList(&list);
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 1);
    EXPECT_GT(sheet.getLineCount(), 0);
    view->widget()->repaint();
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 1);

    // An edit of the list (an undo step), a new order and a new totals flag each rebuild it once.
    list.AddSelect(2, 1);
    list.InsertRow();
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 2);
    view->ExecuteCommand(32941);
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 3);
    // Read after the repaint, so it shows that the rebuild carried the order over from the list to
    // the sheet.
    EXPECT_EQ(sheet.getSortOrder(), 0u);
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 3);
    // Another list replaces the first.
    CVor_ProcessTable other;
    fillProcess(other);
    // Nothing edits the second list after it is filled, so the fourth rebuild comes from the
    // switch itself.
    view->setDetailList(&other);
    view->widget()->repaint();
    EXPECT_EQ(view->rebuildCount(), 4);
    view->SetDocument(nullptr);
}

TEST_F(Sheets, SheetTotalsAndOrderFromItsMenu)
{
    CVor_ProcessListTable sheet;
    auto view = makeView<CVEXAProcessListView>(&sheet, &doc);
    view->setDetailList(&list);
    // Known starting values, order 1 and flags 0, let the checks show that 32944 flips the totals
    // flag from 0 to 1 and back while the order stays at 1.
    list.sortUp();
    list.setStateFlags(0);
    script.pick = 32944;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(list.getSortOrder(), 1u);
    EXPECT_EQ(list.getStateFlags(), 1u);
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(list.getStateFlags(), 0u);
    EXPECT_EQ(list.getSortOrder(), 1u);
    EXPECT_TRUE(doc.IsModified());

    // 32943 reaches the sheet only from its own menu.
    view->ExecuteCommand(32943);
    EXPECT_EQ(list.getSortOrder(), 1u);
    script.pick = 32943;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(list.getSortOrder(), 2u);
    script.pick = 0;
    // A fresh menu is needed to see the tick: the entries recorded by the click before were made
    // while the order was still 1.
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(script.ticked({32941, 32942, 32943}), std::vector<UINT>{32943});
    view->SetDocument(nullptr);
}

TEST_F(Sheets, ProcessingTagsThreeByFourKeepTheirLayoutThroughAFile)
{
    CVor_LiaoPaiTable tags;
    auto view = makeView<CVEXALiaoPaiView>(&tags, &doc);
    view->setProcessList(&list);
    // A type other than 0 is set so that the end of the test can tell what a file keeps: the
    // layout comes back as 7, the type as 0.
    list.setLiaoPaiType(2);
    script.pick = 32984;
    rightClick(*view, QPoint(40, 40));
    // The tag sheet's own layout is checked after a paint; three by four gives the 12 expected
    // from getRowNum.
    view->widget()->repaint();
    EXPECT_EQ(list.getLiaoPaiDirect(), 7u);
    EXPECT_EQ(tags.getLiaoPaiDerect(), 7u);
    EXPECT_EQ(tags.getRowNum(), 12);
    EXPECT_TRUE(doc.IsModified());
    script.pick = 0;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(script.ticked({32875, 32876, 32888, 32976, 32977, 32982, 32983, 32984}), std::vector<UINT>{32984});
    // The bar list options are shown ticked; the order entries change nothing here.
    EXPECT_TRUE(script.entry(32911)->checked);
    EXPECT_TRUE(script.entry(32913)->checked);
    // Remembered before the two order entries are picked, since the test compares with the value
    // found, whatever it is.
    const unsigned d = tags.getRules().m_sortDN;
    for (UINT order : {32941u, 33021u}) {
        script.pick = order;
        rightClick(*view, QPoint(40, 40));
    }
    EXPECT_EQ(tags.getRules().m_sortDN, d);
    EXPECT_EQ(list.getLiaopaiType(), 2u);

    QTemporaryDir dir;
    const CString path = Vor_FromQString(dir.filePath(QStringLiteral("tags.jgd")));
    // The list is saved, not the tag sheet, because the chosen layout is stored with the list.
    ASSERT_TRUE(list.SaveFile(path));
    // A new table has never seen the command, so the layout it reports must have been read from
    // the file.
    CVor_ProcessTable reopened;
    ASSERT_TRUE(reopened.OpenFile(path));
    EXPECT_EQ(reopened.getLiaoPaiDirect(), 7u);
    EXPECT_EQ(reopened.getLiaopaiType(), 0u);
    view->SetDocument(nullptr);
}

TEST_F(Sheets, QuantitySortViewKeepsTheLengthOrderOnBothTables)
{
    CVor_SLTable sl;
    CVor_SortTabrix sorted;
    auto view = makeView<CVEXASortTableView>(&sorted, &doc);
    // The view learns through this function which tables its commands act on. It captures both
    // tables by reference, so they are declared before the view and outlive it.
    view->hostFinder = [&] {
        CVEXASheetHost h;
        h.kind = CVEXASheetHost::Quantity;
        h.mainTable = &sl;
        h.sortList = &sorted;
        return h;
    };
    // The second length order replaces the first, so just 32955 may be ticked afterwards.
    for (UINT c : {32961u, 32955u}) {
        script.pick = c;
        rightClick(*view, QPoint(40, 40));
    }
    script.pick = 0;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(script.ticked({32954, 32955, 32961}), std::vector<UINT>{32955});
    // The order has to reach both tables. SortSteel below refills the sorted list by the rules of
    // the quantity list, so an order set on the sorted list alone would be lost there.
    EXPECT_EQ(sl.getSortOrderLen(), 1u);
    EXPECT_EQ(sorted.m_rules.m_sortLen, 1u);
    EXPECT_TRUE(doc.IsModified());
    // A later rebuild of the sorted list from the list's rules keeps the order.
    sl.SortSteel(&sorted);
    EXPECT_EQ(sorted.m_rules.m_sortLen, 1u);

    // Merge display and bend count act on the sorted list.
    script.pick = 33013;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(sorted.m_rules.m_guibingShow, 0);
    // The merge setting is expected in the quantity list's sort rules as well, not just in the
    // sorted list.
    EXPECT_EQ(sl.getSortRules().m_guibingShow, 0);
    script.pick = 33024;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(sorted.m_rules.m_sortZheShu, 1u);
    view->SetDocument(nullptr);
}

TEST_F(Sheets, QuantitySummaryOrderTicksAtOnceAndMemberScopeDoesNothing)
{
    CVor_SLTable sl;
    CVor_SLSumaryTable summary;
    auto view = makeView<CVEXASLSummaryView>(&summary, &doc);
    // This host names no sorted list, so the order command has just the main table to act on.
    view->hostFinder = [&] {
        CVEXASheetHost h;
        h.kind = CVEXASheetHost::Quantity;
        h.mainTable = &sl;
        return h;
    };
    script.pick = 32942;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(sl.getSortOrder(), 1u);
    script.pick = 0;
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(script.ticked({32941, 32942}), std::vector<UINT>{32942});
    // Taken before the command, so the check holds for whatever number of lines the summary has.
    const size_t lines = summary.getLines().size();
    view->ExecuteCommand(33018);
    EXPECT_EQ(summary.getLines().size(), lines);
    // Outside a known list the order counts as large to small.
    view->hostFinder = nullptr;
    // The quantity list still has order 1, yet the tick moves to 32941, because without a finder
    // the view cannot reach that list.
    rightClick(*view, QPoint(40, 40));
    EXPECT_EQ(script.ticked({32941, 32942}), std::vector<UINT>{32941});
    view->SetDocument(nullptr);
}

TEST_F(Sheets, QuantityDetailMenuAndNumberingWithinMembers)
{
    CVor_SLTable sl;
    sl.clearnAllLineOnly();
    // Two members with three bars each, of lengths 3000, 3000 and 2000, so every member holds one
    // pair of equal bars and one that differs.
    for (int m = 0; m < 2; ++m) {
        auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
        element->setNull(0);
        element->setElement(CString(m ? "KL2" : "KL1"));
        sl.addLine(element);
        for (int i = 0; i < 3; ++i) {
            CVor_Steel bar;
            barlisttest::makeBar(bar, {"", i == 2 ? 2000 : 3000, 16.0f, 3, 2});
            sl.Add(&bar);
        }
    }
    sl.setPageTo(1, 1);
    auto view = makeView<CVEXASLView>(&sl, &doc);
    // With nothing selected this view still shows a menu, unlike the processing detail view, but
    // the insert submenu is left out.
    sl.clearSelect();
    rightClick(*view, QPoint(40, 40));
    ASSERT_EQ(script.menus, 1);
    EXPECT_FALSE(script.entry(57635));
    EXPECT_FALSE(Vor_FindSubmenu(script.shown, QStringLiteral("插入")));
    EXPECT_TRUE(Vor_FindSubmenu(script.shown, QStringLiteral("钢筋编号")));

    // The two bars of 3000 share number 1 and the bar of 2000 gets 2. Numbering starts again at 1
    // in KL2, even though its bars equal those of KL1.
    view->ExecuteCommand(32882);
    std::vector<std::string> numbers;
    for (CVor_TableBaseLine* l : sl.getLines())
        if (l->isSteelLine() && !l->isNull() && l->getSteel())
            numbers.push_back(l->getSteel()->getSteelId().GetString());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1", "2", "1", "1", "2"}));
    view->SetDocument(nullptr);
}

TEST(ZoomBox, DetailViewsShowTheirZoomTheSheetsDoNot)
{
    CMykorvoApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QComboBox* box = app.mainFrame()->zoomBox();
    CVor_ProcessTable list;
    fillProcess(list);
    list.setScale(0.8);
    auto detail = makeView<CVEXAProcessView>(&list);
    // A value that none of the views has, so the 80% below can only come from the detail view's
    // message.
    box->setEditText(QStringLiteral("100%"));
    detail->SendMessage(WM_USER + 5);
    EXPECT_EQ(box->currentText(), QStringLiteral("80%"));
    CVor_ProcessListTable sheet;
    sheet.setScale(0.5);
    auto sheetView = makeView<CVEXAProcessListView>(&sheet);
    // The sheet's scale of 0.5 would read 50%; the box has to keep the 80% of the detail view.
    sheetView->SendMessage(WM_USER + 5);
    EXPECT_EQ(box->currentText(), QStringLiteral("80%"));
    CVor_SLTable sl;
    sl.setScale(1.25);
    auto slView = makeView<CVEXASLView>(&sl);
    // The box changes again for a detail view, which shows that the sheet left it alone and that
    // it had not merely stopped following.
    slView->SendMessage(WM_USER + 5);
    EXPECT_EQ(box->currentText(), QStringLiteral("125%"));
}
