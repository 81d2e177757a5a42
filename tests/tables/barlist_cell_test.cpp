// Cell editing of a bar list: start texts, the typed-character filter, reading edited texts into
// bars (specifications, spacings, counts, variable values with anchorage keywords, shape codes) and
// the defaults of a new bar line.
#include "SetrixInfo.h"
#include "armix.h"
#include "barlist_test_util.h"
#include "promptrecorder.h"
#include "tabletest_util.h"
#include "variable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace barlisttest;

namespace {

// A shape with the editable variables A and B and the computed S = A*2.
CSteelRecordId varShape()
{
    // The record goes into the shared model array once and stays there, so later calls, also from
    // other tests, find it and only return its id.
    const CSteelRecordId id(98, 70);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddVar(CString("A"), 2, CString(), 10, 10, 30, 0, 0, 0);
        r->AddVar(CString("S"), 1, CString("A*2"), 10, 40, 30, 0, 0, 0);
        r->AddVar(CString("B"), 2, CString(), 10, 70, 30, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// Gives the stored form of a bar, so comparing two results shows a change in any stored field, not
// just in the ones a test thinks to check.
std::string barBytes(CVor_Steel& bar)
{
    return tabletest::store([&](CArchive& ar) { bar.Serialize(ar); });
}

// Bars "1" (HRB400, 16 mm) and "2" on page 1, then an empty bar line (row 3).
struct Cells
{
    CVor_SetupTable t;
    CVor_Variable* var = nullptr;
    Cells()
    {
        // Each bar is number, length in mm, diameter, grade and count, so bar 1 starts as 3000 mm,
        // 16 mm, grade 3, 2 pieces. Several tests below rely on these starting values to tell a
        // changed field from an untouched one.
        emptyTable(t);
        addBar(t, {"1", 3000, 16.0f, 3, 2});
        addBar(t, {"2", 2000, 20.0f, 3, 4});
        auto* empty = new CVor_SetupTableLine(VOR_LINE_STEEL);
        t.addLine(empty);
        t.setPageTo(1, 1);
    }
    // Rows count from 1. The line's bar is dereferenced unchecked, so the row must hold a bar
    // line.
    CVor_Steel& bar(int row) { return *t.getSetupLine(row)->getSteelBar(); }
    // The edit may change var as well as read it: a shape code leaves it on the new shape's first
    // editable variable, and a variable of another line is reset to null. Tests that make several
    // shape edits on one fixture must therefore set it again in between.
    int edit(int row, int col, const char* text) { return t.EndCellEdit(row, col, CString(text), var); }
};

// Swaps the global choice of what a new bar line takes over and puts the old choice back on
// leaving the scope, even when an ASSERT returns early.
class ContentOptions
{
public:
    explicit ContentOptions(int mask)
    {
        // The setting can only be asked bit by bit, so the old mask is put together from the eight
        // bits 1 to 128 before the new one replaces it.
        for (int bit = 1; bit <= 128; bit <<= 1)
            m_old |= Info_UserCustomContentIsClude(bit) ? bit : 0;
        Info_UserCustomSetContent(mask);
    }
    ~ContentOptions() { Info_UserCustomSetContent(m_old); }

private:
    int m_old = 0;
};

} // namespace

TEST(BarListCells, SpecificationTextsSetGradeDiameterOrTruss)
{
    struct Case
    {
        const char* text;
        int grade; // expected; 0: unchanged
        float dn;
        int steelType;
    };
    // Bar 1 starts with 16 mm, so reading 20 mm proves that the text was taken; the grade is 3
    // before and after.
    const Case cases[] = {
        {"20", 3, 20.0f, 0},
        {"420", 3, 20.0f, 0},
        {"4/20", 3, 20.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Cells f;
        PromptRecorder rec;
        // Counted after the fixture is built, so the difference is the edit's own: an accepted
        // text adds exactly one undo step.
        const int undos = f.t.getUndoStore().undoCount();
        EXPECT_EQ(f.edit(1, VOR_COL_SPEC, c.text), 1);
        EXPECT_EQ(f.bar(1).getGrade(), c.grade);
        EXPECT_FLOAT_EQ(f.bar(1).getDN(), c.dn);
        EXPECT_EQ(f.bar(1).getSteelType(), c.steelType);
        EXPECT_EQ(f.t.getUndoStore().undoCount(), undos + 1);
        EXPECT_TRUE(rec.prompts().empty());
    }
    Cells f;
    EXPECT_EQ(f.edit(1, VOR_COL_SPEC, "B80"), 1);
    EXPECT_TRUE(f.bar(1).isHengjia());
}

TEST(BarListCells, AnUnreadableSpecificationIsRefusedWithItsMessageAndNoUndoStep)
{
    Cells f;
    // Clears the flag after building the list, so that the check below sees only what the refused
    // edit does.
    f.t.setModified(0);
    const std::string before = barBytes(f.bar(1));
    const int undos = f.t.getUndoStore().undoCount();
    PromptRecorder rec;
    EXPECT_EQ(f.edit(1, VOR_COL_SPEC, "abc"), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, Steel_BadInputMessage(CString("abc")));
    EXPECT_NE(rec.prompts()[0].text.Find("“abc”"), -1);
    EXPECT_EQ(barBytes(f.bar(1)), before);
    EXPECT_EQ(f.t.getUndoStore().undoCount(), undos);
    EXPECT_EQ(f.t.isModified(), 0);
    // An empty text on an empty line is no edit at all.
    EXPECT_EQ(f.edit(3, VOR_COL_SPEC, "  "), 0);
    EXPECT_EQ(f.t.getSetupLine(3)->isNull(), 1);
}

TEST(BarListCells, SpacingTextsSplitAtTheFirstSeparatorsByPreference)
{
    struct Case
    {
        const char* text;
        const char *s1, *s2, *s3;
    };
    // The first split takes the most preferred separator found, the second works on what is left.
    // "100;200,150" splits at ";" into "100" and "200,150", then at the comma. A point separates
    // too, which is why "80.5" gives "80" and "5", with the outer blanks dropped.
    const Case cases[] = {
        {"100/200", "100", "200", ""},
        {"100;200,150", "100", "200", "150"},
        {"100", "100", "", ""},
        // ";" is preferred wherever it stands, so the comma stays in the first part.
        {"100,200;150", "100,200", "150", ""},
        {"  80.5 ", "80", "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Cells f;
        // An old third part shows that parts missing from the text are emptied and not left as
        // they were.
        f.bar(1).m_jianju3 = "999";
        ASSERT_EQ(f.edit(1, VOR_COL_SPACING, c.text), 1);
        EXPECT_EQ(f.bar(1).m_jianju1, CString(c.s1));
        EXPECT_EQ(f.bar(1).m_jianju2, CString(c.s2));
        EXPECT_EQ(f.bar(1).m_jianju3, CString(c.s3));
    }
}

TEST(BarListCells, CountsRoundUpByTheDigitAndGroupBarsTakeGroupsAndCounts)
{
    struct Case
    {
        int digit;
        int multi;
        const char* text;
        int num, groups;
    };
    // The digit is the first decimal from which a count goes up: with 5, 12.5 gives 13 and 12.4
    // gives 12; with 1, 12.1 already gives 13. On a group bar the text is groups, then count, so
    // "2,7.5" is 2 groups of 8, while "4" alone sets the groups and leaves the count at 2. Groups
    // of -1 are not checked.
    const Case cases[] = {
        {5, 0, "12.5", 13, -1}, {5, 0, "12.4", 12, -1}, {1, 0, "12.1", 13, -1}, {1, 0, "12", 12, -1},
        {5, 0, "3*4", 12, -1},  {5, 1, "3|10", 10, 3},  {5, 1, "4", 2, 4},      {5, 1, "2,7.5", 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " digit " + std::to_string(c.digit));
        // The rounding digit is global, not part of the list, so it is set before each edit and
        // returned to 5 after the loop.
        Info_UserCustomSetGenshuJinwei(c.digit);
        Cells f;
        f.bar(1).setMultiVal(c.multi);
        ASSERT_EQ(f.edit(1, VOR_COL_PERMEMBER, c.text), 1);
        EXPECT_EQ(f.bar(1).getNum(), c.num);
        if (c.groups >= 0)
            EXPECT_EQ(f.bar(1).getMultiGroup(), c.groups);
    }
    Info_UserCustomSetGenshuJinwei(5);
}

TEST(BarListCells, AGroupCountBeyondTheBoundIsRefusedWithAMessage)
{
    // Covers a group count with and without a count behind it. The refusal takes back the whole
    // text: in "20000|5" the valid 5 is not written either, and the bar keeps 3 groups of 2.
    for (const char* text : {"20000|5", "1000000", "99999"}) {
        SCOPED_TRACE(text);
        Cells f;
        f.bar(1).setMultiVal(1);
        f.bar(1).setMultiGroup(3);
        PromptRecorder rec;
        EXPECT_EQ(f.edit(1, VOR_COL_PERMEMBER, text), 0);
        EXPECT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(f.bar(1).getMultiGroup(), 3);
        EXPECT_EQ(f.bar(1).getNum(), 2);
    }
}

TEST(BarListCells, EveryAnchorageKeywordOfAFormulaIsResolved)
{
    Cells f;
    CVor_Steel& bar = f.bar(1);
    // Grade and diameter decide the anchorage lengths, so they are fixed to the same 3, 20 and 0
    // that the expected values below are asked with.
    bar.setSteel(3, 20.0f, 0);
    bar.setRecordId(varShape());
    f.var = bar.getVar(CString("A"));
    ASSERT_NE(f.var, nullptr);
    ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "=lae+lle"), 1);
    // The two lengths are added first and rounded once; rounding each on its own could give
    // another sum.
    const int expected = Info_GetSteelDataEnd(f.t.anchorageRules().getMaoguBeishu(3, 20, 0) + f.t.anchorageRules().getLle(3, 20, 0), 0, 0);
    // If this length were 0, the checks below would pass even with the second keyword ignored.
    EXPECT_GT(f.t.anchorageRules().getLle(3, 20, 0), 0);
    EXPECT_DOUBLE_EQ(bar.getVarValue(CString("A")), expected);
    // A single value fills both the start and the end of the variable. The formula is kept without
    // its leading "=".
    EXPECT_DOUBLE_EQ(bar.getVarValueE(CString("A")), expected);
    EXPECT_EQ(f.var->m_formula, CString("lae+lle"));
    // A plain number drops the formula and is kept as typed.
    ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "1234"), 1);
    EXPECT_DOUBLE_EQ(bar.getVarValue(CString("A")), 1234);
    EXPECT_TRUE(f.var->m_formula.IsEmpty());
    // A range start with an anchorage keyword too.
    bar.setMultiVal(1);
    ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "la~2000"), 1);
    EXPECT_DOUBLE_EQ(bar.getVarValue(CString("A")), Info_GetSteelDataEnd(f.t.anchorageRules().getLa(3, 20, 0), 0, 0));
    EXPECT_DOUBLE_EQ(bar.getVarValueE(CString("A")), 2000);
}

