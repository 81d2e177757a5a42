// Find and replace over a bar list: the field matrix, scopes, the next hit without wrapping, the
// result texts and replacing in lines.
#include "barlist_test_util.h"
#include "steelspec.h"
#include "variable.h"

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {

// Page 1: element "KL1" (remark "east"), bars "1" (HRB400 16, spacing 100/200, 2 per member,
// remark "top"), "10" (HRB335 20, spacing 10, 4 per member), "2" (HRB400 20, spacing 100, shape
// 98-081), a text line; page 2 (rows per page 6): element "KL2", bar "3".
struct Fixture
{
    CVor_SetupTable t;
    // Pointers in the order the lines were added, so l[0] is "KL1" and l[7] is bar "3". The tests
    // name lines by these indexes, so adding a line in the middle shifts every expected hit after
    // it.
    std::vector<CVor_SetupTableLine*> l;
    Fixture()
    {
        emptyTable(t);
        t.setRowNum(6);
        l.push_back(addElement(t, "KL1", 2));
        l[0]->setEleRemark(CString("east"));
        l.push_back(addBar(t, {"1", 3000, 16.0f, 3, 2}));
        l[1]->steel().setJianju(CString("100/200"));
        l[1]->steel().setRemark(CString("top"));
        l.push_back(addBar(t, {"10", 3000, 20.0f, 2, 4}));
        l[2]->steel().setJianju(CString("10"));
        l.push_back(addBar(t, {"2", 3000, 20.0f, 3, 2}));
        l[3]->steel().setJianju(CString("100"));
        l[3]->steel().setRecordId(shape(81, 2));
        CStringArray texts;
        texts.Add(CString("KL1 note"));
        l.push_back(t.Add(texts));
        // This blank bar line fills the sixth and last row of page 1. Without it "KL2" would move
        // up to page 1, and the page 2 expectations would fail.
        auto* empty = new CVor_SetupTableLine(VOR_LINE_STEEL);
        t.addLine(empty);
        l.push_back(empty);
        l.push_back(addElement(t, "KL2", 1));
        l.push_back(addBar(t, {"3", 3000, 16.0f, 3, 2}));
        t.setPageTo(1, 1);
    }
    // Indexes into l of the lines found.
    std::vector<int> found(const char* text, unsigned field, unsigned scope = 1, int a = 1, int b = 1)
    {
        std::vector<int> out;
        // The page range a to b counts only in scope 2; scope 1 covers the whole list whatever
        // they are. A hit that is not in l would come out as index 8, which no case expects.
        for (CVor_TableBaseLine* hit : t.searchAllLine(CString(text), field, scope, a, b))
            out.push_back(int(std::find(l.begin(), l.end(), hit) - l.begin()));
        return out;
    }
};

} // namespace

TEST(BarListSearch, EachFieldMatchesItsOwnPartOfTheLines)
{
    struct Case
    {
        unsigned field;
        const char* text;
        std::vector<int> hits;
    };
    // Names, bar numbers and remarks match on a part of the text: "1" finds bars "1" and "10".
    // Spacing matches whole parts: "100/200" is split and finds 100 alone in l[3], while "10" does
    // not find 100. A text line is not hit by the element field even though it holds "KL1". An
    // empty text finds nothing, although several lines have no remark.
    const Case cases[] = {
        {0, "KL", {0, 6}},     {0, "note", {}},      {1, "1", {1, 2}},     {1, "10", {2}},
        {2, "20", {2, 3}},     {2, "420", {3}},      {2, "3", {}},         {3, "100/200", {1, 3}},
        {3, "10", {2}},        {3, "200", {1}},      {4, "98-081", {3}},   {4, "xx", {}},
        {6, "4", {2}},         {6, "2", {1, 3, 7}},  {7, "top", {1}},      {7, "east", {0}},
        {7, "", {}},           {1, "", {}},
    };
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        EXPECT_EQ(f.found(c.text, c.field), c.hits);
    }
}

