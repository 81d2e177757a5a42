// The bar tag sheet: tags built from a detailed processing list, their order and their pages.
#include "process/liaopaitable.h"
#include "process/processtable.h"

#include "../model/armix_util.h"
#include "steelgrade.h"
#include "steelspec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bartest::addShape;
using bartest::side;

// The expected texts and record checks below use this id, so the shape added in SetUp and the bars
// made by the helpers have to share it.
const CSteelRecordId kStraight(95, 1);
// The leading spaces are part of the expected text. The sheet's texts are compared whole, so
// trimming them here would break the match.
const char* const kElementLabel = "             构件料牌";
const char* const kProjectLabel = "             构件总料牌";

class LiaoPai : public bartest::BarTest
{
protected:
    // The shape has one side L at 1000. A bar with a fixed length ignores that value, while a
    // graded bar gets its lengths from its own range for L.
    void SetUp() override
    {
        BarTest::SetUp();
        addShape(kStraight, {side("L")}, {{"L", 1000}});
    }

    // Makes a bar whose cut length is given, not worked out from its shape: automatic length is
    // switched off before the length is set. Thus bar("1", 6000, 2) shows 6000 on its tag although
    // side L of the shape is 1000.
    static CVor_ProcessSteel bar(const char* number, int length, int count, float dn = 16.0f, int grade = 3)
    {
        CVor_ProcessSteel b;
        b.setRecordId(kStraight);
        b.setSteel(grade, dn, 0);
        b.setAutoLength(0);
        b.setLength(length);
        b.setNum(count);
        b.setSteelId(CString(number));
        b.setNull(0);
        return b;
    }

    // A bar of lengths from `from` to `to` in groups of `perGroup`.
    static CVor_ProcessSteel graded(int from, int to, int perGroup, int count)
    {
        CVor_ProcessSteel b;
        b.setRecordId(kStraight);
        b.setSteel(3, 16.0f, 0);
        // The length has to follow L here, because the range is given as values of L and no cut
        // length is set.
        b.setAutoLength(1);
        b.setMultiVal(1);
        b.setMultiGroup(perGroup);
        // The two setters give the two ends of the range. From 1000 to 1400 with four bars a
        // group, the step is 400 / 3, about 133.
        b.setVarValue(CString("L"), from);
        b.setVarValueE(CString("L"), to);
        b.setNum(count);
        b.setSteelId(CString("9"));
        b.setNull(0);
        return b;
    }

    // Returns a new line as a raw pointer, which the callers pass straight to addLine and never
    // delete themselves. A kind other than element, story or element type is taken as a project,
    // so a new heading kind needs its own branch.
    static CVor_ProcessTableEditLine* heading(unsigned kind, const char* text)
    {
        auto* line = new CVor_ProcessTableEditLine(kind);
        line->setNull(0);
        line->setSteelNull(1);
        if (kind == VOR_PEDIT_ELEMENT)
            line->setEle(CString(text));
        else if (kind == VOR_PEDIT_STORY)
            line->setStory(CString(text));
        else if (kind == VOR_PEDIT_ELETYPE)
            line->setEleType(CString(text));
        else
            line->setProject(CString(text));
        return line;
    }

    // Adds the bar with the given tags (count, number, sub-number, text, groups) as a bar line.
    static void addBar(CVor_ProcessTable& t, CVor_ProcessSteel b, const std::vector<CVor_LiaoPai>& tags)
    {
        // The bar came in by value, so its tags go on a local copy and the caller's bar stays
        // without them.
        for (const CVor_LiaoPai& tag : tags)
            b.AddLp(tag);
        // The local bar ends with this call, so the pointer is good only while Add runs.
        t.Add(&b);
    }

