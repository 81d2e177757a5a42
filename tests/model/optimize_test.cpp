// Cutting patterns, their texts and the built-in pattern search.
#include "optimize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "length x count @ id" of every piece kind, then "*multiplier /stock length".
std::string describe(const CVor_OptimizeCombine& p)
{
    // Every piece kind leaves a space behind it, so a pattern reads "3000x4@1 *1 /12000" and one
    // without pieces starts at the star.
    std::string s;
    for (const CVor_OptimizeUnit& u : p.m_units)
        s += std::to_string(u.m_length) + "x" + std::to_string(u.m_count) + "@" + std::to_string(u.m_id) + " ";
    s += "*" + std::to_string(p.m_multiplier) + " /" + std::to_string(p.m_stock.m_length);
    return s;
}

// Ids are left out here, and an entry counted 0 still shows, as in "3000x0 ". An emptied list
// gives "", so the text tells a removed entry from one that is merely used up.
std::string describe(const std::list<CVor_OptimizeUnit>& demand)
{
    std::string s;
    for (const CVor_OptimizeUnit& u : demand)
        s += std::to_string(u.m_length) + "x" + std::to_string(u.m_count) + " ";
    return s;
}

// The count is printed as stored. A stock kind of count -1 is not counted down by cutting, so it
// still reads "12000:-1 " afterwards.
std::string describe(const std::list<CVor_SteelYuanCai>& stock)
{
    std::string s;
    for (const CVor_SteelYuanCai& y : stock)
        s += std::to_string(y.m_length) + ":" + std::to_string(y.m_count) + " ";
    return s;
}

// Restores the search bounds a test changed.
struct LimitsGuard
{
    // The bounds are copied when the guard is created, so it has to stand before the call that
    // changes them. The destructor puts them back even when a failed ASSERT leaves the test early.
    OptimizeSteelLimits saved = Steel_OptimizeLimits();
    ~LimitsGuard() { Steel_SetOptimizeLimits(saved); }
};

// Every pattern fits its stock bar, and patterns plus what is left add up to the demand.
void expectSoundPlan(const std::list<CVor_OptimizeUnit>& before, const std::list<CVor_OptimizeUnit>& after,
                     const std::list<CVor_OptimizeCombine>& patterns)
{
    // The three sums are total lengths over all pieces, and the plan balances when wanted equals
    // cut plus left.
    long long wanted = 0, cut = 0, left = 0;
    for (const CVor_OptimizeUnit& u : before)
        wanted += u.getTotalLen();
    for (const CVor_OptimizeUnit& u : after)
        left += u.getTotalLen();
    for (CVor_OptimizeCombine p : patterns) {
        EXPECT_GE(p.m_multiplier, 1);
        // getlistXLlen gives the pieces of one bar, so it is compared with a single stock length,
        // before the multiplier comes in.
        EXPECT_LE(p.getlistXLlen(), p.m_stock.m_length) << describe(p);
        // The cast stands on the first factor, so the product is already formed in long long and
        // not in int.
        cut += (long long)p.getlistXLlen() * p.m_multiplier;
    }
    EXPECT_EQ(cut + left, wanted);
    // A pattern cut more often than the demand allows would show up here as a negative count, even
    // if the lengths balanced.
    for (const CVor_OptimizeUnit& u : after)
        EXPECT_GE(u.m_count, 0);
}

} // namespace