TEST(BarListSearch, ShapeVariablesMatchByValueOrFormula)
{
    const CSteelRecordId id(98, 82);
    // The record goes into an array that outlives the fixture, so it is added only when missing; a
    // repeated run would otherwise put in a second record with the same id.
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddVar(CString("A"), 2, CString(), 10, 10, 30, 0, 0, 0);
        r->AddVar(CString("B"), 2, CString(), 10, 40, 30, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    Fixture f;
    CVor_Steel& bar = f.l[3]->steel();
    // The shape comes first because its record declares A and B, which the next lines set and look
    // up.
    bar.setRecordId(id);
    bar.setVarValue(CString("A"), 450.0);
    bar.setVarValue(CString("B"), 300.0);
    // B now has both a value and a formula that agree, 450 - 150 = 300, so either text can find
    // it.
    bar.getVar(CString("B"))->m_formula = "A-150";
    EXPECT_EQ(f.found("450", 5), std::vector<int>{3});
    EXPECT_EQ(f.found("A-150", 5), std::vector<int>{3});
    EXPECT_EQ(f.found("451", 5), std::vector<int>{});
    // The next hit marks the matching variable.
    CVor_TableBaseLine* hit = f.t.searchNextLine(f.l[0], CString("300"), 5, 1, 1, 1);
    EXPECT_EQ(hit, f.l[3]);
    // The search has a side effect on the bar: 300 is the value of B, so B and not A becomes the
    // variable in use.
    EXPECT_EQ(bar.getUsingVar(), bar.getVar(CString("B")));
    // Replacing a value rewrites every variable holding it.
    EXPECT_EQ(f.t.replaceInLine(f.l[3], 5, CString("450"), CString("500")), 1);
    EXPECT_DOUBLE_EQ(bar.getVarValue(CString("A")), 500);
}

TEST(BarListSearch, ScopesAndTheNextHitWithoutWrapping)
{
    Fixture f;
    EXPECT_EQ(f.found("2", 6, 0), (std::vector<int>{1, 3}));     // current page
    EXPECT_EQ(f.found("2", 6, 2, 2, 2), (std::vector<int>{7}));  // page 2
    // A range given backwards, 2 to 1, covers the same pages as 1 to 2.
    EXPECT_EQ(f.found("2", 6, 2, 2, 1), (std::vector<int>{1, 3, 7}));
    // Pages past the end of the list give an empty result, not an error.
    EXPECT_EQ(f.found("2", 6, 2, 5, 9), (std::vector<int>{}));
    // From the current row, in table order, and nothing after the last hit.
    f.t.setCurRow(1);
    // With no start line the search begins from the current row.
    CVor_TableBaseLine* a = f.t.searchNextLine(nullptr, CString("2"), 6, 1, 1, 1);
    EXPECT_EQ(a, f.l[1]);
    // The start line itself is left out: a still matches "2", yet the next hit is l[3]. Passing
    // each hit back in walks the list.
    CVor_TableBaseLine* b = f.t.searchNextLine(a, CString("2"), 6, 1, 1, 1);
    EXPECT_EQ(b, f.l[3]);
    CVor_TableBaseLine* c = f.t.searchNextLine(b, CString("2"), 6, 1, 1, 1);
    EXPECT_EQ(c, f.l[7]);
    // Bars "1" and "2" still match, but they stand before c, so null shows that the search does
    // not wrap.
    EXPECT_EQ(f.t.searchNextLine(c, CString("2"), 6, 1, 1, 1), nullptr);
    // A start line outside the scope, or an empty text, finds nothing.
    EXPECT_EQ(f.t.searchNextLine(c, CString("2"), 6, 0, 1, 1), nullptr);
    EXPECT_EQ(f.t.searchNextLine(a, CString(), 6, 1, 1, 1), nullptr);
}

TEST(BarListSearch, ResultTextsNameThePageRowAndTheFieldsDetails)
{
    Fixture f;
    const std::vector<CVor_SearchHit> hits = f.t.searchAllHits(CString("2"), 6, 1, 1, 1);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].page, 2);
    // Page and row both count from 1, and the row restarts on each page: l[7] is the second line
    // of page 2.
    EXPECT_EQ(hits[2].row, 2);
    // Bars "1" and "3" share grade and diameter, so this one text serves both expected entries
    // below.
    const CString spec = Steel_SpecToString(3, 16.0f, 0);
    CString expected;
    expected.Format("3、第2页，第2行—— 规格：%s。  大样编号：98-001 。每件根数：2 ", spec);
    EXPECT_EQ(f.t.searchEntryText(3, hits[2], 6), expected);
    const std::vector<CVor_SearchHit> els = f.t.searchAllHits(CString("KL1"), 0, 1, 1, 1);
    ASSERT_EQ(els.size(), 1u);
    // The first argument is printed as the entry's leading number. An element entry gives its
    // name, count and remark, and the trailing spaces are part of the text.
    EXPECT_EQ(f.t.searchEntryText(1, els[0], 0), CString("1、第1页，第1行——构件编号：KL1  件数：2件。  east  "));
    const std::vector<CVor_SearchHit> sp = f.t.searchAllHits(CString("100"), 3, 1, 1, 1);
    ASSERT_EQ(sp.size(), 2u);
    expected.Format("1、第1页，第2行——钢筋编号：1。规格：%s。 间距：%s  ", spec, f.l[1]->steel().JianjutoString());
    EXPECT_EQ(f.t.searchEntryText(1, sp[0], 3), expected);
}

