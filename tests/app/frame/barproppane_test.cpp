// The bar property pane as a user sees it over a bar list made by hand: what the bar page shows for
// one bar row and for several, its rules for trusses, hooks and connections, edits written into
// every selected row through the table, stepping rows without rebuilding, and the pane inside a
// bar list window telling its frame.
#include "barlist_test_util.h"
#include "barproppane.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "process/processtable.h"
#include "processsteel.h"
#include "propertygrid.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setupview.h"
#include "shellids.h"
#include "steel.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace barlisttest;
using P = CSteelPropertiesPane;

namespace {
// A pane over a table of its own, without a frame around it. Nothing here tells the pane about
// changes made directly to the table, so a test adds bars, selects rows and then calls refresh
// itself. Edits made through the grid need no such call.
struct Pane
{
    CVor_SetupTable table;
    CSteelPropertiesPane pane;
    QWidget* host = nullptr;

    Pane()
    {
        emptyTable(table);
        host = pane.createPane(nullptr);
        // The pane is shown, tall enough for many rows, and its events are processed because the
        // helpers below click at real row positions and look for visible editors.
        host->resize(360, 900);
        host->show();
        QApplication::processEvents();
        pane.m_pTable = &table;
    }
    CVor_PropertyGrid& grid() { return *pane.grid(); }
    // Rows count from 1 on the current page. The cast checks nothing, so the row must be a bar
    // line.
    CVor_Steel& bar(int row) { return static_cast<CVor_SetupTableLine*>(table.getLine(row))->steel(); }
    // Replaces the selection and makes the first row listed the current one. The list must not be
    // empty, since its first element is read without a check.
    void select(std::initializer_list<int> rows)
    {
        table.setPageTo(1, 1);
        table.clearSelect();
        for (int r : rows)
            table.AddSelect(r, 0);
        table.setCurRow(*rows.begin());
    }
    QString value(int id) { return grid().value(id); }
    bool hidden(int id) { return grid().isItemHidden(id); }
    QPoint valuePoint(int id)
    {
        QTreeWidgetItem* it = grid().item(id);
        // Scrolling comes first, because the rectangle read next is in viewport coordinates and
        // would be out of date after it. The point lies 10 pixels into the value column.
        grid().scrollToItem(it);
        const QRect r = grid().visualItemRect(it);
        return QPoint(grid().columnViewportPosition(1) + 10, r.center().y());
    }
    // Picks a choice of a combo row as a user does: click, choose.
    void choose(int id, int value)
    {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, valuePoint(id));
        QComboBox* combo = nullptr;
        // Editors of earlier rows may still exist as hidden children, so only a visible combo box
        // is taken.
        for (QComboBox* c : grid().viewport()->findChildren<QComboBox*>())
            if (c->isVisible())
                combo = c;
        ASSERT_NE(combo, nullptr) << id;
        // An editable combo box is searched by the text of the number, any other by the data
        // stored with its items.
        const int index = combo->isEditable() ? combo->findText(QString::number(value)) : combo->findData(value);
        ASSERT_GE(index, 0) << id << " " << value;
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand to have the choice written.
        Q_EMIT combo->activated(index);
        QApplication::processEvents();
    }
    // Types into a text or number row and presses Enter.
    void type(int id, const QString& text)
    {
        // The click opens the row's editor; only then is there a visible line edit to find. A
        // failed ASSERT leaves just this helper, and the test that called it goes on.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, valuePoint(id));
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : grid().viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        ASSERT_NE(edit, nullptr) << id;
        // Selecting everything makes the typed text replace the old value and not add to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
};

void addBars(CVor_SetupTable& t, std::initializer_list<BarSpec> bars)
{
    for (const BarSpec& b : bars)
        addBar(t, b);
    // Set after the bars are in, so that the row numbers used by select and bar refer to the page
    // holding them.
    t.setPageTo(1, 1);
}
} // namespace