    // Project A, story 一层, type 梁, element KL1|300 with bars 1 (tags 5, 6) and 2 (tag 7.2 of
    // four bars in three groups, text 左); then project B with element KL2 and bar 3 (tag 8).
    static void fill(CVor_ProcessTable& t)
    {
        // The trailing spaces are deliberate: the expected tag numbers read "J01-料牌5", so the
        // prefix has to lose them on the way to the sheet.
        t.m_varHead2.m_formula = "J01  ";
        t.addLine(heading(VOR_PEDIT_PROJECT, "A"));
        t.addLine(heading(VOR_PEDIT_STORY, "一层"));
        t.addLine(heading(VOR_PEDIT_ELETYPE, "梁"));
        t.addLine(heading(VOR_PEDIT_ELEMENT, "KL1|300"));
        CVor_ProcessSteel one = bar("1", 6000, 2);
        one.setRemark(CString("底筋"));
        addBar(t, one, {CVor_LiaoPai(2, 5, 0, CString(), 0), CVor_LiaoPai(1, 6, 0, CString(), 0)});
        // The twelve bars are split as 4 x 3 on the tag. Sub-number 2 makes the tag number 7.2,
        // while the tags with sub-number 0 show no point.
        addBar(t, bar("2", 1500, 12, 10.0f), {CVor_LiaoPai(4, 7, 2, CString("左"), 3)});
        // No story or type heading follows this project, which lets the tests check that those of
        // project A do not carry over to it.
        t.addLine(heading(VOR_PEDIT_PROJECT, "B"));
        t.addLine(heading(VOR_PEDIT_ELEMENT, "KL2"));
        addBar(t, bar("3", 2000, 1), {CVor_LiaoPai(1, 8, 0, CString(), 0)});
    }

    // Joins the texts with "|" so that one comparison covers their number, order and content. The
    // bar in "KL1|300" does not interfere, because the sheet turns it into a line break.
    static std::string texts(const CVor_LiaoPaiTableLine& tag)
    {
        std::string s;
        for (int i = 0; i < tag.m_texts.GetSize(); ++i)
            s += std::string(i ? "|" : "") + tag.m_texts[i].GetString();
        return s;
    }

    // Reads the tag numbers from text 3 in store order, not in the order of the pages. A tag with
    // fewer than four texts gives an empty string, so the result still has one entry per tag.
    static std::vector<std::string> storeNumbers(const CVor_LiaoPaiTable& sheet)
    {
        std::vector<std::string> out;
        for (const CVor_LiaoPaiTableLine& tag : sheet.getStore())
            out.push_back(tag.m_texts.GetSize() > 3 ? tag.m_texts[3].GetString() : "");
        return out;
    }
};

