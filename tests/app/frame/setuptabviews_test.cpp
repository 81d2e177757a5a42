// The bar list window's own tab views as a user meets them: right clicks open the menus built for
// the row under the pointer, chosen entries act on the list, F2 opens the summary options, the tag
// count prompt, and the enabling of the page commands.
#include "barlist_test_util.h"
#include "backends.h"
#include "armix.h"
#include "codec.h"
#include "tabletest_util.h"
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
#include "contents.h"
#include "derived/jinhuotable.h"
#include "derived/sorttabrix.h"
#include "process/liaopaitable.h"
#include "quantity/sltable.h"
#include "variable.h"
#include "searchdlg.h"
#include "tableeditdlg.h"
#include "SetrixInfo.h"
#include "jobstop.h"
#include "odl_api.h"
#include "optimizeclient.h"
#include "derived/youhuatable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <map>

using namespace barlisttest;

namespace {
// Works the tabs of a bar list window through mouse clicks, key events and command numbers, over a
// small list of one member, four bars and a unit line. A replaced menu runner keeps the entries of
// the last context menu in `shown` and returns `pick` as the user's choice, so no menu waits for
// input. Chosen commands travel from the view to the table and on to the document, and the tests
// check the line, the derived sheet and the modified flags. Other dialogs are answered by swapped
// runner functions or by a timer that clicks inside the modal loop. Those hooks live outside the
// fixture, so a test that swaps a dialog runner puts the old one back.
struct BarListViews : ::testing::Test
{
    CMykorvoApp app;
    CVEXASetUpDoc* doc = nullptr;
    CVEXASetUpFrame* frame = nullptr;
    // What the last menu showed, and the command the "user" picks from it.
    CVor_MenuEntries shown;
    // Lets a test tell that a menu really opened, since `shown` keeps its old content when none
    // does.
    int menus = 0;
    // 0 means the menu is closed without a choice; a test then reads the entries and ticks without
    // changing anything.
    UINT pick = 0;
    // The menu runner that was installed before SetUp, handed back by Vor_SetMenuRunner and
    // reinstalled in TearDown.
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
        // Fixes the positions the tests use through line(): index 0 is the member, 1 to 4 are its
        // bars and 5 is the unit line added below.
        addElement(t, "KL1", 2);
        for (int b = 0; b < 4; ++b)
            addBar(t, {std::to_string(b + 1), 2000 + 100 * b, 12.0f, 3, 2});
        auto* unit = new CVor_SetupTableLine(VOR_LINE_UNIT);
        // Marks the line as holding something; lines that are still null are the empty ones that
        // fill up a page.
        unit->setNull(0);
        t.addLine(unit);
        t.setPageTo(1, 1);
        QApplication::setActiveWindow(main);
        QApplication::processEvents();
        // The lambda holds `this`, so it must not stay installed once the fixture is gone.
        previous = Vor_SetMenuRunner([this](const CVor_MenuEntries& entries, QMenu&, QPoint) {
            // Copied, so that the tests can read the entries after the menu has closed.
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
        // Drawn at once, so that the cell's rectangle is taken from a page laid out with the
        // current lines and scale.
        view()->widget()->repaint();
        CRect r = table().getRect(row, col);
        // The table gives the rectangle in logical units and the mouse events need widget pixels.
        view()->LPtoDP(r);
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    }
    void rightClick(int row, int col)
    {
        const QPoint p = cellPoint(row, col);
        // The left click comes first to select the row and make it current, because the menu is
        // built from the selection.
        QTest::mouseClick(view()->widget(), Qt::LeftButton, {}, p);
        QTest::mouseClick(view()->widget(), Qt::RightButton, {}, p);
        QApplication::processEvents();
    }
    int rowOf(CVor_TableBaseLine* line)
    {
        // Rows count from 1 within the current page, while line() counts from 0 over the whole
        // list. On the first page line(2) is therefore row 3. A line that is on another page gives
        // -1.
        for (int r = 1; r <= int(table().getPageLines().size()); ++r)
            if (table().getLine(r) == line)
                return r;
        return -1;
    }
    CVor_SetupTableLine* line(int index) { return static_cast<CVor_SetupTableLine*>(table().getLines()[index]); }
    // Null when the last menu had no such entry, so a test checks it before reading a tick.
    const CVor_MenuEntry* entry(UINT id) { return Vor_FindMenuEntry(shown, id); }
};
}

// Each cast gives null if the window made a view of another class, and the check then fails.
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
    // The left click inside rightClick must not open a menu, so one call means one menu.
    ASSERT_EQ(menus, 1);
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_TRUE(entry(32799));
    EXPECT_FALSE(entry(32799)->checked); // the bars carry typed lengths
    EXPECT_TRUE(entry(57635));          // the clicked row is selected
    EXPECT_TRUE(Vor_FindSubmenu(shown, QStringLiteral("插入")));

    // A member row gets its own entries: 33777 appears and the bar entry 32799 is gone.
    rightClick(rowOf(line(0)), 1);
    EXPECT_TRUE(entry(33777));
    EXPECT_FALSE(entry(32799));

    // One flag is set and the other cleared directly in the line, so that the two ticks have to
    // differ and neither can pass by a default.
    line(5)->ex().mergeUnitNames = 1;
    line(5)->ex().sameBarsInUnits = 0;
    rightClick(rowOf(line(5)), 1);
    ASSERT_TRUE(entry(32901));
    EXPECT_TRUE(entry(32901)->checked);
    EXPECT_FALSE(entry(32902)->checked);
}

