// Bar list totals: one bar's lengths and splice counts, the framed block, the short block, the page
// summary and the cover lists, on a member of two beams made by hand.
#include "amount.h"
#include "barlist_test_util.h"
#include "side.h"

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {

// Member "KL1" x 2: HRB400 d25 6000 mm x 4 joined at both ends by flash butt welds; HPB300 d8
// stirrups 1800 mm x 25.
struct Beam
{
    CVor_SetupTable t;
    // Both pointers refer to lines of t, so a test can alter a bar after the table is built.
    CVor_SetupTableLine* main;
    CVor_SetupTableLine* stirrup;
    Beam()
    {
        emptyTable(t);
        // The element line goes in before the bars, since a bar takes its member count from the
        // element above it.
        addElement(t, "KL1", 2);
        main = addBar(t, {"1", 6000, 25.0f, 3, 4});
        // Style 2 is printed as a flash butt weld. 4 bars x 2 ends x 2 members give the 16 joints
        // expected in the tests below.
        for (CVor_Connect* end : {main->getSteelBar()->getLConnect(), main->getSteelBar()->getRConnect()}) {
            end->m_style = 2;
            end->m_state = 1;
        }
        stirrup = addBar(t, {"2", 1800, 8.0f, 1, 25});
        stirrup->getSteelBar()->m_kind = 1;
        // AmountOfCurPage() sums the page being shown, so page 1 has to be current.
        t.setPageTo(1, 1);
    }
    // The cells of the lines from index `from` on, "|" between cells, one string per line.
    std::vector<std::string> rows(int from) const
    {
        std::vector<std::string> out;
        for (int i = from; i < t.getLineCount(); ++i) {
            auto* l = t.lineAt(i);
            std::string row;
            if (l->isTextLine()) {
                // No "|" after the last column, exactly as in cells(), so that the two results can
                // be compared as strings.
                for (int c = 0; c < VOR_SETUP_COLUMNS; ++c)
                    row += std::string(l->GetText(c).GetString()) + (c + 1 < VOR_SETUP_COLUMNS ? "|" : "");
            } else {
                // A blank line reads "-". Any other line that is not text reads "?", which matches
                // no expected row.
                row = l->isNull() ? "-" : "?";
            }
            out.push_back(row);
        }
        return out;
    }
};

// Builds an expected row in the format of rows() from pairs of column and text. Columns not named
// stay empty, and an index must be below VOR_SETUP_COLUMNS.
std::string cells(std::initializer_list<std::pair<int, const char*>> set)
{
    std::vector<std::string> c(VOR_SETUP_COLUMNS);
    for (auto& p : set)
        c[size_t(p.first)] = p.second;
    std::string out;
    for (size_t i = 0; i < c.size(); ++i)
        out += c[i] + (i + 1 < c.size() ? "|" : "");
    return out;
}

const char* const kTop = "┌────────────────────────┤<汇总开始>├────────────────────────┐";
const char* const kBottom = "└────────────────────────┤<汇总结束>├────────────────────────┘";

} // namespace

TEST(BarListTotals, PageSummaryWholeAndWrapped)
{
    Beam b;
    // The main bars make 6 m x 4 x 2 = 48 m and the stirrups 1.8 m x 25 x 2 = 90 m, together 138
    // m. The weights add up as 35.55 + 184.80 = 220.35 kg. A width of 0 means no wrapping.
    EXPECT_STREQ(b.t.AmountOfCurPage(0),
                 "重(长):{%%A8：35.55(90.00)} {%%C25：184.80(48.00)} {总计：220.35(138.00) } \n"
                 "连接方式：{闪:25, 16个} ");
    // Wrapping breaks only between the braced groups and never inside one.
    const CString wrapped = b.t.AmountOfCurPage(30);
    EXPECT_STREQ(wrapped, "重(长):{%%A8：35.55(90.00)} \n{%%C25：184.80(48.00)} \n{总计：220.35(138.00) } \n"
                          "连接方式：{闪:25, 16个} ");
    // No line is longer than the width (in code page 936 bytes).
    std::string rest = wrapped.GetString();
    // Here "at" is the length of the first remaining line, which is then erased. The tail after
    // the last break is not measured.
    for (size_t at; (at = rest.find('\n')) != std::string::npos; rest.erase(0, at + 1))
        EXPECT_LE(at, 30u);

    // Weight only, one summary row.
    b.t.m_sumLength = 0;
    // One row puts the joints on the same line as the weights; without m_sumLength the lengths in
    // parentheses disappear.
    b.t.m_pageSummaryRows = 1;
    EXPECT_STREQ(b.t.AmountOfCurPage(0), "重量:{%%A8：35.55} {%%C25：184.80} {总计：220.35 } 连接方式：{闪:25, 16个} ");
}

