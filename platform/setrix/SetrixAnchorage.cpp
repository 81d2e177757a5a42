// Anchorage and lap lengths of the standard drawing sets.
//
// The basic anchorage length lab (multiple of d) comes from the printed table of the drawing set by
// grade class and concrete class. The anchorage length is then
//     laE = round(lab x zeta_a x zeta_aE)
// with zeta_a = 1.10 for d above 25 mm, x 1.25 for epoxy-coated bars, x 1.10 when the construction
// disturbs the concrete; zeta_aE = 1.15 for seismic grades 1 and 2, 1.05 for grade 3, 1.00 for grade
// 4 and non-seismic work. "round" is half up, the way the printed laE tables follow from the lab
// table (HRB400 at C30: lab 35d, grades 1-2 40d, grade 3 37d, grade 4 35d).
// A lap length is the lap factor zeta_l (1.2 for at most 25 % of the bars joined in one section, 1.4
// for 50 %, 1.6 for 100 %) times that multiple, again rounded half up (48d, 56d, 64d for HRB400 at C30
// and grades 1-2). In mm: multiple x d, rounded half up, at least 200 mm for an anchorage and 300 mm
// for a lap (GB 50010 8.3.1 and 8.4.4).
#include "SetrixInfo.h"
#include "SetrixSettings.h"

#include <algorithm>
#include <cmath>

namespace {

enum { CLASS_HPB300, CLASS_335, CLASS_400, CLASS_500, CLASS_COUNT };

// 11G101, 16G101 and 22G101: lab by grade class and concrete C20, C25, C30, C35, C40, C45, C50, C55,
// C60 and above. The printed tables have no C20 column for the 400 and 500 classes (GB 50010 asks
// for C25 at least with them); its entries here are 0.14 fy / ft at C20 (46d, 55d), so such a case
// still gets the longer, safe length. 22G101 drops the 335 class: its lengths are those of the design
// documents, answered as 0.
const int kConcrete9[9] = {20, 25, 30, 35, 40, 45, 50, 55, 60};
const int kLab9[CLASS_COUNT][9] = {
    {39, 34, 30, 28, 25, 24, 23, 22, 21}, // HPB300
    {38, 33, 29, 27, 25, 23, 22, 21, 21}, // HRB335, HRBF335
    {46, 40, 35, 32, 29, 28, 27, 26, 25}, // HRB400, HRBF400, RRB400
    {55, 48, 43, 39, 36, 34, 32, 31, 30}, // HRB500, HRBF500
};

// 03G101: la by grade class and concrete C20, C25, C30, C35, C40 and above (grade 1 as HPB235; the
// 500 class, which that set does not print, by the same rule 0.14 fy / ft rounded up).
const int kConcrete5[5] = {20, 25, 30, 35, 40};
const int kLab5[CLASS_COUNT][5] = {
    {31, 27, 24, 22, 20},
    {39, 34, 30, 27, 25},
    {46, 40, 36, 33, 30},
    {56, 48, 43, 39, 36},
};

int gradeClass(int grade)
{
    return Setrix_GradeAnchorageClass(grade);
}

// The column of a concrete class: the last column not above it (a class between two columns takes
// the lower one, a missing or lower class the first column).
int concreteColumn(const int* cols, int n, int concrete)
{
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (concrete >= cols[i])
            c = i;
    return c;
}

int basicAnchorage(int edition, int grade, int concrete)
{
    const int cls = gradeClass(grade);
    if (cls < 0)
        return 0;
    if (edition <= 0)
        return kLab5[cls][concreteColumn(kConcrete5, 5, concrete)];
    if (edition >= 3 && cls == CLASS_335)
        return 0;
    return kLab9[cls][concreteColumn(kConcrete9, 9, concrete)];
}

double seismicFactor(int seismic)
{
    switch (seismic) {
    case 0: case 4:
        return 1.0;
    case 3:
        return 1.05;
    default: // 1, 2, and a missing grade, which takes the safe side
        return 1.15;
    }
}

long long roundHalfUp(double v)
{
    return (long long)std::floor(v + 0.5 + 1e-9);
}

// The anchorage multiple with all factors applied.
int anchorageMultiple(int edition, int seismic, int concrete, int grade, float d, int steelType,
                      int disturbance)
{
    const int lab = basicAnchorage(edition, grade, concrete);
    if (lab <= 0 || !(d > 0))
        return 0;
    double zeta = 1.0;
    if (d > 25.0f + 1e-3f)
        zeta *= 1.10;
    if (steelType == 1)
        zeta *= 1.25;
    if (disturbance > 0)
        zeta *= 1.10;
    return int(roundHalfUp(lab * zeta * seismicFactor(seismic)));
}

double lapFactorOfPercent(int percent)
{
    if (percent <= 25)
        return 1.2;
    if (percent <= 50)
        return 1.4;
    return 1.6;
}

} // namespace

int Info_GetSteelMaoguBeishu(int edition, int seismic, int concrete, int grade, float d, int steelType)
{
    return anchorageMultiple(edition, seismic, concrete, grade, d, steelType, 0);
}

int Info_GetSteelLle(int edition, int seismic, int concrete, int grade, float d, int steelType,
                     int disturbance, double factor)
{
    const int m = anchorageMultiple(edition, seismic, concrete, grade, d, steelType, disturbance);
    if (m <= 0 || !(factor > 0))
        return 0;
    const bool lap = factor > 1.0 + 1e-9;
    const long long multiple = lap ? roundHalfUp(m * factor) : m;
    const long long mm = roundHalfUp(double(multiple) * d);
    const long long least = lap ? 300 : 200;
    return int(std::min<long long>(std::max(mm, least), 1000000));
}

int Info_GetSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1, float d1,
                             int type1, int grade2, float d2, int type2, int disturbance, int /*reserved*/,
                             int lapPercent)
{
    // Joined bars of two diameters: the length follows the thinner bar.
    const float d = std::min(d1, d2) > 0 ? std::min(d1, d2) : std::max(d1, d2);
    if (!(d > 0))
        return 0;
    switch (jointType) {
    case 0: {
        const double f = lapFactorOfPercent(lapPercent);
        const int a = Info_GetSteelLle(edition, seismic, concrete, grade1, d, type1, disturbance, f);
        const int b = Info_GetSteelLle(edition, seismic, concrete, grade2, d, type2, disturbance, f);
        return std::max(a, b);
    }
    case 1:  // single-sided lap weld: 10d, 8d for plain bars (JGJ 18)
    case -1: { // double-sided lap weld: 5d, 4d for plain bars
        const bool plain = gradeClass(grade1) == CLASS_HPB300 && gradeClass(grade2) == CLASS_HPB300;
        const double k = jointType == 1 ? (plain ? 8.0 : 10.0) : (plain ? 4.0 : 5.0);
        return int(roundHalfUp(k * d));
    }
    default: // mechanical joints butt the bars: no length is added
        return 0;
    }
}

int Info_CalSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1, float d1,
                             int type1, int grade2, float d2, int type2, int disturbance, int reserved,
                             int lapCode)
{
    int percent = lapCode;
    if (lapCode < 25)
        percent = lapCode < 1 ? 25 : (lapCode < 2 ? 50 : 100);
    return Info_GetSteelJointLength(edition, jointType, seismic, concrete, grade1, d1, type1, grade2, d2,
                                    type2, disturbance, reserved, percent);
}