TEST_F(BarListViews, ChosenEntriesActOnTheListAndMarkItModified)
{
    const int barRow = rowOf(line(1));
    doc->SetModifiedFlag(FALSE);
    // The document's flag and the table's flag are separate; both start clear so that the chosen
    // entry has to raise each of them.
    table().setModified(0);
    pick = 32799;
    rightClick(barRow, VOR_COL_LENGTH);
    EXPECT_EQ(line(1)->steel().isAutoLength(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().isModified());
    // The same entry chosen again takes the value back, 0 to 1 and then to 0, which shows that it
    // toggles.
    rightClick(barRow, VOR_COL_LENGTH);
    EXPECT_EQ(line(1)->steel().isAutoLength(), 0);

    // The unit line's flags record an undo step.
    doc->SetModifiedFlag(FALSE);
    line(5)->ex().mergeUnitNames = 0;
    pick = 32901;
    rightClick(rowOf(line(5)), 1);
    EXPECT_EQ(line(5)->ex().mergeUnitNames, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().CanUndo());
    // Opens the menu once more with no choice, just to read the tick.
    pick = 0;
    rightClick(rowOf(line(5)), 1);
    EXPECT_TRUE(entry(32901)->checked);
}

TEST_F(BarListViews, RowsTwoThreeAndFiveMoveNothingRowsTwoAndThreeMove)
{
    // Moving needs one unbroken block of rows: 2, 3 and 5 have a gap and get no move entries, 2
    // and 3 are neighbours and get both, and a single row is a block by itself.
    struct Case
    {
        std::vector<int> rows;
        bool moves;
    } cases[] = {{{2, 3, 5}, false}, {{2, 3}, true}, {{4}, true}};
    for (const Case& c : cases) {
        table().clearSelect();
        for (int r : c.rows)
            table().AddSelect(r, 0);
        // Built directly from the selection, without a mouse click that would replace the selected
        // rows.
        const CVor_MenuEntries m = view()->contextMenu();
        EXPECT_EQ(Vor_FindMenuEntry(m, 32810) != nullptr, c.moves);
        EXPECT_EQ(Vor_FindMenuEntry(m, 32811) != nullptr, c.moves);
    }
    // With nothing selected, the entries that act on rows have to disappear altogether.
    table().clearSelect();
    const CVor_MenuEntries none = view()->contextMenu();
    EXPECT_FALSE(Vor_FindMenuEntry(none, 57635));
    EXPECT_FALSE(Vor_FindSubmenu(none, QStringLiteral("设置行高")));
}

TEST_F(BarListViews, F2OpensTheSummaryOptions)
{
    int runs = 0;
    auto saved = CVEXASetUpView::summaryDialogRunner();
    // Stands in for the modal dialog: it counts the call and returns the button, so the key press
    // does not block.
    CVEXASetUpView::summaryDialogRunner() = [&](CVEXATotalSetDlg&) {
        ++runs;
        return IDCANCEL;
    };
    // Counts text lines holding the mark "汇总结束" (end of summary), which closes a block. One such
    // line means one summary block was written.
    auto summaryRows = [this] {
        int n = 0;
        for (CVor_TableBaseLine* l : table().getLines())
            if (static_cast<CVor_SetupTableLine*>(l)->isTextLine() &&
                static_cast<CVor_SetupTableLine*>(l)->GetText(0).Find("汇总结束") >= 0)
                ++n;
        return n;
    };
    // Keys are handled by the view, so it takes the focus first.
    view()->widget()->setFocus();
    QTest::keyClick(view()->widget(), Qt::Key_F2);
    EXPECT_EQ(runs, 1);
    // Cancelled: no summary block was written.
    EXPECT_EQ(summaryRows(), 0);
    // The same dialog accepted with its own starting options, since the runner changes nothing in
    // it.
    CVEXASetUpView::summaryDialogRunner() = [&](CVEXATotalSetDlg&) {
        ++runs;
        return IDOK;
    };
    QTest::keyClick(view()->widget(), Qt::Key_F2);
    EXPECT_EQ(runs, 2);
    // Exactly one block: the cancelled run before it left nothing behind.
    EXPECT_EQ(summaryRows(), 1);
    CVEXASetUpView::summaryDialogRunner() = saved;
}

TEST_F(BarListViews, TagCountPromptStoresTheCount)
{
    auto saved = CVEXASetUpView::numberDialogRunner();
    CString prompt;
    // Captured by reference in the runner, so changing `answer` or `result` changes what the next
    // prompt gets.
    int offered = -1, answer = 3, result = IDOK;
    CVEXASetUpView::numberDialogRunner() = [&](CVEXAEDITNumDlg& dlg) {
        prompt = dlg.m_strPrompt;
        offered = dlg.m_nValue;
        // Written even when the prompt is then cancelled, so that a command ignoring the returned
        // button would store a wrong count.
        dlg.m_nValue = answer;
        return result;
    };
    // The bar is made both current and selected, the state a click on its row would leave.
    table().setCurRow(rowOf(line(2)));
    table().AddSelect(rowOf(line(2)), 1);
    doc->SetModifiedFlag(FALSE);
    view()->ExecuteCommand(33791);
    EXPECT_EQ(prompt, CString("输入此钢筋需要生成的料牌数量"));
    // The bar has had no count set, so the prompt has to offer 1.
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(line(2)->steel().getLiaopaiNum(), 3u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(table().CanUndo());

    // The cases carry on from the stored 3: cancelling with 5 keeps 3, accepting 7 stores it, and
    // cancelling with 2 keeps 7.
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
    // A member line is current now. `offered` was set to -1, a value that stays only if the runner
    // is not called.
    table().setCurRow(rowOf(line(0)));
    view()->ExecuteCommand(33791);
    EXPECT_EQ(offered, -1);
    CVEXASetUpView::numberDialogRunner() = saved;
}

TEST_F(BarListViews, PreviousPageEnabledOnPageOneOnlyWithACover)
{
    // Sends the update request that a menu or toolbar sends for its items and reads back whether
    // the command ended up enabled.
    auto enabled = [this](UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        view()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.m_bEnabled != FALSE;
    };
    // The list has a single page here, so first, next and delete are off in both cases; previous
    // alone depends on the cover, which lies before page 1.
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
    // A second page opens up the rest: from page 1 the ways forward and deletion are enabled, and
    // from page 2 the ways back.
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
    // Setting the scale changes only the table. The message to the view is what brings the main
    // frame's box up to date: 0.8 reads as "80%".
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
    // Page 0 is the cover, and it gets a menu of its own without the bar entries.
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
    // The contextMenu() call above does not pass through the runner, so this one menu comes from
    // the right click.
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
    // The right clicks below act on the sheet, so the test stops here if choosing the tab did not
    // make its view active.
    ASSERT_EQ(frame->GetActiveView(), tags);
    doc->SetModifiedFlag(FALSE);
    pick = 32982;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    // The chosen layout has to reach two places: the bar list, which stores the setting, and the
    // tag sheet rebuilt from it.
    EXPECT_EQ(table().getLiaoPaiDirect(), 5u);
    EXPECT_EQ(doc->liaoPaiTable->getLiaoPaiDerect(), 5u);
    EXPECT_EQ(doc->liaoPaiTable->getRowNum(), 10);
    EXPECT_GT(doc->liaoPaiTable->getStore().size(), 0u);
    EXPECT_TRUE(doc->IsModified());
    pick = 0;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(60, 60));
    std::vector<UINT> ticks;
    // Gathers the ticked layout entries; comparing with a list of one shows that the chosen layout
    // is ticked and the others are not.
    for (UINT id : {32875u, 32876u, 32888u, 32976u, 32977u, 32982u, 32983u, 32984u})
        if (entry(id) && entry(id)->checked)
            ticks.push_back(id);
    EXPECT_EQ(ticks, std::vector<UINT>{32982});

    // Long to short, then by member name: only the member-name order is ticked.
    for (UINT order : {32954u, 33021u}) {
        // 33021 is picked second and has to take over the tick that 32954 gained in the first
        // round.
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
    // Sent straight to the view, without its menu being open, so the flag has to stay as it was.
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
    // Two picks one after the other: 32961 first, then 32955, which has to replace it as the
    // length order.
    for (UINT c : {32961u, 32955u}) {
        pick = c;
        QTest::mouseClick(sorted->widget(), Qt::RightButton, {}, QPoint(60, 60));
    }
    EXPECT_EQ(table().getSortOrderLen(), 1u);
    // The sort sheet holds its own copy of the rules, so a matching value there shows that it was
    // rebuilt with the new order.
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
    // The table knows where a field lies only once it has drawn it, so the view is painted before
    // the field is asked for.
    view->widget()->repaint();
    CVor_TableBase* t = view->getTable();
    ASSERT_TRUE(t);
    const CVor_Variable* drawn = t->getDrawnField(VOR_FIELD_FOOTLEFT);
    ASSERT_NE(drawn, nullptr);
    // A copy of the drawn field to work out its rectangle on, which leaves the table's own field
    // alone.
    CVor_Variable outline;
    outline.set(drawn);
    CRect box;
    outline.LocateRect(box);
    // Both corners are the centre point, so the conversion of this empty rectangle gives the pixel
    // to click.
    CRect pt(box.CenterPoint(), box.CenterPoint());
    view->LPtoDP(pt);
    int edits = 0;
    // Stands in for the header dialog. It returns false, as for a cancelled dialog, so the eight
    // texts are not taken over.
    auto saved = CVEXASetUpDoc::setHeaderEditor([&](CString(&)[8]) {
        ++edits;
        return false;
    });
    QTest::mouseDClick(view->widget(), Qt::LeftButton, {}, QPoint(pt.left, pt.top));
    QApplication::processEvents();
    EXPECT_EQ(edits, 1);
    // Outside the fields: no dialog.
    QTest::mouseDClick(view->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    // The count stays at 1, so a double click near the corner of the view opened nothing.
    EXPECT_EQ(edits, 1);
    CVEXASetUpDoc::setHeaderEditor(saved);
}

// ---- keys and characters on the bar list ----

namespace {
// A key as a keyboard sends it: the press to the view, the release to wherever the focus went.
void pressKey(QWidget* view, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
    QTest::sendKeyEvent(QTest::Press, view, key, text, mods);
    // The press may open an editor that takes the focus; its events are handled here, before the
    // release is given a target.
    QApplication::processEvents();
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    QTest::sendKeyEvent(QTest::Release, to, key, text, mods);
    QApplication::processEvents();
}

// The lines that hold something (a page is filled up with empty lines).
size_t realLines(CVor_SetupTable& t)
{
    size_t n = 0;
    for (CVor_TableBaseLine* base : t.getLines())
        n += static_cast<CVor_SetupTableLine*>(base)->isNull() ? 0 : 1;
    return n;
}

// Turns the stored bar data of each line into bytes, so that one comparison finds a change in any
// saved field. A line's other parts, such as texts, are not included.
std::vector<std::string> lineBytes(CVor_SetupTable& t)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* base : t.getLines()) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        out.push_back(tabletest::store([&](CArchive& ar) { l->steel().Serialize(ar); }));
    }
    return out;
}

// None covers keys that just move the cursor. For LineAdded and LineRemoved the number of filled
// lines is compared, because positions in the list shift.
enum class KeyEffect { None, Grade1, Grade2, MirrorVer, MirrorHor, MultVarOn, MultVarOff, TypedLength, ComputedLength, LineAdded, LineRemoved };

// One key press and what it may do. Cursor movement and the change to the bar are given
// separately, so a key that does both, such as ' on the shape, is checked for both.
struct KeyCase
{
    const char* name;
    int col;             // the current column when the key is pressed
    Qt::Key key;
    // Tells the numeric keys from the main ones: * on the keypad is a shortcut in the
    // specification column, * on the main keys is not.
    bool keypad;
    const char* text;    // what the key types ("" for none)
    int colAfter;
    int rowMove;         // rows the cursor moves (Up -1, Down +1)
    KeyEffect effect;
};
} // namespace