TEST(OptimizeSteel, PlansOfSmallLists)
{
    struct Case
    {
        // Shown with each failed comparison, since all cases run through the same three checks.
        const char* what;
        std::list<CVor_OptimizeUnit> demand;
        std::list<CVor_SteelYuanCai> stock;
        std::vector<std::string> patterns;
        std::string demandLeft;
        std::string stockLeft;
    };
    // In the first case four pieces of 3000 fill 12000, and 5 / 4 gives one such bar, so the fifth
    // piece needs a pattern of its own. In the third, 8 / 4 would give two bars but only one is in
    // stock, so four pieces stay and the stock entry disappears.
    const std::vector<Case> cases = {
        {"four to a bar, then the last one",
         {CVor_OptimizeUnit(3000, 5, 0, 1)},
         {CVor_SteelYuanCai(12000, -1)},
         {"3000x4@1 *1 /12000", "3000x1@1 *1 /12000"},
         "",
         "12000:-1 "},
        {"a stock kind that fits nothing is dropped",
         {CVor_OptimizeUnit(7000, 1, 0, 1)},
         {CVor_SteelYuanCai(12000, -1), CVor_SteelYuanCai(6000, -1)},
         {"7000x1@1 *1 /12000"},
         "",
         "12000:-1 "},
        {"the stock count caps the multiplier",
         {CVor_OptimizeUnit(3000, 8, 0, 1)},
         {CVor_SteelYuanCai(12000, 1)},
         {"3000x4@1 *1 /12000"},
         "3000x4 ",
         ""},
        {"an exact fit of three kinds, cut twice",
         {CVor_OptimizeUnit(5000, 2, 0, 1), CVor_OptimizeUnit(4000, 2, 0, 2), CVor_OptimizeUnit(3000, 2, 0, 3)},
         {CVor_SteelYuanCai(12000, -1)},
         {"5000x1@1 4000x1@2 3000x1@3 *2 /12000"},
         "",
         "12000:-1 "},
        {"a piece longer than every stock stays in the demand",
         {CVor_OptimizeUnit(13000, 1, 0, 1)},
         {CVor_SteelYuanCai(6000, -1), CVor_SteelYuanCai(12000, -1)},
         {},
         "13000x1 ",
         ""},
        {"a stock kind counted 0 is dropped unused",
         {CVor_OptimizeUnit(2000, 1, 0, 1)},
         {CVor_SteelYuanCai(6000, 0), CVor_SteelYuanCai(9000, 2)},
         {"2000x1@1 *1 /9000"},
         "",
         "9000:1 "},
        {"used-up demand entries in front are removed",
         {CVor_OptimizeUnit(1000, 0, 0, 1), CVor_OptimizeUnit(2000, -3, 0, 2), CVor_OptimizeUnit(6000, 2, 0, 3)},
         {CVor_SteelYuanCai(12000, -1)},
         {"6000x2@3 *1 /12000"},
         "",
         "12000:-1 "},
    };
    for (const Case& c : cases) {
        // OptimizeSteel changes demand and stock in place, so each case works on copies of its
        // const lists.
        std::list<CVor_OptimizeUnit> demand = c.demand;
        std::list<CVor_SteelYuanCai> stock = c.stock;
        std::list<CVor_OptimizeCombine> patterns;
        OptimizeSteel(demand, stock, patterns);
        std::vector<std::string> got;
        for (const CVor_OptimizeCombine& p : patterns)
            got.push_back(describe(p));
        // The order of the patterns counts too: they are compared in the order in which the search
        // appended them.
        EXPECT_EQ(got, c.patterns) << c.what;
        EXPECT_EQ(describe(demand), c.demandLeft) << c.what;
        EXPECT_EQ(describe(stock), c.stockLeft) << c.what;
    }
}

TEST(OptimizeSteel, PatternKeepsTheStockKindItWasCutFrom)
{
    std::list<CVor_OptimizeUnit> demand = {CVor_OptimizeUnit(3000, 8, 0, 1)};
    // Five bars are in stock and the demand of 8 needs 8 / 4 = 2 of them, so the count does not
    // cap the multiplier here and 3 bars remain.
    CVor_SteelYuanCai s(12000, 5);
    s.m_diameter = 16.0f;
    s.m_grade = 3;
    s.m_price = 4100.0f;
    std::list<CVor_SteelYuanCai> stock = {s};
    std::list<CVor_OptimizeCombine> patterns;
    OptimizeSteel(demand, stock, patterns);
    // An ASSERT, because front() on an empty list is undefined and the checks below depend on it.
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns.front().m_multiplier, 2);
    EXPECT_EQ(patterns.front().m_stock.m_count, 5); // as it was when the pattern was made
    EXPECT_EQ(patterns.front().m_stock.m_diameter, 16.0f);
    EXPECT_EQ(patterns.front().m_stock.m_price, 4100.0f);
    // One bar's pieces only, 4 x 3000, and not multiplied by the two bars cut.
    EXPECT_EQ(patterns.front().m_usedLength, 12000);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock.front().m_count, 3);
}