TEST(BarListCells, RangesSetStartAndEndOnlyOnBarsWithVaryingDimensions)
{
    // The same text is accepted on both kinds of bar, but without varying dimensions the end takes
    // the start value, so 1000~2000 leaves 1000 and 1000.
    for (int multi : {1, 0}) {
        SCOPED_TRACE(multi);
        Cells f;
        CVor_Steel& bar = f.bar(1);
        bar.setRecordId(varShape());
        bar.setMultiVal(multi);
        f.var = bar.getVar(CString("B"));
        ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "1000~2000"), 1);
        EXPECT_DOUBLE_EQ(bar.getVarValue(CString("B")), 1000);
        EXPECT_DOUBLE_EQ(bar.getVarValueE(CString("B")), multi ? 2000 : 1000);
    }
}

TEST(BarListCells, AnchorageTextsOnBarsWithoutAnAnchorageStandardAreRefused)
{
    Cells f;
    CVor_Steel& bar = f.bar(1);
    bar.setRecordId(varShape());
    // With this grade the keyword has no value, so the whole formula is refused, including its
    // plain "+100". The snapshot is taken after this call because the grade is part of the stored
    // bar.
    bar.setSteel(53, 20.0f, 0);
    f.var = bar.getVar(CString("A"));
    const std::string before = barBytes(bar);
    PromptRecorder rec;
    EXPECT_EQ(f.edit(1, VOR_COL_SHAPE, "=LAE+100"), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(barBytes(bar), before);
    // A plain number is taken.
    EXPECT_EQ(f.edit(1, VOR_COL_SHAPE, "100"), 1);
}

namespace {
// Stands in for the user id lookup. It matches case exactly and answers only for start 0; a
// default id means no match.
CSteelRecordId fakeUserIds(const CString& text, int start)
{
    if (!start && text == "KL-A")
        return varShape();
    return CSteelRecordId();
}
} // namespace

TEST(BarListCells, ShapeCodesComeFromUserIdsThenFromIdTexts)
{
    // The lookup is global, so the previous one is kept and put back at the end of the test.
    VorUserIdLookup old = Vor_SetUserIdLookup(&fakeUserIds);
    const CSteelRecordId other = shape(71, 2);
    {
        Cells f;
        ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "KL-A"), 1);
        EXPECT_EQ(f.bar(1).getRecordId(), varShape());
        // The first editable variable is marked and becomes the one being edited.
        ASSERT_NE(f.var, nullptr);
        EXPECT_EQ(f.var->m_text, CString("A"));
        // The edit before left var on A. Without this reset the next text would be taken as a
        // value for A instead of a shape code.
        f.var = nullptr;
        ASSERT_EQ(f.edit(1, VOR_COL_SHAPE, "98-071"), 1);
        EXPECT_EQ(f.bar(1).getRecordId(), other);
        // An unknown code changes nothing; on an empty line the line stays empty.
        f.var = nullptr;
        // Differs from the known id only in case, so it finds nothing. The edit still returns 1;
        // that result alone does not mean the shape changed.
        EXPECT_EQ(f.edit(1, VOR_COL_SHAPE, "kl-a"), 1);
        EXPECT_EQ(f.bar(1).getRecordId(), other);
        f.var = nullptr;
        EXPECT_EQ(f.edit(3, VOR_COL_SHAPE, "nothing"), 1);
        EXPECT_EQ(f.t.getSetupLine(3)->isNull(), 1);
    }
    Vor_SetUserIdLookup(old);
}