// Walks the store from front to back, so the order is tested along with the texts: the summary of
// an element comes before the tags of its bars. Its number runs from the first tag to the last,
// 5～7 for tags 5, 6 and 7.2.
TEST_F(LiaoPai, TagsOfAProcessingListCarryTheirTexts)
{
    CVor_ProcessTable t;
    fill(t);
    // With no sheet to fill, the list makes a new one, and the caller has to delete it.
    std::unique_ptr<CVor_LiaoPaiTable> sheet(t.toLiaoPaiTable(nullptr));
    ASSERT_TRUE(sheet);
    // The expected specifications come from the library's own function, so the test does not
    // depend on how a grade is written.
    const CString spec16 = Steel_SpecToTableString(3, 16.0f, 0);
    const CString spec10 = Steel_SpecToTableString(3, 10.0f, 0);
    const auto& store = sheet->getStore();
    // Four bar tags and two summaries. The check has to stop the test on failure, because the
    // iterator below steps on without looking for the end.
    ASSERT_EQ(store.size(), 6u);
    auto it = store.begin();
    // The summary of KL1 is closed by the project row B: its label is the project's.
    EXPECT_EQ(texts(*it), std::string("A|一层|梁|J01-料牌5～7|") + kProjectLabel + "|KL1\n300");
    // A summary tag has no bar, so its sort keys are 0. The sorting test below relies on this.
    EXPECT_EQ(it->m_diameter, 0.0f);
    ++it;
    // Metres times weight per metre times number of bars: 6 m x 2 bars gives 12 times the unit
    // weight.
    const double w16 = 6000 / 1000.0 * Steel_UnitWeight(3, 16.0f) * 2;
    CString weight;
    weight.Format("%.2f", w16);
    // The eleven texts of a bar tag in index order: project, story, type, tag number, remark,
    // element, bar number, count, specification, length and weight. Other tests read single texts
    // by these indexes.
    EXPECT_EQ(texts(*it), std::string("A|一层|梁|J01-料牌5|底筋|KL1\n300|1|2|") + spec16.GetString() + "|6000|" +
                              weight.GetString());
    EXPECT_EQ(it->m_diameter, 16.0f);
    EXPECT_EQ(it->m_grade, 3u);
    EXPECT_EQ(it->m_cutLength, 6000.0f);
    ++it;
    EXPECT_EQ(it->m_texts[3], "J01-料牌6");
    ++it;
    EXPECT_EQ(it->m_texts[3], "J01-料牌7.2");
    // Count 4 and three groups are written together. A tag with 0 groups shows its plain count, as
    // the 2 of tag 5 above.
    EXPECT_EQ(it->m_texts[7], "4/组 共3组");
    EXPECT_EQ(it->m_texts[8], spec10 + " (左)");
    ++it;
    // Project B has no story or type.
    EXPECT_EQ(texts(*it), std::string("B|||J01-料牌8～8|") + kElementLabel + "|KL2");
    ++it;
    EXPECT_EQ(it->m_texts[0], "B");
    EXPECT_EQ(it->m_texts[1], "");
    // The pages hold one copy of every tag; the sheet takes the list's cut-length unit and layout.
    EXPECT_EQ(sheet->getLineCount(), 6);
    EXPECT_EQ(sheet->m_lengthUnit, 0);
    EXPECT_EQ(sheet->getLiaoPaiDerect(), t.getLiaoPaiDirect());
}

// Kind 0 makes both sorts of tag, 4 + 2 = 6. Kind 1 leaves out the summaries, and kinds 2, 3 and 4
// make nothing but summaries.
TEST_F(LiaoPai, TagKindsChooseWhichTagsAreMade)
{
    struct Case
    {
        unsigned kind;
        size_t tags;
        size_t summaries;
    };
    for (const Case c : {Case{0, 6, 2}, Case{1, 4, 0}, Case{2, 2, 2}, Case{3, 2, 2}, Case{4, 2, 2}}) {
        CVor_ProcessTable t;
        fill(t);
        t.setLiaoPaiType(c.kind);
        std::unique_ptr<CVor_LiaoPaiTable> sheet(t.toLiaoPaiTable(nullptr));
        size_t summaries = 0;
        // A summary tag is told apart by its six texts, since a bar tag made from a list has
        // eleven.
        for (const CVor_LiaoPaiTableLine& tag : sheet->getStore())
            summaries += tag.m_texts.GetSize() == 6 ? 1 : 0;
        EXPECT_EQ(sheet->getStore().size(), c.tags) << c.kind;
        EXPECT_EQ(summaries, c.summaries) << c.kind;
    }
}