// Inputs on which the search used to run for ever: a best pattern that the demand cannot supply
// (two entries of one piece kind), and pieces of no length.
TEST(OptimizeSteel, EndsOnPatternsThatConsumeNothing)
{
    {
        // Both entries carry id 7, so a pattern that joins them needs two pieces of that kind
        // while an entry holds only one. 1 / 2 gives no bar, and the search has to give up the
        // stock kind instead of trying the same pattern again.
        std::list<CVor_OptimizeUnit> demand = {CVor_OptimizeUnit(3000, 1, 0, 7), CVor_OptimizeUnit(3000, 1, 0, 7)};
        std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(12000, -1)};
        std::list<CVor_OptimizeCombine> patterns;
        OptimizeSteel(demand, stock, patterns);
        EXPECT_TRUE(patterns.empty());
        EXPECT_TRUE(stock.empty());
        EXPECT_EQ(describe(demand), "3000x1 3000x1 ");
    }
    {
        // Only the middle entry can be cut. The pieces of length 0 and -500 must neither enter a
        // pattern nor keep the search going.
        std::list<CVor_OptimizeUnit> demand = {CVor_OptimizeUnit(0, 3, 0, 1), CVor_OptimizeUnit(3000, 1, 0, 2),
                                               CVor_OptimizeUnit(-500, 2, 0, 3)};
        std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(12000, -1)};
        std::list<CVor_OptimizeCombine> patterns;
        OptimizeSteel(demand, stock, patterns);
        ASSERT_EQ(patterns.size(), 1u);
        EXPECT_EQ(describe(patterns.front()), "3000x1@2 *1 /12000");
        // The used-up entry stays with count 0, because only entries at the front are removed and
        // the piece of length 0 in front of it still counts 3.
        EXPECT_EQ(describe(demand), "0x3 3000x0 -500x2 ");
    }
}

// Many short pieces that never fill the bar exactly: without a bound the search would take
// longer than anyone waits. The plan must still be complete and sound.
TEST(OptimizeSteel, BoundedSearchStillGivesACompletePlan)
{
    struct Case { const char* what; OptimizeSteelLimits limits; int kinds; int stockLength; };
    // The second number is the depth. The default bounds are read while this table is built,
    // before the loop sets any others, so the first case runs with the bounds in force when the
    // test starts.
    const Case cases[] = {
        {"default bounds", Steel_OptimizeLimits(), 30, 12001},
        {"few steps", {500, 1000, 60000, 60000}, 30, 12001},
        {"shallow", {100000, 5, 60000, 60000}, 12, 12001},
        {"whole call out of time", {100000, 1000, 60000, 0}, 30, 12001},
        {"long stock, one-millimetre pieces", {2000, 1000, 60000, 60000}, 1, 1000000},
    };
    for (const Case& c : cases) {
        // Created anew in each round, so a case's bounds are undone before the next case sets its
        // own.
        LimitsGuard guard;
        Steel_SetOptimizeLimits(c.limits);
        std::list<CVor_OptimizeUnit> demand;
        // With 30 kinds the lengths run from 100 to 100 + 22 * 29 = 738 and the counts from 7 to
        // 11. All these lengths are even, so no sum of them can reach 12001. The single-kind case
        // takes 20000 pieces of length 1 instead.
        for (int i = 0; i < c.kinds; ++i)
            demand.emplace_back(c.kinds == 1 ? 1 : 100 + 22 * i, c.kinds == 1 ? 20000 : 7 + i % 5, i % 2, i + 1);
        // Kept for the balance check, as the demand is empty after the call.
        const std::list<CVor_OptimizeUnit> before = demand;
        std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(c.stockLength, -1)};
        std::list<CVor_OptimizeCombine> patterns;
        OptimizeSteel(demand, stock, patterns);
        SCOPED_TRACE(c.what);
        // Every piece is shorter than the stock and the stock is not counted, so nothing may be
        // left over, however tight the bounds are.
        EXPECT_TRUE(demand.empty());
        EXPECT_FALSE(patterns.empty());
        expectSoundPlan(before, demand, patterns);
        // This is the shallow case. Its longest piece is 100 + 22 * 11 = 342, so six pieces take
        // at most 2052 of 12001: the depth ends a pattern here, not the bar's length.
        if (c.limits.depth == 5) {
            for (const CVor_OptimizeCombine& p : patterns) {
                int pieces = 0;
                for (const CVor_OptimizeUnit& u : p.m_units)
                    pieces += u.m_count;
                EXPECT_LE(pieces, 6) << describe(p);
            }
        }
    }
}

