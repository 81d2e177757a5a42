// The Info_ getters and setters over the settings in force.
#include "SetrixInfo.h"
#include "SetrixSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Kind 1 is the stirrup set; any other value gives the set of the ordinary bars. The reference
// points into the settings in force, so nothing is cached here.
const SetrixCalcSettings& calc(int kind)
{
    return Setrix_Settings().calc[kind == 1 ? 1 : 0];
}

SetrixUserCustom& user()
{
    return Setrix_Settings().user;
}

// Common path of the user-habit setters: the field is chosen by member pointer, and the settings
// are stored after each call. Range checks are left to the setters, as v is taken unchecked.
void setUser(int SetrixUserCustom::*field, int v)
{
    user().*field = v;
    Setrix_Store();
}

// Diameters are floats, so they match within 0.001: 10.0004 counts as 10, 10.01 does not.
bool sameDiameter(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

double highStrengthBend(int grade, float d, int stirrup)
{
    const SetrixSettings& s = Setrix_Settings();
    const int f = Setrix_GradeFamily(grade);
    // The margins put both limits into the middle band despite float error: 25 gives band 0, 28
    // and 40 give band 1, 50 gives band 2.
    const int band = d < 28.0f - 1e-3f ? 0 : (d <= 40.0f + 1e-3f ? 1 : 2);
    if (f == SETRIX_FAMILY_500)
        return s.highStrength.dia500[band];
    if (f == SETRIX_FAMILY_600)
        return s.highStrength.dia600[band];
    // The other families have no diameter bands and take the second column of their bend table.
    return calc(stirrup).bendDia[f][1];
}

// Bend adjustment (multiple of d) over an inner bend diameter of dia x d: the rule of the computed
// length mode for outer dimensions (arc of the centre line less the two outer tangent parts).
double bendAdjustmentFor(double dia, int theta)
{
    const double h = theta * 0.5 / 180.0 * M_PI;
    // Distance from the bend centre to the outer face, in multiples of d: half the inner diameter
    // plus one bar.
    double r = 1.0 + dia / 2.0;
    // Below 90 degrees the outer tangent part is r x tan(theta / 2); from 90 degrees on it is r
    // itself. With dia = 4 and so r = 3, 90 degrees gives 3.927 - 6 = -2.07, and 45 degrees gives
    // 1.963 - 2.485 = -0.52.
    if (180 - theta > 90)
        r *= std::tan(h);
    return (1.0 + dia) / 2.0 * M_PI * theta / 180.0 - 2.0 * r;
}

// Value of a row over the turning angles, interpolated between the columns (0 at 0 degrees).
double overAngles(const double* row, int angle)
{
    if (angle <= 0)
        return 0.0;
    // Beyond the last column its value holds; nothing is extrapolated.
    if (angle >= kSetrixBendAngles[SETRIX_BEND_ANGLES - 1])
        return row[SETRIX_BEND_ANGLES - 1];
    // The point (0 degrees, 0) acts as a column before the first, so small angles rise from zero.
    // The columns must ascend. If columns at 30 and 45 held 0.3 and 0.6, an angle of 40 would give
    // 0.3 + 0.3 x 10 / 15 = 0.5.
    int prevAngle = 0;
    double prev = 0.0;
    for (int i = 0; i < SETRIX_BEND_ANGLES; ++i) {
        const int a = kSetrixBendAngles[i];
        if (angle == a)
            return row[i];
        if (angle < a)
            return prev + (row[i] - prev) * double(angle - prevAngle) / double(a - prevAngle);
        prevAngle = a;
        prev = row[i];
    }
    return prev;
}

template <int N>
const SetrixDnRow<N>* findDnRow(const std::vector<SetrixDnRow<N>>& rows, float d)
{
    // Answers a pointer into the vector, valid only until the table changes. Null means that the
    // diameter is not listed, which sends callers to their fallback.
    for (const SetrixDnRow<N>& r : rows)
        if (sameDiameter(r.d, d))
            return &r;
    return nullptr;
}

int defaultGradeOf(float d)
{
    for (const SetrixDiameterRow& r : Setrix_Settings().diameters)
        if (sameDiameter(r.d, d))
            return r.grade;
    // An unlisted diameter counts as grade 3, HRB400 in the grade list below.
    return 3;
}

double hookAddDN(int kind, int angle, float d)
{
    const SetrixCalcSettings& c = calc(kind);
    const int col = Setrix_HookColumn(angle);
    if (const SetrixDnRow<SETRIX_HOOK_ANGLES>* r = findDnRow(c.hookAddDN, d))
        return r->v[col];
    // A diameter the table does not list: its default grade's addition, in mm.
    const double v = c.hookAdd[Setrix_GradeFamily(defaultGradeOf(d))][col];
    // An entry of 75 or more is already in mm, a smaller one is a multiple of d: 11.9 at d = 8
    // gives 95.2 mm.
    double mm = v >= 75.0 ? v : v * d;
    if (kind == 1 && col == 1 && v < 75.0) { // the stirrup hook keeps 75 mm straight at least
        // Only the shortfall of the straight part is added. If the table asks for 10 d, d = 6 has
        // 60 mm and gets 15 mm more, while d = 8 has 80 mm and gets nothing.
        const double straight = c.hookStraight[1] * d;
        mm += std::max(straight, 75.0) - straight;
    }
    return std::round(mm);
}

double bendAdjDN(int kind, int angle, float d)
{
    const SetrixCalcSettings& c = calc(kind);
    // A listed row is used without multiplying by d, whereas the family row below holds multiples
    // of d.
    if (const SetrixDnRow<SETRIX_BEND_ANGLES>* r = findDnRow(c.bendAdjDN, d))
        return overAngles(r->v, angle);
    return overAngles(c.bendAdj[Setrix_GradeFamily(defaultGradeOf(d))], angle) * d;
}

long long roundTo(long long v, const SetrixRounding& r)
{
    // A unit of zero or less counts as 1, which avoids a division by zero and leaves the length as
    // it is.
    const long long unit = std::max(1, r.unit);
    if (unit == 1)
        return v;
    // Working on the magnitude makes negative lengths mirror positive ones. With unit 5, method 1
    // takes 12 up to 15; method 0 takes 12 to 10, 13 to 15 and -13 to -15; any other method cuts
    // 13 down to 10.
    const long long a = v < 0 ? -v : v;
    long long q = a / unit;
    const long long rest = a % unit;
    if (r.method == 1)
        q += rest > 0 ? 1 : 0;
    else if (r.method == 0)
        q += rest * 2 >= unit ? 1 : 0;
    const long long out = q * unit;
    return v < 0 ? -out : out;
}

SetrixDialogHandler g_dialogHandler = nullptr;

int runDialog(int which, const CString& arg = CString())
{
    // Without a handler the answer is 0, the same for every dialog.
    return g_dialogHandler ? g_dialogHandler(which, arg) : 0;
}

} // namespace

