// The bar list on its pages and in worksheets: the cells of a drawn page (bars, counts, lengths,
// weights, colours, unit, element and text rows, shared remarks, remark heights, the page summary),
// the summary text fitting, the worksheet rows and pictures, and rendered pages.
#include "setuptable.h"

#include "../model/armix_util.h"
#include "SetrixInfo.h"
#include "backends.h"
#include "form.h"
#include "modeluse.h"
#include "tabletest_util.h"
#include "worksheet.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bartest::addShape;
using bartest::side;
using tabletest::store;

// Both shapes are registered by SetUp under these ids. Tests use the straight one unless anchorage
// matters, because its cut length is just L.
const CSteelRecordId kStraight(95, 1);
const CSteelRecordId kAnchored(95, 2);

// The helpers append lines to t, draw() paints page 1 into t's form, and cell() and text() read
// the form back. Form rows follow the lines in the order they were added: the first line of the
// page is row 1, so the row numbers in each test depend on the order of its helper calls.
class BarListPage : public bartest::BarTest
{
protected:
    void SetUp() override
    {
        bartest::BarTest::SetUp();
        addShape(kStraight, {side("L")}, {{"L", 1000}});
        addShape(kAnchored, {side("la"), side("L", "90")}, {{"la", 300}, {"L", 1000}});
        t.clearnAllLineOnly();
    }

    // A new line starts out null, so the mark has to be cleared for the line to count as filled.
    // The member count multiplies the bars below it: with 2 members, 4 bars per member give a
    // total of 8.
    CVor_SetupTableLine* element(const char* name, int members)
    {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setElement(CString(name));
        l->setEleNum(members);
        l->setNull(0);
        t.addLine(l);
        return l;
    }

    // Automatic length is off, so the length given here stands instead of the shape's L of 1000.
    // The bar is built in a local that ends with the call, so tests change it further through
    // getSteelBar() of the returned line.
    CVor_SetupTableLine* bar(int length, int count, float dn, const char* id = "1")
    {
        CVor_Steel b;
        b.setRecordId(kStraight);
        b.setSteel(3, dn, 0);
        b.setAutoLength(0);
        b.setLength(length);
        b.setNum(count);
        b.setSteelId(CString(id));
        return t.Add(b);
    }

    // 5 bars a group from `from` to `to` mm.
    CVor_SetupTableLine* graded(int from, int to, int groups, float dn)
    {
        CVor_Steel b;
        b.setRecordId(kStraight);
        b.setSteel(3, dn, 0);
        b.setMultiVal(1);
        b.setMultiGroup(5);
        b.setVarValue(CString("L"), double(from));
        b.setVarValueE(CString("L"), double(to));
        b.setAutoLength(1);
        b.setNum(groups);
        return t.Add(b);
    }

    // The three texts are the two spacings and the lap spacing. "0" stands for a spacing that is
    // not shown, and two equal spacings are shown once.
    CVor_SetupTableLine* spaced(const char* a, const char* b, const char* c)
    {
        CVor_SetupTableLine* l = bar(3000, 1, 12);
        l->getSteelBar()->m_jianju1 = a;
        l->getSteelBar()->m_jianju2 = b;
        l->getSteelBar()->m_jianju3 = c;
        return l;
    }

    // Paints page 1 from scratch on a recording device, so a test can change the table and call it
    // again. Tests that need another page set the page and call Draw themselves. The printing flag
    // matters because warning colours are for the screen.
    void draw(bool printing = false)
    {
        CRecordDC dc(96, 1240, 1754);
        dc.SetPrinting(printing ? TRUE : FALSE);
        CRect client(0, 0, 1240, 1754);
        t.setPageTo(1, 1);
        t.Draw(&dc, client);
    }

    const CVor_Cell* cell(int row, int col) const { return t.getForm()->GetCell(row, col); }
    std::string text(int row, int col) const
    {
        const CVor_Cell* c = cell(row, col);
        return c ? std::string(c->m_text.GetString()) : std::string("<none>");
    }

    CVor_SetupTable t;
};