TEST(BarListTotals, PageSummaryTakesTheMemberCountFromAbove)
{
    Beam b;
    for (int i = 0; i < 20; ++i)
        addBar(b.t, {"3", 1000, 10.0f, 3, 1});
    // 16 bars x 1 m x 2 members = 32 m. If the count were not carried over from page 1, this would
    // be 16 m.
    b.t.setPageTo(2, 1);
    // Page 2 holds 16 of those bars and no element line; "KL1" x 2 is on page 1.
    EXPECT_STREQ(b.t.AmountOfCurPage(0), "重(长):{%%C10：19.74(32.00)} {总计：19.74(32.00) } \n连接方式：");
}

TEST(BarListTotals, CoverLists)
{
    Beam b;
    CStringArray weights, joints;
    b.t.AmountToString(weights, joints);
    // Two specifications and the total.
    ASSERT_EQ(weights.GetSize(), 3);
    // Two blanks after a specification shorter than 5 bytes; 2.5 % loss on bars and on coils.
    EXPECT_EQ(weights[0], CString("%%A8  : 36.44 kg"));
    // 184.80 x 1.025 = 189.42, and for the stirrups 35.55 x 1.025 = 36.44. The number of joints
    // gets no such addition.
    EXPECT_EQ(weights[1], CString("%%C25: 189.42 kg"));
    EXPECT_EQ(weights[2], CString("总重量: 225.86 kg"));
    ASSERT_EQ(joints.GetSize(), 1);
    EXPECT_EQ(joints[0], CString("闪:25, 16个"));
    // The cover fills them whenever it is shown.
    b.t.setPageToCover();
    // The cover counts as page 0.
    EXPECT_EQ(b.t.getCurPage(), 0);
    EXPECT_EQ(b.t.m_cover.m_specLines.GetSize(), 3);
}

TEST(BarListTotals, FramedBlock)
{
    // The block gives lengths in metres whichever unit column 8 has, so both runs expect the same
    // rows.
    for (int lengthUnit : {2, 0}) {
        SCOPED_TRACE(lengthUnit == 2 ? "column 8 in m" : "column 8 in mm");
        Beam b;
        b.t.m_units[VOR_COL_TOTALLEN] = lengthUnit;
        const int undos = b.t.getUndoStore().undoCount();
        CVor_totalSteelType opts;
        b.t.Amount(opts);
        // The whole block is a single undo step, however many lines it inserts.
        EXPECT_EQ(b.t.getUndoStore().undoCount(), undos + 1);
        EXPECT_EQ(b.t.isModified(), 1);
        // The first three lines are the element and its two bars, hence rows(3). Weights have
        // three decimals under the member and two in the grand total. The order is checked as
        // well: %%A8 comes first under the member, %%C25 first in the grand total.
        const std::vector<std::string> expected = {
            "-",
            cells({{0, kTop}}),
            cells({{0, "KL1"}}),
            cells({{0, "1"}, {1, "%%A8"}, {8, "90.00"}, {9, "35.550"}}),
            cells({{0, "2"}, {1, "%%C25"}, {8, "48.00"}, {9, "184.800"}}),
            cells({{1, "闪光对焊"}, {4, "25"}, {6, "16个"}}),
            "-",
            cells({{0, "总计"}}),
            cells({{1, "%%C25"}, {8, "48.00"}, {9, "184.80"}}),
            cells({{1, "%%A8"}, {8, "90.00"}, {9, "35.55"}}),
            cells({{8, "总重："}, {9, "220.35"}}),
            cells({{1, "闪光对焊"}, {4, "25"}, {6, "16个"}}),
            cells({{0, kBottom}}),
        };
        std::vector<std::string> got = b.rows(3);
        // Drops blank lines after the block, but only down to the expected length, so a missing
        // row still shows as a difference.
        while (got.size() > expected.size() && got.back() == "-")
            got.pop_back();
        EXPECT_EQ(got, expected);
        // 52 frame characters and 4 Chinese ones at 2 bytes each, plus "<" and ">", make 114: the
        // length counts code page 936 bytes.
        EXPECT_EQ(CString(kTop).GetLength(), 114);
        EXPECT_EQ(CString(kBottom).GetLength(), 114);
    }
}