TEST(OptimizeCombine, AddsCollectsAndReleasesPieces)
{
    CVor_OptimizeCombine p;
    // Nine pieces of 4000 take 36000 and one more makes 40000, which leaves the 10000 that the
    // third call exceeds by one.
    p.m_stock = CVor_SteelYuanCai(50000, -1);
    EXPECT_EQ(p.addUnit(CVor_OptimizeUnit(4000, 9, 1, 5)), 1);  // appended with its count
    EXPECT_EQ(p.addUnit(CVor_OptimizeUnit(4000, 9, 0, 5)), 1);  // same kind: one more, whatever the count
    EXPECT_EQ(p.addUnit(CVor_OptimizeUnit(10001, 1, 0, 6)), 0); // the offcut is 10000
    EXPECT_EQ(describe(p), "4000x10@5 *1 /50000");
    // The entry keeps the mark of the piece that was added first, although the second one came
    // with 0.
    EXPECT_EQ(p.m_units.front().m_bent, 1);

    CVor_OptimizeCombine q;
    // Two pieces of 4000 leave 2000. A piece of 2001 is refused and leaves the pattern as it was,
    // while one of exactly 2000 is accepted and brings the offcut to 0.
    q.m_stock = CVor_SteelYuanCai(10000, -1);
    q.addUnit(CVor_OptimizeUnit(4000, 1, 0, 5));
    q.addUnit(CVor_OptimizeUnit(4000, 1, 0, 5));
    EXPECT_EQ(q.addUnit(CVor_OptimizeUnit(2001, 1, 0, 6)), 0);
    EXPECT_EQ(q.addUnit(CVor_OptimizeUnit(2000, 1, 0, 6)), 1);
    EXPECT_EQ(q.getlistSLlen(), 0);
    EXPECT_EQ(q.m_usedLength, 10000);

    // The last entry has the length of a piece in the pattern but another id, so it has to stay
    // untouched.
    std::list<CVor_OptimizeUnit> demand = {CVor_OptimizeUnit(4000, 9, 0, 5), CVor_OptimizeUnit(4000, 9, 0, 5),
                                           CVor_OptimizeUnit(2000, 3, 0, 6), CVor_OptimizeUnit(2000, 3, 0, 8)};
    // The pattern holds 4000 twice and 2000 once, so the demand allows 9 / 2 = 4 and 3 / 1 = 3
    // bars, and the smaller number wins.
    EXPECT_EQ(q.getMaxNum(demand), 3);
    q.m_multiplier = 2;
    // Takes count times multiplier from the demand: 2 * 2 = 4 of the nine, and 1 * 2 = 2 of the
    // three.
    q.collectNum(demand);
    EXPECT_EQ(describe(demand), "4000x5 4000x9 2000x1 2000x3 "); // the first entry of a kind only
    // Gives back the same amounts, which works only while units and multiplier are those
    // collectNum was called with.
    q.releaseNum(demand);
    EXPECT_EQ(describe(demand), "4000x9 4000x9 2000x3 2000x3 ");
}

TEST(OptimizeCombine, HowManyBarsThePatternAllows)
{
    struct Case { const char* what; int stockCount; std::list<CVor_OptimizeUnit> demand; int expected; };
    // The pattern needs two of id 1 and one of id 2. The first case gives min(9 / 2, 5 / 1) = 4,
    // the third ignores id 2 and gives 7 / 2 = 3, and in the last 1 / 2 = 0 rules the pattern out.
    const std::vector<Case> cases = {
        {"smallest quotient", -1, {CVor_OptimizeUnit(3000, 9, 0, 1), CVor_OptimizeUnit(2000, 5, 0, 2)}, 4},
        {"stock count caps", 2, {CVor_OptimizeUnit(3000, 9, 0, 1), CVor_OptimizeUnit(2000, 5, 0, 2)}, 2},
        {"kinds without demand entry ignored", -1, {CVor_OptimizeUnit(3000, 7, 0, 1)}, 3},
        {"no kind in the demand", -1, {CVor_OptimizeUnit(3000, 7, 0, 9)}, 0},
        {"too little left", -1, {CVor_OptimizeUnit(3000, 1, 0, 1), CVor_OptimizeUnit(2000, 5, 0, 2)}, 0},
    };
    CVor_OptimizeCombine p;
    p.m_units = {CVor_OptimizeUnit(3000, 2, 0, 1), CVor_OptimizeUnit(2000, 1, 0, 2)};
    for (const Case& c : cases) {
        // Only the stock count changes between the cases, and -1 sets no cap.
        p.m_stock.m_count = c.stockCount;
        EXPECT_EQ(p.getMaxNum(c.demand), c.expected) << c.what;
    }
}