// Unit 0 is millimetres, 1 centimetres and 2 metres. The length 1234 becomes 123 or 1.23, and the
// step of 400 / 3 becomes 133, 13 or 0.13. Decimals appear only for metres.
TEST_F(LiaoPai, LengthTextsFollowTheCutLengthUnit)
{
    struct Case
    {
        int unit;
        const char* plain;
        const char* graded;
    };
    const Case cases[] = {{0, "1234", "1000～1400\n等差:133"},
                          {1, "123", "100～140\n等差:13"},
                          {2, "1.23", "1.00～1.40\n等差:0.13"}};
    for (const Case& c : cases) {
        CVor_ProcessTable t;
        // Index 4 is the cut-length column. A later test cuts the array to four entries to take
        // exactly this one away.
        t.m_units[4] = c.unit;
        t.setLiaoPaiType(1);
        addBar(t, bar("1", 1234, 1), {CVor_LiaoPai(1, 1, 0, CString(), 0)});
        addBar(t, graded(1000, 1400, 4, 2), {CVor_LiaoPai(2, 2, 0, CString(), 4)});
        std::unique_ptr<CVor_LiaoPaiTable> sheet(t.toLiaoPaiTable(nullptr));
        ASSERT_EQ(sheet->getStore().size(), 2u);
        // The store keeps the order of the list, so the fixed bar is at the front and the graded
        // one at the back.
        EXPECT_EQ(sheet->getStore().front().m_texts[9], c.plain) << c.unit;
        EXPECT_EQ(sheet->getStore().back().m_texts[9], c.graded) << c.unit;
        EXPECT_EQ(sheet->m_lengthUnit, c.unit);
    }
    // A graded bar weighs its mean length times bars per group times its count, whatever the tag.
    CVor_ProcessTable t;
    t.setLiaoPaiType(1);
    addBar(t, graded(1000, 1400, 4, 2), {CVor_LiaoPai(2, 2, 0, CString(), 4)});
    std::unique_ptr<CVor_LiaoPaiTable> sheet(t.toLiaoPaiTable(nullptr));
    CString weight;
    // The mean of 1000 and 1400 is 1200, or 1.2 m. Four bars a group times a count of 2 gives 8
    // bars, 9.6 m in total.
    weight.Format("%.2f", 1.2 * 4 * 2 * Steel_UnitWeight(3, 16.0f));
    EXPECT_EQ(sheet->getStore().front().m_texts[10], weight);
}

// A second run must replace the old tags, not add to them. The row number, current page and note
// set on the sheet have to outlive it.
TEST_F(LiaoPai, RegeneratingRefillsTheSameSheetInPlace)
{
    CVor_ProcessTable t;
    fill(t);
    t.setLiaoPaiDirect(0);
    CVor_LiaoPaiTable sheet;
    sheet.setRowNum(2);
    sheet.sortUp();
    sheet.m_cardNote = "note";
    // A sheet that is passed in is filled and returned itself, so there is no new object to
    // delete.
    ASSERT_EQ(t.toLiaoPaiTable(&sheet), &sheet);
    sheet.setPageTo(2, 1);
    // Six tags at the two a page set above make three pages, so taking over layout 0 did not reset
    // the row number. Layout 2 further down does change it.
    EXPECT_EQ(sheet.getPages(), 3);
    const std::vector<std::string> first = storeNumbers(sheet);
    ASSERT_EQ(t.toLiaoPaiTable(&sheet), &sheet);
    EXPECT_EQ(storeNumbers(sheet), first);
    EXPECT_EQ(sheet.getLineCount(), 6);
    EXPECT_EQ(sheet.getCurPage(), 2);
    EXPECT_EQ(sheet.m_cardNote, "note");
    // Layout 2 has sixteen tags a page; the fifth header field is copied.
    t.setLiaoPaiDirect(2);
    t.m_varFootMid.m_formula = "张三";
    t.toLiaoPaiTable(&sheet);
    EXPECT_EQ(sheet.getRowNum(), 16);
    EXPECT_EQ(sheet.m_varFootMid.m_text, "加工");
    EXPECT_EQ(sheet.m_varFootMid.m_formula, "张三");
}