// ---- Length calculation modes ----
int Info_GetSteelLenCalType() { return calc(0).lenCalType; }
int Info_GetGuSteelLenCalType() { return calc(1).lenCalType; }
int Info_GetSteelLenAdjustType() { return calc(0).lenAdjustType; }
int Info_GetGuSteelLenAdjustType() { return calc(1).lenAdjustType; }
int Info_GetSteelDimType() { return calc(0).dimType; }
int Info_GetGuSteelDimType() { return calc(1).dimType; }

// ---- Bends and hooks ----
double Info_GetSteelWanHuNeiJing(int grade, int angle)
{
    return calc(0).bendDia[Setrix_GradeFamily(grade)][Setrix_HookColumn(angle)];
}

double Info_GetGuSteelWanHuNeiJing(int grade, int angle)
{
    return calc(1).bendDia[Setrix_GradeFamily(grade)][Setrix_HookColumn(angle)];
}

double Info_GetSteelWanHuNeiJingByDN(int grade, int angle, float d, int stirrup)
{
    const int f = Setrix_GradeFamily(grade);
    // For these two families the diameter decides and the angle is ignored; for the others it is
    // the reverse.
    if (f == SETRIX_FAMILY_500 || f == SETRIX_FAMILY_600)
        return highStrengthBend(grade, d, stirrup);
    return calc(stirrup).bendDia[f][Setrix_HookColumn(angle)];
}

