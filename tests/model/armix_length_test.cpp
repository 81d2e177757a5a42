// Cutting lengths and weights of bars worked by hand from the length rules, under the fixed
// settings of bartest::fixedSettings (computed lengths, outer dimensions unless a row says inner,
// no rounding; bend diameter 2.5 d for HPB300 and 4 d for HRB400; straight part after a hook 5 d at
// 90 and 135 degrees, 3 d at 180 degrees, 10 d (at least 75 mm) for stirrups).
//
// Terms used in the comments, for a bar of diameter d and inner bend diameter D:
//   hook of A degrees (outer dims): straight + (d + D) * A/360 * 3.14159 - (d + D/2)
//   bend of 90 degrees (outer dims): (d + D)/2 * 3.1415926 * 90/180 - 2 (d + D/2)
//   bend between sides at 135 degrees (turn 45): (d + D)/2 * 3.1415926 * 45/180 - 2 (d + D/2) tan 22.5
//   the rounded length is trunc(len + 0.5); the weight is length [m] * unit weight [kg/m].
#include "armix_util.h"
#include "drawtest_util.h"

#include "steelgrade.h"

#include <functional>

using namespace bartest;

namespace {

enum Shape { STRAIGHT = 1, LBAR, UBAR, CRANK, STIRRUP, SPLICED };

struct Var
{
    const char* name;
    double value;
    double valueE;
};

struct Row
{
    const char* what;
    Shape shape;
    int grade;
    float d;
    std::vector<Var> vars;
    unsigned leftHook;  // angle code, 0 none
    unsigned rightHook;
    int outDim;
    int multiGroup;     // 0: not a multi-value bar
    unsigned which;
    float length;       // mm
    double weight;      // kg per bar
};

class ArmixLengthTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        addShape(id(STRAIGHT), {side("L")}, {{"L", 1000}});
        addShape(id(LBAR), {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 500}});
        addShape(id(UBAR), {side("A"), side("B", "90"), side("C", "90")}, {{"A", 1}, {"B", 1}, {"C", 1}});
        addShape(id(CRANK), {side("A"), side("B", "135"), side("C", "135")}, {{"A", 1}, {"B", 1}, {"C", 1}});
        addShape(id(STIRRUP), {side("B"), side("H", "90"), side("B", "90"), side("H", "90")}, {{"B", 1}, {"H", 1}},
                 1);
        addShape(id(SPLICED), {side("A"), mark(8, "1"), side("B")}, {{"A", 1}, {"B", 1}});
    }
    static CSteelRecordId id(Shape s) { return CSteelRecordId(150, int(s)); }
};