// The element on row 1 has 2 members. Row 5 has 4 x 2 = 8 bars of 6 m, so 48 m, and at 3.85 kg/m
// that is 184.8 kg. In row 6 one group is 1200 + 1300 + 1400 + 1500 + 1600 = 7000 mm; 4 x 2 = 8
// groups make 56 m, and at 0.888 kg/m that is 49.728 kg.
TEST_F(BarListPage, BarRowsShowSpacingsLengthsCountsAndWeights)
{
    element("KL1", 2);
    spaced("100", "200", "0");
    spaced("100", "100", "50");
    spaced("100", "200", "100");
    bar(6000, 4, 25);
    graded(1200, 1600, 4, 12);
    draw();
    struct Case
    {
        int row, col;
        const char* text;
    } cases[] = {
        {2, VOR_COL_SPACING, "100\n200"},
        {3, VOR_COL_SPACING, "100\n(搭50)"},
        {4, VOR_COL_SPACING, "100\n200\n(搭100)"},
        {5, VOR_COL_LENGTH, "6000"},
        {5, VOR_COL_PERMEMBER, "4"},
        {5, VOR_COL_TOTALNUM, "8"},
        {5, VOR_COL_TOTALLEN, "48.00"},
        {5, VOR_COL_TOTALWEIGHT, "184.800"},
        {6, VOR_COL_LENGTH, "1200～1600\n△100"},
        {6, VOR_COL_PERMEMBER, "5支/组\n共4组"},
        {6, VOR_COL_TOTALNUM, "5支/组\n共8组"},
        {6, VOR_COL_TOTALLEN, "56.00"},
        {6, VOR_COL_TOTALWEIGHT, "49.728"},
        {1, 0, "构件编号"},
        {1, VOR_COL_SPACING, "KL1"},
        {1, VOR_COL_PERMEMBER, "2件"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    EXPECT_EQ(cell(6, VOR_COL_TOTALNUM)->m_font, CString("宋体"));
    EXPECT_EQ(cell(1, VOR_COL_SPACING)->m_mergeEndCol, VOR_COL_SHAPE);
}

// The member count must be found by looking back past the page start. The element and pageRowNum()
// - 1 text lines fill page 1 exactly, which puts the bar on row 1 of page 2. Its total is 2 x 3 =
// 6 bars of 1 m at 3.85 kg/m, so 23.1 kg.
TEST_F(BarListPage, SelectedWeightAndMemberCountFromAnEarlierPage)
{
    element("KL1", 3);
    for (int i = 0; i < t.pageRowNum() - 1; ++i)
        t.addLine(new CVor_SetupTableLine(VOR_LINE_TEXT));
    bar(1000, 2, 25); // first line of page 2, no element line on that page
    // setPageTo(2, 1) below needs a second page, so the test stops here if the lines still fit on
    // one.
    ASSERT_GE(t.resetPages(), 2);
    CRecordDC dc(96, 1240, 1754);
    CRect client(0, 0, 1240, 1754);
    t.setPageTo(2, 1);
    t.AddSelect(1, 1);
    t.Draw(&dc, client);
    EXPECT_EQ(text(1, VOR_COL_TOTALNUM), "6");
    EXPECT_NEAR(t.getSelWeight(), 6.0 * 3.85, 0.01);
}

// Diameter, count and length are all 0 here, so each of the three cells warns. A COLORREF holds
// red in its low byte, which makes 0x0000FF red. The line has a colour of its own to show that
// printing falls back to the line's colour and not to plain black.
TEST_F(BarListPage, MissingValuesAreRedOnScreenOnly)
{
    CVor_SetupTableLine* l = bar(0, 0, 0);
    l->setTextColor(0x123456);
    draw();
    EXPECT_EQ(cell(1, VOR_COL_SPEC)->m_txtColor, COLORREF(0x0000FF));
    EXPECT_EQ(cell(1, VOR_COL_PERMEMBER)->m_txtColor, COLORREF(0x0000FF));
    EXPECT_EQ(cell(1, VOR_COL_LENGTH)->m_txtColor, COLORREF(0x0000FF));
    draw(true);
    EXPECT_EQ(cell(1, VOR_COL_SPEC)->m_txtColor, COLORREF(0x123456));
    EXPECT_EQ(cell(1, VOR_COL_PERMEMBER)->m_txtColor, COLORREF(0x123456));
    EXPECT_EQ(cell(1, VOR_COL_LENGTH)->m_txtColor, COLORREF(0x123456));
}

// The first bar is longer than its 9000 mm stock and the second is not. As a COLORREF, 0xFF0000 is
// blue.
TEST_F(BarListPage, OverStockLengthIsBlueOnScreenAndCountsItsSplices)
{
    CVor_Steel* over = bar(30000, 1, 25)->getSteelBar();
    CVor_Steel* within = bar(3000, 1, 25)->getSteelBar();
    over->getFirstMidConnect()->m_dingChi = 9000;
    over->getFirstMidConnect()->m_autoCal = 1;
    within->getFirstMidConnect()->m_dingChi = 9000;
    // A leftover splice count and over-length flag are planted on the short bar. Both must be back
    // at 0 after the commit and the repaint, so the values have to be worked out again rather than
    // kept.
    within->getFirstMidConnect()->m_numString = "5";
    within->m_chaochang = 1;
    t.commitEdit();
    draw();
    EXPECT_EQ(cell(1, VOR_COL_LENGTH)->m_txtColor, COLORREF(0xFF0000));
    EXPECT_EQ(over->m_chaochang, 1);
    EXPECT_NE(over->getFirstMidConnect()->m_numString, CString("0"));
    EXPECT_EQ(cell(2, VOR_COL_LENGTH)->m_txtColor, COLORREF(0));
    EXPECT_EQ(within->m_chaochang, 0);
    EXPECT_EQ(within->getFirstMidConnect()->m_numString, CString("0"));
    draw(true);
    EXPECT_EQ(cell(1, VOR_COL_LENGTH)->m_txtColor, COLORREF(0));
}

TEST_F(BarListPage, OverStockSpliceCountAfterTheFillFollowsTheCouplerRule)
{
    // 30 000 mm from 9 000 mm stock needs three splices. The page summary of the fill counts
    // them again: a threaded coupler (styles 7 and 8) with the reverse-coupler option shows two
    // forward couplers and one reverse one, every other splice the three; uncounted splices 0.
    struct Case
    {
        int style, reverseOption, counted;
        const char *first, *second;
    } cases[] = {
        {0, 1, 1, "3", nullptr}, {8, 0, 1, "3", nullptr}, {8, 1, 1, "2", "1"},
        {7, 1, 1, "2", "1"},     {0, 1, 0, "0", nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list so that its bar is the first line. The coupler
        // option belongs to the table and outlives the lines, so it is set again for every case.
        t.clearnAllLineOnly();
        CVor_Steel* over = bar(30000, 1, 25)->getSteelBar();
        CVor_MidConnect* m = over->getFirstMidConnect();
        m->m_dingChi = 9000;
        m->m_autoCal = 1;
        m->m_style = c.style;
        m->m_state = c.counted;
        // The raw count is 3 in every case, even for the uncounted splice. The split into 2
        // forward and 1 reverse, or the 0, appears only in the stored texts after the commit and
        // draw.
        EXPECT_EQ(m->autoCalNum(30000), 3);
        t.m_rules.m_reverseSleeve = c.reverseOption;
        t.commitEdit();
        draw();
        const std::string what = "style " + std::to_string(c.style) + " option " + std::to_string(c.reverseOption);
        EXPECT_EQ(std::string(over->getFirstMidConnect()->m_numString.GetString()), c.first) << what;
        // The second connection exists only when the count is split, so its presence is settled
        // before it is read below.
        ASSERT_EQ(over->m_midConnects.GetSize(), c.second ? 2 : 1) << what;
        if (c.second) {
            EXPECT_EQ(std::string(over->getSecendMidConnect()->m_numString.GetString()), c.second) << what;
            EXPECT_EQ(over->getSecendMidConnect()->m_siKou, 0) << what;
        }
    }
}

// Rows are the element, the graded bar and the spaced bar, in that order. In English the element
// row puts the caption "Num：" in the length column and the bare count next to it, and the group
// total is again 4 x 2 = 8.
TEST_F(BarListPage, EnglishRowsAndHiddenColumnsMoveTheElementName)
{
    element("KL1", 2);
    graded(1200, 1600, 4, 12);
    spaced("100", "200", "0");
    t.setLanguage(1);
    draw();
    struct Case
    {
        int row, col;
        const char* text;
    } english[] = {
        {1, 0, "Element No. ："},
        {1, VOR_COL_LENGTH, "Num："},
        {1, VOR_COL_PERMEMBER, "2"},
        {2, VOR_COL_PERMEMBER, "5/Group\nTotal 4 group"},
        {2, VOR_COL_TOTALNUM, "5/Group\nTotal 8 group"},
    };
    for (const Case& c : english)
        EXPECT_EQ(text(c.row, c.col), c.text) << "row " << c.row << " col " << c.col;

    // The element name stands in the first shown of the spacing, start and shape columns, merged
    // up to the shape column; a hidden column shows nothing of the bar below.
    t.setLanguage(0);
    struct Hidden
    {
        std::vector<int> hidden;
        int nameCol;
    } cases[] = {
        {{}, VOR_COL_SPACING},
        {{VOR_COL_SPACING}, VOR_COL_START},
        {{VOR_COL_SPACING, VOR_COL_START}, VOR_COL_SHAPE},
    };
    for (const Hidden& h : cases) {
        // A width of 0 hides a column. The widths are saved and put back in each round because the
        // cases share one table, and a column left hidden would move the name in the next case.
        CArray<int, int> widths;
        widths.Copy(t.m_widths);
        for (int c : h.hidden)
            t.m_widths[c] = 0;
        draw();
        EXPECT_EQ(text(1, h.nameCol), "KL1") << h.nameCol;
        EXPECT_EQ(cell(1, h.nameCol)->m_mergeEndCol, VOR_COL_SHAPE) << h.nameCol;
        // Both cases that hide something hide the spacing column, so the bar's spacing text may
        // appear only in the case with nothing hidden.
        EXPECT_EQ(text(3, VOR_COL_SPACING) == "100\n200", h.hidden.empty()) << h.nameCol;
        t.m_widths.Copy(widths);
    }
}

TEST_F(BarListPage, GroupBarPiecesInTheCutLengthWhenTheUserAsksForThem)
{
    // A bar group cut from three pieces: 9000 once, 9000 twice, 2500 three times.
    const CSteelRecordId group(109, 1);
    // A mark multiplies the side that follows it, and its text is a number or the name of a
    // variable: "2" applies to B, and N = 3 applies to C. The plain sum is therefore 9000 + 2 x
    // 9000 + 3 x 2500 = 34500.
    addShape(group, {side("A"), bartest::mark(8, "2"), side("B"), bartest::mark(8, "N"), side("C")},
             {{"A", 9000}, {"B", 9000}, {"C", 2500}, {"N", 3}});
    CVor_Steel b;
    b.setRecordId(group);
    b.setSteel(3, 25, 0);
    b.setAutoLength(1);
    b.setNum(1);
    t.Add(b);
    struct Case
    {
        int show;
        int lengthUnit;
        const char* text;
    } cases[] = {
        {1, VOR_TUNIT_MM, "9000/9000×2\n2500×3"},
        {1, VOR_TUNIT_M, "9.00/9.00×2\n2.50×3"},
        {0, VOR_TUNIT_MM, "34500"},
    };
    for (const Case& c : cases) {
        // The option is set through a free function and not on the table. The last case leaves it
        // at 0.
        Info_UserCustomSetSteelGroupShow(c.show);
        t.m_units[VOR_COL_LENGTH] = c.lengthUnit;
        draw();
        EXPECT_EQ(text(1, VOR_COL_LENGTH), c.text) << c.show << " " << c.lengthUnit;
        // A group's pieces are never over stock length, whatever their sum.
        EXPECT_EQ(cell(1, VOR_COL_LENGTH)->m_txtColor, COLORREF(0));
    }
}

// Mark 1 opens a shared remark, 2 joins the one above and 0 stands alone. Line i is drawn on row i
// + 1, so marks 1, 2, 2 merge rows 1 to 3, and the fourth bar opens a new group that nobody joins.
TEST_F(BarListPage, SharedRemarksMergeTheirRowsAndCopyTheFirstRemark)
{
    const int marks[] = {1, 2, 2, 1, 0, 2};
    std::vector<CVor_SetupTableLine*> lines;
    for (int m : marks) {
        CVor_SetupTableLine* l = bar(1000, 1, 12);
        l->setRemarkMerge(m);
        // Each bar gets a different remark, so a copy of the first one over the others can be told
        // from a remark left alone.
        l->getSteelBar()->setRemark(CString("r") + CString(std::to_string(lines.size()).c_str()));
        lines.push_back(l);
    }
    t.commitEdit();
    draw();
    EXPECT_EQ(cell(1, VOR_COL_REMARK)->m_mergeEndRow, 3);
    EXPECT_TRUE(cell(2, VOR_COL_REMARK)->isMerged());
    EXPECT_TRUE(cell(3, VOR_COL_REMARK)->isMerged());
    EXPECT_EQ(lines[1]->getSteelBar()->getRemark(), CString("r0"));
    EXPECT_EQ(lines[2]->getSteelBar()->getRemark(), CString("r0"));
    // 1, 0, 2: the bar without a mark ends the group and the last opens one of its own.
    for (int row : {4, 5, 6}) {
        EXPECT_FALSE(cell(row, VOR_COL_REMARK)->isMerged()) << row;
        EXPECT_EQ(cell(row, VOR_COL_REMARK)->m_mergeEndRow, row) << row;
    }
    EXPECT_EQ(lines[5]->getSteelBar()->getRemark(), CString("r5"));
}

// Two lines fit at the full height of 40 and each further line takes 7 off: three lines give 33
// and four give 26. Eight lines would give 40 - 6 x 7 = -2, which is held at 1. Both "|" and a
// carriage return with line feed become a line break.
TEST_F(BarListPage, RemarkHeightDropsPerExtraLineButNeverBelowOne)
{
    struct Case
    {
        const char* remark;
        const char* shown;
        int height;
    } cases[] = {
        {"a", "a", 40},
        {"a|b", "a\nb", 40},
        {"a|b|c|d", "a\nb\nc\nd", 26},
        {"a\r\nb\r\nc", "a\nb\nc", 33},
        {"1|2|3|4|5|6|7|8", "1\n2\n3\n4\n5\n6\n7\n8", 1},
    };
    for (const Case& c : cases)
        bar(1000, 1, 12)->getSteelBar()->setRemark(CString(c.remark));
    draw(true);
    int row = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(text(row, VOR_COL_REMARK), c.shown) << c.remark;
        EXPECT_EQ(cell(row, VOR_COL_REMARK)->getTxtHigh(), c.height) << c.remark;
        ++row;
    }
}

// The locations are the boundaries of the units, one more than there are units: unit A lies
// between 1 and 2, B between 2 and 3, C between 3 and 4. So A to C reads 1～4 and B alone reads
// 2～3. The remark about differing bars is absent for the single unit.
TEST_F(BarListPage, UnitRowsShowTheirLabelInBold)
{
    CStringArray names, locs;
    for (const char* n : {"A", "B", "C"})
        names.Add(CString(n));
    for (const char* l : {"1", "2", "3", "4"})
        locs.Add(CString(l));
    t.setUnitArray(names);
    t.setUnitlocArray(locs);
    struct Case
    {
        const char* start;
        const char* end;
        int merge;
        const char* label;
    } cases[] = {
        {"A", "C", 1, "A～C（1～4）;  各单元之间钢筋不同"},
        {"A", "C", 0, "A,B,C（1～4）;  各单元之间钢筋不同"},
        {"B", "B", 1, "B（2～3）"},
    };
    for (const Case& c : cases) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_UNIT);
        l->setUnit(CString(c.start), CString(c.end), 0);
        l->ex().mergeUnitNames = c.merge;
        l->ex().unitLabelStyle = 2;
        l->setNull(0);
        t.addLine(l);
    }
    draw();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(text(row, 0), "构件单元：");
        EXPECT_EQ(text(row, 2), cases[row - 1].label);
        EXPECT_EQ(cell(row, 2)->m_txtWeight, 700);
        EXPECT_EQ(cell(row, 2)->m_mergeEndCol, VOR_SETUP_COLUMNS - 1);
        EXPECT_EQ(cell(row, 0)->m_mergeEndCol, 1);
    }
}

