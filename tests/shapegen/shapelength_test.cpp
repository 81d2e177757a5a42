// Cutting lengths of a bar on every shape of the system library, worked by hand from the length
// rules under the fixed settings of bartest::fixedSettings: computed lengths, outer dimensions, no
// rounding beyond whole mm; inner bend diameter D = 2.5 d (HPB300, grade 1) and 4 d (HRB400, grade 3)
// at every angle; straight part after a hook 5 d at 90 and 135 degrees and 3 d at 180 degrees for
// bars, 10 d for stirrups and ties (at least 75 mm after a 135 degree hook).
//
// Terms in the comments, for a bar of diameter d:
//   side lengths are the whole-mm parts of their formulas, with the shape's default dimensions;
//   bend a (the angle between two sides, 180 straight on): (d + D)/2 * 3.1415926 * (180 - a)/180
//     - 2 (d + D/2), the two tangent parts multiplied by tan((180 - a)/2) when a is above 90; arc
//     sides take (d + D)/2 as their tangent part; the bend after a splice mark adds nothing;
//   hook of A degrees: straight + (d + D) * A/360 * 3.14159 - (d + D/2);
//   the sum is rounded to whole mm (trunc(len + 0.5)).
#include "../model/armix_util.h"

#include "shapedefs.h"

#include <set>

using namespace bartest;