TEST(BarPropertyPane, GradeTextsHoldEveryGradeOfTheModel)
{
    // The text shown need not follow the grade number: 3 reads as HRB400 (4) and 1 as HPB300 (3),
    // so each pair is spelled out.
    const struct
    {
        int grade;
        const char16_t* shown;
    } cases[] = {{3, u"HRB400 (4)"},  {2, u"HRB335"},   {1, u"HPB300 (3)"},   {55, u"HRB630"},
                 {11, u"HPB300E (3E)"}, {21, u"HRBF335"}, {23, u"HRB335E"},   {12, u"冷轧带肋钢筋"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grade);
        // A new pane for each grade means that each text comes from a page just built, not from
        // one refreshed in place.
        Pane p;
        addBars(p.table, {{"1", 3000, 16, c.grade, 2}});
        p.select({1});
        ASSERT_EQ(p.pane.refresh(0), 1);
        EXPECT_EQ(p.pane.m_nPage, 1);
        EXPECT_EQ(p.value(P::ID_GRADE), QString::fromUtf16(c.shown));
        EXPECT_EQ(p.grid().caption(P::ID_GRADE), QStringLiteral("级别"));
        // A grade has an icon exactly when gradeImageIndex gives it an index of 0 or more.
        EXPECT_EQ(p.grid().valueIcon(P::ID_GRADE).isNull(), P::gradeImageIndex(c.grade) < 0);
    }
}

TEST(BarPropertyPane, SeveralRowsShowWhatTheyShareAndAChoiceWritesEveryRow)
{
    Pane p;
    // The second bar differs in diameter and count, while all three share grade 3. Differing
    // values must show empty, and a bar number is hidden as soon as several rows are selected.
    addBars(p.table, {{"1", 3000, 16, 3, 2}, {"2", 3000, 20, 3, 5}, {"3", 3000, 16, 3, 2}});
    p.select({1, 2, 3});
    ASSERT_EQ(p.pane.refresh(0), 1);
    EXPECT_EQ(p.value(P::ID_COUNT), QString());
    EXPECT_TRUE(p.hidden(P::ID_NUMBER));
    EXPECT_EQ(p.value(P::ID_DN), QString());
    EXPECT_EQ(p.value(P::ID_GRADE), QStringLiteral("HRB400 (4)"));
    // The category is opened first, so that the grade row is laid out and can be clicked.
    p.grid().setItemExpanded(P::CAT_SPEC, true);
    p.choose(P::ID_GRADE, 33);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(p.bar(r).getGrade(), 33) << r;

    // One row: the number shows; then back to rows of different diameters, refreshed in place.
    p.select({1});
    p.pane.refresh(0);
    EXPECT_FALSE(p.hidden(P::ID_NUMBER));
    EXPECT_EQ(p.value(P::ID_DN), QStringLiteral("16.0"));
    EXPECT_EQ(p.value(P::ID_COUNT), QStringLiteral("2"));
    // These rows differ again (16 and 20, 2 and 5), so the values left by the single row have to
    // be cleared although the page is not rebuilt.
    p.select({1, 2});
    p.pane.refresh(0);
    EXPECT_EQ(p.value(P::ID_DN), QString());
    EXPECT_EQ(p.value(P::ID_COUNT), QString());
}