// Every column shortcut of the bar list and every navigation key, pressed on a bar of the real bar
// list view: the cursor moves where the key says and the bar changes only as the shortcut says. A
// key is never read as a character: Right is not "'", Delete not ".", Page Down not '"'.
TEST_F(BarListViews, ShortcutAndNavigationKeysChangeOnlyWhatTheySay)
{
    // The same key means different things by column: ] sets grade 2 in column 1, mirrors the shape
    // in column 4 and switches to a typed length in column 5. The current column is therefore part
    // of each case.
    const KeyCase cases[] = {
        {"Right", 3, Qt::Key_Right, false, "", 4, 0, KeyEffect::None},
        {"Right in the shape column", 4, Qt::Key_Right, false, "", 5, 0, KeyEffect::None},
        {"Left", 3, Qt::Key_Left, false, "", 2, 0, KeyEffect::None},
        {"numeric +", 3, Qt::Key_Plus, true, "+", 4, 0, KeyEffect::None},
        {"numeric -", 3, Qt::Key_Minus, true, "-", 2, 0, KeyEffect::None},
        {"Up", 3, Qt::Key_Up, false, "", 3, -1, KeyEffect::None},
        {"Down", 3, Qt::Key_Down, false, "", 3, 1, KeyEffect::None},
        {"Tab", 3, Qt::Key_Tab, false, "\t", 4, 0, KeyEffect::None},
        {"Escape", 3, Qt::Key_Escape, false, "\x1b", 3, 0, KeyEffect::None},
        {"Insert", 3, Qt::Key_Insert, false, "", 3, 0, KeyEffect::LineAdded},
        {"Delete", 3, Qt::Key_Delete, false, "", 3, 0, KeyEffect::LineRemoved},
        {"F6", 3, Qt::Key_F6, false, "", 3, 0, KeyEffect::LineAdded},
        {"F7", 3, Qt::Key_F7, false, "", 3, 0, KeyEffect::LineAdded},
        {"F8", 3, Qt::Key_F8, false, "", 3, 0, KeyEffect::LineAdded},
        {"numeric * on the specification", 1, Qt::Key_Asterisk, true, "*", 1, 0, KeyEffect::Grade2},
        {"] on the specification", 1, Qt::Key_BracketRight, false, "]", 1, 0, KeyEffect::Grade2},
        {"numeric / on the specification", 1, Qt::Key_Slash, true, "/", 1, 0, KeyEffect::Grade1},
        {"[ on the specification", 1, Qt::Key_BracketLeft, false, "[", 1, 0, KeyEffect::Grade1},
        {"* of the main keys on the specification", 1, Qt::Key_Asterisk, false, "*", 1, 0, KeyEffect::None},
        {"/ of the main keys on the specification", 1, Qt::Key_Slash, false, "/", 1, 0, KeyEffect::None},
        {"] on the shape", 4, Qt::Key_BracketRight, false, "]", 4, 0, KeyEffect::MirrorVer},
        {"numeric * on the shape", 4, Qt::Key_Asterisk, true, "*", 4, 0, KeyEffect::MirrorVer},
        {"[ on the shape", 4, Qt::Key_BracketLeft, false, "[", 4, 0, KeyEffect::MirrorHor},
        {"numeric / on the shape", 4, Qt::Key_Slash, true, "/", 4, 0, KeyEffect::MirrorHor},
        {"; on the shape", 4, Qt::Key_Semicolon, false, ";", 4, 0, KeyEffect::MultVarOff},
        {"' on the shape", 4, Qt::Key_Apostrophe, false, "'", 5, 0, KeyEffect::MultVarOn},
        {"numeric * on the length", 5, Qt::Key_Asterisk, true, "*", 5, 0, KeyEffect::TypedLength},
        {"] on the length", 5, Qt::Key_BracketRight, false, "]", 5, 0, KeyEffect::TypedLength},
        {"numeric / on the length", 5, Qt::Key_Slash, true, "/", 5, 0, KeyEffect::ComputedLength},
        {"[ on the length", 5, Qt::Key_BracketLeft, false, "[", 5, 0, KeyEffect::ComputedLength},
        {"; on the length", 5, Qt::Key_Semicolon, false, ";", 5, 0, KeyEffect::MultVarOff},
        {"' on the length", 5, Qt::Key_Apostrophe, false, "'", 6, 0, KeyEffect::MultVarOn},
        {"; on the count", 6, Qt::Key_Semicolon, false, ";", 6, 0, KeyEffect::MultVarOff},
        {"' on the count", 6, Qt::Key_Apostrophe, false, "'", 10, 0, KeyEffect::MultVarOn}, // the totals are passed by
        {"' on the start sketch", 3, Qt::Key_Apostrophe, false, "'", 4, 0, KeyEffect::None},
        {"; on the start sketch", 3, Qt::Key_Semicolon, false, ";", 3, 0, KeyEffect::None},
    };
    CVor_TableViewBase::setCalculatorPath(CString());
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is rebuilt for each case, so no case depends on what an earlier key did.
        CVor_SetupTable& t = table();
        emptyTable(t);
        addElement(t, "KL1", 2);
        for (int b = 0; b < 3; ++b)
            addBar(t, {std::to_string(b + 1), 2000 + 100 * b, 12.0f, 3, 2});
        t.setPageTo(1, 1);
        // The middle one of three bars, which leaves a bar above and below it for Up and Down to
        // reach.
        CVor_SetupTableLine* barLine = line(2);
        CVor_Steel& bar = barLine->steel();
        // The starting state each shortcut is seen to change.
        if (c.effect == KeyEffect::MultVarOff)
            bar.setMultiVal(1);
        if (c.effect == KeyEffect::ComputedLength)
            bar.setAutoLength(0);
        if (c.effect == KeyEffect::TypedLength)
            bar.setAutoLength(1);
        const int row = rowOf(barLine);
        // The member takes row 1 and the bars rows 2 to 4, so the middle bar, index 2 in the list,
        // is on row 3.
        ASSERT_EQ(row, 3);
        t.clearSelect();
        t.AddSelect(row, 1);
        t.setCurRow(row);
        t.setCurCol(c.col);
        view()->widget()->setFocus();
        // The bars as an edit leaves them (settled), and the page drawn before and after the key.
        t.commitEdit(false);
        view()->widget()->repaint();
        QApplication::processEvents();
        const std::vector<std::string> before = lineBytes(t);
        const size_t lines = realLines(t);
        // Kept from before the key, because a mirror shortcut is checked as a change from the old
        // value and not against a fixed one.
        const int grade = bar.getGrade();
        const unsigned mirror = bar.getMirror();

        // The keypad modifier is the sole difference between the two * keys as the view receives
        // them.
        pressKey(view()->widget(), c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier,
                 QString::fromLatin1(c.text));
        view()->widget()->repaint();

        // Holds for every case in the table: a shortcut or navigation key must not be read as
        // typing, which would open the in-place editor.
        EXPECT_EQ(view()->getInPlaceEdit(), nullptr);
        EXPECT_EQ(t.getCurCol(), c.colAfter);
        EXPECT_EQ(t.getCurPage(), 1);
        // Where a line comes or goes, the row is left unchecked and the change in filled lines is
        // compared instead.
        if (c.effect != KeyEffect::LineAdded && c.effect != KeyEffect::LineRemoved)
            EXPECT_EQ(t.getCurRow(), row + c.rowMove);
        switch (c.effect) {
        case KeyEffect::None: EXPECT_TRUE(lineBytes(t) == before); break;
        case KeyEffect::LineAdded: EXPECT_EQ(realLines(t), lines + 1); continue;
        // `continue` goes on to the next case and skips the checks below, which compare lines by
        // index and read `bar`, whose line may just have been removed.
        case KeyEffect::LineRemoved: EXPECT_EQ(realLines(t), lines - 1); continue;
        default: {
            // Only the bar under the cursor changed, and only in its field.
            std::vector<std::string> after = lineBytes(t);
            // Must hold before the loop, which uses one index for both lists.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i)
                if (int(i) != 2)
                    EXPECT_TRUE(after[i] == before[i]) << "line " << i;
            EXPECT_TRUE(after[2] != before[2]);
            break;
        }
        }
        // The first switch showed that only this bar changed; this one checks that the right field
        // did.
        switch (c.effect) {
        case KeyEffect::Grade1: EXPECT_EQ(bar.getGrade(), 1); break;
        case KeyEffect::Grade2: EXPECT_EQ(bar.getGrade(), 2); break;
        // A mirror shortcut flips one bit and leaves the other alone: from 0 this gives 2, and a
        // second press would give 0 again.
        case KeyEffect::MirrorVer: EXPECT_EQ(bar.getMirror(), mirror ^ 2u); break;
        case KeyEffect::MirrorHor: EXPECT_EQ(bar.getMirror(), mirror ^ 1u); break;
        case KeyEffect::MultVarOn: EXPECT_EQ(bar.isMultiVal(), 1); break;
        case KeyEffect::MultVarOff: EXPECT_EQ(bar.isMultiVal(), 0); break;
        case KeyEffect::TypedLength: EXPECT_EQ(bar.isAutoLength(), 0); break;
        case KeyEffect::ComputedLength: EXPECT_EQ(bar.isAutoLength(), 1); break;
        // Reached by the None cases, whose grade has to be what it was before the key.
        default: EXPECT_EQ(bar.getGrade(), grade); break;
        }
    }
}