namespace {

struct Set
{
    const char* name;
    double value;
};

struct Row
{
    int mainId;
    int subId;
    int grade;
    float d;
    std::vector<Set> sets; // dimensions other than the shape's defaults, and lle, la, lae, bhc
    float length;
};

const Row kRows[] = {
    // 3000 = 3000 -> 3000
    {101, 1, 3, 20, {}, 3000},
    // 3000 + hook 180 62.4778 + hook 180 62.4778 = 3124.9556 -> 3125
    {101, 2, 1, 10, {}, 3125},
    // 3000 + hook 180 74.9734 = 3074.9734 -> 3075
    {101, 3, 1, 12, {}, 3075},
    // 3000 + hook 90 94.8318 + hook 90 94.8318 = 3189.6636 -> 3190
    {101, 4, 3, 16, {}, 3190},
    // 3000 + hook 90 94.8318 = 3094.8318 -> 3095
    {101, 5, 3, 16, {}, 3095},
    // 3000 + hook 135 157.8096 + hook 135 157.8096 = 3315.6192 -> 3316
    {101, 6, 3, 20, {}, 3316},
    // 3000 + hook 135 68.7334 = 3068.7334 -> 3069
    {101, 7, 1, 10, {}, 3069},
    // 2000+500 + bend 90 -41.4602 = 2458.5398 -> 2459
    {102, 1, 3, 20, {}, 2459},
    // 2000+500 + bend 90 -21.0133 + hook 180 74.9734 = 2553.9601 -> 2554
    {102, 2, 1, 12, {}, 2554},
    // 15*d = 375; 3000+375 + bend 90 -51.8252 = 3323.1748 -> 3323
    {102, 3, 3, 25, {}, 3323},
    // 12*d = 240; 3000+240 + bend 90 -41.4602 = 3198.5398 -> 3199
    {102, 4, 3, 20, {}, 3199},
    // 2000+500 + bend 120 -16.9222 = 2483.0778 -> 2483
    {102, 5, 3, 20, {}, 2483},
    // 2000+500 + bend 90 -33.1681 + hook 90 94.8318 = 2561.6637 -> 2562
    {102, 6, 3, 16, {}, 2562},
    // 300+1500+300 + bend 90 -33.1681 + bend 90 -33.1681 = 2033.6637 -> 2034
    {103, 1, 3, 16, {}, 2034},
    // 300+1500+450 + bend 90 -41.4602 + bend 90 -41.4602 = 2167.0796 -> 2167
    {103, 2, 3, 20, {{"C", 450}}, 2167},
    // 300+1500+300 + bend 90 -17.5111 + bend 90 -17.5111 + hook 180 62.4778 + hook 180 62.4778 = 2189.9335 -> 2190
    {103, 3, 1, 10, {}, 2190},
    // 100+300+1500+300+100 + bend 90 -24.8761 + bend 90 -24.8761 + bend 90 -24.8761 + bend 90 -24.8761 = 2200.4956 -> 2200  !!NEAR HALF
    {103, 4, 3, 12, {}, 2200},
    // 1000+300+1000 + bend 90 -41.4602 + bend 90 -41.4602 = 2217.0796 -> 2217
    {103, 5, 3, 20, {}, 2217},
    // H/sin(45) = 424.2641; 1000+424+1000 + bend 135 -10.4357 + bend 135 -10.4357 = 2403.1286 -> 2403
    {103, 6, 3, 20, {}, 2403},
    // 200+300+800+300+200 + bend 90 -33.1681 + bend 90 -33.1681 + bend 90 -33.1681 + bend 90 -33.1681 = 1667.3274 -> 1667
    {103, 7, 3, 16, {}, 1667},
    // 300+1500+300 + bend 90 -17.5111 + bend 90 -17.5111 + hook 135 68.7334 + hook 135 68.7334 = 2202.4446 -> 2202
    {103, 8, 1, 10, {}, 2202},
    // H/sin(30) = 600; 1500+600+1500 + bend 150 -5.974 + bend 150 -5.974 = 3588.0521 -> 3588
    {104, 1, 3, 20, {}, 3588},
    // 1500+424+1500 + bend 135 -10.4357 + bend 135 -10.4357 = 3403.1286 -> 3403
    {104, 2, 3, 20, {}, 3403},
    // H/sin(60) = 346.4102; 1500+346+1500 + bend 120 -21.1527 + bend 120 -21.1527 = 3303.6946 -> 3304
    {104, 3, 3, 25, {}, 3304},
    // H/sin(30) = 800; 400+800+3000+800+400 + bend 150 -5.974 + bend 150 -5.974 + bend 150 -5.974 + bend 150 -5.974 = 5376.1041 -> 5376
    {104, 4, 3, 20, {}, 5376},
    // H/sin(45) = 565.6854; 400+565+3000+565+400 + bend 135 -11.4793 + bend 135 -11.4793 + bend 135 -11.4793 + bend 135 -11.4793 = 4884.0828 -> 4884
    {104, 5, 3, 22, {}, 4884},
    // H/sin(60) = 461.8802; 400+461+3000+461+400 + bend 120 -21.1527 + bend 120 -21.1527 + bend 120 -21.1527 + bend 120 -21.1527 = 4637.3892 -> 4637
    {104, 6, 3, 25, {}, 4637},
    // 200+400+565+3000+565+400+200 + bend 90 -41.4602 + bend 135 -10.4357 + bend 135 -10.4357 + bend 135 -10.4357 + bend 135 -10.4357 + bend 90 -41.4602 = 5205.3368 -> 5205
    {104, 7, 3, 20, {}, 5205},
    // 1500+424+1500 + bend 135 -5.8742 + bend 135 -5.8742 + hook 180 74.9734 + hook 180 74.9734 = 3562.1984 -> 3562
    {104, 8, 1, 12, {}, 3562},
    // 3000+565+400 + bend 135 -10.4357 + bend 135 -10.4357 = 3944.1286 -> 3944
    {104, 9, 3, 20, {}, 3944},
    // 300+500+300+500 + bend 90 -14.0089 + bend 90 -14.0089 + bend 90 -14.0089 + hook 135 94.9867 + hook 135 94.9867 = 1747.9468 -> 1748
    {105, 1, 1, 8, {}, 1748},
    // 400+400+400+400 + bend 90 -17.5111 + bend 90 -17.5111 + bend 90 -17.5111 + hook 135 118.7334 + hook 135 118.7334 = 1784.9335 -> 1785
    {105, 2, 1, 10, {}, 1785},
    // b-2*bhc = 250, h-2*bhc = 450; 250+450+250+450 + bend 90 -20.7301 + bend 90 -20.7301 + bend 90 -20.7301 + hook 135 128.9048 + hook 135 128.9048 = 1595.6193 -> 1596
    {105, 3, 3, 10, {{"bhc", 25}}, 1596},
    // 500+300+500 + bend 90 -14.0089 + bend 90 -14.0089 + hook 135 94.9867 + hook 135 94.9867 = 1461.9557 -> 1462
    {105, 4, 1, 8, {}, 1462},
    // 300+500+300+500 + bend 90 -14.0089 + bend 90 -14.0089 + bend 90 -14.0089 + hook 90 83.9911 + hook 90 83.9911 = 1725.9557 -> 1726
    {105, 5, 1, 8, {}, 1726},
    // 3.1416*D/2 = 942.48; 942+942+600 + hook 135 118.7334 + hook 135 118.7334 = 2721.4667 -> 2721
    {105, 6, 1, 10, {{"lle", 600}}, 2721},
    // N*sqrt(square(3.1416*D)+square(P)) = 18876.1071; 18876 + hook 135 94.9867 + hook 135 94.9867 = 19065.9734 -> 19066
    {105, 7, 1, 8, {}, 19066},
    // 300+300+300+300 + bend 90 -14.0089 + bend 90 -14.0089 + bend 90 -14.0089 + hook 135 94.9867 + hook 135 94.9867 = 1347.9468 -> 1348
    {105, 8, 1, 8, {}, 1348},
    // (b-2*bhc)/3 = 83.3333, h-2*bhc = 450; 83+450+83+450 + bend 90 -14.0089 + bend 90 -14.0089 + bend 90 -14.0089 + hook 135 94.9867 + hook 135 94.9867 = 1213.9468 -> 1214
    {105, 9, 1, 8, {{"bhc", 25}}, 1214},
    // 300 + hook 135 86.24 + hook 135 86.24 = 472.48 -> 472
    {106, 1, 1, 6, {}, 472},
    // 300 + hook 135 94.9867 + hook 90 83.9911 = 478.9778 -> 479
    {106, 2, 1, 8, {}, 479},
    // 300 + hook 180 105.9823 + hook 180 105.9823 = 511.9645 -> 512
    {106, 3, 1, 8, {}, 512},
    // 300 + hook 90 104.9889 + hook 90 104.9889 = 509.9778 -> 510
    {106, 4, 1, 10, {}, 510},
    // 300 + hook 135 94.9867 + hook 135 94.9867 = 489.9734 -> 490
    {106, 5, 1, 8, {}, 490},
    // 500+200+500 + bend 90 -14.0089 + bend 90 -14.0089 = 1171.9823 -> 1172
    {106, 6, 1, 8, {}, 1172},
    // 200+150+1000+150+200 + bend 90 -24.8761 + bend 90 -24.8761 + bend 90 -24.8761 + bend 90 -24.8761 = 1600.4956 -> 1600  !!NEAR HALF
    {107, 1, 3, 12, {}, 1600},
    // 150+1000+150 + bend 90 -24.8761 + bend 90 -24.8761 = 1250.2478 -> 1250
    {107, 2, 3, 12, {}, 1250},
    // H/sin(a) = 230.9401; 200+230+1000+230+200 + bend 120 -10.1533 + bend 120 -10.1533 + bend 120 -10.1533 + bend 120 -10.1533 = 1819.3868 -> 1819
    {107, 3, 3, 12, {}, 1819},
    // 600+150+300 + bend 90 -29.0221 + bend 90 -29.0221 = 991.9557 -> 992
    {107, 4, 3, 14, {}, 992},
    // sqrt(square(h)+square(6*h)) = 364.9658, 180-atan(1/6) = 170.5377; 2000+364+2000 + bend 170.5377 -1.6741 + bend 170.5377 -1.6741 = 4360.6519 -> 4361
    {108, 1, 3, 20, {}, 4361},
    // 1500+364+1500+364+1500 + bend 170.5377 -1.6741 + bend 170.5377 -1.6741 + bend 170.5377 -1.6741 + bend 170.5377 -1.6741 = 5221.3037 -> 5221
    {108, 2, 3, 20, {}, 5221},
    // 500+1500+300 + bend 90 -33.1681 + bend 90 -33.1681 = 2233.6637 -> 2234
    {108, 3, 3, 16, {}, 2234},
    // 1500+400+1500 + bend 140 -8.7698 + bend 140 -8.7698 = 3382.4603 -> 3382
    {108, 4, 3, 20, {}, 3382},
    // 9000+3000 = 12000 -> 12000
    {109, 1, 3, 25, {}, 12000},
    // 9000+3000 = 12000 -> 12000
    {109, 2, 3, 20, {}, 12000},
    // 6000 = 6000 -> 6000
    {109, 3, 3, 25, {}, 6000},
    // 6000 = 6000 -> 6000
    {109, 4, 3, 25, {}, 6000},
    // L+lle = 6800; 6800 = 6800 -> 6800
    {109, 5, 3, 20, {{"lle", 800}}, 6800},
    // L+2*lle = 7600; 7600 = 7600 -> 7600
    {109, 6, 3, 20, {{"lle", 800}}, 7600},
    // L+2*la = 7400; 7400 = 7400 -> 7400
    {109, 7, 3, 20, {{"la", 700}}, 7400},
    // L+2*lae = 7680; 7680 = 7680 -> 7680
    {109, 8, 3, 20, {{"lae", 840}}, 7680},
    // 9000+4000 = 13000 -> 13000
    {109, 9, 3, 25, {}, 13000},
    // The truss of prefabricated components (the model's own record, read from the shipped library):
    // a truss-series bar has no bend deductions and no hooks: L + 0 = 6000
    {113, 1, 101, 80, {{"L", 6000}}, 6000},
};

class ShapeLengthTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        for (const auto& c : shapegen::categories())
            for (const auto& s : c.shapes)
                Armix_UseModelArray()->Add(shapegen::build(c, s).release());
    }
};

} // namespace