// The sheet is emptied before the missing column is reported, so a caller that catches the
// exception finds no old tags that no longer match the list.
TEST_F(LiaoPai, ListWithoutTheCutLengthColumnIsRefusedAfterEmptying)
{
    CVor_ProcessTable t;
    fill(t);
    CVor_LiaoPaiTable sheet;
    t.toLiaoPaiTable(&sheet);
    // Makes sure the sheet had tags to lose; otherwise the checks for emptiness below would prove
    // nothing.
    ASSERT_GT(sheet.getLineCount(), 0);
    t.m_units.SetSize(4);
    EXPECT_THROW(t.toLiaoPaiTable(&sheet), std::invalid_argument);
    EXPECT_EQ(sheet.getLineCount(), 0);
    EXPECT_TRUE(sheet.getStore().empty());
    EXPECT_THROW(t.toLiaoPaiTable(nullptr), std::invalid_argument);
    // The refresh before a paint leaves the sheet empty instead.
    unsigned long long seen = ~0ull;
    // The refresh keeps in the exception that toLiaoPaiTable lets out, and still reports true
    // because it did try to rebuild.
    EXPECT_NO_THROW(EXPECT_TRUE(Vor_RefreshLiaoPaiTable(t, sheet, seen)));
    EXPECT_EQ(sheet.getLineCount(), 0);
}

TEST_F(LiaoPai, RefreshRebuildsOnlyAfterTheListChanged)
{
    CVor_ProcessTable t;
    fill(t);
    CVor_LiaoPaiTable sheet;
    // The starting value has to differ from the state of a fresh list, or the first refresh would
    // be skipped. The same variable must go to each later call on this list and sheet.
    unsigned long long seen = ~0ull;
    EXPECT_TRUE(Vor_RefreshLiaoPaiTable(t, sheet, seen));
    EXPECT_FALSE(Vor_RefreshLiaoPaiTable(t, sheet, seen));
    struct Step
    {
        const char* what;
        void (*change)(CVor_ProcessTable&);
    };
    // The order matters: undo needs the step recorded before it, and redo needs the undo. The last
    // two steps also set the state that is checked after the loop.
    const Step steps[] = {{"undo step", [](CVor_ProcessTable& l) { l.AddUndo(); }},
                          {"undo", [](CVor_ProcessTable& l) { l.Undo(); }},
                          {"redo", [](CVor_ProcessTable& l) { l.Redo(); }},
                          {"tag kind", [](CVor_ProcessTable& l) { l.setLiaoPaiType(1); }},
                          {"layout", [](CVor_ProcessTable& l) { l.setLiaoPaiDirect(2); }}};
    for (const Step& s : steps) {
        // One change must give exactly one rebuild. The second call catches a refresh that fails
        // to note what it has just built.
        s.change(t);
        EXPECT_TRUE(Vor_RefreshLiaoPaiTable(t, sheet, seen)) << s.what;
        EXPECT_FALSE(Vor_RefreshLiaoPaiTable(t, sheet, seen)) << s.what;
    }
    // Tag kind 1 leaves the four bar tags and layout 2 has sixteen to a page, so the last rebuilds
    // took over both settings.
    EXPECT_EQ(sheet.getStore().size(), 4u);
    EXPECT_EQ(sheet.getRowNum(), 16);
}

// Tags with keys (diameter, grade, kind, length), numbered in store order.
struct Key
{
    // A diameter of 0 marks a summary tag, and the other keys are then not used.
    float d;
    unsigned grade;
    unsigned kind;
    float length;
};

void addKeyed(CVor_LiaoPaiTable& sheet, const std::vector<Key>& keys)
{
    int n = 0;
    for (const Key& k : keys) {
        CStringArray texts;
        for (int i = 0; i < 11; ++i)
            texts.Add(CString());
        texts[3].Format("%d", ++n);
        // A summary is cut to six texts and added without a bar, which leaves its keys at 0. Its
        // number in text 3 survives the cut.
        if (k.d == 0) {
            texts.SetSize(6);
            sheet.Add(texts, nullptr);
            continue;
        }
        CVor_ProcessSteel b;
        b.setSteel(int(k.grade), k.d, int(k.kind));
        b.m_length = k.length;
        sheet.Add(texts, &b);
    }
}