// Every printable character typed on a bar's number opens the editor with that character and
// nothing else: no character is taken for a key that moves the cursor, turns a page or removes a
// line. "+" and "-" open nothing there.
TEST_F(BarListViews, EveryTypedCharacterOnlyOpensTheEditor)
{
    CVor_SetupTable& t = table();
    const int row = rowOf(line(1));
    ASSERT_GT(row, 0);
    CVor_TableViewBase::setCalculatorPath(CString());
    // Codes 33 to 126, the printable ASCII characters without the space.
    for (char ch = 33; ch < 127; ++ch) {
        SCOPED_TRACE(std::string("character ") + ch);
        // The selection and cursor are set anew for each character, so that a stray move by one
        // does not carry over to the next.
        t.clearSelect();
        t.AddSelect(row, 1);
        t.setCurRow(row);
        t.setCurCol(VOR_COL_NUMBER);
        view()->widget()->setFocus();
        view()->widget()->repaint();
        QApplication::processEvents();
        const std::vector<std::string> before = lineBytes(t);
        // Qt names the key of a printable character by the character's (upper case) code.
        const Qt::Key key = Qt::Key(QChar(QLatin1Char(ch)).toUpper().unicode());
        // For "a" this sends Qt::Key_A, code 65, with the text "a", so the view has to go by the
        // text to get the lower case letter.
        pressKey(view()->widget(), key, Qt::NoModifier, QString(QLatin1Char(ch)));
        EXPECT_EQ(t.getCurRow(), row);
        EXPECT_EQ(t.getCurCol(), VOR_COL_NUMBER);
        EXPECT_EQ(t.getCurPage(), 1);
        CWnd* edit = view()->getInPlaceEdit();
        if (ch == '+' || ch == '-') {
            EXPECT_EQ(edit, nullptr);
        } else if (edit) {
            // The editor has to hold the one typed character, neither the cell's old text nor the
            // character twice.
            CString shown;
            edit->GetWindowText(shown);
            EXPECT_EQ(shown, CString(std::string(1, ch).c_str()));
            // Sent to whatever has the focus, which is the open editor; Escape throws the typed
            // text away.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        } else {
            // A plain failure and not a fatal one, so the loop goes on and reports all characters
            // that open nothing.
            ADD_FAILURE() << "no editor";
        }
        EXPECT_EQ(view()->getInPlaceEdit(), nullptr);
        view()->widget()->repaint();
        // After the cancelled entry the bars have to be byte for byte what they were.
        EXPECT_TRUE(lineBytes(t) == before);
    }
}