TEST_F(ShapeLengthTest, EveryShapeGivesTheHandWorkedCuttingLength)
{
    std::set<std::pair<int, int>> checked;
    for (const Row& row : kRows) {
        const CSteelRecordId id(row.mainId, row.subId);
        SCOPED_TRACE(id.ToString().GetString());
        CVor_Steel bar;
        bar.setRecordId(id);
        ASSERT_NE(bar.getRecord(), nullptr);
        bar.setSteel(row.grade, row.d, 0);
        for (const Set& s : row.sets)
            bar.setVarValue(CString(s.name), s.value);
        EXPECT_EQ(bar.calculateLength(0, 1.0), row.length);
        checked.insert({row.mainId, row.subId});
    }
    // Every shape of the definitions has its row.
    for (const auto& c : shapegen::categories())
        for (const auto& s : c.shapes)
            EXPECT_TRUE(checked.count({c.mainId, s.subId})) << c.mainId << "-" << s.subId;
}

// A bar spliced by sleeves into a stock-length piece and N pieces of the remainder: pieces 9000 x 1
// and 4000 x 2 make 17000; a lap splice mark ends its piece with the bar's end hook, a sleeve does not.
TEST_F(ShapeLengthTest, SplicedShapesGiveTheirPieces)
{
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(109, 9));
    bar.setSteel(3, 25, 0);
    bar.setVarValue(CString("N"), 2);
    CArray<float, float> lengths;
    CArray<int, int> counts;
    EXPECT_EQ(bar.calculateGroupLength(lengths, counts, 0, 1.0), 17000.0f);
    ASSERT_EQ(lengths.GetSize(), 2);
    EXPECT_EQ(lengths[0], 9000.0f);
    EXPECT_EQ(lengths[1], 4000.0f);
    EXPECT_EQ(counts[1], 2);

    // HPB300 d 10 with 180 degree hooks on the lapped bar: trunc(62.477825) = 62 at each end and at
    // the lap: 9000 + 62 + 62 = 9124 and 3000 + 62 + 62 = 3124.
    CVor_Steel lapped;
    lapped.setRecordId(CSteelRecordId(109, 2));
    lapped.setSteel(1, 10, 0);
    lapped.setHookLeft(hook(4));
    lapped.setHookRight(hook(4));
    lengths.RemoveAll();
    counts.RemoveAll();
    EXPECT_EQ(lapped.calculateGroupLength(lengths, counts, 0, 1.0), 12248.0f);
    ASSERT_EQ(lengths.GetSize(), 2);
    EXPECT_EQ(lengths[0], 9124.0f);
    EXPECT_EQ(lengths[1], 3124.0f);
}