// The text line is row 1 and the six bars follow it. They have six different diameters, 10 to 20
// mm, so the summary has several entries to fit.
TEST_F(BarListPage, TextRowsAndThePageSummary)
{
    CStringArray texts;
    texts.Add(CString("说明"));
    texts.Add(CString("第二列"));
    t.Add(texts);
    for (int i = 0; i < 6; ++i)
        bar(1000 + 500 * i, 2, float(10 + 2 * i));
    draw();
    EXPECT_EQ(text(1, 0), "说明");
    EXPECT_EQ(text(1, 1), "第二列");
    EXPECT_EQ(cell(1, 0)->m_bkColor, COLORREF(0xAAFAE0));
    // The summary follows the page's last line.
    const int rows = t.pageRowNum();
    // The summary sits below the last possible row of the page, not below the last filled line,
    // and its caption spans two rows.
    const int first = rows + 1;
    EXPECT_EQ(text(first, 0), "本页汇总");
    EXPECT_EQ(cell(first, 0)->m_mergeEndRow, first + 1);
    const CVor_Cell* s = cell(first, VOR_COL_SPACING);
    EXPECT_FALSE(s->m_text.IsEmpty());
    EXPECT_EQ(s->m_mergeEndCol, VOR_SETUP_COLUMNS - 1);
    EXPECT_LE(s->getTxtHigh(), 40);
    EXPECT_GE(s->getTxtHigh(), 1);
    EXPECT_EQ(cell(first, 0)->m_bkColor, COLORREF(0xE3E3E3));
    EXPECT_TRUE(cell(first, 0)->m_drawBk);
}