// Find and replace opens over the view with its title bar on the screen, stays shown when the user
// clicks into it, and takes the typed text; the cell edit dialog does the same.
TEST_F(BarListViews, FloatingDialogsStayUsableWhenClickedInto)
{
    CMainFrame* main = app.mainFrame();
    main->show();
    main->activateWindow();
    // Activation is up to the window system and takes time. The test stops here if the main window
    // does not become active, because the focus steps below need it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    const int row = rowOf(line(1));
    table().clearSelect();
    table().AddSelect(row, 1);
    table().setCurRow(row);
    table().setCurCol(VOR_COL_NUMBER);
    view()->widget()->setFocus();
    view()->widget()->repaint();
    // Compared later, to show that text typed in the find box did not reach the list behind it.
    const std::vector<std::string> before = lineBytes(table());
    // Ctrl+H types the control character 8, as a keyboard does.
    QTest::sendKeyEvent(QTest::Click, view()->widget(), Qt::Key_H, QString(QChar(8)), Qt::ControlModifier);
    QApplication::processEvents();
    auto* search = dynamic_cast<CVor_SearchDlg*>(view()->getSearchDlg());
    ASSERT_NE(search, nullptr);
    QWidget* dlg = search->GetSafeHwnd();
    ASSERT_TRUE(dlg->isVisible());
    // The part of the screen free of panels and the like, where the user can reach the dialog.
    const QRect free = dlg->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(dlg->frameGeometry().topLeft())) << dlg->frameGeometry().x() << "," << dlg->frameGeometry().y();
    // geometry() leaves out the title bar and frameGeometry() includes it, so the inner area has
    // to start below the top edge.
    EXPECT_GT(dlg->geometry().top(), free.top()); // room for the title bar
    const QRect viewOnScreen(view()->widget()->mapToGlobal(QPoint(0, 0)), view()->widget()->size());
    EXPECT_TRUE(viewOnScreen.intersects(dlg->geometry()));

    // The user clicks into the find box: the dialog becomes the active window.
    auto* find = dlg->findChild<QComboBox*>(QStringLiteral("c%1").arg(int(CVor_SearchDlg::IDC_FIND)));
    // The box is looked up by its object name, the letter c followed by the control's number.
    ASSERT_NE(find, nullptr);
    dlg->activateWindow();
    // The activation arrives later through the window system, so the test polls for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == dlg, 10000);
    QApplication::processEvents();
    ASSERT_TRUE(dlg->isVisible());
    QTest::mouseClick(find->lineEdit(), Qt::LeftButton);
    find->lineEdit()->setFocus();
    find->lineEdit()->clear();
    QTest::keyClicks(find->lineEdit(), QStringLiteral("25"));
    EXPECT_EQ(find->currentText(), QStringLiteral("25"));
    EXPECT_TRUE(dlg->isVisible());
    // No editor opened in the view, so "25" went to the dialog and was not taken as typing on the
    // current cell.
    EXPECT_EQ(view()->getInPlaceEdit(), nullptr);
    view()->widget()->repaint();
    EXPECT_TRUE(lineBytes(table()) == before);
    QDir().mkpath(QStringLiteral(KORVO_BINARY_DIR "/test-output"));
    dlg->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/find-dialog-typing.png"));
    // The main window active again: the dialog stays.
    main->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == main, 10000);
    EXPECT_TRUE(dlg->isVisible());
    // Closed before the second part, which opens the other dialog over the same view.
    search->SendMessage(WM_CLOSE);
    QApplication::processEvents();

    // The cell edit dialog of the dialog editing mode.
    const int mode = Info_GetUserCustomTableEditMode();
    // Mode 0 edits cells in a dialog. The setting outlives the fixture, so the old mode is kept
    // and set again at the end.
    Info_SetUserCustomTableEditMode(0);
    table().setCurCol(VOR_COL_REMARK);
    view()->widget()->setFocus();
    QTest::keyClick(view()->widget(), Qt::Key_Return);
    QApplication::processEvents();
    CVor_TableEditDlg* cell = view()->getCellEditDlg();
    ASSERT_NE(cell, nullptr);
    QWidget* cellDlg = cell->GetSafeHwnd();
    ASSERT_TRUE(cellDlg->isVisible());
    cellDlg->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == cellDlg, 10000);
    QApplication::processEvents();
    EXPECT_TRUE(cellDlg->isVisible());
    Info_SetUserCustomTableEditMode(mode);
}

