// The bar tags of a bar list: member and bar tags, tag numbers, parts, counts, lengths and weights.
#include "barlist_test_util.h"
#include "process/liaopaitable.h"
#include "side.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace barlisttest;

namespace {

// The tags of the store: their first twelve texts joined by '|'.
std::vector<std::string> tagsOf(const CVor_LiaoPaiTable& sheet)
{
    std::vector<std::string> out;
    for (const CVor_LiaoPaiTableLine& tag : sheet.getStore()) {
        std::string s;
        // Joins every text the tag holds, empty ones included, so a leading or doubled '|' in an
        // expected string marks an empty field.
        for (int i = 0; i < tag.m_texts.GetSize(); ++i)
            s += (i ? "|" : "") + std::string(tag.m_texts[i].GetString());
        out.push_back(s);
    }
    return out;
}

std::string cell(const CVor_LiaoPaiTable& sheet, size_t tag, int index)
{
    auto it = sheet.getStore().begin();
    std::advance(it, tag);
    return index < it->m_texts.GetSize() ? it->m_texts[index].GetString() : "<none>";
}

class BarTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Names the data directory after the running test, so that the tests of this fixture do
        // not share stored files.
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
        emptyTable(t);
        t.m_rules = CVor_SortRules();
        t.m_varHead1.m_formula = "";
        // The trailing space survives in the second text of a tag, "B2 ", but not in the number of
        // a member tag, "B2-料牌1～2".
        t.m_varHead2.m_formula = "B2 ";
        t.m_varHead3.m_formula = "";
        t.setLiaoPaiType(0);
        t.setLiaoPaiDirect(3);
    }
    // With nullptr the table creates a new sheet that the caller owns; given an existing sheet it
    // fills that one instead.
    std::unique_ptr<CVor_LiaoPaiTable> tags() { return std::unique_ptr<CVor_LiaoPaiTable>(t.toLiaoPaiTable(nullptr)); }
    CVor_SetupTable t;
};

} // namespace