// HPB300 d 10, D 25: hook 180 = 30 + 35*1.570795 - 22.5 = 62.477825; hook 90 = 50 + 35*0.7853975 - 22.5
//   = 54.9889125; hook 135 = 50 + 35*1.17809625 - 22.5 = 68.73336875; bend 90 = 17.5*1.5707963 - 45
//   = -17.51106475; inner dims: bend 90 = 27.48893525 - 25 = 2.48893525.
// HPB300 d 8, D 20: hook 180 = 24 + 28*1.570795 - 18 = 49.98226.
// HRB400 d 20, D 80: hook 180 = 60 + 100*1.570795 - 60 = 157.0795; bend 90 = 50*1.5707963 - 120
//   = -41.460185; inner dims bend 90 = 78.539815 - 80 = -1.460185; bend at 135 = 50*0.78539815
//   - 2*60*0.41421356 = -10.43571994.
// HRB400 d 25, D 100: hook 180 = 75 + 125*1.570795 - 75 = 196.349375; bend 90 = 62.5*1.5707963 - 150
//   = -51.82523125; bend at 135 = 62.5*0.78539815 - 2*75*0.41421356 = -13.04464992.
// Stirrups (HPB300): d 8, D 20: hook 135 = 80 + 28*1.17809625 - 18 = 94.986695, bend 90 = 14*1.5707963
//   - 36 = -14.0088518; d 10: hook 135 = 100 + 41.23336875 - 22.5 = 118.73336875; d 6, D 15: the
//   straight part 60 is raised to 75: hook 135 = 75 + 21*1.17809625 - 13.5 = 86.24002125, bend 90
//   = 10.5*1.5707963 - 27 = -10.50663885.
// Unit weights: d 6 0.222, d 8 0.395, d 10 0.617, d 20 2.47, d 25 3.85 kg/m.
const Row kRows[] = {
    // 3000 as it stands; 3.000 * 0.617
    {"straight", STRAIGHT, 1, 10, {{"L", 3000, 0}}, 0, 0, 1, 0, 0, 3000, 1.851},
    // 3000 + 2*62.477825 = 3124.95565 -> 3125; 3.125 * 0.617
    {"straight, two 180 hooks", STRAIGHT, 1, 10, {{"L", 3000, 0}}, 4, 4, 1, 0, 0, 3125, 1.928125},
    // 3000 + 62.477825 = 3062.477825 -> 3062; 3.062 * 0.617
    {"straight, start hook 180", STRAIGHT, 1, 10, {{"L", 3000, 0}}, 4, 0, 1, 0, 0, 3062, 1.889254},
    // 3000 + 2*54.9889125 = 3109.977825 -> 3110
    {"straight, two 90 hooks", STRAIGHT, 1, 10, {{"L", 3000, 0}}, 1, 1, 1, 0, 0, 3110, 1.91887},
    // 6000 + 2*68.73336875 = 6137.4667375 -> 6137
    {"straight, two 135 hooks", STRAIGHT, 1, 10, {{"L", 6000, 0}}, 2, 2, 1, 0, 0, 6137, 3.786529},
    // 2000 + 2*49.98226 = 2099.96452 -> 2100; 2.1 * 0.395
    {"straight d8, two 180 hooks", STRAIGHT, 1, 8, {{"L", 2000, 0}}, 4, 4, 1, 0, 0, 2100, 0.8295},
    // 6000; 6 * 2.47
    {"straight HRB400", STRAIGHT, 3, 20, {{"L", 6000, 0}}, 0, 0, 1, 0, 0, 6000, 14.82},
    // 4500 + 2*157.0795 = 4814.159 -> 4814; 4.814 * 2.47
    {"straight HRB400, two 180 hooks", STRAIGHT, 3, 20, {{"L", 4500, 0}}, 4, 4, 1, 0, 0, 4814, 11.89058},
    // 9000 + 196.349375 = 9196.349375 -> 9196; 9.196 * 3.85
    {"straight d25, end hook 180", STRAIGHT, 3, 25, {{"L", 9000, 0}}, 0, 4, 1, 0, 0, 9196, 35.4046},
    // straight with inner dims: 3000 + 2*(62.477825 + 10) = 3144.95565 -> 3145
    {"straight inner dims, two 180 hooks", STRAIGHT, 1, 10, {{"L", 3000, 0}}, 4, 4, 0, 0, 0, 3145, 1.940465},
    // 2000 + 800 - 41.460185 = 2758.539815 -> 2759; 2.759 * 2.47
    {"L HRB400", LBAR, 3, 20, {{"A", 2000, 0}, {"B", 800, 0}}, 0, 0, 1, 0, 0, 2759, 6.81473},
    // 1000 + 500 - 17.51106475 = 1482.48893525 -> 1482
    {"L HPB300", LBAR, 1, 10, {{"A", 1000, 0}, {"B", 500, 0}}, 0, 0, 1, 0, 0, 1482, 0.914394},
    // 3000 + 1000 - 51.82523125 = 3948.17476875 -> 3948; 3.948 * 3.85
    {"L d25", LBAR, 3, 25, {{"A", 3000, 0}, {"B", 1000, 0}}, 0, 0, 1, 0, 0, 3948, 15.1998},
    // 1482.48893525 + 62.477825 = 1544.96676 -> 1545
    {"L with end hook 180", LBAR, 1, 10, {{"A", 1000, 0}, {"B", 500, 0}}, 0, 4, 1, 0, 0, 1545, 0.953265},
    // inner dims: 2800 - 1.460185 = 2798.539815 -> 2799
    {"L inner dims", LBAR, 3, 20, {{"A", 2000, 0}, {"B", 800, 0}}, 0, 0, 0, 0, 0, 2799, 6.91353},
    // inner dims HPB300: 1500 + 2.48893525 = 1502.48893525 -> 1502
    {"L inner dims HPB300", LBAR, 1, 10, {{"A", 1000, 0}, {"B", 500, 0}}, 0, 0, 0, 0, 0, 1502, 0.926734},
    // 500 + 2000 + 500 - 2*41.460185 = 2917.07963 -> 2917
    {"U HRB400", UBAR, 3, 20, {{"A", 500, 0}, {"B", 2000, 0}, {"C", 500, 0}}, 0, 0, 1, 0, 0, 2917, 7.20499},
    // 2100 - 2*17.51106475 = 2064.9778705 -> 2065
    {"U HPB300", UBAR, 1, 10, {{"A", 300, 0}, {"B", 1500, 0}, {"C", 300, 0}}, 0, 0, 1, 0, 0, 2065, 1.274105},
    // 4200 - 2*51.82523125 = 4096.3495375 -> 4096
    {"U d25", UBAR, 3, 25, {{"A", 600, 0}, {"B", 3000, 0}, {"C", 600, 0}}, 0, 0, 1, 0, 0, 4096, 15.7696},
    // 2064.9778705 + 2*62.477825 = 2189.9335205 -> 2190
    {"U with two 180 hooks", UBAR, 1, 10, {{"A", 300, 0}, {"B", 1500, 0}, {"C", 300, 0}}, 4, 4, 1, 0, 0, 2190,
     1.35123},
    // 3566 - 2*10.43571994 = 3545.12856 -> 3545
    {"cranked HRB400", CRANK, 3, 20, {{"A", 1000, 0}, {"B", 566, 0}, {"C", 2000, 0}}, 0, 0, 1, 0, 0, 3545, 8.75615},
    // 3424 - 20.87143988 = 3403.12856 -> 3403
    {"cranked, short legs", CRANK, 3, 20, {{"A", 1500, 0}, {"B", 424, 0}, {"C", 1500, 0}}, 0, 0, 1, 0, 0, 3403,
     8.40541},
    // 4707 - 2*13.04464992 = 4680.9107 -> 4681
    {"cranked d25", CRANK, 3, 25, {{"A", 2000, 0}, {"B", 707, 0}, {"C", 2000, 0}}, 0, 0, 1, 0, 0, 4681, 18.02185},
    // 1600 - 3*14.0088518 + 2*94.986695 = 1747.9468346 -> 1748; 1.748 * 0.395
    {"stirrup d8 300x500", STIRRUP, 1, 8, {{"B", 300, 0}, {"H", 500, 0}}, 2, 2, 1, 0, 0, 1748, 0.69046},
    // 1200 - 3*17.51106475 + 2*118.73336875 = 1384.93354325 -> 1385
    {"stirrup d10 200x400", STIRRUP, 1, 10, {{"B", 200, 0}, {"H", 400, 0}}, 2, 2, 1, 0, 0, 1385, 0.854545},
    // 800 - 3*10.50663885 + 2*86.24002125 = 940.96012595 -> 941; 0.941 * 0.222
    {"stirrup d6 150x250", STIRRUP, 1, 6, {{"B", 150, 0}, {"H", 250, 0}}, 2, 2, 1, 0, 0, 941, 0.208902},
    // 2000 - 42.0265554 + 189.97339 = 2147.9468346 -> 2148
    {"stirrup d8 400x600", STIRRUP, 1, 8, {{"B", 400, 0}, {"H", 600, 0}}, 2, 2, 1, 0, 0, 2148, 0.84846},
    // 9000 + 3000, no bend at the splice mark: 12000; 12 * 2.47
    {"spliced", SPLICED, 3, 20, {{"A", 9000, 0}, {"B", 3000, 0}}, 0, 0, 1, 0, 0, 12000, 29.64},
    // 13500 + 2*196.349375 = 13892.69875 -> 13893; 13.893 * 3.85
    {"spliced d25, two 180 hooks", SPLICED, 3, 25, {{"A", 9000, 0}, {"B", 4500, 0}}, 4, 4, 1, 0, 0, 13893,
     53.48805},
    // group of 4 from 3000 to 3600: values 3000
    {"multi-value, values", STRAIGHT, 3, 20, {{"L", 3000, 3600}}, 0, 0, 1, 4, 0, 3000, 7.41},
    // upper values 3600
    {"multi-value, upper values", STRAIGHT, 3, 20, {{"L", 3000, 3600}}, 0, 0, 1, 4, 1, 3600, 8.892},
    // value plus step 600/3 = 200: 3200
    {"multi-value, second bar", STRAIGHT, 3, 20, {{"L", 3000, 3600}}, 0, 0, 1, 4, 2, 3200, 7.904},
    // L group of 3, A 2000 to 2600: upper 2600 + 800 - 41.460185 = 3358.539815 -> 3359
    {"multi-value L, upper", LBAR, 3, 20, {{"A", 2000, 2600}, {"B", 800, 800}}, 0, 0, 1, 3, 1, 3359, 8.29673},
    // step 600/2 = 300: 2300 + 800 - 41.460185 = 3058.539815 -> 3059
    {"multi-value L, second bar", LBAR, 3, 20, {{"A", 2000, 2600}, {"B", 800, 800}}, 0, 0, 1, 3, 2, 3059,
     7.55573},
};