TEST(BarListCells, ANewLineTakesThePreviousBarWithoutTheLeftOutParts)
{
    ContentOptions opts(1 | 2 | 16); // number, diameter, shape kept
    Cells f;
    f.bar(2).m_jianju1 = "150";
    f.bar(2).setRemark(CString("note"));
    // A number ending in digits is counted up for the new line, so A9 must become A10 and not A:.
    f.bar(2).setSteelId(CString("A9"));
    // The line is filled by editing its remark only; the other fields come from bar 2 just above.
    // The backslash typed as a line break is stored as "|".
    ASSERT_EQ(f.edit(3, VOR_COL_REMARK, "new\\line"), 1);
    CVor_SetupTableLine* l = f.t.getSetupLine(3);
    EXPECT_EQ(l->isNull(), 0);
    EXPECT_EQ(f.bar(3).getSteelId(), CString("A10"));
    EXPECT_FLOAT_EQ(f.bar(3).getDN(), 20.0f);
    // Count and spacing are not in the mask, so they start empty although bar 2 has 4 pieces and a
    // spacing of 150.
    EXPECT_EQ(f.bar(3).getNum(), 0);
    EXPECT_TRUE(f.bar(3).m_jianju1.IsEmpty());
    EXPECT_EQ(f.bar(3).getRemark(), CString("new|line"));
}