// The split and fit functions are static and need just a device with a font selected, so this test
// uses no table. The line count and the widest line come back through the last two arguments.
TEST(BarListFit, SplitsAfterBracesAndShrinksTheHeightToFit)
{
    CRecordDC dc(96);
    CFont f;
    f.CreateFont(40, 18, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    dc.SelectObject(&f);
    const CString text = "{HRB400 Φ12: 1.234t}{HRB400 Φ25: 22.100t}\n{直螺纹: 12个}";
    int lines = 0, widest = 0;
    EXPECT_EQ(CVor_SetupTable::SplitCellText(&dc, text, 100000, lines, widest),
              CString("{HRB400 Φ12: 1.234t} {HRB400 Φ25: 22.100t}\n{直螺纹: 12个}"));
    EXPECT_EQ(lines, 2);
    // Kept because the next call overwrites widest. One unit less than this width forces the first
    // line to break between its two brace groups, giving three lines.
    const int oneLine = widest;
    CVor_SetupTable::SplitCellText(&dc, text, oneLine - 1, lines, widest);
    EXPECT_EQ(lines, 3);
    EXPECT_LT(widest, oneLine);

    // A wide, tall area keeps the height; a narrow one wraps and lowers it; none fits at all: 1.
    int h = 40;
    CString fitted = CVor_SetupTable::fitCellText(&dc, text, 100000, 1000, h, "宋体");
    EXPECT_EQ(h, 40);
    EXPECT_EQ(fitted.Find('\n'), fitted.ReverseFind('\n'));
    h = 40;
    CVor_SetupTable::fitCellText(&dc, text, 600, 120, h, "宋体");
    EXPECT_LT(h, 40);
    EXPECT_GT(h, 1);
    const int fittedH = h;
    // One more unit of height no longer fits.
    int tall = fittedH + 1;
    // The height goes in as the wish and comes out as the result. Starting one above the fitted
    // height must end at the same value, which shows that the search does not stop short of the
    // largest fitting height.
    CVor_SetupTable::fitCellText(&dc, text, 600, 120, tall, "宋体");
    EXPECT_EQ(tall, fittedH);
    h = 40;
    CVor_SetupTable::fitCellText(&dc, text, 5, 5, h, "宋体");
    EXPECT_EQ(h, 1);
    // A starting height below 1 comes back as 1 even where there is plenty of room.
    h = -3;
    CVor_SetupTable::fitCellText(&dc, text, 100000, 1000, h, "宋体");
    EXPECT_EQ(h, 1);
}

// Adds nothing to the page fixture; it gives the worksheet tests a suite name of their own with
// the same shapes and helpers.
class BarListSheet : public BarListPage
{
};

// Captions are on worksheet row 5 and line i of the list, counted from 0, goes to row 6 + i. Null
// lines keep their row, so the bars after them do not move up. Worksheet text differs from the
// page: the step is written "等差:100", and "|" in a remark stays as typed.
TEST_F(BarListSheet, EveryLineTakesItsRowAndBarsGetPictures)
{
    element("KL1", 2);                                          // row 6
    bar(6000, 4, 25, "7");                                      // row 7
    CStringArray x;
    x.Add(CString("x"));
    t.Add(x);                                                   // row 8
    t.addLine(new CVor_SetupTableLine(VOR_LINE_STEEL));         // row 9, null
    graded(1200, 1600, 4, 12);                                  // row 10
    for (int i = 0; i < 4; ++i)
        t.addLine(new CVor_SetupTableLine(VOR_LINE_STEEL));     // rows 11-14
    bar(1250, 1, 12, "9")->getSteelBar()->setRemark("a|b\r\nc"); // row 15
    ASSERT_EQ(t.getLineCount(), 10);
    CVor_RecordSheet sheet;
    // Ten lines give 11, one more than the lines, in step with the written rows 5 to 15.
    EXPECT_EQ(t.fillExcel(&sheet), 11);
    int lowest = 100, highest = 0;
    for (const auto& v : sheet.Values()) {
        lowest = std::min(lowest, v.first.first);
        highest = std::max(highest, v.first.first);
    }
    EXPECT_EQ(lowest, 5);
    EXPECT_EQ(highest, 15);
    // Default units: only the total-length caption gains its unit.
    std::vector<int> captionCols;
    for (const auto& v : sheet.Values())
        if (v.first.first == 5)
            captionCols.push_back(v.first.second);
    EXPECT_EQ(captionCols, std::vector<int>{9});
    EXPECT_EQ(sheet.GetValue(5, 9), CString("总长\n\rm"));
    struct Case
    {
        int row, col;
        const char* text;
    } cases[] = {
        {6, 1, "构件编号："}, {6, 3, "KL1"}, {6, 6, "件数："}, {6, 7, "2件"},
        {7, 1, "7"}, {7, 6, "6000"}, {7, 7, "4"}, {7, 8, "8"}, {7, 9, "48.00"}, {7, 10, "184.800"},
        {10, 6, "1200～1600\n等差:100"}, {10, 7, "5支/组\n共4组"}, {10, 8, "5支/组\n共8组"}, {10, 9, "56.00"},
        {15, 1, "9"}, {15, 11, "a|b\nc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet.GetValue(c.row, c.col), CString(c.text)) << c.row << "," << c.col;
    EXPECT_FALSE(sheet.HasValue(8, 1));
    // The pictures belong to the filled bars on rows 7, 10 and 15. The five null bar lines get
    // none.
    ASSERT_EQ(sheet.Pictures().size(), 3u);
    for (const auto& p : sheet.Pictures()) {
        EXPECT_EQ(p.width, 180);
        EXPECT_EQ(p.height, 32);
    }
    // The first picture stands in column 5 of the first bar's row, set in by 2 from the left and 3
    // from the top of the cell.
    EXPECT_DOUBLE_EQ(sheet.Pictures()[0].left, sheet.ColumnLeft(5) + 2);
    EXPECT_DOUBLE_EQ(sheet.Pictures()[0].top, sheet.RowTop(7) + 3);
}

TEST_F(BarListSheet, FillKeepsThePagesAnchorageSoASaveStoresTheSame)
{
    CVor_Steel b;
    b.setRecordId(kAnchored);
    b.setSteel(3, 25, 0);
    b.setNum(2);
    t.Add(b);
    t.commitEdit();
    CVor_Steel* stored = static_cast<CVor_SetupTableLine*>(t.getLines()[0])->getSteelBar();
    const int la = t.anchorageRules().getLa(3, 25, 0);
    // If both lengths were equal, the checks below could not tell whether the fill had replaced la
    // by the seismic length.
    ASSERT_NE(la, t.anchorageRules().getMaoguBeishu(3, 25, 0)) << "the case needs la and lae to differ";
    draw();
    EXPECT_DOUBLE_EQ(stored->getVar(CString("la"))->m_value, la);
    // The bytes are taken after the repaint, so a difference at the end can come only from the
    // worksheet fill.
    const std::string afterRepaint = store([&](CArchive& ar) { t.Serialize(ar); });
    CVor_RecordSheet sheet;
    t.fillExcel(&sheet);
    EXPECT_DOUBLE_EQ(stored->getVar(CString("la"))->m_value, la);
    EXPECT_EQ(store([&](CArchive& ar) { t.Serialize(ar); }), afterRepaint);
}

// A 6.5 mm HPB300 bar takes its anchorage and lap from 6.5 mm wherever they are asked for: on the
// page, from the keywords typed into a shape cell, from a formula given to the selected lines (what
// the properties pane writes) and from the pane's lap length of an end connection.
TEST_F(BarListPage, AnchorageAndLapOfA65mmBarAreTheSameEverywhere)
{
    const CSteelRecordId laPlusL(95, 3);
    addShape(laPlusL, {side("la"), side("L")}, {{"L", 1000}});
    // 16G101, C20, seismic grade 1, at most 25 % lapped: HPB300 takes 39 d, x 1.15 for grade 1 (45 d),
    // x 1.05 for grade 3 (41 d), x 1.2 for the lap (54 d). From 6.5 mm: la 39 x 6.5 = 253.5 -> 254,
    // lae 292.5 -> 293, lae3 266.5 -> 267, lle 351 (from 6 mm they would be 234, 270, 246 and 324).
    t.setExVarVal("图集版本", 2.0);
    t.setExVarVal("混凝土强度", 20.0);
    t.setExVarVal("抗震等级", 1.0);
    t.setExVarVal("接头面积百分率", 0.0);
    t.setExVarVal("施工扰动", 0.0);
    t.setExVarVal("自定义锚固", 0.0);
    CVor_Steel b;
    b.setRecordId(laPlusL);
    b.setSteel(1, 6.5f, 0);
    b.setNum(1);
    b.setSteelId(CString("1"));
    // From here on the name bar means this pointer and hides the fixture's bar() helper.
    CVor_Steel* bar = t.Add(b)->getSteelBar();
    t.commitEdit();

    const CVor_BarAnchorage a = t.anchorageRules().barAnchorage(*bar);
    EXPECT_EQ(a.la, 254);
    EXPECT_EQ(a.lae, 293);
    EXPECT_EQ(a.lle, 351);
    // The index is the seismic grade less one, so entry 2 is grade 3.
    EXPECT_EQ(a.laeOfClass[2], 267);

    // The page: la in the bar's variable, cut length la + L = 254 + 1000.
    draw();
    EXPECT_DOUBLE_EQ(bar->getVar(CString("la"))->m_value, 254);
    EXPECT_DOUBLE_EQ(bar->getVar(CString("lae"))->m_value, 293);
    EXPECT_DOUBLE_EQ(bar->getVar(CString("lle"))->m_value, 351);
    EXPECT_EQ(text(1, VOR_COL_LENGTH), "1254");

    // Keywords typed into the shape cell for L, and the same formula through the selected lines.
    const struct
    {
        const char* typed;
        double value;
    } cases[] = {{"la", 254}, {"lae", 293}, {"lle", 351}, {"lae1", 293}, {"lae3", 267}, {"lae4", 254}};
    // Each keyword is sent through both ways of entry. "lae" equals "lae1" because the table is
    // set to grade 1, and "lae4" equals la because grade 4 adds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CVor_Variable* L = bar->getVar(CString("L"));
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(t.EndCellEdit(1, VOR_COL_SHAPE, CString(c.typed), L), 1);
        EXPECT_DOUBLE_EQ(bar->getVar(CString("L"))->m_value, c.value);
        // L goes back to 1000 so that the second way cannot pass on the value left by the first.
        bar->setVarValue(CString("L"), 1000.0);
        t.AddSelect(1, 1);
        CVor_LineSelection(t).setSelLineVarValue(CString("L"), CString(c.typed));
        EXPECT_DOUBLE_EQ(bar->getVar(CString("L"))->m_value, c.value);
        bar->setVarValue(CString("L"), 1000.0);
    }
    // L = lle: the cut length is la + lle on the page.
    CVor_Variable* L = bar->getVar(CString("L"));
    ASSERT_EQ(t.EndCellEdit(1, VOR_COL_SHAPE, CString("lle"), L), 1);
    draw();
    // la + lle = 254 + 351.
    EXPECT_EQ(text(1, VOR_COL_LENGTH), "605");

    // The lap length of a lapped end connection, as the pane's button and the selected-line style
    // set it.
    t.AddSelect(1, 1);
    EXPECT_EQ(CVor_LineSelection(t).selLineJointLength(1), 351);
    // Choosing the lap style also writes the lap length into the connection, so the length need
    // not be set separately.
    CVor_LineSelection(t).setSelField(VorSelField::ConnStyleL, 1);
    EXPECT_EQ(bar->getLConnect()->m_len, 351);

    // HRBF400E and HRBF500E answer from the 400 and 500 columns: the same lengths as HRB400E and
    // HRB500E.
    for (const auto& pair : {std::pair<int, int>{34, 33}, std::pair<int, int>{43, 42}}) {
        CVor_Armix f, plain;
        f.setSteel(pair.first, 20.0f, 0);
        plain.setSteel(pair.second, 20.0f, 0);
        const CVor_BarAnchorage af = t.anchorageRules().barAnchorage(f), ap = t.anchorageRules().barAnchorage(plain);
        // Without this check two lengths of 0 would compare as equal and an unknown grade would
        // pass.
        EXPECT_GT(af.la, 0) << pair.first;
        EXPECT_EQ(af.la, ap.la) << pair.first;
        EXPECT_EQ(af.lae, ap.lae) << pair.first;
        EXPECT_EQ(af.lle, ap.lle) << pair.first;
    }
}

// Painting reads the table: once an edit has been committed, drawing every page on screen and in
// print leaves the stored bytes of the list and the shared shape records (values, side lengths,
// hooks, end connections, sketch diameter) as they were, whatever the bars' own values, hooks and
// connections are.
TEST_F(BarListPage, DrawingEveryPageChangesNeitherTheListNorTheSharedShapes)
{
    CVor_ModelRecord* straight = Armix_UseModel(kStraight);
    CVor_ModelRecord* anchored = Armix_UseModel(kAnchored);
    ASSERT_TRUE(straight && anchored);
    element("KL1", 2);
    for (int i = 0; i < t.pageRowNum() + 5; ++i) {
        CVor_Steel b;
        b.setRecordId(i % 2 ? kAnchored : kStraight);
        b.setSteel(3, float(12 + 2 * (i % 7)), 0);
        b.setVarValue(CString("L"), 900.0 + 700 * i);
        b.setNum(1 + i % 3);
        if (i % 3 == 0) {
            CVor_Hook h;
            h.m_hook = 1;
            b.setHookLeft(h);
            b.m_rConnect.m_style = 1;
            b.m_rConnect.m_len = 300;
        }
        b.setRemark(i % 4 == 0 ? "共用" : "");
        CVor_SetupTableLine* l = t.Add(b);
        l->setRemarkMerge(i % 4 == 0 ? 1 : i % 4 == 1 ? 2 : 0);
        CVor_MidConnect* splice = l->getSteelBar()->getFirstMidConnect();
        splice->m_dingChi = 9000;
        splice->m_autoCal = i % 5 == 0 ? 1 : 0;
    }
    graded(1200, 16000, 4, 12);
    ASSERT_GE(t.resetPages(), 2);
    // The commit may still change the bars, so it has to come before the snapshots are taken.
    t.commitEdit();

    // Beside the serialized bytes this adds side lengths, angles, connection pointers and sketch
    // values, so a change in them shows whether or not Serialize writes them. The pointers are
    // compared as addresses: a record pointing to another connection counts as changed.
    auto shapeState = [](CVor_ModelRecord* r) {
        std::string out = store([&](CArchive& ar) { r->Serialize(ar); });
        for (int i = 0; i < r->m_sides.GetSize(); ++i)
            out += "|" + std::to_string(r->m_sides[i]->m_length) + "/" + std::to_string(r->m_sides[i]->m_angle);
        out += "|" + std::to_string(reinterpret_cast<uintptr_t>(r->m_leftConnect)) + "," +
               std::to_string(reinterpret_cast<uintptr_t>(r->m_rightConnect)) + "," + std::to_string(r->m_dn) +
               "," + std::to_string(r->m_multiVal) + "," + std::to_string(r->m_mirror);
        return out;
    };
    const std::string list = store([&](CArchive& ar) { t.Serialize(ar); });
    const std::string straightBefore = shapeState(straight), anchoredBefore = shapeState(anchored);
    const int pages = t.resetPages();
    // Every draw is compared with the same first snapshot, so small changes that add up over pages
    // are caught too.
    for (bool printing : {false, true}) {
        for (int page = 1; page <= pages; ++page) {
            CRecordDC dc(96, 1240, 1754);
            dc.SetPrinting(printing ? TRUE : FALSE);
            CRect client(0, 0, 1240, 1754);
            t.setPageTo(page, 1);
            t.Draw(&dc, client);
            // Row 2 is the first bar on page 1, below the element. A filled length there shows
            // that the page was really drawn and that the comparisons are not passing on an empty
            // paint.
            ASSERT_FALSE(text(2, VOR_COL_LENGTH).empty()) << page;
            EXPECT_EQ(store([&](CArchive& ar) { t.Serialize(ar); }), list) << "page " << page << " " << printing;
            EXPECT_EQ(shapeState(straight), straightBefore) << "page " << page << " " << printing;
            EXPECT_EQ(shapeState(anchored), anchoredBefore) << "page " << page << " " << printing;
        }
    }
}

// Writes one screen and one print picture for a person to look at. The test itself checks that the
// files were saved and that the summary caption is in place.
TEST_F(BarListPage, RenderedPagesForReview)
{
    element("KL1", 2);
    for (int i = 0; i < 4; ++i) {
        CVor_SetupTableLine* l = bar(2000 + 1500 * i, 2 + i, float(12 + 4 * i));
        l->getSteelBar()->m_jianju1 = "100";
        l->getSteelBar()->m_jianju2 = "200";
        l->setRemarkMerge(i == 0 ? 1 : i == 1 ? 2 : 0);
        l->getSteelBar()->setRemark(i == 0 ? "共用备注|两行" : "");
    }
    graded(1200, 1600, 4, 12);
    bar(13000, 1, 32); // longer than the stock: blue
    CStringArray texts;
    texts.Add(CString("说明：本页钢筋按图纸"));
    t.Add(texts);
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    t.addLine(image);
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(dir);
    for (bool printing : {false, true}) {
        CImageDC dc(1240, 1754);
        dc.m_bPrinting = printing ? TRUE : FALSE;
        CRect client(0, 0, 1240, 1754);
        t.setPageTo(1, 1);
        t.Draw(&dc, client);
        const QImage img = dc.GetImage();
        EXPECT_TRUE(img.save(dir + (printing ? QStringLiteral("/barlist-page-print.png")
                                              : QStringLiteral("/barlist-page.png"))));
        EXPECT_EQ(t.getForm()->GetCell(t.pageRowNum() + 1, 0)->m_text, CString("本页汇总"));
    }
}

} // namespace