TEST(BarListTotals, FramedBlockPlacesAndTheOtherGroup)
{
    Beam b;
    // A bar above the first element line falls into "其它", listed after the named members.
    CVor_Steel loose;
    makeBar(loose, {"9", 1000, 12.0f, 3, 1});
    auto* line = new CVor_SetupTableLine(VOR_LINE_STEEL);
    line->setSteel(&loose);
    // Index 0 lies above the "KL1" line, so no member count applies and the bar is counted once:
    // 1.00 m and 0.888 kg.
    b.t.insertLine(0, line);
    CVor_totalSteelType opts;
    // These settings leave out the joint rows and the grand total, and put the block at the top of
    // the table.
    opts.sumConnect = 0;
    opts.wholeTable = 0;
    opts.place = 1;
    b.t.Amount(opts);
    const std::vector<std::string> expected = {
        cells({{0, kTop}}),
        cells({{0, "KL1"}}),
        cells({{0, "1"}, {1, "%%A8"}, {8, "90.00"}, {9, "35.550"}}),
        cells({{0, "2"}, {1, "%%C25"}, {8, "48.00"}, {9, "184.800"}}),
        cells({{0, "其它"}}),
        cells({{0, "1"}, {1, "%%C12"}, {8, "1.00"}, {9, "0.888"}}),
        cells({{0, kBottom}}),
        "-",
    };
    const std::vector<std::string> got = b.rows(0);
    // The table's own lines follow the block, so only the beginning is compared. The ASSERT makes
    // sure that there are enough rows for that range.
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(expected.size())), expected);
    // A bar that is not processed adds nothing.
    Beam c;
    c.stirrup->getSteelBar()->setProcess(0);
    // A result of 0 means that the summary starts with this text. The stirrups are gone from both
    // the list and the total.
    EXPECT_EQ(c.t.AmountOfCurPage(0).Find("重(长):{%%C25：184.80(48.00)} {总计：184.80(48.00) } "), 0);
}

TEST(BarListTotals, ShortBlock)
{
    Beam b;
    const int undos = b.t.getUndoStore().undoCount();
    // Without options the short form is written: one title, one row for each specification and all
    // joints in a single cell.
    b.t.Amount();
    EXPECT_EQ(b.t.getUndoStore().undoCount(), undos + 1);
    std::vector<std::string> got = b.rows(3);
    while (!got.empty() && got.back() == "-")
        got.pop_back();
    const std::vector<std::string> expected = {
        "-",
        cells({{0, "合计"}}),
        cells({{1, "%%A8"}, {8, "90.00"}, {9, "35.55"}}),
        cells({{1, "%%C25"}, {8, "48.00"}, {9, "184.80"}}),
        cells({{1, "闪光对焊:25, 16个。"}}),
    };
    EXPECT_EQ(got, expected);
}

// ---- one bar ----

namespace {

struct SpliceCase
{
    const char* what;
    int length, stock, style;
    int autoSplices, reverseSleeve;
    const char* firstCount;
    int connections;           // after the call
    const char* secondCount;   // "" when there is no second
};

} // namespace