TEST_F(BarTags, NumbersPartsCountsAndWeights)
{
    // Lets equal bars of different members share one entry.
    t.m_rules.m_guibing = 1;
    addElement(t, "KL1", 1);
    addBar(t, {"1", 6000, 25.0f, 3, 4});
    addBar(t, {"2", 3000, 16.0f, 3, 2});
    addElement(t, "KL2", 3);
    addBar(t, {"1", 6000, 25.0f, 3, 4}); // joins the first bar's entry
    t.setLiaoPaiType(1);
    std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
    ASSERT_EQ(sheet->getStore().size(), 3u);
    // A number reads as tag number, entry in brackets, then part. The weight is count times metres
    // times kg per metre: 4 x 6 x 3.85 = 92.400 here, and 2 x 3 x 1.58 = 9.480 for the next tag.
    EXPECT_EQ(tagsOf(*sheet)[0], "|B2 ||1 [1] - 1||KL1|1 [1]|4|%%C25|6000|92.400|");
    EXPECT_EQ(tagsOf(*sheet)[1], "|B2 ||2 [2] - 1||KL1|2 [2]|2|%%C16|3000|9.480|");
    // Tag number 3 of the bar merged into entry 1; twelve bars of the three members.
    EXPECT_EQ(cell(*sheet, 2, VOR_LPTEXT_NUMBER), "3 [1] - 1");
    // 4 bars in each of 3 members make 12, weighing 12 x 6 x 3.85 = 277.200. Merging shares the
    // entry number, but each member keeps its own tag and count.
    EXPECT_EQ(cell(*sheet, 2, VOR_LPTEXT_COUNT), "12");
    EXPECT_EQ(cell(*sheet, 2, VOR_LPTEXT_WEIGHT), "277.200");
    EXPECT_EQ(cell(*sheet, 2, VOR_LPTEXT_ELEMENT), "KL2");

    // Tags per bar: 3 gives three parts; values outside 1 to 9 give one tag.
    struct Case
    {
        unsigned perBar;
        std::vector<std::string> numbers;
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {3, {"1 [1] - 3.1", "1 [1] - 3.2", "1 [1] - 3.3"}, {"共12\n 分3第1", "共12\n 分3第2", "共12\n 分3第3"}},
        {9, {"1 [1] - 9.1"}, {"共12\n 分9第1"}},
        {0, {"1 [1] - 1"}, {"12"}},
        {12, {"1 [1] - 1"}, {"12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perBar);
        emptyTable(t);
        addElement(t, "KL1", 3);
        // The merge rule and tag type 1 set above still apply, so the store holds nothing but the
        // tags of this one bar.
        addBar(t, {"1", 6000, 25.0f, 3, 4})->getSteelBar()->setLiaopaiNum(c.perBar);
        sheet = tags();
        const size_t expected = c.perBar >= 1 && c.perBar <= 9 ? c.perBar : 1;
        ASSERT_EQ(sheet->getStore().size(), expected);
        // Compares just the listed tags: with nine parts the first is spelled out, and the size
        // check above covers the number of the others.
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            EXPECT_EQ(cell(*sheet, i, VOR_LPTEXT_NUMBER), c.numbers[i]);
            EXPECT_EQ(cell(*sheet, i, VOR_LPTEXT_COUNT), c.counts[i]);
        }
    }
}

TEST_F(BarTags, MemberTagsByTagTypeWithTheirOwnRange)
{
    addElement(t, "KL1|上部", 1);
    addBar(t, {"1", 6000, 25.0f, 3, 4});
    CVor_SetupTableLine* stirrup = addBar(t, {"2", 1800, 8.0f, 1, 20});
    // Kind 1 makes this bar a stirrup, which tag type 3 leaves out and type 4 keeps alone.
    stirrup->getSteelBar()->m_kind = 1;
    addElement(t, "KL2", 1);
    addBar(t, {"3", 2000, 12.0f, 3, 2});
    struct Case
    {
        unsigned type;
        std::vector<std::string> numbers;
    };
    // Member tags take no tag number themselves: KL1 covers 1 to 2 and KL2 starts at 3. When a
    // type drops bars, the remaining ones are renumbered without gaps, so bar 3 becomes "2 [2] -
    // 1" under type 3.
    const Case cases[] = {
        {0, {"B2-料牌1～2", "1 [1] - 1", "2 [2] - 1", "B2-料牌3～3", "3 [3] - 1"}},
        {1, {"1 [1] - 1", "2 [2] - 1", "3 [3] - 1"}},
        {2, {"B2-料牌1～2", "B2-料牌3～3"}},
        {3, {"1 [1] - 1", "2 [2] - 1"}},
        {4, {"1 [1] - 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        t.setLiaoPaiType(c.type);
        std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
        std::vector<std::string> numbers;
        for (size_t i = 0; i < sheet->getStore().size(); ++i)
            numbers.push_back(cell(*sheet, i, VOR_LPTEXT_NUMBER));
        EXPECT_EQ(numbers, c.numbers);
    }
    t.setLiaoPaiType(0);
    std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
    // A member tag: its texts up to the element, the name's "|" as a line break.
    EXPECT_EQ(tagsOf(*sheet)[0], "|B2 ||B2-料牌1～2|             构件料牌|KL1\n上部");
    EXPECT_EQ(cell(*sheet, 1, VOR_LPTEXT_ELEMENT), "KL1\n上部");
}

TEST_F(BarTags, LengthsByUnitTaperedBarsAndLayout)
{
    // A bar from 2000 to 2400 mm over 5 bars, 2 groups per member.
    const CSteelRecordId id(98, 61);
    // The table of records outlives the test, so the id must still be free before a shape of its
    // own is added.
    ASSERT_EQ(findRecordById(Armix_UseModelArray(), id), nullptr);
    auto* r = new CVor_ModelRecord;
    r->m_id = id;
    auto* sd = new CVor_Side;
    sd->m_start.set(0, 100);
    sd->m_end.set(100, 100);
    sd->m_type = VOR_CURVE_LINE;
    // Ties the side's length to the variable L, whose start and end values are set on the bar
    // below.
    sd->m_lengthFormula = CString("L");
    sd->m_angleFormula = CString("180");
    r->m_sides.Add(sd);
    r->AddVar(CString("L"), 2, CString(), 100, 20, 40, 0, 0, 0);
    Armix_UseModelArray()->Add(r);
    CVor_Steel bar;
    bar.setRecordId(r->m_id);
    bar.setSteel(3, 25.0f, 0);
    bar.setNum(2);
    bar.setSteelId("T");
    bar.setMultiVal(1);
    // Five lengths from 2000 to 2400 leave four steps, (2400 - 2000) / 4 = 100, the step shown in
    // the length text.
    bar.setMultiGroup(5);
    bar.setVarValue(CString("L"), 2000);
    bar.setVarValueE(CString("L"), 2400);
    addElement(t, "KL1", 1);
    t.Add(bar);
    addBar(t, {"1", 6000, 25.0f, 3, 4});
    t.m_varFootMid.m_formula = "Checked";
    struct Case
    {
        int unit;
        const char* tapered;
        const char* straight;
    };
    for (const Case& c : {Case{VOR_TUNIT_MM, "2000～2400\n等差:100", "6000"},
                          Case{VOR_TUNIT_M, "2.00～2.40\n等差:0.10", "6.00"}}) {
        SCOPED_TRACE(c.unit);
        // Changes the length texts alone; count and weight must come out the same in both passes.
        t.m_units[VOR_COL_LENGTH] = c.unit;
        t.setLiaoPaiType(1);
        std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
        ASSERT_EQ(sheet->getStore().size(), 2u);
        EXPECT_EQ(cell(*sheet, 0, VOR_LPTEXT_LENGTH), c.tapered);
        EXPECT_EQ(cell(*sheet, 1, VOR_LPTEXT_LENGTH), c.straight);
        // Ten bars of 2.2 m on average, whatever the unit.
        EXPECT_EQ(cell(*sheet, 0, VOR_LPTEXT_COUNT), "5/2");
        // 10 x 2.2 x 3.85 = 84.700.
        EXPECT_EQ(cell(*sheet, 0, VOR_LPTEXT_WEIGHT), "84.700");
        EXPECT_EQ(sheet->m_lengthUnit, c.unit);
    }

    // Layouts: rows per page, the bar number alone in layout 7, the note beside every card.
    struct Layout
    {
        unsigned code;
        int rows;
        const char* number;
    };
    for (const Layout& l : {Layout{2, 16, "1 [2]"}, Layout{6, 4, "1 [2]"}, Layout{7, 12, "1"}}) {
        SCOPED_TRACE(l.code);
        t.setLiaoPaiDirect(l.code);
        std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
        EXPECT_EQ(sheet->getRowNum(), l.rows);
        EXPECT_EQ(sheet->getLiaoPaiDerect(), l.code);
        // Tag 1 is the straight bar, added second: its own number is 1 and its entry is 2, hence
        // "1 [2]".
        EXPECT_EQ(cell(*sheet, 1, VOR_LPTEXT_STEELNUM), l.number);
        EXPECT_STREQ(sheet->m_cardNote, "Checked");
    }
    // Refilling a sheet replaces its tags.
    std::unique_ptr<CVor_LiaoPaiTable> sheet = tags();
    // The sheet already holds two tags, so appending instead of replacing would give four.
    t.toLiaoPaiTable(sheet.get());
    EXPECT_EQ(sheet->getStore().size(), 2u);
}