TEST(BarPropertyPane, ADiameterChoiceCarriesItsRealValue)
{
    Pane p;
    addBars(p.table, {{"1", 3000, 16, 1, 2}, {"2", 3000, 16, 1, 2}});
    p.select({1, 2});
    p.pane.refresh(0);
    p.grid().setItemExpanded(P::CAT_SPEC, true);
    // Done by hand because the choose helper takes a whole number, while this item is found by its
    // text "6.5 mm".
    QTest::mouseClick(p.grid().viewport(), Qt::LeftButton, Qt::NoModifier, p.valuePoint(P::ID_DN));
    QComboBox* combo = nullptr;
    for (QComboBox* c : p.grid().viewport()->findChildren<QComboBox*>())
        if (c->isVisible())
            combo = c;
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(QStringLiteral("6.5 mm"));
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(p.bar(1).getDN(), 6.5f);
    EXPECT_FLOAT_EQ(p.bar(2).getDN(), 6.5f);
    EXPECT_EQ(p.value(P::ID_DN), QStringLiteral("6.5"));
    // Typed text that is no diameter changes nothing and shows the bars' diameter again.
    p.type(P::ID_DN, QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(p.bar(1).getDN(), 6.5f);
    EXPECT_EQ(p.value(P::ID_DN), QStringLiteral("6.5"));
    // The mating diameter of a threaded coupler too.
    CVor_LineSelection(p.table).setSelLineConnect_Style_Left(8);
    p.pane.refresh(0);
    // The choice carries tenths of a millimetre: 85 is stored as 8.5 and shown as "8.5 mm".
    p.choose(P::ID_CONN_L + 5, 85);
    EXPECT_DOUBLE_EQ(CVor_LineSelection(p.table).querySelField(VorSelField::ConnDNOrtherL), 8.5);
    EXPECT_EQ(p.value(P::ID_CONN_L + 5), QStringLiteral("8.5 mm"));
}

TEST(BarPropertyPane, ATrussGradeShowsItsSeriesAndHeightReadOnly)
{
    Pane p;
    addBars(p.table, {{"1", 3000, 16, 3, 2}, {"2", 3000, 16, 3, 2}});
    // Grade 102 turns the first row into a truss. Its grade row then shows the series and its
    // diameter row the height, and neither these nor the type may be edited.
    p.bar(1).setSteel(102, 80, 0);
    p.select({1});
    p.pane.refresh(0);
    EXPECT_EQ(p.grid().caption(P::ID_GRADE), QStringLiteral("桁架系列"));
    EXPECT_EQ(p.value(P::ID_GRADE), QStringLiteral("B"));
    EXPECT_EQ(p.grid().caption(P::ID_DN), QStringLiteral("桁架高度(mm)"));
    EXPECT_EQ(p.value(P::ID_STEELTYPE), QStringLiteral("钢筋桁架"));
    for (int id : {P::ID_GRADE, P::ID_DN, P::ID_STEELTYPE})
        EXPECT_TRUE(p.grid().isReadOnly(id)) << id;
    // The next bar row is an ordinary bar again.
    p.select({2});
    // The captions and the read-only state set for the truss must be taken back when an ordinary
    // bar follows.
    p.pane.refresh(0);
    EXPECT_EQ(p.grid().caption(P::ID_GRADE), QStringLiteral("级别"));
    EXPECT_FALSE(p.grid().isReadOnly(P::ID_DN));
    EXPECT_EQ(p.value(P::ID_STEELTYPE), QStringLiteral("普通钢筋"));
}

TEST(BarPropertyPane, ConnectionStylesShowTheirItemsAndTheCalculateButton)
{
    Pane p;
    addBars(p.table, {{"1", 3000, 20, 3, 2}});
    p.select({1});
    p.pane.refresh(0);
    // Style 0 shows no items for the end, styles 1 to 6 show the first two and styles 7 and 8 all
    // five. The calculate button works only for 1, 4 and 5.
    for (int style = 0; style <= 8; ++style) {
        SCOPED_TRACE(style);
        // This writes to the table behind the pane's back, so the pane needs a refresh. The
        // choices made in the pane further down must update the rows without one.
        CVor_LineSelection(p.table).setSelLineConnect_Style_Left(unsigned(style));
        ASSERT_EQ(CVor_LineSelection(p.table).isSameConnect_Style_LeftOfSelLine(), style);
        p.pane.refresh(0);
        EXPECT_EQ(p.hidden(P::ID_CONN_L + 1), style == 0);
        EXPECT_EQ(p.hidden(P::ID_CONN_L + 2), style == 0);
        for (int k = 3; k <= 5; ++k)
            EXPECT_EQ(p.hidden(P::ID_CONN_L + k), style < 7) << k;
        EXPECT_EQ(p.grid().isItemButtonEnabled(P::ID_CONN_L + 1), style == 1 || style == 4 || style == 5);
        EXPECT_EQ(p.grid().caption(P::ID_CONN_L + 1), style < 2 ? QStringLiteral("连接长度") : QStringLiteral("连接留量"));
    }
    // Choosing a style in the pane writes it and shows the end's items at once.
    p.choose(P::ID_CONN_R, 8);
    EXPECT_EQ(CVor_LineSelection(p.table).isSameConnect_Style_RightOfSelLine(), 8);
    EXPECT_FALSE(p.hidden(P::ID_CONN_R + 5));
    // Going from 8 to 1 hides the extra items again and enables the button that is clicked next.
    p.choose(P::ID_CONN_R, 1);
    EXPECT_TRUE(p.hidden(P::ID_CONN_R + 5));
    ASSERT_TRUE(p.grid().isItemButtonEnabled(P::ID_CONN_R + 1));
    // "计算" writes the joint length of the bar into the end's connection length.
    QTest::mouseClick(p.grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      p.grid().itemButtonRect(P::ID_CONN_R + 1).center());
    // Only a positive length is asked for, because this test sets none of the table's anchorage
    // values. What matters is that the bar and the row agree on it.
    const int length = CVor_LineSelection(p.table).isSameConnect_Len_RightOfSelLine();
    EXPECT_GT(length, 0);
    EXPECT_EQ(p.value(P::ID_CONN_R + 1), QString::number(length));
}

TEST(BarPropertyPane, AProcessingTableCountsAllBars)
{
    CVor_ProcessTable table;
    CVor_ProcessSteel bar;
    bar.setSteelId(CString("P1"));
    bar.setSteel(3, 20, 0);
    bar.setNum(6);
    table.Add(&bar);
    table.setPageTo(1, 1);
    table.clearSelect();
    table.AddSelect(1, 1);
    // The Pane helper is tied to a bar list table, so this test sets up a pane over the processing
    // table itself.
    CSteelPropertiesPane pane;
    pane.createPane(nullptr);
    pane.m_pTable = &table;
    ASSERT_EQ(pane.refresh(0), 1);
    EXPECT_EQ(pane.grid()->caption(P::ID_COUNT), QStringLiteral("总根数"));
    EXPECT_EQ(pane.grid()->value(P::ID_NUMBER), QStringLiteral("P1"));
    // No spacing or start-point rows on a processing table.
    EXPECT_FALSE(pane.grid()->contains(P::ID_DIST_MI));
    EXPECT_FALSE(pane.grid()->contains(P::ID_START));
}

TEST(BarPropertyPane, MixedLeftHooksLeaveTheGroupOutOrHideIt)
{
    Pane p;
    addBars(p.table, {{"1", 3000, 20, 3, 2}, {"2", 3000, 20, 3, 2}});
    p.select({1});
    // The setter acts on the selected rows, so each row is selected alone to give the two bars
    // different left hooks. The query then answers -1 for the pair.
    CVor_LineSelection(p.table).setSelLineHookLeft(1);
    p.select({2});
    CVor_LineSelection(p.table).setSelLineHookLeft(0);
    p.select({1, 2});
    ASSERT_EQ(CVor_LineSelection(p.table).isSameHookLeftOfSelLine(), -1);
    p.pane.refresh(0);
    // The page is built on the mixed selection here, so the left group is never added. The right
    // hooks are equal and their group stays.
    EXPECT_FALSE(p.grid().contains(P::ID_HOOK_L));
    EXPECT_TRUE(p.grid().contains(P::ID_HOOK_R));

    // Built on the hooked row, then the same page refreshed over both rows.
    Pane q;
    addBars(q.table, {{"1", 3000, 20, 3, 2}, {"2", 3000, 20, 3, 2}});
    q.select({1});
    CVor_LineSelection(q.table).setSelLineHookLeft(1);
    q.select({2});
    CVor_LineSelection(q.table).setSelLineHookLeft(0);
    // Built on the hooked row, the page does contain the left group. The later refresh works in
    // place and has to hide these rows, as they are already in the grid.
    q.select({1});
    q.pane.refresh(0);
    ASSERT_TRUE(q.grid().contains(P::ID_HOOK_L));
    EXPECT_FALSE(q.hidden(P::ID_HOOK_L + 1));
    q.select({1, 2});
    q.pane.refresh(0);
    // The cast gives the braced list a single type, since the other two entries are already int
    // sums.
    for (int id : {int(P::ID_HOOK_L), P::ID_HOOK_L + 1, P::ID_HOOK_L + 2})
        EXPECT_TRUE(q.hidden(id)) << id;
}

TEST(BarPropertyPane, SteppingRowsRefreshesInPlaceAndKeepsWhatTheUserCollapsed)
{
    Pane p;
    addBars(p.table, {{"A1", 3000, 16, 3, 2}, {"A2", 4000, 25, 1, 7}});
    p.select({1});
    p.pane.refresh(0);
    p.grid().collapseItem(p.grid().item(P::ID_DETAIL));
    // The pane keeps the collapsed state in a member of its own, so it can outlive the grid rows
    // when the page is built again.
    EXPECT_EQ(p.pane.m_bDetailExpanded, 0);
    // The row objects are remembered to compare addresses: equal pointers after the step prove
    // that the page was refreshed and not rebuilt.
    std::vector<QTreeWidgetItem*> before;
    for (int id : {P::ID_BASIC, P::ID_NUMBER, P::ID_COUNT, P::ID_GRADE, P::ID_DN, P::ID_CONN_L, P::ID_MID_STATE})
        before.push_back(p.grid().item(id));
    p.select({2});
    EXPECT_EQ(p.pane.refresh(0), 1);
    std::vector<QTreeWidgetItem*> after;
    for (int id : {P::ID_BASIC, P::ID_NUMBER, P::ID_COUNT, P::ID_GRADE, P::ID_DN, P::ID_CONN_L, P::ID_MID_STATE})
        after.push_back(p.grid().item(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(p.value(P::ID_NUMBER), QStringLiteral("A2"));
    EXPECT_EQ(p.value(P::ID_GRADE), QStringLiteral("HPB300 (3)"));
    EXPECT_EQ(p.value(P::ID_COUNT), QStringLiteral("7"));
    EXPECT_FALSE(p.grid().isItemExpanded(P::ID_DETAIL));

    // A row that is no bar shows the hint; the next bar row builds the page again, still collapsed.
    p.pane.refresh(1);
    // With no row selected the bar page gives way to the hint, and the built flag drops to 0, so
    // the next bar row needs a full build.
    p.table.clearSelect();
    p.pane.refresh(1);
    EXPECT_EQ(p.value(P::ID_HINT), QStringLiteral("请选择钢筋行"));
    EXPECT_EQ(p.pane.m_bSteelPageBuilt, 0);
    p.select({1});
    p.pane.refresh(0);
    ASSERT_TRUE(p.grid().contains(P::ID_DETAIL));
    // Entry 3 of the list is the grade row. A different address shows that the page really was
    // rebuilt; the old pointer is only compared, never followed.
    EXPECT_NE(p.grid().item(P::ID_GRADE), before[3]);
    EXPECT_FALSE(p.grid().isItemExpanded(P::ID_DETAIL));
    // The remembered state belongs to the detail group alone, so the basic group comes back open.
    EXPECT_TRUE(p.grid().isItemExpanded(P::ID_BASIC));

    // A look at the page: KORVO_PANE_PNG names the picture to write.
    if (qEnvironmentVariableIsSet("KORVO_PANE_PNG")) {
        p.bar(1).setRecordId(shape(3, 3));
        CVor_LineSelection(p.table).setSelLineConnect_Style_Left(8);
        p.grid().expandItem(p.grid().item(P::ID_DETAIL));
        p.grid().expandItem(p.grid().item(P::CAT_SPEC));
        p.pane.refresh(0);
        p.host->resize(420, 1100);
        QApplication::processEvents();
        p.host->grab().save(qEnvironmentVariable("KORVO_PANE_PNG"));
    }
}

TEST(BarPropertyPane, TheNumberEditIsOneUndoStepThatMarksTheTable)
{
    Pane p;
    addBars(p.table, {{"A1", 3000, 16, 3, 2}});
    p.select({1});
    p.table.AddUndo(); // the state the list was opened in
    // Cleared after the undo state is stored, so the flag read below can only come from the edit.
    p.table.setModified(0);
    p.pane.refresh(0);
    p.type(P::ID_NUMBER, QStringLiteral("B7"));
    EXPECT_STREQ(p.bar(1).getSteelId().GetString(), "B7");
    EXPECT_EQ(p.table.isModified(), 1);
    ASSERT_EQ(p.table.CanUndo(), 1);
    p.table.Undo();
    // The line is fetched from the table again after the undo, since a pointer taken earlier might
    // not be the line now in use.
    EXPECT_STREQ(static_cast<CVor_SetupTableLine*>(p.table.getLines()[0])->steel().getSteelId().GetString(), "A1");
}

TEST(BarPropertyPane, TheShapeButtonPicksAShapeForEverySelectedRow)
{
    Pane p;
    addBars(p.table, {{"1", 3000, 16, 3, 2}, {"2", 3000, 16, 3, 2}});
    const CSteelRecordId other = shape(7, 2);
    // The picker is a replaceable function shared by all panes. It is saved here and restored
    // after the click, so later tests get the usual one.
    auto saved = P::shapePicker();
    int asked = 0;
    // Stands in for the shape dialog: it counts the calls, hands back a fixed shape and returns 1
    // for a choice made. The id comes in null because neither bar has a shape yet.
    P::shapePicker() = [&](CSteelRecordId* id) {
        ++asked;
        EXPECT_TRUE(id->isNull());
        *id = other;
        return 1;
    };
    p.select({1, 2});
    p.pane.refresh(0);
    QTest::mouseClick(p.grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      p.grid().itemButtonRect(P::ID_SHAPE).center());
    P::shapePicker() = saved;
    // Two rows are selected, but the user is asked once and the answer goes to both.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(p.bar(1).getRecordId() == other);
    EXPECT_TRUE(p.bar(2).getRecordId() == other);
}

TEST(BarPropertyPane, ShapePicturesKeepTheRecordsProportions)
{
    // The ratio is height to width. At 0.2 a width of 100 needs a height of 20, centred at y = 5.
    // At 0.6 the height would be 60, so it is held at 30 and the width becomes 30 / 0.6 = 50,
    // centred at x = 25. At 0.3 the picture fills the cell, whose offset of 10, 10 is kept.
    const struct
    {
        QRect cell;
        double ratio;
        QRect fit;
    } cases[] = {{QRect(0, 0, 100, 30), 0.2, QRect(0, 5, 100, 20)},
                 {QRect(0, 0, 100, 30), 0.6, QRect(25, 0, 50, 30)},
                 {QRect(10, 10, 100, 30), 0.3, QRect(10, 10, 100, 30)}};
    for (const auto& c : cases)
        EXPECT_EQ(Vor_FitRecordRect(c.cell, c.ratio), c.fit) << c.ratio;
}

// ---- inside a bar list window ------------------------------------------------------------------

namespace {
// Runs the application with one bar list document and its frame, so the pane is driven by the
// frame and not by calls from the test. A fatal failure in SetUp keeps the test body from running
// on null pointers.
struct PaneWindow : ::testing::Test
{
    CMykorvoApp app;
    CVEXASetUpDoc* doc = nullptr;
    CVEXASetUpFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance({}));
        app.mainFrame()->resize(1600, 1000);
        doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(doc);
        frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
        ASSERT_TRUE(frame);
        CVor_SetupTable& t = *doc->setupTable;
        emptyTable(t);
        // The element takes the first line of the table, so the two bars are on rows 2 and 3,
        // unlike in the tests without a window.
        addElement(t, "KL1");
        addBars(t, {{"1", 3000, 16, 3, 2}, {"2", 3000, 18, 3, 4}});
        QApplication::processEvents();
    }
    CSteelPropertiesPane* pane() { return frame->propertiesPane(); }
};
} // namespace

TEST_F(PaneWindow, MidConnectionEditsMarkTheTableStaleAndTheFrameRepaints)
{
    ASSERT_NE(pane(), nullptr);
    CVor_SetupTable& t = *doc->setupTable;
    t.clearSelect();
    t.AddSelect(2, 1);
    t.setCurRow(2);
    // Attaching the table makes the pane show the selected row, so the selection has to be made
    // before this call.
    frame->attachTable(&t);
    ASSERT_EQ(pane()->m_nPage, 1);
    CVor_PropertyGrid& g = *pane()->grid();
    ASSERT_TRUE(g.contains(P::ID_MID_STATE));
    // The order matters, since each row must be visible when its turn comes. The calculation flag
    // is switched to 1 to reach the 9000 row and back to 0 to reach the number text, which hides
    // the 9000 row again.
    const struct
    {
        int id;
        const char* text; // a choice value, or typed text after "="
    } edits[] = {{P::ID_MID_STATE, "1"}, {P::ID_MID_STYLE, "8"}, {P::ID_MID_AUTOCAL, "1"},
                 {P::ID_MID_DINGCHI, "=9000"}, {P::ID_MID_AUTOCAL, "0"}, {P::ID_MID_NUMSTRING, "=2"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.id);
        // All the flags are cleared before each edit, so that every single edit has to raise them
        // by itself.
        t.setModified(0);
        t.setSortSteel(0);
        t.setYouhuaSteel(0);
        doc->SetModifiedFlag(FALSE);
        ASSERT_FALSE(g.isItemHidden(e.id));
        if (e.text[0] == '=') {
            // Blanks the row in the grid only, not in the bar, so that the text entered next
            // differs from what the row shows. The combo rows get -1 for the same reason.
            g.setValue(e.id, QString());
            ASSERT_TRUE(g.editValue(e.id));
            QLineEdit* edit = nullptr;
            for (QLineEdit* l : g.viewport()->findChildren<QLineEdit*>())
                if (l->isVisible())
                    edit = l;
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromLatin1(e.text + 1));
            g.commitEdit();
        } else {
            g.setChoice(e.id, -1);
            ASSERT_TRUE(g.editValue(e.id));
            QComboBox* combo = nullptr;
            for (QComboBox* c : g.viewport()->findChildren<QComboBox*>())
                if (c->isVisible())
                    combo = c;
            ASSERT_NE(combo, nullptr);
            const int index = combo->findData(std::atoi(e.text));
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
        }
        QApplication::processEvents();
        EXPECT_EQ(t.isModified(), 1);
        EXPECT_EQ(t.isCanSortSteel(), 1);
        EXPECT_EQ(t.isCanYouhuaSteel(), 1);
        // The frame's repaint carried the flag to the document.
        EXPECT_TRUE(doc->IsModified());
    }
    // The values are read back from the table after the whole sequence, which shows that later
    // edits did not disturb earlier ones.
    EXPECT_EQ(CVor_LineSelection(t).isSameMidConnect_StyleOfSelLine(), 8);
    EXPECT_EQ(CVor_LineSelection(t).isSameMidConnect_DingChiOfSelLine(), 9000);
    EXPECT_STREQ(CVor_LineSelection(t).isSameMidConnect_NumStringOfSelLine().GetString(), "2");
    EXPECT_FALSE(g.isItemHidden(P::ID_MID_NUMSTRING));
    EXPECT_TRUE(g.isItemHidden(P::ID_MID_DINGCHI));

}