TEST(BarListCells, ANumberOfAnotherBarOnANewLineCopiesThatBar)
{
    // With all eight bits set the count is copied too. The values must come from bar 1, named by
    // the typed number, and not from bar 2 just above, whose diameter is 20.
    ContentOptions opts(255);
    Cells f;
    f.bar(1).setRemark(CString("first"));
    ASSERT_EQ(f.edit(3, VOR_COL_NUMBER, "1"), 1);
    EXPECT_EQ(f.bar(3).getSteelId(), CString("1"));
    EXPECT_FLOAT_EQ(f.bar(3).getDN(), 16.0f);
    EXPECT_EQ(f.bar(3).getRemark(), CString("first"));
    EXPECT_EQ(f.bar(3).getNum(), 2);
}

TEST(BarListCells, StartTextsReadBackUnchanged)
{
    Cells f;
    CVor_Steel& bar = f.bar(1);
    bar.m_jianju1 = "100";
    bar.m_jianju2 = "200";
    bar.setRemark(CString("a|b"));
    // An automatic length cannot be edited, as checked further down, so it is switched off to
    // bring the length column into the loop.
    bar.setAutoLength(0);
    // Settled as every edit leaves the list (design values): what is compared is the edit's own.
    f.t.settleStoredValues();
    for (int col : {VOR_COL_NUMBER, VOR_COL_SPEC, VOR_COL_SPACING, VOR_COL_LENGTH, VOR_COL_PERMEMBER,
                    VOR_COL_REMARK}) {
        SCOPED_TRACE(col);
        CVor_CellEditStart s;
        ASSERT_EQ(f.t.cellEditStart(1, col, CPoint(0, 0), s), 1);
        EXPECT_EQ(s.multiLine, col == VOR_COL_REMARK ? 1 : 0);
        const std::string before = barBytes(bar);
        // Feeds the editor's own start text back, as when a user opens a cell and confirms it
        // untouched; the stored bar must not change by a single byte.
        ASSERT_EQ(f.edit(1, col, s.text.GetString()), 1);
        EXPECT_EQ(barBytes(bar), before);
    }
    CVor_CellEditStart s;
    for (int col : {VOR_COL_TOTALNUM, VOR_COL_TOTALLEN, VOR_COL_TOTALWEIGHT})
        EXPECT_EQ(f.t.cellEditStart(1, col, CPoint(0, 0), s), 0);
    bar.setAutoLength(1);
    EXPECT_EQ(f.t.cellEditStart(1, VOR_COL_LENGTH, CPoint(0, 0), s), 0);
    // An empty line's shape and start columns open their pickers instead.
    EXPECT_EQ(f.t.cellEditStart(3, VOR_COL_SHAPE, CPoint(0, 0), s), 0);
    EXPECT_EQ(s.picker, VOR_COL_SHAPE);
    f.t.getSetupLine(1)->setLock(1);
    EXPECT_EQ(f.t.cellEditStart(1, VOR_COL_NUMBER, CPoint(0, 0), s), 0);
}