TEST(BarListSearch, CellQueriesPresetTheFieldAndText)
{
    Fixture f;
    struct Case
    {
        int row, col;
        unsigned type;
        const char* text;
    };
    // The field depends on the kind of line as well as the column: column 2 is the name on an
    // element row but the spacing on a bar row. 0xFFFFFFFF means the cell has no search field, as
    // for the text line in row 5, and its text is then empty. Spacing set as "100/200" comes back
    // as "100;200".
    const Case cases[] = {
        {1, 2, 0, "KL1"},       {2, 0, 1, "1"},     {2, 2, 3, "100;200"}, {2, 4, 4, "98-001"},
        {2, 6, 6, "2"},         {2, 10, 7, "top"},  {2, 5, 0xFFFFFFFFu, ""}, {5, 0, 0xFFFFFFFFu, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(f.t.getUNITType(c.row, c.col), c.type);
        EXPECT_EQ(f.t.getUNITString(c.row, c.col), CString(c.text));
    }
}

TEST(BarListSearch, ReplacingChangesOnlyMatchingUnlockedLines)
{
    Fixture f;
    // Spacing 10 is not a part of 100: the bar with 100/200 keeps its spacing.
    EXPECT_EQ(f.t.replaceInLine(f.l[1], 3, CString("10"), CString("150")), 0);
    EXPECT_EQ(f.l[1]->steel().m_jianju1, CString("100"));
    EXPECT_EQ(f.t.replaceInLine(f.l[2], 3, CString("10"), CString("150")), 1);
    EXPECT_EQ(f.l[2]->steel().m_jianju1, CString("150"));
    // The same spacing again is no change.
    EXPECT_EQ(f.t.replaceInLine(f.l[2], 3, CString("150"), CString("150;")), 0);

    // Only the matching part of the name is replaced, so the 1 of "KL1" stays.
    EXPECT_EQ(f.t.replaceInLine(f.l[0], 0, CString("KL"), CString("L")), 1);
    EXPECT_EQ(f.l[0]->getElement(), CString("L1"));
    EXPECT_EQ(f.t.replaceInLine(f.l[3], 2, CString("20"), CString("325")), 1);
    // Putting in the value already there returns 0 and leaves the count at 2, so the next call
    // still finds it.
    EXPECT_EQ(f.t.replaceInLine(f.l[3], 6, CString("2"), CString("2")), 0);
    EXPECT_EQ(f.t.replaceInLine(f.l[3], 6, CString("2"), CString("7")), 1);
    EXPECT_EQ(f.l[3]->steel().getNum(), 7);
    EXPECT_EQ(f.t.replaceInLine(f.l[3], 4, CString("98-081"), CString("98-001")), 1);
    EXPECT_EQ(f.l[3]->steel().getRecordId(), shape(1));

    f.l[1]->setLock(1);
    EXPECT_EQ(f.t.replaceInLine(f.l[1], 7, CString("top"), CString("low")), 0);
    EXPECT_EQ(f.l[1]->steel().getRemark(), CString("top"));
    // The lock stops replacing, not finding, so a locked line can match and still be left
    // unchanged.
    EXPECT_EQ(f.t.isFindLine(f.l[1], CString("top"), 7), 1);
}