TEST_F(PaneWindow, TheCommandsOpenThePaneOnTheirPageOrCloseIt)
{
    ASSERT_NE(pane(), nullptr);
    CVor_SetupTable& t = *doc->setupTable;
    t.clearSelect();
    t.AddSelect(2, 1);
    frame->attachTable(&t);
    ASSERT_TRUE(frame->isPaneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    ASSERT_EQ(pane()->m_nPage, 1);
    // With the pane already open on the bar page, the table command only switches it to page 2.
    frame->ExecuteCommand(ID_PANE_TABLE);
    EXPECT_TRUE(frame->isPaneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_EQ(pane()->m_nPage, 2);
    // The same command on its own page acts as a toggle and closes the pane, and the table node
    // pane is closed with it.
    frame->ExecuteCommand(ID_PANE_TABLE);
    EXPECT_FALSE(frame->isPaneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_FALSE(frame->isPaneOpen(CVEXASetUpFrame::PANE_TABLENODE));
    // From the closed state the bar command opens both panes again and returns to page 1, whose
    // rows must be present.
    frame->ExecuteCommand(ID_PANE_BAR);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isPaneOpen(CVEXASetUpFrame::PANE_PROPERTY));
    EXPECT_TRUE(frame->isPaneOpen(CVEXASetUpFrame::PANE_TABLENODE));
    EXPECT_EQ(pane()->m_nPage, 1);
    EXPECT_TRUE(pane()->grid()->contains(P::ID_GRADE));
}

TEST(BarPropertyPane, ShapeVariableRowsFollowTheBarsShape)
{
    // Two shapes of our own: one with the variables a and b, one with c.
    const CSteelRecordId ab(98, 41), c(98, 42);
    for (const auto& [id, names] : {std::make_pair(ab, std::vector<const char*>{"a", "b"}),
                                    std::make_pair(c, std::vector<const char*>{"c"})}) {
        // The model array outlives this test, so a shape already added, for instance when the
        // tests are repeated, must not go in twice.
        if (findRecordById(Armix_UseModelArray(), id))
            continue;
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        for (const char* n : names)
            r->AddVar(CString(n), VOR_VAR_EDITABLE, CString(), 0, 0, 10, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    Pane p;
    addBars(p.table, {{"1", 3000, 16, 3, 2}, {"2", 3000, 16, 3, 2}, {"3", 3000, 16, 3, 2}});
    p.bar(1).setRecordId(ab);
    p.bar(2).setRecordId(ab);
    p.bar(3).setRecordId(c);
    p.bar(1).setVarValue(CString("a"), 250.0);
    p.bar(2).setVarValue(CString("a"), 300.0);
    p.select({1});
    p.pane.refresh(0);
    // Each variable takes a block of kVarStride ids, so the name row of the second one lies one
    // stride after the first.
    const int second = P::ID_VAR_NAME + P::kVarStride;
    ASSERT_EQ(p.value(P::ID_VAR_NAME), QStringLiteral("a"));
    EXPECT_EQ(p.value(second), QStringLiteral("b"));
    EXPECT_EQ(p.value(P::ID_VAR_VALUE), QStringLiteral("250.0"));
    // Kept to show by its address that the row survives the step to a bar with the same variables.
    QTreeWidgetItem* row = p.grid().item(P::ID_VAR_VALUE);

    // The same variables: the rows stay and take the other bar's values.
    p.select({2});
    p.pane.refresh(0);
    EXPECT_EQ(p.grid().item(P::ID_VAR_VALUE), row);
    EXPECT_EQ(p.value(P::ID_VAR_VALUE), QStringLiteral("300.0"));
    // Both selected: the differing value shows empty; an edit writes both bars.
    p.select({1, 2});
    p.pane.refresh(0);
    EXPECT_EQ(p.value(P::ID_VAR_VALUE), QString());
    p.type(P::ID_VAR_VALUE, QStringLiteral("420"));
    EXPECT_DOUBLE_EQ(p.bar(1).getVarValue(CString("a")), 420.0);
    EXPECT_DOUBLE_EQ(p.bar(2).getVarValue(CString("a")), 420.0);

    // Another shape: its own variables.
    p.select({3});
    p.pane.refresh(0);
    EXPECT_EQ(p.value(P::ID_VAR_NAME), QStringLiteral("c"));
    // The new shape has one variable only. The second row must be gone from the grid, not just
    // hidden.
    EXPECT_FALSE(p.grid().contains(second));
}

// A 6.5 mm HPB300 bar in the pane: the anchorage keywords typed into a shape variable and the lap
// length of a lapped end read 6.5 mm, as the page and the cells do (16G101, C20, seismic grade 1:
// la 39 x 6.5 = 254, lae3 41 x 6.5 = 267, lle 54 x 6.5 = 351).
TEST(BarPropertyPane, AnchorageKeywordsAndLapOfA65mmBar)
{
    const CSteelRecordId id(98, 43);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        r->AddVar(CString("L"), VOR_VAR_EDITABLE, CString(), 0, 0, 10, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    Pane p;
    // The keywords are worked out from these table values. Fixing all of them keeps the expected
    // lengths independent of any defaults.
    for (const auto& [name, value] : {std::make_pair("图集版本", 2.0), std::make_pair("混凝土强度", 20.0),
                                      std::make_pair("抗震等级", 1.0), std::make_pair("接头面积百分率", 0.0),
                                      std::make_pair("施工扰动", 0.0), std::make_pair("自定义锚固", 0.0)})
        p.table.setExVarVal(CString(name), value);
    addBars(p.table, {{"1", 3000, 6.5f, 1, 2}});
    p.bar(1).setRecordId(id);
    // Style 1 makes the left end a lapped one, for which the calculate button is enabled.
    p.bar(1).getLConnect()->m_style = 1;
    p.select({1});
    p.pane.refresh(0);
    ASSERT_EQ(p.value(P::ID_VAR_NAME), QStringLiteral("L"));
    // 39 x 6.5 = 253.5 is rounded to 254 and 41 x 6.5 = 266.5 to 267. A diameter cut to 6 would
    // give 234, 246 and 324, so the figures show that the half millimetre is kept.
    for (const auto& [typed, value] : {std::make_pair("la", 254.0), std::make_pair("lae3", 267.0),
                                       std::make_pair("lle", 351.0)}) {
        p.type(P::ID_VAR_VALUE, QString::fromLatin1(typed));
        // The keyword is turned into a number on entry: the bar holds the length and not the typed
        // word.
        EXPECT_DOUBLE_EQ(p.bar(1).getVarValue(CString("L")), value) << typed;
    }
    ASSERT_TRUE(p.grid().isItemButtonEnabled(P::ID_CONN_L + 1));
    QTest::mouseClick(p.grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      p.grid().itemButtonRect(P::ID_CONN_L + 1).center());
    // The button must reach the same 351 as the typed lap keyword, so both ways use the same
    // diameter and table values.
    EXPECT_EQ(p.bar(1).getLConnect()->m_len, 351);
    EXPECT_EQ(p.value(P::ID_CONN_L + 1), QStringLiteral("351"));
}