void applyRow(CVor_Armix& bar, const Row& row, CSteelRecordId id)
{
    bar.setRecordId(id);
    bar.setSteel(row.grade, row.d, 0);
    if (row.multiGroup) {
        bar.setMultiVal(1);
        bar.setMultiGroup(row.multiGroup);
    }
    for (const Var& v : row.vars) {
        bar.setVarValue(CString(v.name), v.value);
        if (row.multiGroup)
            bar.setVarValueE(CString(v.name), v.valueE);
    }
    bar.setHookLeft(row.leftHook ? hook(row.leftHook) : CVor_Hook());
    bar.setHookRight(row.rightHook ? hook(row.rightHook) : CVor_Hook());
    bar.setOutDim(row.outDim);
}

} // namespace

TEST_F(ArmixLengthTest, HandWorkedLengthsAndWeights)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        CVor_Steel bar;
        applyRow(bar, row, id(row.shape));
        const float len = bar.calculateLength(row.which, 1.0);
        EXPECT_EQ(len, row.length);
        const double weight = len / 1000.0 * Steel_UnitWeight(row.grade, row.d);
        EXPECT_NEAR(weight, row.weight, 0.0005);
        if (row.which == 0) {
            // Computing stores nothing; settling keeps what it computed in an automatic bar.
            EXPECT_EQ(bar.m_length, 100.0f);
            bar.settleComputedValues();
            EXPECT_EQ(bar.m_length, row.length);
        }
    }
}

