// Stirrup counts of beams, columns and hidden columns.
#include "stirrupcount.h"

#include <gtest/gtest.h>

namespace {

// extra and equal default to the neutral values: no additional stirrups and a single span, so a
// row that omits them shows the bare count of one span.
CVor_KuaData span(double L, double s1, double s2, int extra = 0, int equal = 1)
{
    CVor_KuaData k;
    k.length = L;
    k.s1 = s1;
    k.s2 = s2;
    k.extra = extra;
    k.equal = equal;
    return k;
}

} // namespace

// Rule 1 gives 1.5 times the height but at least 500 mm: 400 gives 600, while 300 would give 450
// and is raised to 500. The floor follows the unit, so 0.3 m gives 0.5. Rule 2 doubles the height,
// and rule 0 gives no zone.
TEST(StirrupCount, BeamZoneLength)
{
    struct Case
    {
        double hb;
        int rule, mode;
        double zone;
    } cases[] = {
        {400, 1, VOR_LEN_MM, 600}, {300, 1, VOR_LEN_MM, 500}, {400, 2, VOR_LEN_MM, 800},
        {400, 0, VOR_LEN_MM, 0},   {40, 1, VOR_LEN_CM, 60},   {0.45, 1, VOR_LEN_M, 0.675},
        {0.3, 1, VOR_LEN_M, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Vor_BeamZoneLength(c.hb, c.rule, c.mode), c.zone, 1e-9) << c.hb << " rule " << c.rule;
}

// The expected counts work out with 50 mm kept free at a support. For 6000 with two 600 zones,
// 550/100 rounds up to 6 spacings, so 7 stirrups an end; the rest is 6000 - 2 * 650 = 4700, or
// 23.5 spacings, rounded to 24 less the shared one, 23. Together 14 + 23 = 37. Extras are added
// per span before multiplying: (37 + 2) * 3 = 117, while dense and normal stay figures of one
// span.
TEST(StirrupCount, BeamSpanRows)
{
    struct Case
    {
        const char* what;
        CVor_KuaData row;
        double zone;
        int rule;
        bool both;
        int up;
        int total, dense, normal;
    } cases[] = {
        {"no zone d5", span(6000, 0, 200), 0, 1, true, 5, 31, 0, 31},
        {"no zone d6", span(6000, 0, 200), 0, 1, true, 6, 30, 0, 30},
        {"rule 0", span(6000, 100, 200), 600, 0, true, 5, 31, 0, 31},
        {"equal spacings", span(6000, 200, 200), 600, 1, true, 5, 31, 0, 31},
        {"both ends", span(6000, 100, 200), 600, 1, true, 5, 37, 14, 23},
        {"one end", span(6000, 100, 200), 600, 1, false, 5, 33, 7, 26},
        {"two extra over 3 equal spans", span(6000, 100, 200, 2, 3), 600, 1, true, 5, 117, 14, 23},
        {"beam height 300", span(6000, 100, 200), 500, 1, true, 5, 36, 12, 24},
        {"zero span counts the extra only", span(0, 100, 200, 3, 2), 600, 1, true, 5, 6, 0, 0},
        {"zero normal spacing", span(6000, 100, 0, 1, 2), 600, 1, true, 5, 2, 0, 0},
        // A rest of 7.5 spacings: 7 at d 5, 6 at d 6.
        {"rest 7.5 d5", span(1500 + 1300, 100, 200), 600, 1, true, 5, 14 + 7, 14, 7},
        {"rest 7.5 d6", span(1500 + 1300, 100, 200), 600, 1, true, 6, 14 + 6, 14, 6},
        // A short span clamps the zone to half of it: z 500, k 5, rest 0.
        {"clamped both ends", span(1000, 100, 200), 600, 1, true, 5, 12, 12, 0},
        {"clamped one end", span(400, 100, 200), 600, 1, false, 5, 5, 5, 0},
    };
    // The reference is not const because the count writes dense and normal into the row; both are
    // read only after the call on the next line.
    for (Case& c : cases) {
        EXPECT_EQ(Vor_BeamSpanCount(c.row, c.zone, c.rule, c.both, c.up, VOR_LEN_MM), c.total) << c.what;
        EXPECT_EQ(c.row.dense, c.dense) << c.what;
        EXPECT_EQ(c.row.normal, c.normal) << c.what;
    }
}

// The 1000 span halves its zone to 500 and gives 12. Were that shortened zone carried on, the 6000
// span would get 12 dense stirrups instead of 14.
TEST(StirrupCount, BeamClampAppliesToItsOwnRowOnly)
{
    std::vector<CVor_KuaData> rows{span(1000, 100, 200), span(6000, 100, 200)};
    EXPECT_EQ(Vor_BeamSpansCount(rows, 600, 1, true, 5, VOR_LEN_MM), 12 + 37);
    EXPECT_EQ(rows[1].dense, 14);
}

TEST(StirrupCount, BeamInMetresKeepsDecimals)
{
    // The mm case in metres: 6 m span, 0.1/0.2 spacings, zone 0.6 m.
    CVor_KuaData row = span(6.0, 0.1, 0.2);
    // Spacings of 0.1 and 0.2 would become zero if cut to whole numbers, so the result must match
    // the 37 of the millimetre row.
    EXPECT_EQ(Vor_BeamSpanCount(row, Vor_BeamZoneLength(0.4, 1, VOR_LEN_M), 1, true, 5, VOR_LEN_M), 37);
    CVor_KuaData plain = span(6.0, 0, 0.2);
    EXPECT_EQ(Vor_BeamSpanCount(plain, 0, 1, true, 5, VOR_LEN_M), 31);
}

TEST(StirrupCount, TableMethod)
{
    const std::vector<CVor_GujinTableRow> rows = Vor_GujinTableDefaults();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front().height, 400);
    EXPECT_EQ(rows.back().height, 1000);
    const CVor_GujinTableRow& row500 = rows[2];
    // Stops the test here if the defaults are reordered, since the counts below hold for the 500
    // row only.
    ASSERT_EQ(row500.height, 500);
    struct Case
    {
        double span;
        int pair, count;
    } cases[] = {{6000, 0, 37}, {6000, 1, 44}, {1560, 0, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(Vor_GujinTableCount(c.span, row500, c.pair), c.count) << c.span << " pair " << c.pair;
}

// Total is dense plus normal plus extra, as in 18 + 6 + 2 = 26. Against rule 0, rule 1 moves the
// split to 21 + 4, and rule 2 adds 6 dense stirrups without taking any from the normal part.
TEST(StirrupCount, ColumnRules)
{
    struct Case
    {
        const char* what;
        int rule;
        double s1;
        bool upper, lower;
        int extra, total, dense, normal;
    } cases[] = {
        {"rule 0", 0, 100, true, true, 0, 24, 18, 6},
        {"rule 0 with extra", 0, 100, true, true, 2, 26, 18, 6},
        {"rule 1", 1, 100, true, true, 0, 25, 21, 4},
        {"rule 2 counts the lower zone twice", 2, 100, true, true, 0, 30, 24, 6},
        {"s1 empty uses s2", 0, 0, true, true, 0, 16, 11, 5},
        {"no zones", 0, 100, false, false, 0, 14, 0, 14},
    };
    for (const Case& c : cases) {
        CVor_ColumnStirrups col;
        col.H = 3000;
        col.Hj = 600;
        col.Hc = 500;
        col.s1 = c.s1;
        col.s2 = 200;
        col.rule = c.rule;
        col.upper = c.upper;
        col.lower = c.lower;
        col.extra = c.extra;
        col.up = 5;
        Vor_ColumnStirrupCount(col);
        EXPECT_EQ(col.total, c.total) << c.what;
        EXPECT_EQ(col.dense, c.dense) << c.what;
        EXPECT_EQ(col.normal, c.normal) << c.what;
        // The column is both input and output: an empty s1 is replaced in the object itself, so a
        // caller sees the spacing that was really used.
        if (c.s1 <= 0) {
            EXPECT_EQ(col.s1, 200) << "the normal spacing is kept as the densified one";
        }
    }
    CVor_ColumnStirrups empty;
    empty.H = 0;
    Vor_ColumnStirrupCount(empty);
    EXPECT_EQ(empty.total, 0);
    // The same storey in metres.
    CVor_ColumnStirrups m;
    // Rule, zones, extra and up are left at their defaults, which therefore have to give the same
    // 24 as the rule 0 row.
    m.unitMode = VOR_LEN_M;
    m.H = 3.0;
    m.Hj = 0.6;
    m.Hc = 0.5;
    m.s1 = 0.1;
    m.s2 = 0.2;
    Vor_ColumnStirrupCount(m);
    EXPECT_EQ(m.total, 24);
}

// Without a lap zone 3000/200 gives 15 spacings and 16 stirrups. A 1200 lap at 100 takes 12 + 1 =
// 13, and the remaining 1800 gives 9 - 1 = 8 because the stirrup at the border is already counted.
// At 1250 the lap's 12.5 spacings round up to 13, hence 14.
TEST(StirrupCount, HiddenColumn)
{
    struct Case
    {
        const char* what;
        bool lapOn;
        double lapLength;
        int total, lap, normal;
    } cases[] = {
        {"lap zone off", false, 0, 16, 0, 16},
        {"lap 1200, whole spacings", true, 1200, 21, 13, 8},
        {"lap 1250, a fraction", true, 1250, 21, 14, 7},
    };
    for (const Case& c : cases) {
        CVor_WallColumnStirrups w;
        w.H = 3000;
        w.s = 200;
        w.sl = 100;
        w.lapOn = c.lapOn;
        w.lapLength = c.lapLength;
        w.up = 5;
        Vor_WallColumnStirrupCount(w);
        EXPECT_EQ(w.total, c.total) << c.what;
        EXPECT_EQ(w.lap, c.lap) << c.what;
        EXPECT_EQ(w.normal, c.normal) << c.what;
    }
    CVor_WallColumnStirrups noSpacing;
    noSpacing.H = 3000;
    noSpacing.d = 16;
    // A zero lap spacing is filled in from the bar diameter, 5 * 16 = 80, and written back.
    noSpacing.sl = 0;
    Vor_WallColumnStirrupCount(noSpacing);
    EXPECT_EQ(noSpacing.sl, 80);
}

TEST(StirrupCount, LapZoneLengthAndSpacing)
{
    // The three results are 4.8, 2.8 and 1.6 times 35 * 16 = 560, chosen by the last argument.
    EXPECT_EQ(Vor_LapZoneLength(35, 16, 0), 2688);
    EXPECT_EQ(Vor_LapZoneLength(35, 16, 1), 1568);
    EXPECT_EQ(Vor_LapZoneLength(35, 16, 2), 896);
    // Five diameters would be 125 here, so this case shows the upper limit of 100; 16 stays below
    // it.
    EXPECT_EQ(Vor_LapZoneSpacing(25), 100);
    EXPECT_EQ(Vor_LapZoneSpacing(16), 80);
}