TEST(OptimizeCombine, PatternTexts)
{
    CVor_OptimizeCombine p;
    EXPECT_STREQ(p.getZhuheStr(), "");
    CStringArray none;
    p.getZhuheStrArray(none);
    EXPECT_EQ(none.GetSize(), 0);

    p.m_units = {CVor_OptimizeUnit(6500, 2, 1, 12), CVor_OptimizeUnit(3000, 1, 0, 15)};
    // Lengths are written in metres without trailing zeros, and the check mark stands before a
    // bent piece. This literal and the spelled-out bytes must both match, so the compiler has to
    // encode narrow literals in code page 936. The byte form is split after some escapes because a
    // hex escape swallows any hex digit that follows.
    EXPECT_STREQ(p.getZhuheStr(), "√6.5×2 ，3×1\n─────────\n(12) ，(15)");
    // The same bytes spelled out: code page 936 for the check mark, times sign, comma and ruler.
    EXPECT_STREQ(p.getZhuheStr(), "\xa1\xcc" "6.5\xa1\xc1" "2 \xa3\xac" "3\xa1\xc1" "1\n"
                                  "\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\xa9\xa4\n"
                                  "(12) \xa3\xac(15)");

    CStringArray items;
    // The array is appended to and not cleared, so the two kinds come after this entry.
    items.Add("kept");
    p.getZhuheStrArray(items);
    ASSERT_EQ(items.GetSize(), 3);
    EXPECT_STREQ(items[0], "kept");
    // Here the check mark follows the id inside the brackets, unlike in the single text above.
    EXPECT_STREQ(items[1], "6.5×2\n(12√)");
    EXPECT_STREQ(items[2], "3×1\n(15)");

    CVor_OptimizeCombine one;
    // A single kind gets no comma, and the ruler keeps its length of nine characters.
    one.m_units = {CVor_OptimizeUnit(11950, 1, 0, 3)};
    EXPECT_STREQ(one.getZhuheStr(), "11.95×1\n─────────\n(3)");
}

TEST(OptimizeValues, DefaultsCopiesAndOrder)
{
    const CVor_SteelYuanCai d;
    EXPECT_EQ(d.m_length, 12000);
    EXPECT_EQ(d.m_count, 1);
    CVor_SteelYuanCai a(9000, 4);
    a.m_diameter = 12.0f;
    a.m_type = 2;
    a.m_grade = 3;
    a.m_price = 3.5f;
    a.m_reserve1 = 7;
    a.m_reserve2 = 8;
    CVor_SteelYuanCai b;
    // b exists already, so this runs the assignment and not the copy constructor. Each field set
    // above differs from its neighbours' defaults to show a forgotten one.
    b = a;
    EXPECT_TRUE(b.m_diameter == 12.0f && b.m_type == 2 && b.m_grade == 3 && b.m_length == 9000 && b.m_count == 4
                && b.m_price == 3.5f && b.m_reserve1 == 7 && b.m_reserve2 == 8);
    EXPECT_TRUE(CVor_SteelYuanCai(6000, 9) < CVor_SteelYuanCai(9000, 1));
    // Only the length decides the order, so two kinds of equal length are equivalent whatever
    // their counts.
    EXPECT_FALSE(CVor_SteelYuanCai(9000, 1) < CVor_SteelYuanCai(9000, 9));

    CVor_OptimizeUnit u(2500, 3);
    EXPECT_EQ(u.m_bent, 0);
    u.AddOne();
    // AddOne raises 3 to 4, and 4 * 2500 makes 10000.
    EXPECT_DOUBLE_EQ(u.getTotalLen(), 10000.0);

    CVor_OptimizeUnitlib lib;
    lib.m_diameter = 16.0f;
    lib.m_grade = 3;
    lib.m_type = 1;
    // The order of the arguments is length, count, bent mark, id.
    lib.addUnit(3000, 2, 1, 44);
    const CVor_OptimizeUnitlib copy(lib);
    // Cleared after the copy was taken: the copy must hold units of its own, and clearing resets
    // diameter, grade and type along with the list.
    lib.clearUnit();
    EXPECT_TRUE(lib.m_units.empty() && lib.m_diameter == 0.0f && lib.m_grade == 0 && lib.m_type == 0);
    ASSERT_EQ(copy.m_units.size(), 1u);
    EXPECT_EQ(copy.m_units.front().m_id, 44);
    EXPECT_EQ(copy.m_units.front().m_bent, 1);
    EXPECT_EQ(copy.m_diameter, 16.0f);
}