// The pieces of a spliced bar take whole-mm hooks and end at the marks; the splice kind decides
// whether a hook is added at the mark.
TEST_F(ArmixLengthTest, SplicedBarPieces)
{
    // Two marks: three pieces, the later counts from the marks' count formulas.
    addShape(CSteelRecordId(150, 20), {side("A"), mark(8, "2"), side("B"), mark(8, "N"), side("C")},
             {{"A", 9000}, {"B", 9000}, {"C", 2500}, {"N", 3}});
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(150, 20));
    bar.setSteel(3, 25, 0);
    bar.setHookLeft(hook(4));
    bar.setHookRight(hook(4));
    CArray<float, float> lengths;
    CArray<int, int> counts;
    // hook 180 of d 25 in whole mm: trunc(196.349375) = 196. Pieces: 9000 + 196 (no hook at a
    // sleeve mark) = 9196, 9000, 2500 + 196 = 2696; sum 1*9196 + 2*9000 + 3*2696 = 35284.
    const float sum = bar.calculateGroupLength(lengths, counts, 0, 1.0);
    ASSERT_EQ(lengths.GetSize(), 3);
    ASSERT_EQ(counts.GetSize(), 3);
    EXPECT_EQ(lengths[0], 9196);
    EXPECT_EQ(lengths[1], 9000);
    EXPECT_EQ(lengths[2], 2696);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 3);
    EXPECT_EQ(sum, 35284);
    EXPECT_EQ(bar.getLength(0, 1.0), 35284);

    // A lap mark (kind 1) adds the end hook before it and the start hook after it.
    addShape(CSteelRecordId(150, 21), {side("A"), mark(1, "1"), side("B")}, {{"A", 6000}, {"B", 3000}});
    CVor_Steel lap;
    lap.setRecordId(CSteelRecordId(150, 21));
    lap.setSteel(1, 10, 0);
    lap.setHookLeft(hook(4));
    lap.setHookRight(hook(4));
    lengths.RemoveAll();
    counts.RemoveAll();
    // hook 180 of d 10 in whole mm: 62. 6000 + 62 + 62 = 6124; 3000 + 62 + 62 = 3124.
    EXPECT_EQ(lap.calculateGroupLength(lengths, counts, 0, 1.0), 6124 + 3124);
}

// A bend right after a connection mark deducts nothing, in the whole length as in the pieces.
TEST_F(ArmixLengthTest, NoBendDeductionAfterAMark)
{
    addShape(CSteelRecordId(150, 22), {side("A"), mark(8, "1"), side("B", "90"), side("C", "90")},
             {{"A", 4000}, {"B", 3000}, {"C", 500}});
    CVor_Steel bar;
    bar.setRecordId(CSteelRecordId(150, 22));
    bar.setSteel(3, 20, 0);
    // Only the bend between B and C counts: 7500 - 41.460185 = 7458.539815 -> 7459.
    EXPECT_EQ(bar.calculateLength(0, 1.0), 7459);
    CArray<float, float> lengths;
    CArray<int, int> counts;
    bar.calculateGroupLength(lengths, counts, 0, 1.0);
    ASSERT_EQ(lengths.GetSize(), 2);
    EXPECT_EQ(lengths[0], 4000);
    EXPECT_EQ(lengths[1], 3459);
}