// Reads the sheet's lines, which sorting rearranges, not the store. The cast relies on a tag sheet
// holding no other type of line. A space follows each number, the last included.
std::string order(const CVor_LiaoPaiTable& sheet)
{
    std::string s;
    for (const CVor_TableBaseLine* l : sheet.getLines())
        s += std::string(static_cast<const CVor_LiaoPaiTableLine*>(l)->m_texts[3].GetString()) + " ";
    return s;
}

TEST_F(LiaoPai, SortOrdersOfTheSheet)
{
    // Tags 3 and 6 have equal keys to show that ties keep their order. Tags 1 and 4 differ only in
    // length, tag 5 has a higher grade, tag 7 another kind, and tag 2 is a summary.
    const std::vector<Key> keys = {{16, 3, 0, 1000}, {0, 0, 0, 0},     {25, 2, 0, 900}, {16, 3, 0, 3000},
                                   {16, 4, 0, 500},  {25, 2, 0, 900},  {16, 3, 1, 100}};
    struct Case
    {
        unsigned dn, len;
        unsigned mode;
        const char* order;
    };
    // The expected mode is a sum: 8 for thick first or 4 for thin first, plus 2 for long first or
    // 1 for short first. Orders 0 and 0 give 8 + 2 = 10, and 1 and 1 give 4 + 1 = 5. The values 2
    // and 10 add nothing, so 10 and 10 keep the store order.
    const Case cases[] = {
        {unsigned(-1), unsigned(-1), 0, "1 2 3 4 5 6 7 "},
        {10, 10, 0, "1 2 3 4 5 6 7 "},
        {0, 0, 10, "3 6 5 7 4 1 2 "},  // thick first, then higher grade, kind, longer; ties stable
        {1, 1, 5, "2 1 4 7 5 3 6 "},   // summary tags (keys 0) first when thin first
        {2, 1, 1, "2 7 5 3 6 1 4 "},   // length alone
        {0, 2, 8, "3 6 5 7 1 4 2 "},
    };
    for (const Case& c : cases) {
        CVor_LiaoPaiTable sheet;
        addKeyed(sheet, keys);
        sheet.m_rules.m_sortDN = c.dn;
        sheet.m_rules.m_sortLen = c.len;
        sheet.sortSteel();
        // The mode is static, shared by the lines of every sheet, so it is read right after the
        // sort that set it.
        EXPECT_EQ(CVor_LiaoPaiTableLine::getSort(), c.mode) << c.dn << "/" << c.len;
        EXPECT_EQ(order(sheet), c.order) << c.dn << "/" << c.len;
        EXPECT_EQ(sheet.getCurPage(), 1);
    }
    // The commands set the orders; sortNone clears both.
    CVor_LiaoPaiTable sheet;
    // Order 0 means thick first in the cases above, so sortUp puts the thickest bars at the top
    // and sortDown the thinnest. For lengths, sortLong gives 0 and sortShot gives 1.
    sheet.sortUp();
    sheet.sortShot();
    EXPECT_EQ(sheet.m_rules.m_sortDN, 0u);
    EXPECT_EQ(sheet.m_rules.m_sortLen, 1u);
    sheet.sortDown();
    sheet.sortLong();
    EXPECT_EQ(sheet.m_rules.m_sortDN, 1u);
    EXPECT_EQ(sheet.m_rules.m_sortLen, 0u);
    sheet.sortLenNone();
    EXPECT_EQ(sheet.m_rules.m_sortLen, 2u);
    sheet.sortNone();
    EXPECT_EQ(sheet.m_rules.m_sortDN, 10u);
    EXPECT_EQ(sheet.m_rules.m_sortLen, 10u);
}