TEST(BarListCells, TypedCharactersOpenEditorsOnlyWhereTheyAreData)
{
    struct Case
    {
        int row, col;
        char ch;
        int opens;
    };
    // The same character can be data in one cell and not in another: "[" opens the number cell and
    // the specification of the empty row 3, but not the specification of a filled bar.
    const Case cases[] = {
        {1, VOR_COL_SPEC, 'j', 1},      {1, VOR_COL_SPEC, '[', 0},    {1, VOR_COL_SPEC, '/', 0},
        {1, VOR_COL_SPEC, ' ', 0},      {1, VOR_COL_NUMBER, '[', 1},  {1, VOR_COL_PERMEMBER, ' ', 1},
        {1, VOR_COL_PERMEMBER, ';', 0}, {1, VOR_COL_REMARK, '*', 1},  {1, VOR_COL_NUMBER, '+', 0},
        {1, VOR_COL_NUMBER, '-', 0},    {1, VOR_COL_TOTALNUM, '1', 0}, {1, VOR_COL_LENGTH, '1', 1},
        {3, VOR_COL_SPEC, '[', 1},      {3, VOR_COL_SHAPE, '1', 0},   {3, VOR_COL_TOTALLEN, '1', 0},
    };
    Cells f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.ch);
        // The typed character goes to the current cell, so row and column must be set before each
        // call.
        f.t.setCurRow(c.row);
        f.t.setCurCol(c.col);
        CVor_CellEditStart s;
        EXPECT_EQ(f.t.cellCharStart(unsigned(c.ch), s), c.opens);
    }
    // The marked shape variable is what a character edits in the shape column.
    f.bar(1).setRecordId(varShape());
    f.t.setCurRow(1);
    f.t.setCurCol(VOR_COL_SHAPE);
    CVor_CellEditStart s;
    // No variable is marked yet, so the character has nothing to edit. Once A is marked, the same
    // "5" opens its editor, while ";" stays refused.
    EXPECT_EQ(f.t.cellCharStart('5', s), 0);
    f.t.setShapeVarStart();
    ASSERT_NE(f.t.getTabEditVar(), nullptr);
    ASSERT_EQ(f.t.cellCharStart('5', s), 1);
    EXPECT_EQ(s.var, f.bar(1).getVar(CString("A")));
    EXPECT_EQ(f.t.cellCharStart(';', s), 0);
}