// Table additions (adjustment type 1) and rounding from the settings.
TEST_F(ArmixLengthTest, TableAdditionsAndRounding)
{
    SetrixSettings& s = Setrix_Settings();
    s.calc[0].lenAdjustType = 1;
    s.calc[0].hookAdd[SETRIX_FAMILY_HPB300][2] = 6.25;         // multiple of d
    s.calc[0].hookAdd[SETRIX_FAMILY_HPB300][0] = 75;           // exactly 75: millimetres
    const double bendAdj[SETRIX_BEND_ANGLES] = {-0.3, -0.5, -0.85, -2.0, -2.5, -3.25};
    for (int i = 0; i < SETRIX_BEND_ANGLES; ++i)
        s.calc[0].bendAdj[SETRIX_FAMILY_400][i] = bendAdj[i];

    struct Case
    {
        const char* what;
        Shape shape;
        int grade;
        float d;
        unsigned hooks;
        int outDim;
        double scale;
        float expected;
    } cases[] = {
        // 3000 + 2 * 6.25 * 10 = 3125
        {"hooks 6.25 d", STRAIGHT, 1, 10, 4, 1, 1.0, 3125},
        // inner dims add d per hook: 3000 + 2 * (62.5 + 10) = 3145
        {"hooks 6.25 d, inner dims", STRAIGHT, 1, 10, 4, 0, 1.0, 3145},
        // a table value of 75 is 75 mm, not 75 d: 3000 + 150 = 3150
        {"hooks of 75 mm", STRAIGHT, 1, 10, 1, 1, 1.0, 3150},
        // bend 90 of d 20: -2.0 * 20 = -40: 2800 - 40 = 2760
        {"bend from the table", LBAR, 3, 20, 0, 1, 1.0, 2760},
        // inner dims: 2 d + adj = 40 - 40 = 0: 2800
        {"bend from the table, inner dims", LBAR, 3, 20, 0, 0, 1.0, 2800},
        // scale 0.1: side lengths stay, each 75 mm hook adds 7.5: 3000 + 15 = 3015
        {"hooks of 75 mm, scale 0.1", STRAIGHT, 1, 10, 1, 1, 0.1, 3015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_Steel bar;
        bar.setRecordId(id(c.shape));
        bar.setSteel(c.grade, c.d, 0);
        if (c.shape == STRAIGHT)
            bar.setVarValue(CString("L"), 3000.0);
        else {
            bar.setVarValue(CString("A"), 2000.0);
            bar.setVarValue(CString("B"), 800.0);
        }
        if (c.hooks) {
            bar.setHookLeft(hook(c.hooks));
            bar.setHookRight(hook(c.hooks));
        }
        bar.setOutDim(c.outDim);
        EXPECT_EQ(bar.calculateLength(0, c.scale), c.expected);
    }

    // getHookLength truncates at each step: 75 mm at scale 0.1 is 7, plus trunc(1 + 7) = 8 with
    // inner dims; 6.25 d at d 10 and scale 0.1 is trunc(6.25) = 6.
    CVor_Steel bar;
    bar.setSteel(1, 10, 0);
    bar.setOutDim(0);
    EXPECT_EQ(bar.getHookLength(hook(1), 0.1), 8);
    bar.setOutDim(1);
    EXPECT_EQ(bar.getHookLength(hook(1), 0.1), 7);
    EXPECT_EQ(bar.getHookLength(hook(4), 0.1), 6);
    EXPECT_EQ(bar.getHookLength(CVor_Hook(), 1.0), 0); // no hook

    // Rounding of cutting lengths: to 10 mm half up 3125 -> 3130; always up 3121 -> 3130; always
    // down 3129 -> 3120.
    struct Round
    {
        int unit, method;
        double length;
        float expected;
    } rounds[] = {{10, 0, 3125, 3130}, {10, 1, 3121, 3130}, {10, 2, 3129, 3120}, {5, 0, 3122, 3120}, {1, 0, 3122, 3122}};
    s.calc[0].lenAdjustType = 0;
    for (const Round& r : rounds) {
        s.calc[0].rounding[1] = SetrixRounding{r.unit, r.method};
        CVor_Steel straight;
        straight.setRecordId(id(STRAIGHT));
        straight.setVarValue(CString("L"), r.length);
        EXPECT_EQ(straight.calculateLength(0, 1.0), r.expected) << r.unit << " " << r.method << " " << r.length;
    }
}

// Bend count, unresolved shapes, truss bars and non-finite lengths.
TEST_F(ArmixLengthTest, EdgeCases)
{
    CVor_Steel bar;
    bar.setRecordId(id(STIRRUP));
    bar.setHookLeft(hook(2));
    bar.setHookRight(hook(2));
    EXPECT_EQ(bar.getZheshu(), 6); // four sides and two hooks

    // No shape: length 0, and an automatic bar settles 0.
    CVor_Steel none;
    EXPECT_EQ(none.calculateLength(0, 1.0), 0);
    none.settleComputedValues();
    EXPECT_EQ(none.m_length, 0);
    EXPECT_EQ(none.getZheshu(), 0);

    // A manual length is what getLength answers.
    CVor_Steel manual;
    manual.setRecordId(id(STRAIGHT));
    manual.setAutoLength(0);
    manual.setLength(4321);
    EXPECT_EQ(manual.getLength(0, 1.0), 4321);
    EXPECT_EQ(manual.calculateLength(0, 1.0), 1000); // computed, not stored
    EXPECT_EQ(manual.m_length, 4321);

    // A truss-series bar gets no hook additions and no bend deductions.
    CVor_Steel truss;
    truss.setRecordId(id(LBAR));
    truss.setSteel(101, 70, 2);
    truss.setHookLeft(hook(4));
    EXPECT_EQ(truss.calculateZhesunLength(90, 0, 0, 1), 0);
    EXPECT_EQ(truss.getHookLength(hook(4), 1.0), 0);
    EXPECT_EQ(truss.calculateLength(0, 1.0), 1500);

    // A side whose formula divides by zero or overflows makes no length, not an undefined cast.
    addShape(CSteelRecordId(150, 30), {side("A"), side("B", "A/0")}, {{"A", 1000}, {"B", 500}});
    CVor_Steel bad;
    bad.setRecordId(CSteelRecordId(150, 30));
    const float len = bad.calculateLength(0, 1.0);
    EXPECT_TRUE(std::isfinite(len));
}

// High-strength grades that the settings may not bend are refused; a manual length survives.
TEST_F(ArmixLengthTest, HighStrengthRefusal)
{
    struct Case
    {
        const char* what;
        int grade;
        float d;
        Shape shape;
        int ownFactors;
        int manual;
        bool refused;
    } cases[] = {
        {"HRB630 with a bend", 55, 20, LBAR, 0, 0, true},
        {"HRB630 with a bend, manual length kept", 55, 20, LBAR, 0, 1, true},
        {"HRB630 with own factors", 55, 20, LBAR, 1, 0, false},
        {"HRB630 straight", 55, 20, STRAIGHT, 0, 0, false},
        {"HRB600 d40 with a bend", 53, 40, LBAR, 0, 0, false},
        {"HRB600 d50 with a bend", 53, 50, LBAR, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_Steel bar;
        bar.setRecordId(id(c.shape));
        bar.setSteel(c.grade, c.d, 0);
        bar.m_ownFactors = c.ownFactors;
        if (c.manual) {
            bar.setAutoLength(0);
            bar.setLength(2345);
        }
        const float len = bar.calculateLength(0, 1.0);
        EXPECT_EQ(bar.isRefused() != 0, c.refused);
        EXPECT_EQ(bar.m_refused, 0); // settling stores the mark
        bar.settleComputedValues();
        EXPECT_EQ(bar.m_refused != 0, c.refused);
        if (c.refused) {
            EXPECT_EQ(len, 0);
            EXPECT_EQ(bar.m_length, c.manual ? 2345 : 0);
        } else {
            EXPECT_GT(len, 0);
        }
    }
    // A typed length of a refused bar is kept but counts for nothing: the bar answers length 0 and
    // weighs 0 kg while it is refused, and the typed 2345 mm come back (2.345 m x 15.42 kg/m =
    // 36.16 kg) once it may be bent.
    {
        CVor_Steel typed;
        typed.setRecordId(id(LBAR));
        typed.setSteel(55, 50, 0);
        typed.setAutoLength(0);
        typed.setLength(2345);
        EXPECT_EQ(typed.getLength(0, 1.0), 0.0f);
        EXPECT_TRUE(typed.isRefused());
        EXPECT_EQ(typed.getLength(0, 1.0) / 1000.0 * Steel_UnitWeight(55, 50), 0.0);
        EXPECT_EQ(typed.m_length, 2345.0f);
        typed.m_ownFactors = 1;
        EXPECT_EQ(typed.getLength(0, 1.0), 2345.0f);
        EXPECT_NEAR(typed.getLength(0, 1.0) / 1000.0 * Steel_UnitWeight(55, 50), 36.16, 0.005);
        // A typed length of a bar that is not refused is answered as typed.
        CVor_Steel plain;
        plain.setRecordId(id(LBAR));
        plain.setSteel(3, 20, 0);
        plain.setAutoLength(0);
        plain.setLength(2345);
        EXPECT_EQ(plain.getLength(0, 1.0), 2345.0f);
    }
    // A straight HRB630 bar with a hook is refused too.
    CVor_Steel hooked;
    hooked.setRecordId(id(STRAIGHT));
    hooked.setSteel(55, 20, 0);
    hooked.setHookLeft(hook(4));
    EXPECT_EQ(hooked.calculateLength(0, 1.0), 0);
    EXPECT_TRUE(hooked.isRefused());
}

// Computing a bar's lengths, comparing it with another bar and drawing its sketch change nothing of
// it: not its stored bytes, not its own copy of a user shape, not the shared shape, not what a
// table keeps of it in memory. Settling is what stores the computed values.
TEST_F(ArmixLengthTest, ComputingAndDrawingLeaveTheBarAsItWas)
{
    const CSteelRecordId user(205, 1);
    addShape(user, {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 500}});
    const CSteelRecordId withD(150, 40);
    addShape(withD, {side("L+d")}, {{"L", 1000}, {"d", 10}});
    struct Case
    {
        const char* what;
        std::function<void(CVor_Steel&)> make;
        bool refused;
    };
    const Case cases[] = {
        {"library shape with a hook",
         [&](CVor_Steel& b) {
             b.setRecordId(id(LBAR));
             b.setSteel(3, 20, 0);
             b.setVarValue(CString("A"), 2000.0);
             b.setHookRight(hook(VOR_HOOK_180));
         },
         false},
        {"user shape in the bar's own copy, values the copy does not hold yet",
         [&](CVor_Steel& b) {
             b.setRecordId(user);
             b.setSteel(3, 20, 0);
             b.setVarValue(CString("A"), 1200.0);
         },
         false},
        {"stirrup with two hooks",
         [&](CVor_Steel& b) {
             b.setRecordId(id(STIRRUP));
             b.setSteel(1, 8, 0);
             b.setVarValue(CString("B"), 300.0);
             b.setVarValue(CString("H"), 500.0);
             b.setHookLeft(hook(VOR_HOOK_135));
             b.setHookRight(hook(VOR_HOOK_135));
         },
         false},
        {"straight multi-value bar",
         [&](CVor_Steel& b) {
             b.setRecordId(id(STRAIGHT));
             b.setSteel(3, 20, 0);
             b.setMultiVal(1);
             b.setMultiGroup(4);
             b.setVarValue(CString("L"), 3000.0);
             b.setVarValueE(CString("L"), 3600.0);
         },
         false},
        {"diameter variable not settled into the bar",
         [&](CVor_Steel& b) {
             b.setRecordId(withD);
             b.setSteel(3, 20, 0);
             b.getVar(CString("d"))->m_value = 5;
         },
         false},
        {"refused bend, typed length",
         [&](CVor_Steel& b) {
             b.setRecordId(id(LBAR));
             b.setSteel(55, 20, 0);
             b.setAutoLength(0);
             b.setLength(2345);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_Steel bar;
        c.make(bar);
        CVor_Steel other;
        c.make(other);
        other.setNum(7);
        const CVor_ModelRecord* shared = bar.m_ownRecord ? nullptr : bar.getRecord();
        ASSERT_TRUE(bar.m_ownRecord || shared);
        auto kept = [&] {
            std::string s = drawtest::store(bar);
            if (bar.m_ownRecord)
                s += drawtest::store(*bar.m_ownRecord);
            else
                s += drawtest::store(*const_cast<CVor_ModelRecord*>(shared));
            s += drawtest::storeWith([&](CArchive& ar) {
                ar << bar.m_length << bar.m_refused << bar.m_zheshu << bar.m_hengjia.m_height << bar.m_chaochang;
            });
            return s;
        };
        const std::string before = kept();

        const float len = bar.calculateLength(0, 1.0);
        bar.calculateLength(1, 0.1);
        CArray<float, float> pieces;
        CArray<int, int> counts;
        bar.calculateGroupLength(pieces, counts, 2, 1.0);
        const float answered = bar.getLength(0, 1.0);
        bar.typedLength();
        EXPECT_EQ(bar.isRefused() != 0, c.refused);
        bar.getZheshu();
        EXPECT_TRUE(bar.isSame(&other));
        CRecordDC dc;
        CRect rect(0, 0, 400, 300);
        bar.Draw(&dc, 0, 0, 0, 10, 10, 0, &rect, 1, 1.0);
        EXPECT_EQ(kept(), before);

        // Settling stores them: an automatic bar's length, the refusal mark, the bend count, and the
        // bar's values in its own copy of a user shape.
        bar.settleComputedValues();
        if (c.refused) {
            EXPECT_EQ(answered, 0.0f);
            EXPECT_EQ(bar.m_length, 2345.0f);
            EXPECT_EQ(bar.m_refused, 1);
        } else {
            EXPECT_GT(len, 0.0f);
            EXPECT_EQ(bar.m_length, len);
            EXPECT_EQ(bar.m_refused, 0);
        }
        EXPECT_EQ(bar.m_zheshu, bar.getZheshu());
        if (bar.m_ownRecord) {
            EXPECT_DOUBLE_EQ(bar.m_ownRecord->getVar(CString("A"))->m_value, 1200);
        }
        if (const CVor_Variable* d = bar.getVar(CString("d"))) {
            EXPECT_EQ(d->m_value, double(bar.getDN()));
        }
        // The settled bar's length is the one computed before settling.
        EXPECT_EQ(bar.calculateLength(0, 1.0), len);
    }
}

// Asking again for an unchanged bar answers from the last computation; any change of what the
// length depends on computes anew.
TEST_F(ArmixLengthTest, RepeatedLengthsFollowEveryChange)
{
    CVor_Steel bar;
    bar.setRecordId(id(LBAR));
    bar.setSteel(3, 20, 0);
    bar.setVarValue(CString("A"), 2000.0);
    bar.setVarValue(CString("B"), 800.0);
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2759);
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2759);
    // A value of the bar.
    bar.setVarValue(CString("B"), 900.0);
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2859);
    // A setting: bend diameter 5 d -> D 100: 60*1.5707963 - 2*70 = -45.752578: 2900 - 45.75 -> 2854.
    Setrix_Settings().calc[0].bendDia[SETRIX_FAMILY_400][0] = 5.0;
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2854);
    // The rounding rule.
    Setrix_Settings().calc[0].rounding[1] = SetrixRounding{10, 0};
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2850);
    // The shape edited in place (as the library manager refreshes records in use).
    bar.m_record->m_sides[1]->m_lengthFormula = "B+100";
    EXPECT_EQ(bar.calculateLength(0, 1.0), 2950);
    // A hook.
    Setrix_Settings().calc[0].rounding[1] = SetrixRounding{1, 0};
    bar.setHookLeft(hook(4));
    // The 180 column still has 4 d: 3000 - 45.752578 + (60 + 100*1.570795 - 60 = 157.0795)
    // = 3111.33 -> 3111
    EXPECT_EQ(bar.calculateLength(0, 1.0), 3111);
    // A manual bar keeps its length but answers the computed one.
    bar.setAutoLength(0);
    bar.setLength(1234);
    EXPECT_EQ(bar.calculateLength(0, 1.0), 3111);
    EXPECT_EQ(bar.m_length, 1234);
}