// Gives the table entry as it stands. Unlike the variant by diameter it neither multiplies by d
// nor applies the 75 mm minimum, so the caller has to handle the unit.
double Info_GetWanGouZengJiaJiangYanData(int angle, int grade)
{
    return calc(0).hookAdd[Setrix_GradeFamily(grade)][Setrix_HookColumn(angle)];
}

double Info_GetGuWanGouZengJiaJiangYanData(int angle, int grade)
{
    return calc(1).hookAdd[Setrix_GradeFamily(grade)][Setrix_HookColumn(angle)];
}

double Info_GetWanGouZengJiaJiangYanDataDN(int angle, float d) { return hookAddDN(0, angle, d); }
double Info_GetGuWanGouZengJiaJiangYanDataDN(int angle, float d) { return hookAddDN(1, angle, d); }

double Info_GetWanQuTiaoZhengJiangYanData(int angle, int grade)
{
    return overAngles(calc(0).bendAdj[Setrix_GradeFamily(grade)], angle);
}

double Info_GetGuWanQuTiaoZhengJiangYanData(int angle, int grade)
{
    return overAngles(calc(1).bendAdj[Setrix_GradeFamily(grade)], angle);
}

double Info_GetWanQuTiaoZhengJiangYanDataDN(int angle, float d) { return bendAdjDN(0, angle, d); }
double Info_GetGuWanQuTiaoZhengJiangYanDataDN(int angle, float d) { return bendAdjDN(1, angle, d); }

// Computes the adjustment from the bend diameter and does not consult the bend adjustment tables.
// The result is a multiple of d, normally negative.
double Info_GetHighStrengthBendAdjustment(int grade, int angle, float d, int stirrup)
{
    if (angle <= 0)
        return 0.0;
    const double dia = highStrengthBend(grade, d, stirrup);
    // Angles above 180 count as 180, and the result keeps two decimals: -2.073 becomes -2.07.
    return std::round(bendAdjustmentFor(dia, std::min(angle, 180)) * 100.0) / 100.0;
}

double Info_GetSteelWanHouPingZhi(int angle) { return calc(0).hookStraight[Setrix_HookColumn(angle)]; }
double Info_GetGuSteelWanHouPingZhi(int angle) { return calc(1).hookStraight[Setrix_HookColumn(angle)]; }