TEST_F(LiaoPai, NewSheetAndItsPages)
{
    CVor_LiaoPaiTable sheet;
    EXPECT_EQ(sheet.getTableType(), unsigned(VOR_TABLE_LIAOPAI));
    EXPECT_EQ(sheet.getLiaoPaiDerect(), 3u);
    EXPECT_EQ(sheet.getRowNum(), 8);
    // No page is current until the first sort. Sorting moves to page 1 even when the sheet is
    // empty, and an empty sheet still counts as one page.
    EXPECT_EQ(sheet.getCurPage(), -1);
    EXPECT_EQ(sheet.m_orientation, 2);
    EXPECT_EQ(sheet.m_varTitle.m_formula, "钢筋料牌");
    EXPECT_EQ(sheet.m_showTitle, 0);
    sheet.sortSteel();
    EXPECT_EQ(sheet.getLineCount(), 0);
    EXPECT_EQ(sheet.getCurPage(), 1);
    EXPECT_EQ(sheet.getPages(), 1);

    struct Case
    {
        unsigned layout;
        int rows;
    };
    for (const Case c : {Case{0, 8}, Case{1, 8}, Case{2, 16}, Case{3, 8}, Case{4, 8}, Case{5, 10}, Case{6, 4},
                         Case{7, 12}})
        EXPECT_EQ(CVor_LiaoPaiTable::rowsOfLayout(c.layout), c.rows) << c.layout;

    // 11 tags at 8 a page: two pages, the second with tags 9 to 11.
    addKeyed(sheet, std::vector<Key>(11, Key{16, 3, 0, 1000}));
    // Tags added by hand are sorted before the pages are read, as the other tests do too.
    sheet.sortSteel();
    EXPECT_EQ(sheet.getPages(), 2);
    sheet.setPageTo(2, 1);
    ASSERT_EQ(sheet.getPageLines().size(), 3u);
    EXPECT_EQ(static_cast<CVor_LiaoPaiTableLine*>(sheet.getPageLines()[0])->m_texts[3], "9");
}

// A copy of a tag (the sheet's lines are copies of its store) shares the shape it draws; a tag
// given another bar takes a shape of its own and leaves the others' as they were.
TEST_F(LiaoPai, TagCopiesShareTheirShapeAndKeepBaseDefaults)
{
    CVor_ProcessSteel b = bar("1", 3000, 2);
    CStringArray texts;
    texts.Add(CString("x"));
    CVor_LiaoPaiTableLine tag(texts, &b);
    // Lock and rows get values unlike their defaults, so that the checks on the copy show them
    // going back to 0 and 1 while the texts are kept.
    tag.setLock(1);
    tag.setRows(3);
    auto copy = std::make_unique<CVor_LiaoPaiTableLine>(tag);
    EXPECT_EQ(copy->getLock(), 0);
    EXPECT_EQ(copy->getRows(), 1);
    EXPECT_EQ(copy->m_texts[0], "x");
    EXPECT_EQ(copy->m_pShape, tag.m_pShape);
    EXPECT_EQ(copy->m_pShape->getRecordId().mainId, kStraight.mainId);
    // Without a bar the keys go to 0 and the shape stays.
    copy->setData(texts, nullptr);
    EXPECT_EQ(copy->m_diameter, 0.0f);
    EXPECT_EQ(copy->m_pShape, tag.m_pShape);
    // Another bar: the copy's own shape; the tag keeps its shape and its values.
    CVor_ProcessSteel other = bar("2", 4500, 1);
    other.setRecordId(CSteelRecordId(95, 2));
    copy->setData(texts, &other);
    EXPECT_NE(copy->m_pShape, tag.m_pShape);
    EXPECT_EQ(copy->m_pShape->getRecordId().subId, 2);
    // This would fail if setData wrote the new bar into the shared shape instead of giving the
    // copy its own.
    EXPECT_EQ(tag.m_pShape->getRecordId().subId, kStraight.subId);
    // A copy given to another tag by assignment shares the other's shape.
    *copy = tag;
    EXPECT_EQ(copy->m_pShape, tag.m_pShape);
}

} // namespace
