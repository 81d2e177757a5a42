// The default values of every setting, each kind in one table.
//
// Sources: GB/T 1499.1-2017 and GB/T 1499.2-2018 (diameters, unit weights), GB/T 13788 (cold-rolled
// ribbed bars), JG 190 (cold-rolled twisted bars), GB 50204-2015 5.3 (bend diameters, hook straight
// parts), GB 50010 9.2 / 22G101-1 (stirrup hooks: 135 degrees with 10d and at least 75 mm).
#include "SetrixSettings.h"

#include <cmath>
#include <iterator>

const int kSetrixBendAngles[SETRIX_BEND_ANGLES] = {30, 45, 60, 90, 135, 180};

namespace {

// Allowed diameters, unit weights as the national tables print them (0.00617 d^2 kg/m, three
// significant figures, 15.42 for 50 mm) and the default grade of each diameter: plain HPB300 up to
// 10 mm, HRB400 from 12 mm.
const SetrixDiameterRow kDiameters[] = {
    {6.0f, 0.222, 1},  {6.5f, 0.260, 1}, {8.0f, 0.395, 1},  {10.0f, 0.617, 1},
    {12.0f, 0.888, 3}, {14.0f, 1.21, 3}, {16.0f, 1.58, 3},  {18.0f, 2.00, 3},
    {20.0f, 2.47, 3},  {22.0f, 2.98, 3}, {25.0f, 3.85, 3},  {28.0f, 4.83, 3},
    {32.0f, 6.31, 3},  {36.0f, 7.99, 3}, {40.0f, 9.87, 3},  {50.0f, 15.42, 3},
};

// Cold-rolled ribbed bars CRB550 (grade code 12), GB/T 13788: nominal weights by diameter.
const SetrixDiameterRow kColdRibbed[] = {
    {5.0f, 0.154, 12},  {5.5f, 0.187, 12}, {6.0f, 0.222, 12},  {6.5f, 0.260, 12},
    {7.0f, 0.302, 12},  {7.5f, 0.347, 12}, {8.0f, 0.395, 12},  {8.5f, 0.445, 12},
    {9.0f, 0.499, 12},  {9.5f, 0.556, 12}, {10.0f, 0.617, 12}, {10.5f, 0.680, 12},
    {11.0f, 0.746, 12}, {11.5f, 0.815, 12}, {12.0f, 0.888, 12},
};

// Cold-rolled twisted bars CTB550 type I (grade code 14), JG 190: nominal section times 7.85 g/cm3.
const SetrixDiameterRow kColdTwisted[] = {
    {6.5f, 0.232, 14}, {8.0f, 0.356, 14}, {10.0f, 0.536, 14}, {12.0f, 0.755, 14},
};

// Inner bend diameter, multiple of d, by grade family (rows) and hook angle 90/135/180 (columns):
// plain bars 2.5d, the 335 and 400 classes 4d, the 500 class 6d, the 600 class 6d (below 28 mm).
const double kBendDia[SETRIX_FAMILY_COUNT][SETRIX_HOOK_ANGLES] = {
    {2.5, 2.5, 2.5}, {4.0, 4.0, 4.0}, {4.0, 4.0, 4.0}, {6.0, 6.0, 6.0}, {6.0, 6.0, 6.0},
};

// High-strength bend diameters by diameter band (below 28, 28-40, above 40 mm).
const double kHighStrength500[3] = {6.0, 7.0, 7.0};
const double kHighStrength600[3] = {6.0, 7.0, 8.0};

// Straight part after a hook, multiple of d, by hook angle 90/135/180.
// Ordinary bars: 12d after 90 degrees, 5d after 135, 3d after 180 (plain bar end hook).
// Stirrups: 5d after 90, 10d after 135 (seismic stirrup hook; the bar model keeps 75 mm at least),
// 3d after 180.
const double kHookStraight[2][SETRIX_HOOK_ANGLES] = {{12.0, 5.0, 3.0}, {5.0, 10.0, 3.0}};

// Bend part of a hook beyond the outer face of the bar, multiple of d, by the inner bend diameter
// (2.5d, 4d, 6d, 7d) and hook angle 90/135/180: pi (D + d) A / 360 - (D / 2 + d), rounded to 0.01d,
// except the published 1.9d of the 135-degree hook over 2.5d.
struct HookBendPart
{
    double dia;
    double part[SETRIX_HOOK_ANGLES];
};
const HookBendPart kHookBendPart[] = {
    {2.5, {0.50, 1.90, 3.25}},
    {4.0, {0.93, 2.89, 4.85}},
    {6.0, {1.50, 4.25, 7.00}},
    {7.0, {1.78, 4.93, 8.07}},
};

const int kHookAngle[SETRIX_HOOK_ANGLES] = {90, 135, 180};

double hookBendPart(double dia, int col)
{
    for (const HookBendPart& p : kHookBendPart)
        if (std::fabs(p.dia - dia) < 1e-6)
            return p.part[col];
    // A diameter outside the table: the same formula, unrounded.
    const double a = kHookAngle[col];
    return M_PI * (dia + 1.0) * a / 360.0 - (dia / 2.0 + 1.0);
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Bend adjustment for a turning angle theta over an inner bend diameter of dia x d, multiple of d,
// by the outer-dimension rule the length computation uses: centre-line arc minus the two outer
// tangent parts (the tangent parts grow with tan(theta/2) below 90 degrees).
double bendAdjustment(double dia, int theta)
{
    const double h = theta * 0.5 / 180.0 * M_PI;
    double r = 1.0 + dia / 2.0;
    if (180 - theta > 90)
        r *= std::tan(h);
    return (1.0 + dia) / 2.0 * M_PI * theta / 180.0 - 2.0 * r;
}

// Default grade family of a diameter (the family of its default grade).
int defaultFamilyOf(float d)
{
    for (const SetrixDiameterRow& r : kDiameters)
        if (std::fabs(r.d - d) < 1e-3f)
            return Setrix_GradeFamily(r.grade);
    return d <= 10.0f ? SETRIX_FAMILY_HPB300 : SETRIX_FAMILY_400;
}

void fillCalc(SetrixCalcSettings& c, int kind)
{
    c.lenCalType = 0;
    // Stirrups use the by-diameter tables: their 135-degree hook needs max(10d, 75 mm).
    c.lenAdjustType = kind == 0 ? 1 : 2;
    c.dimType = 0;
    for (int f = 0; f < SETRIX_FAMILY_COUNT; ++f)
        for (int a = 0; a < SETRIX_HOOK_ANGLES; ++a)
            c.bendDia[f][a] = kBendDia[f][a];
    for (int a = 0; a < SETRIX_HOOK_ANGLES; ++a)
        c.hookStraight[a] = kHookStraight[kind][a];
    for (int f = 0; f < SETRIX_FAMILY_COUNT; ++f)
        for (int a = 0; a < SETRIX_HOOK_ANGLES; ++a)
            c.hookAdd[f][a] = round2(hookBendPart(kBendDia[f][a], a) + kHookStraight[kind][a]);
    for (int f = 0; f < SETRIX_FAMILY_COUNT; ++f)
        for (int i = 0; i < SETRIX_BEND_ANGLES; ++i)
            c.bendAdj[f][i] = round2(bendAdjustment(kBendDia[f][1], kSetrixBendAngles[i]));
    c.hookAddDN.clear();
    c.bendAdjDN.clear();
    for (const SetrixDiameterRow& r : kDiameters) {
        const int f = defaultFamilyOf(r.d);
        const double d = r.d;
        SetrixDnRow<SETRIX_HOOK_ANGLES> h;
        h.d = r.d;
        for (int a = 0; a < SETRIX_HOOK_ANGLES; ++a) {
            double straight = kHookStraight[kind][a] * d;
            if (kind == 1 && a == 1)
                straight = std::max(straight, 75.0);
            h.v[a] = std::round(hookBendPart(kBendDia[f][a], a) * d + straight);
        }
        c.hookAddDN.push_back(h);
        SetrixDnRow<SETRIX_BEND_ANGLES> b;
        b.d = r.d;
        for (int i = 0; i < SETRIX_BEND_ANGLES; ++i)
            b.v[i] = std::round(bendAdjustment(kBendDia[f][1], kSetrixBendAngles[i]) * d * 10.0) / 10.0;
        c.bendAdjDN.push_back(b);
    }
    // Typed dimension values stay as typed; cutting lengths go to the nearest 5 mm.
    c.rounding[0] = SetrixRounding{1, 0};
    c.rounding[1] = SetrixRounding{5, 0};
}

} // namespace

namespace {
// clang-format off
const SetrixGrade kGrades[] = {
    {1,  SETRIX_FAMILY_HPB300, SETRIX_ANCHOR_HPB300}, {11, SETRIX_FAMILY_HPB300, SETRIX_ANCHOR_HPB300},
    {2,  SETRIX_FAMILY_335, SETRIX_ANCHOR_335},       {21, SETRIX_FAMILY_335, SETRIX_ANCHOR_335},
    {23, SETRIX_FAMILY_335, SETRIX_ANCHOR_335},
    {3,  SETRIX_FAMILY_400, SETRIX_ANCHOR_400},       {31, SETRIX_FAMILY_400, SETRIX_ANCHOR_400},
    {32, SETRIX_FAMILY_400, SETRIX_ANCHOR_400},       {33, SETRIX_FAMILY_400, SETRIX_ANCHOR_400},
    {34, SETRIX_FAMILY_400, SETRIX_ANCHOR_400},
    {4,  SETRIX_FAMILY_500, SETRIX_ANCHOR_500},       {41, SETRIX_FAMILY_500, SETRIX_ANCHOR_500},
    {42, SETRIX_FAMILY_500, SETRIX_ANCHOR_500},       {43, SETRIX_FAMILY_500, SETRIX_ANCHOR_500},
    // The cold-worked kinds bend like the 400 class and have no anchorage row.
    {10, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},      {12, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},
    {13, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},      {14, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},
    {15, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},      {16, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},
    {17, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},      {18, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},
    {19, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},      {20, SETRIX_FAMILY_400, SETRIX_ANCHOR_NONE},
    // The 600 and 630 classes.
    {51, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},      {52, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},
    {53, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},      {54, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},
    {55, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},      {56, SETRIX_FAMILY_600, SETRIX_ANCHOR_NONE},
};
// clang-format on

const SetrixGrade* gradeRow(int grade)
{
    for (const SetrixGrade& g : kGrades)
        if (g.code == grade)
            return &g;
    return nullptr;
}
} // namespace

int Setrix_GradeCount()
{
    return int(std::size(kGrades));
}

const SetrixGrade& Setrix_GradeAt(int index)
{
    return kGrades[index];
}

int Setrix_GradeFamily(int grade)
{
    const SetrixGrade* g = gradeRow(grade);
    return g ? g->family : SETRIX_FAMILY_400;
}

int Setrix_GradeAnchorageClass(int grade)
{
    const SetrixGrade* g = gradeRow(grade);
    return g ? g->anchorage : SETRIX_ANCHOR_NONE;
}

int Setrix_HookColumn(int angle)
{
    if (angle < 91)
        return 0;
    if (angle < 179)
        return 1;
    return 2;
}

SetrixSettings Setrix_DefaultSettings()
{
    SetrixSettings s;
    s.diameters.assign(std::begin(kDiameters), std::end(kDiameters));
    s.coldRibbed.assign(std::begin(kColdRibbed), std::end(kColdRibbed));
    s.coldTwisted.assign(std::begin(kColdTwisted), std::end(kColdTwisted));
    fillCalc(s.calc[0], 0);
    fillCalc(s.calc[1], 1);
    for (int i = 0; i < 3; ++i) {
        s.highStrength.dia500[i] = kHighStrength500[i];
        s.highStrength.dia600[i] = kHighStrength600[i];
    }
    // A new bar line keeps the specification, the spacings, the start sketch and the shape.
    s.user.contentMask = 2 | 4 | 8 | 16;
    s.user.titleBk = RGB(226, 234, 246);
    return s;
}