// ---- Rounding ----
int Info_GetSteelDataEnd(int length, int kind, int mode)
{
    const SetrixRounding& r = calc(kind).rounding[mode == 1 ? 1 : 0];
    const long long v = roundTo(length, r);
    // Rounding up near the limit of int can leave its range, so the result stays in long long
    // until it is clamped.
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// ---- Diameters and weights ----
int Info_isValidDN(float d)
{
    for (const SetrixDiameterRow& r : Setrix_Settings().diameters)
        if (sameDiameter(r.d, d))
            return 1;
    return 0;
}

// Answers a grade for unlisted diameters as well, so it cannot tell whether a diameter exists;
// Info_isValidDN does that.
int Info_getSteelGrade(float d)
{
    return defaultGradeOf(d);
}

double Info_getSteelWeight(float d, int kind)
{
    const SetrixSettings& s = Setrix_Settings();
    const std::vector<SetrixDiameterRow>& rows =
        kind == 1 ? s.coldRibbed : (kind == 2 ? s.coldTwisted : s.diameters);
    for (const SetrixDiameterRow& r : rows)
        if (sameDiameter(r.d, d))
            return r.weight;
    // Written as a negation so that NaN also ends here.
    if (!(d > 0))
        return 0.0;
    // Weight per metre in kg of a plain round steel bar of d mm, for diameters the chosen table
    // lacks: d = 20 gives 2.468.
    return 0.00617 * double(d) * double(d);
}

// ---- User habits ----
int Info_GetUserCustomSteelSelectMode() { return user().steelSelectMode; }
void Info_SetUserCustomSteelSelectMode(int mode) { setUser(&SetrixUserCustom::steelSelectMode, mode ? 1 : 0); }
int Info_GetUserCustomTableEditMode() { return user().tableEditMode; }
void Info_SetUserCustomTableEditMode(int mode) { setUser(&SetrixUserCustom::tableEditMode, mode ? 1 : 0); }

int Info_UserCustomContentIsClude(int bit)
{
    const int mask = user().contentMask;
    // Bit 0 asks whether nothing is selected. Otherwise one common bit is enough: with mask 6,
    // asking for 2 or 3 gives 1 and asking for 1 gives 0.
    if (bit == 0)
        return mask == 0 ? 1 : 0;
    return (mask & bit) ? 1 : 0;
}

// Only the low eight bits are kept, so 0x1FF is stored as 0xFF.
void Info_UserCustomSetContent(int mask) { setUser(&SetrixUserCustom::contentMask, mask & 0xFF); }
int Info_UserCustomGetGradeMode() { return user().gradeMode; }
void Info_UserCustomSetGradeMode(int mode) { setUser(&SetrixUserCustom::gradeMode, mode ? 1 : 0); }
int Info_UserCustomGetEleNum() { return user().eleNum; }
// A number out of range is moved to the nearest limit and stored, unlike the style setter below,
// which ignores one.
void Info_UserCustomSetEleNum(int n) { setUser(&SetrixUserCustom::eleNum, std::clamp(n, 0, 1000000)); }
int Info_UserCustomMidConectStyle() { return user().midConnectStyle; }
void Info_UserCustomSetMidConnectStyle(int style)
{
    // A style outside 0 to 8 changes nothing and does not store the settings either.
    if (style >= 0 && style <= 8)
        setUser(&SetrixUserCustom::midConnectStyle, style);
}
int Info_UserCustomMidConnectStat() { return user().midConnectStat; }
void Info_UserCustomSetMidConnectStat(int stat) { setUser(&SetrixUserCustom::midConnectStat, stat ? 1 : 0); }
int Info_UserCustomMidConnectDingchi() { return user().midConnectDingchi; }
void Info_UserCustomSetMidConnectDingChi(int mm)
{
    // Zero and negative lengths are refused, so the previous length stays in force.
    if (mm > 0 && mm <= 1000000)
        setUser(&SetrixUserCustom::midConnectDingchi, mm);
}
int Info_UserCustomGenshuJinwei() { return user().genshuJinwei; }
// The digit stays within 1 to 9: 0 becomes 1 and 12 becomes 9.
void Info_UserCustomSetGenshuJinwei(int digit) { setUser(&SetrixUserCustom::genshuJinwei, std::clamp(digit, 1, 9)); }
int Info_UserCustomShowDingChi() { return user().showDingChi; }
void Info_UserCustomSetShowDingChi(int show) { setUser(&SetrixUserCustom::showDingChi, show ? 1 : 0); }

int Info_UserCustomGunLun() { return user().gunLun; }
// The arguments are not used; the answer is the same as that of the overload without parameters.
int Info_UserCustomGunLun(void*, UINT, short, CPoint) { return user().gunLun; }
void Info_UserCustomSetGunLun(int action)
{
    // The three wheel setters accept the actions 0, 1 and 2 and ignore other values.
    if (action >= 0 && action <= 2)
        setUser(&SetrixUserCustom::gunLun, action);
}
int Info_UserCustomShiftGunLun() { return user().shiftGunLun; }
int Info_UserCustomShiftGunLun(void*, UINT, short, CPoint) { return user().shiftGunLun; }
void Info_UserCustomSetShiftGunLun(int action)
{
    if (action >= 0 && action <= 2)
        setUser(&SetrixUserCustom::shiftGunLun, action);
}
int Info_UserCustomCtrlGunLun() { return user().ctrlGunLun; }
int Info_UserCustomCtrlGunLun(void*, UINT, short, CPoint) { return user().ctrlGunLun; }
void Info_UserCustomSetCtrlGunLun(int action)
{
    if (action >= 0 && action <= 2)
        setUser(&SetrixUserCustom::ctrlGunLun, action);
}
int Info_UserCustomSteelRecordType() { return user().steelRecordType; }
void Info_UserCustomSetSteelRecordType(int type) { setUser(&SetrixUserCustom::steelRecordType, type ? 1 : 0); }
int Info_UserCustomSteelGroupShow() { return user().steelGroupShow; }
void Info_UserCustomSetSteelGroupShow(int show) { setUser(&SetrixUserCustom::steelGroupShow, show ? 1 : 0); }
int Info_UserCustomTableBkColor() { return user().tableBkColor; }
void Info_UserCustomSetTableBkColor(int index)
{
    if (index == 0 || index == 1)
        setUser(&SetrixUserCustom::tableBkColor, index);
}
COLORREF Info_UserCustomGetTitleBk() { return user().titleBk; }

// ---- Setting dialogs ----
SetrixDialogHandler Setrix_SetDialogHandler(SetrixDialogHandler handler)
{
    // The previous handler is answered so that a caller can put it back later. Passing null
    // switches the dialogs off.
    SetrixDialogHandler old = g_dialogHandler;
    g_dialogHandler = handler;
    return old;
}

// Each of these passes its dialog's number on and answers what the handler returns; only
// Info_SETYuanCai also hands over a path.
int Info_SteelWeight() { return runDialog(SETRIX_DLG_STEEL_WEIGHT); }
int Info_SetSteelWeishu() { return runDialog(SETRIX_DLG_WEISHU); }
int Info_SetSteelLenCalType() { return runDialog(SETRIX_DLG_LEN_CAL_TYPE); }
int Info_SetSteelWanzheR() { return runDialog(SETRIX_DLG_WANZHE_R); }
int Info_SetSteelWanzheJingYan() { return runDialog(SETRIX_DLG_WANZHE_JINGYAN); }
int Info_SetGuSteelWanzheR() { return runDialog(SETRIX_DLG_GU_WANZHE_R); }
int Info_SetGuSteelWanzheJingYan() { return runDialog(SETRIX_DLG_GU_WANZHE_JINGYAN); }
int Info_SETYuanCai(CString path) { return runDialog(SETRIX_DLG_YUANCAI, path); }

// ---- Lists ----
namespace {
// The rows are not sorted by grade number, so a grade has to be searched for by its first field
// and cannot serve as an index.
const SetrixGradeName kGradeNames[] = {
    {1, "HPB300", "3"},    {2, "HRB335", ""},     {3, "HRB400", "4"},    {4, "HRB500", "5"},
    {53, "HRB600", "6"},   {55, "HRB630", ""},    {11, "HPB300E", "3E"}, {23, "HRB335E", ""},
    {33, "HRB400E", "4E"}, {42, "HRB500E", "5E"}, {54, "HRB600E", "6E"}, {56, "HRB630E", ""},
    {21, "HRBF335", ""},   {31, "HRBF400", "C4"}, {41, "HRBF500", "C5"}, {34, "HRBF400E", "C4E"},
    {43, "HRBF500E", "C5E"}, {32, "RRB400", ""},
};
const int kConcreteClasses[] = {20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80};
} // namespace

const SetrixGradeName* Setrix_GradeNames(int* count)
{
    // The count is optional. The array is static, so the pointer stays valid and must not be
    // freed.
    if (count)
        *count = int(std::size(kGradeNames));
    return kGradeNames;
}

const int* Setrix_ConcreteClasses(int* count)
{
    // The values ascend, and count is the only mark of the array's end, as there is no closing
    // entry.
    if (count)
        *count = int(std::size(kConcreteClasses));
    return kConcreteClasses;
}