TEST(BarListCells, LockedLinesAndOtherKindsOfLines)
{
    Cells f;
    f.t.getSetupLine(1)->setLock(1);
    const std::string before = barBytes(f.bar(1));
    EXPECT_EQ(f.edit(1, VOR_COL_NUMBER, "X"), 0);
    EXPECT_EQ(barBytes(f.bar(1)), before);

    auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    e->setNull(0);
    // Positions here count from 0 but rows from 1: position 2 is row 3 and position 3 is row 4,
    // which pushes the empty bar line down to row 5.
    f.t.insertLine(2, e);
    auto* text = new CVor_SetupTableLine(VOR_LINE_TEXT);
    text->setNull(0);
    f.t.insertLine(3, text);
    f.t.setPageTo(1, 1);
    const int er = 3, tr = 4;
    ASSERT_EQ(f.t.getSetupLine(er), e);
    EXPECT_EQ(f.edit(er, 2, "KL2"), 1);
    EXPECT_EQ(e->getElement(), CString("KL2"));
    // A member count may be typed as a product, here 3*2 = 6.
    EXPECT_EQ(f.edit(er, 6, "3*2"), 1);
    EXPECT_EQ(e->getEleNum(), 6);
    EXPECT_EQ(f.edit(er, 10, "note"), 1);
    EXPECT_EQ(e->getEleRemark(), CString("note"));
    EXPECT_EQ(f.edit(tr, 7, "words"), 1);
    EXPECT_EQ(text->GetText(7), CString("words"));
}

TEST(BarListCells, AVariableOfAnotherLineIsNotWritten)
{
    Cells f;
    f.bar(1).setRecordId(varShape());
    f.bar(2).setRecordId(varShape());
    // Both bars have a variable named A, so the name cannot tell them apart. The 5 would turn into
    // 900 if the edit of row 1 wrote through the variable of row 2.
    f.bar(2).setVarValue(CString("A"), 5.0);
    f.var = f.bar(2).getVar(CString("A"));
    // Without a variable of its own the text is a shape code, and "900" names none.
    EXPECT_EQ(f.edit(1, VOR_COL_SHAPE, "900"), 1);
    EXPECT_DOUBLE_EQ(f.bar(2).getVarValue(CString("A")), 5);
    EXPECT_EQ(f.bar(1).getRecordId(), varShape());
    EXPECT_EQ(f.var, nullptr);
}