// The default bar list page at 100 % with a stirrup and an L bar, and the in-place box on a shape
// variable, as pictures to look at; the variable's box is a line of its font high.
TEST_F(BarListViews, PictureOfTheDefaultPageWithAStirrupAndAnLBar)
{
    CVor_SetupTable& t = table();
    emptyTable(t);
    addElement(t, "KL1", 2);
    CVor_SetupTableLine* stirrup = addBar(t, {"1", 2000, 8.0f, 1, 20});
    stirrup->steel().setRecordId(CSteelRecordId(105, 1));
    // With automatic length on, the row shows a computed cut length instead of the given 2000; the
    // drawing checks below look for 1750 and 2460.
    stirrup->steel().setAutoLength(1);
    CVor_SetupTableLine* lbar = addBar(t, {"2", 3000, 20.0f, 3, 4});
    lbar->steel().setRecordId(CSteelRecordId(102, 1));
    lbar->steel().setAutoLength(1);
    t.setPageTo(1, 1);
    t.setScale(1.0);
    view()->Invalidate();
    QDir().mkpath(QStringLiteral(KORVO_BINARY_DIR "/test-output"));
    view()->widget()->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/barlist-stirrup-lbar-100.png"));

    // The sketches' dimensions read like the table's own texts, on the screen at 100 % and on a
    // printer: at least 60 % of the height of the cut lengths beside them (1750, 2460).
    const struct
    {
        const char* what;
        bool printer;
    } devices[] = {{"screen", false}, {"printer", true}};
    for (const auto& d : devices) {
        const QSize size = view()->widget()->size();
        // A device that keeps its drawing calls as text, so fonts and strings can be checked
        // without comparing pixels.
        CRecordDC dc(96, size.width(), size.height());
        if (d.printer)
            dc.SetPrinterDevice();
        CRect client(0, 0, size.width(), size.height());
        t.Draw(&dc, client);
        std::map<std::string, int> heights; // text -> height of the font it was written in
        // Height of the font selected last. The records are read in drawing order, so it applies
        // to the texts that follow until the next selection.
        int font = 0;
        for (const std::string& r : dc.Records()) {
            if (r.rfind("SelectFont(", 0) == 0) {
                // The offset 11 skips "SelectFont(". The sign is dropped because Windows font
                // heights may be negative, meaning character height.
                font = std::abs(std::atoi(r.c_str() + 11));
            } else if (r.rfind("TextOut(", 0) == 0) {
                // The text lies between the first and the last quote of the record, so a quote
                // inside the text does not cut it short.
                const size_t q = r.find('"'), e = r.rfind('"');
                if (q != std::string::npos && e > q)
                    heights[r.substr(q + 1, e - q - 1)] = font;
            }
        }
        // Tested with count() before the texts are used, since operator[] would quietly add a
        // missing one with height 0.
        ASSERT_TRUE(heights.count("1750") && heights.count("2460")) << d.what;
        // The smaller of the two cut lengths is the measure for the labels.
        const int table = std::min(heights["1750"], heights["2460"]);
        for (const char* label : {"300", "500", "2000"}) {
            ASSERT_TRUE(heights.count(label)) << d.what << " " << label;
            // The 60 % rule in whole numbers: beside a text 20 high a label must be at least 12,
            // as 12 * 10 equals 20 * 6.
            EXPECT_GE(heights[label] * 10, table * 6) << d.what << " " << label << ": " << heights[label] << " vs "
                                                      << table;
        }
    }
    t.setPageTo(1, 1);

    // Tab onto the stirrup's first variable and type: the box sits over the variable.
    const int row = rowOf(stirrup);
    t.clearSelect();
    t.AddSelect(row, 1);
    t.setCurRow(row);
    t.setCurCol(VOR_COL_SHAPE);
    t.setShapeVarStart();
    view()->widget()->setFocus();
    pressKey(view()->widget(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // The first typed digit opens the box on the variable that Tab reached.
    pressKey(view()->widget(), Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    CWnd* edit = view()->getInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    QWidget* box = edit->GetSafeHwnd();
    // A lower box would cut off the text being typed.
    EXPECT_GE(box->height(), QFontMetrics(box->font()).height());
    view()->widget()->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/barlist-variable-editor.png"));
    // Closes the box without keeping the 4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

namespace {
// What a derived sheet holds, as text: its text lines, or for the tag sheet its tags.
std::string sheetText(CVor_TableBase* sheet)
{
    std::string out;
    // The tag sheet keeps its content in a list of tags and not in text lines, so it needs a
    // branch of its own.
    if (auto* tags = dynamic_cast<CVor_LiaoPaiTable*>(sheet)) {
        for (const CVor_LiaoPaiTableLine& tag : tags->m_lpList)
            for (int i = 0; i < tag.m_texts.GetSize(); ++i)
                out += std::string(tag.m_texts[i].GetString()) + "|";
        return out;
    }
    // Lines of another class are passed over. The bar after each text keeps "1", "23" apart from
    // "12", "3", and a sheet without text lines gives an empty string.
    for (CVor_TableBaseLine* base : sheet->getLines())
        if (auto* line = dynamic_cast<CVor_TableTextLine*>(base)) {
            for (int i = 0; i < line->m_texts.GetSize(); ++i)
                out += std::string(line->m_texts[i].GetString()) + "|";
            out += "\n";
        }
    return out;
}

} // namespace

// Each sheet built straight from the bar list is built when its tab is first chosen, not again
// while the list stays as it was, and again after an edit typed into the bar list.
TEST_F(BarListViews, DerivedTabsBuildOnlyWhenTheListChanged)
{
    struct Case
    {
        const char* name;
        int tab;
        // A function and not a pointer, so the sheet is fetched from the document at the moment of
        // each check.
        std::function<CVor_TableBase*()> sheet;
        bool showsCounts; // the sheet changes with a bar's count
    };
    const Case cases[] = {
        {"summary", CVEXA_SetUpMainView::TabSummary, [&] { return static_cast<CVor_TableBase*>(doc->summaryTable); }, true},
        {"joint summary", CVEXA_SetUpMainView::TabJoint, [&] { return static_cast<CVor_TableBase*>(doc->jointTable); }, false},
        {"purchase list", CVEXA_SetUpMainView::TabJinHuo, [&] { return static_cast<CVor_TableBase*>(doc->jinHuoTable); }, true},
        {"bar tags", CVEXA_SetUpMainView::TabLiaoPai, [&] { return static_cast<CVor_TableBase*>(doc->liaoPaiTable); }, true},
        {"contents", CVEXA_SetUpMainView::TabContents, [&] { return static_cast<CVor_TableBase*>(doc->contentsTable); }, false},
    };
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    auto choose = [&](int tab) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
        // Makes sure that the click really changed the tab; otherwise an unchanged build count
        // would prove nothing.
        EXPECT_EQ(mv->tabCtrl()->GetCurSel(), tab);
    };
    // Raised before each typed edit, giving 5 to 9 over the five cases: a new value each time, and
    // a single key press.
    int count = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(CVEXA_SetUpMainView::TabSetup);
        // Builds are counted over the whole document, so each case measures from its own starting
        // number.
        const int before = doc->sheetBuilds();
        choose(c.tab);
        EXPECT_EQ(doc->sheetBuilds(), before + 1);
        const std::string first = sheetText(c.sheet());
        choose(CVEXA_SetUpMainView::TabSetup);
        choose(c.tab);
        EXPECT_EQ(doc->sheetBuilds(), before + 1);
        // The content is compared too, so a sheet that was emptied without a new build would be
        // noticed.
        EXPECT_EQ(sheetText(c.sheet()), first);

        // A new count per member typed into the first bar: the sheet is built again.
        choose(CVEXA_SetUpMainView::TabSetup);
        CVor_SetupTable& t = table();
        const int row = rowOf(line(1));
        t.clearSelect();
        t.AddSelect(row, 1);
        t.setCurRow(row);
        t.setCurCol(VOR_COL_PERMEMBER);
        view()->widget()->setFocus();
        ++count;
        const QString typed = QString::number(count);
        for (QChar ch : typed)
            pressKey(view()->widget(), Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch));
        // Goes to the widget with the focus, the open editor, and commits the number.
        pressKey(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Stops the test if the typed count did not reach the bar, since the checks below would
        // then say nothing about the sheet.
        ASSERT_EQ(line(1)->getSteelBar()->getNum(), count);
        choose(c.tab);
        EXPECT_EQ(doc->sheetBuilds(), before + 2);
        // The joint summary and the contents do not show counts: they are built again after the
        // edit, but their text need not differ.
        if (c.showsCounts) {
            EXPECT_NE(sheetText(c.sheet()), first);
        }
    }
}

// A sheet build still running after the show delay shows the progress dialog; "取消" there leaves
// the tab's sheet empty, the bar list as it was, and says nothing. The next visit builds it.
TEST_F(BarListViews, CancelledSheetBuildLeavesTheSheetEmptyAndTheListAsItWas)
{
    PromptRecorder prompts;
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    auto choose = [&](int tab) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    };
    // A finished build first, so that the sheet has content whose loss can be seen after the
    // cancelled one.
    choose(CVEXA_SetUpMainView::TabSummary);
    ASSERT_FALSE(sheetText(doc->summaryTable).empty());
    choose(CVEXA_SetUpMainView::TabSetup);
    // Marks the document as changed, so that the next visit to the tab builds again instead of
    // showing the finished sheet.
    doc->SetModifiedFlag(TRUE);

    const std::vector<std::string> listBefore = lineBytes(table());
    const int scopeBefore = table().m_huizong.m_scope;
    const int pricesBefore = table().getPriceLib().GetSize();
    const int delay = CVEXAJinChengDlg::showDelay();
    // With no delay the progress dialog appears at once instead of after the usual wait.
    CVEXAJinChengDlg::setShowDelay(0);
    // The build waits on its worker until it is asked to stop (at most half a minute).
    CVEXASetUpDoc::sheetJobStarts() = [] {
        // 6000 waits of 5 ms make the half minute, after which the build goes on even if nobody
        // cancels.
        for (int i = 0; i < 6000 && !Vor_JobStopRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    bool dialogSeen = false;
    QTimer clicker;
    // Choosing the tab does not return while the build runs, so the click has to come from a timer
    // that fires inside the dialog's event loop.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CVEXAJinChengDlg*>(QApplication::activeModalWidget());
        // A tick that comes before the dialog or its button is ready does nothing; the next one
        // follows 10 ms later.
        if (!dlg || !dlg->cancelButton()->isVisible() || !dlg->cancelButton()->isEnabled())
            return;
        dialogSeen = true;
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    clicker.start(10);
    const int builds = doc->sheetBuilds();
    choose(CVEXA_SetUpMainView::TabSummary);
    clicker.stop();
    // The hook and the delay are put back before the checks, and before the last visit, which has
    // to build at normal speed.
    CVEXASetUpDoc::sheetJobStarts() = nullptr;
    CVEXAJinChengDlg::setShowDelay(delay);

    // Separates a build cancelled through the dialog from one that ran to its end unseen.
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(doc->jobCancelled());
    // A cancelled build counts as a build, so this number grows although the sheet stays empty.
    EXPECT_EQ(doc->sheetBuilds(), builds + 1);
    EXPECT_TRUE(sheetText(doc->summaryTable).empty());
    EXPECT_TRUE(lineBytes(table()) == listBefore);
    // The scope and the price library belong to the bar list; a summary that is broken off must
    // not leave them changed.
    EXPECT_EQ(table().m_huizong.m_scope, scopeBefore);
    EXPECT_EQ(table().getPriceLib().GetSize(), pricesBefore);
    EXPECT_TRUE(prompts.prompts().empty());

    choose(CVEXA_SetUpMainView::TabSetup);
    choose(CVEXA_SetUpMainView::TabSummary);
    // No edit was made in between: cancelling alone leaves the tab out of date, so the next visit
    // builds.
    EXPECT_EQ(doc->sheetBuilds(), builds + 2);
    EXPECT_FALSE(sheetText(doc->summaryTable).empty());
}

namespace {
// A stand-in optimiser whose solve runs until it is cancelled through its context (at most half a
// minute, then it fails).
std::atomic<bool> g_solveCancelled{false};
// Counts the solves. Atomic, like the flag above, because the solve and the code that checks it
// may run on different threads.
std::atomic<int> g_solves{0};
odl_context* fakeCreate()
{
    static char context;
    return reinterpret_cast<odl_context*>(&context);
}
int fakeDestroy(odl_context*)
{
    return ODL_OK;
}
int fakeSolve(odl_context*, const char*, size_t, char** out, size_t* length)
{
    ++g_solves;
    // Waits in steps of 5 ms, so a cancel is noticed almost at once.
    for (int i = 0; i < 6000 && !g_solveCancelled; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The reply is allocated with malloc because it is later handed to fakeFree, which uses free.
    const char text[] = "{\"status\":\"CANCELLED\"}";
    *out = static_cast<char*>(std::malloc(sizeof text));
    // The closing zero is copied along, but the reported length leaves it out.
    std::memcpy(*out, text, sizeof text);
    *length = sizeof text - 1;
    return g_solveCancelled ? ODL_CANCELLED : ODL_INTERNAL_ERROR;
}
int fakeCancel(odl_context*)
{
    // Reached on the same library table as the solve; setting the flag ends the waiting loop in
    // fakeSolve.
    g_solveCancelled = true;
    return ODL_OK;
}
int fakeFree(odl_context*, char* buffer)
{
    std::free(buffer);
    return ODL_OK;
}
} // namespace

// "取消" in the progress dialog of a cutting plan stops the optimiser's solve itself: the job asks
// the library to cancel, and nothing is solved again by the built-in optimiser, nor is a failure
// reported. The plan's tab stays out of date.
TEST_F(BarListViews, CancelledCuttingPlanCancelsTheSolve)
{
    PromptRecorder prompts;
    // Zeroed first, so that entries of the table which the test does not fill are null.
    odl_api entries{};
    entries.structSize = sizeof(odl_api);
    entries.abiVersion = ODL_ABI_VERSION;
    entries.create_context = &fakeCreate;
    entries.destroy_context = &fakeDestroy;
    entries.solve_json = &fakeSolve;
    entries.cancel = &fakeCancel;
    entries.free_buffer = &fakeFree;
    CVor_OptimizerApi binding;
    // The binding keeps its own copy of the table, and its `api` pointer refers to that copy and
    // not to the local `entries`.
    std::memcpy(binding.table, &entries, sizeof entries);
    binding.api = reinterpret_cast<const odl_api*>(binding.table);
    binding.loaded = 1;
    // Hands over the address of a local object, so it has to be withdrawn before this function
    // returns.
    Vor_SetCuttingOptimizer(&binding);
    g_solveCancelled = false;
    g_solves = 0;
    // Answers the one dialog that asks which bars to plan, with grade 3 and size 12 like the
    // fixture's bars; other dialogs get 0.
    VorTableDialogHandler handler = Vor_SetTableDialogHandler([](int dialog, CVor_TableBase*, void* arg) {
        if (dialog != VOR_DLG_YOUHUA_SPEC)
            return 0;
        auto* spec = static_cast<CVor_YouhuaSpec*>(arg);
        spec->grade = 3;
        spec->dn = 12.0f;
        return IDOK;
    });
    const int delay = CVEXAJinChengDlg::showDelay();
    CVEXAJinChengDlg::setShowDelay(0);
    bool dialogSeen = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CVEXAJinChengDlg*>(QApplication::activeModalWidget());
        // The click also waits for the first solve. Cancelling earlier would stop the job before
        // the library was called, and its cancel entry would not be tested.
        if (!dlg || !dlg->cancelButton()->isVisible() || !dlg->cancelButton()->isEnabled() || g_solves == 0)
            return;
        dialogSeen = true;
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    clicker.start(10);
    // Marks the cutting plan as due, so that choosing its tab starts the job.
    table().setYouhuaSteel(1);
    CVEXA_SetUpMainView* mv = frame->mainView();
    QTabBar* bar = mv->tabCtrl()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CVEXA_SetUpMainView::TabDuanLiao).center());
    QApplication::processEvents();
    clicker.stop();
    CVEXAJinChengDlg::setShowDelay(delay);
    Vor_SetTableDialogHandler(handler);
    Vor_SetCuttingOptimizer(nullptr);

    EXPECT_TRUE(dialogSeen);
    // A second solve would mean that the cancelled plan was tried again.
    EXPECT_EQ(g_solves, 1);
    EXPECT_TRUE(g_solveCancelled);
    EXPECT_TRUE(doc->jobCancelled());
    // The plan is still due after the cancel, so a later visit to the tab can start it again.
    EXPECT_TRUE(table().isCanYouhuaSteel());
    EXPECT_TRUE(prompts.prompts().empty());
}

// A specification the program cannot read ("1/8") is refused with a message that names the forms
// that work, and every example the message names, typed the same way, is taken.
TEST_F(BarListViews, AnUnreadableSpecificationNamesTheFormsThatWork)
{
    CVor_SetupTable& t = table();
    CVor_SetupTableLine* bar = line(1);
    ASSERT_TRUE(bar->isSteelLine());
    const int row = rowOf(bar);
    // Types a text into the bar's specification cell key by key and confirms it with Return, so it
    // passes through the same reading as a user's entry.
    auto typeSpec = [&](const CString& text) {
        t.clearSelect();
        t.AddSelect(row, 1);
        t.setCurRow(row);
        t.setCurCol(VOR_COL_SPEC);
        view()->widget()->setFocus();
        QApplication::processEvents();
        // The first character opens the cell's editor, the rest go where the focus went.
        for (QChar ch : Vor_ToQString(text)) {
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : view()->widget();
            QTest::keyClick(to, ch.toLatin1());
            QApplication::processEvents();
        }
        // Looked up again after the last character, since the editor that opened meanwhile holds
        // the focus.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : view()->widget();
        QTest::keyClick(to, Qt::Key_Return);
        QApplication::processEvents();
    };

    PromptRecorder rec;
    // A known starting value, so that the refused entry can be seen to leave grade 3 and size 12
    // in place.
    bar->steel().setSteel(3, 12.0f, 0);
    typeSpec("1/8");
    // One message and no more; front() below also needs it to be there.
    ASSERT_EQ(rec.prompts().size(), 1u);
    const QString said = Vor_ToQString(rec.prompts().front().text);
    EXPECT_TRUE(said.contains(QStringLiteral("1/8"))) << said.toStdString();
    EXPECT_EQ(bar->steel().getGrade(), 3);
    EXPECT_EQ(bar->steel().getDN(), 12.0f);

    const std::vector<CString>& examples = Steel_InputExamples();
    // Also keeps the loop from passing on an empty list of examples.
    ASSERT_GE(examples.size(), 5u);
    for (const CString& e : examples) {
        EXPECT_TRUE(said.contains(Vor_ToQString(e))) << e.GetString();
        // Cleared for each example, so that a message belongs to the entry just typed.
        rec.clear();
        // From a bar the example changes, so that taking it shows.
        bar->steel().setSteel(0, 36.0f, 0);
        typeSpec(e);
        EXPECT_TRUE(rec.prompts().empty()) << e.GetString() << ": " << (rec.prompts().empty() ? std::string() : Vor_ToQString(rec.prompts().front().text).toStdString());
        // Any other size shows that the example was read and stored over the 36 set before it.
        EXPECT_NE(bar->steel().getDN(), 36.0f) << e.GetString();
    }
}