TEST(BarListTotals, SingleBarLengthsAndSplices)
{
    // A bar of 12 000 mm takes two stock lengths and so one splice. 27 005 mm exceeds 3 x 9000 by
    // just 5 mm and still counts as three pieces with two splices; with the reverse-coupler option
    // one of the two moves to a second connection. Without automatic splices or a stock length the
    // count becomes 0.
    const SpliceCase cases[] = {
        {"12 000 mm over stock 9 000", 12000, 9000, 3, 1, 1, "1", 1, ""},
        {"27 005 mm straight coupler: one splice and one reverse coupler", 27005, 9000, 8, 1, 1, "1", 2, "1"},
        {"27 005 mm without the reverse-coupler option", 27005, 9000, 8, 1, 0, "2", 1, ""},
        {"automatic splices off", 27005, 9000, 8, 0, 1, "0", 1, ""},
        {"stock length 0", 12000, 0, 3, 1, 1, "0", 1, ""},
    };
    for (const SpliceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        t.m_rules.m_autoMidConnect = c.autoSplices;
        t.m_rules.m_reverseSleeve = c.reverseSleeve;
        CVor_Steel bar;
        makeBar(bar, {"1", c.length, 25.0f, 3, 2});
        CVor_MidConnect* first = bar.getFirstMidConnect();
        first->m_style = c.style;
        first->m_state = 1;
        first->m_autoCal = 1;
        first->m_dingChi = c.stock;
        // A stale count that has to be replaced in every case, even where the result is 0.
        first->m_numString = "7";
        bar.getSecendMidConnect()->m_numString = "5"; // a stale second splice
        double length = 0;
        int ends = 0, mids = 0;
        t.singleSteelAmount(&bar, 3, length, ends, mids);
        EXPECT_DOUBLE_EQ(length, 2.0 * c.length * 3 / 1000);
        // Both numbers count bars, 2 x 3 = 6, and stay the same where the bar has no splice at
        // all.
        EXPECT_EQ(ends, 6);
        EXPECT_EQ(mids, 6);
        // The stale second splice has to be gone unless the call itself needs one.
        ASSERT_EQ(bar.m_midConnects.GetSize(), c.connections);
        EXPECT_EQ(bar.m_midConnects[0]->m_numString, CString(c.firstCount));
        if (c.connections > 1) {
            EXPECT_EQ(bar.m_midConnects[1]->m_numString, CString(c.secondCount));
            // A value of 0 marks the reversed thread.
            EXPECT_EQ(bar.m_midConnects[1]->m_siKou, 0);
        }
    }
}

TEST(BarListTotals, GroupBarsKeepTheirSplicesAndGroupCountsAreBounded)
{
    CVor_SetupTable t;
    CVor_Steel group;
    makeBar(group, {"1", 30000, 25.0f, 3, 2});
    group.setRecordId(shape(1, 0, 109));
    group.getFirstMidConnect()->m_numString = "4";
    double length = 0;
    int ends = 0, mids = 0;
    t.singleSteelAmount(&group, 2, length, ends, mids);
    // A group bar keeps the count entered by hand, although 30 000 mm would need splices.
    EXPECT_EQ(group.getFirstMidConnect()->m_numString, CString("4"));
    EXPECT_EQ(ends, 4);
    EXPECT_EQ(mids, 4);

    // A bar of evenly varying length with a billion groups: the totals count a bounded number.
    auto* r = new CVor_ModelRecord;
    r->m_id = CSteelRecordId(98, 50);
    auto* sd = new CVor_Side;
    sd->m_start.set(0, 100);
    sd->m_end.set(100, 100);
    sd->m_type = VOR_CURVE_LINE;
    sd->m_lengthFormula = CString("L");
    sd->m_angleFormula = CString("180");
    r->m_sides.Add(sd);
    r->AddVar(CString("L"), 2, CString(), 100, 20, 40, 0, 0, 0);
    // The shape is one straight side whose length is the variable L. It is not removed from the
    // shared model array here, so later tests must not reuse its id.
    Armix_UseModelArray()->Add(r);
    CVor_Steel varying;
    varying.setRecordId(r->m_id);
    varying.setSteel(3, 25.0f, 0);
    varying.setNum(1);
    varying.setMultiVal(1);
    varying.setMultiGroup(1000000000);
    // L runs from 9000 in the first group to 40 000 in the last, so most groups are longer than
    // the stock length of 9000.
    varying.setVarValue(CString("L"), 9000.0);
    varying.setVarValueE(CString("L"), 40000.0);
    CVor_MidConnect* first = varying.getFirstMidConnect();
    first->m_state = 1;
    first->m_autoCal = 1;
    first->m_dingChi = 9000;
    t.m_rules.m_autoMidConnect = 1;
    t.singleSteelAmount(&varying, 1, length, ends, mids);
    // One bar in each group, with the groups counted only up to 10 000 instead of a billion.
    EXPECT_EQ(ends, 10000);
    // The splices are still worked out; the test asks only that there are some, not how many.
    EXPECT_GT(atoi(first->m_numString.GetString()), 0);
}