// The pieces of an unchanged bar are evaluated once, whatever how often a table asks.
TEST_F(ArmixLengthTest, RepeatedPiecesAreEvaluatedOnce)
{
    CVor_Steel bar;
    bar.setRecordId(id(SPLICED));
    bar.setSteel(3, 25, 0);
    bar.setVarValue(CString("A"), 9000.0);
    bar.setVarValue(CString("B"), 4500.0);
    bar.setHookLeft(hook(4));
    // Start hook only: 9000 + 196 and 4500.
    EXPECT_EQ(bar.getLength(0, 1.0), 13696);
    const long long before = CVor_Armix::lengthEvaluationCount();
    for (int i = 0; i < 10; ++i) {
        CArray<float, float> lengths;
        CArray<int, int> counts;
        EXPECT_EQ(bar.calculateGroupLength(lengths, counts, 0, 1.0), 13696);
        ASSERT_EQ(lengths.GetSize(), 2);
        EXPECT_EQ(lengths[1], 4500);
    }
    EXPECT_EQ(CVor_Armix::lengthEvaluationCount(), before);
    bar.setVarValue(CString("B"), 4000.0);
    EXPECT_EQ(bar.getLength(0, 1.0), 13196);
    EXPECT_EQ(CVor_Armix::lengthEvaluationCount(), before + 1);
}
