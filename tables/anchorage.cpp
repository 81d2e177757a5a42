/*
 * Computes anchorage, lap and joint lengths from design parameters that the table keeps as named
 * variables. The parameters are read afresh for each calculation, so a changed variable takes
 * effect on the next call. Grades marked as having no anchorage yield 0 for anchorage and laps; a
 * custom setting derives both from multiples held in the table, and without it they come from a
 * replaceable CVor_AnchorageSource that forwards to the Info_ functions. barAnchorage gathers one
 * bar's lengths, and resolveAnchorageKeywords writes them into text.
 */
#include "anchorage.h"

#include "SetrixInfo.h"
#include "armix.h"
#include "gradetable.h"
#include "tablebase.h"

#include <cmath>

namespace {
CVor_AnchorageSource g_setrixSource;
CVor_AnchorageSource* g_source = nullptr;

// An unknown grade is not covered by this test: it goes on to be calculated, with level 1 from
// Vor_SteelLevelOfGrade.
bool noLength(int grade)
{
    const CVor_Grade* g = Vor_Grade(grade);
    return g && g->anchorageLevel == 0;
}

// Names of the table variables holding the custom multiples, indexed by steel level less one.
const char* const kLevelKeys[4] = {"一级钢锚固", "二级钢锚固", "三级钢锚固", "四级钢锚固"};
} // namespace

int CVor_AnchorageSource::GetSteelMaoguBeishu(int edition, int seismic, int concrete, int grade, float d,
                                              int steelType)
{
    return Info_GetSteelMaoguBeishu(edition, seismic, concrete, grade, d, steelType);
}

int CVor_AnchorageSource::GetSteelLle(int edition, int seismic, int concrete, int grade, float d, int steelType,
                                      int disturbance, double factor)
{
    return Info_GetSteelLle(edition, seismic, concrete, grade, d, steelType, disturbance, factor);
}

int CVor_AnchorageSource::GetSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1,
                                              float d1, int type1, int grade2, float d2, int type2, int disturbance,
                                              int reserved, int lapPercent)
{
    return Info_GetSteelJointLength(edition, jointType, seismic, concrete, grade1, d1, type1, grade2, d2, type2,
                                    disturbance, reserved, lapPercent);
}

CVor_AnchorageSource* Vor_AnchorageSource()
{
    return g_source ? g_source : &g_setrixSource;
}

// Null selects the built-in source again. The result is null when that one was active, so passing
// it back later restores the earlier state. The pointer is only stored, so the caller must keep
// the source alive while it is set.
CVor_AnchorageSource* Vor_SetAnchorageSource(CVor_AnchorageSource* source)
{
    CVor_AnchorageSource* old = Vor_AnchorageSource();
    g_source = source;
    return old == &g_setrixSource ? nullptr : old;
}

int Vor_SteelLevelOfGrade(int grade)
{
    const CVor_Grade* g = Vor_Grade(grade);
    return g && g->anchorageLevel > 0 ? g->anchorageLevel : 1;
}

int Vor_GradeHasAnchorage(int grade)
{
    return noLength(grade) ? 0 : 1;
}

// ---- the table's design parameters ----

double CVor_TableBase::getExVarVal(const CString& name) const
{
    for (const CVor_Variable* v : m_exVars)
        if (v->m_text == name)
            return v->m_value;
    // Missing variables read as -1. In readParams this gives edition 0 and no custom anchorage,
    // and a missing lap code falls into the lowest step, factor 1.2 or 25 percent.
    return -1;
}

void CVor_TableBase::setExVarVal(const CString& name, const CString& text)
{
    for (CVor_Variable* v : m_exVars)
        if (v->m_text == name) {
            // Only the text changes here; getExVarVal reads m_value, which this overload leaves
            // alone.
            v->m_formula = text;
            return;
        }
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_varType = VOR_VAR_TEXT;
    v->m_formula = text;
    m_exVars.push_back(v);
}

void CVor_TableBase::setExVarVal(const CString& name, double value)
{
    for (CVor_Variable* v : m_exVars)
        if (v->m_text == name) {
            v->m_value = value;
            return;
        }
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_value = value;
    m_exVars.push_back(v);
}

namespace {
struct DesignParams
{
    int edition, seismic, concrete, disturbance, lapCode, custom;
};

DesignParams readParams(const CVor_TableBase& t)
{
    DesignParams p;
    p.edition = int(t.getExVarVal("图集版本"));
    if (p.edition < 0)
        p.edition = 0;
    p.seismic = int(t.getExVarVal("抗震等级"));
    p.concrete = int(t.getExVarVal("混凝土强度"));
    p.disturbance = int(t.getExVarVal("施工扰动"));
    p.lapCode = int(t.getExVarVal("接头面积百分率"));
    p.custom = t.getExVarVal("自定义锚固") > 0 ? 1 : 0;
    return p;
}

double lapFactor(int code)
{
    return code < 1 ? 1.2 : (code < 2 ? 1.4 : 1.6);
}

int lapPercent(int code)
{
    return code < 1 ? 25 : (code < 2 ? 50 : 100);
}

// The custom anchorage: the whole multiple of the grade's level key times the real diameter.
int customAnchorage(const CVor_TableBase& t, int grade, float d)
{
    // The multiple loses its fraction before it is multiplied: 35.7 at diameter 20 gives 700, not
    // 714.
    const double v = double(int(t.getExVarVal(kLevelKeys[Vor_SteelLevelOfGrade(grade) - 1]))) * double(d);
    // Converting a double outside the int range is undefined, so such a product, or one that is
    // not finite, becomes 0.
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(v) : 0;
}
} // namespace

int CVor_TableBase::getLaeByKanzhen(int grade, float d, int steelType, int seismicClass)
{
    if (noLength(grade))
        return 0;
    const DesignParams p = readParams(*this);
    // A custom anchorage does not depend on seismicClass, so every class then gets the same
    // length.
    if (p.custom)
        return customAnchorage(*this, grade, d);
    return Vor_AnchorageSource()->GetSteelLle(p.edition, seismicClass, p.concrete, grade, d, steelType,
                                              p.disturbance, 1.0);
}

int CVor_TableBase::getLa(int grade, float d, int steelType)
{
    // The plain anchorage is the one for class 4, so it equals the last entry of laeOfClass.
    return getLaeByKanzhen(grade, d, steelType, 4);
}

int CVor_TableBase::getMaoguBeishu(int grade, float d, int steelType)
{
    return getLaeByKanzhen(grade, d, steelType, readParams(*this).seismic);
}

int CVor_TableBase::getLle(int grade, float d, int steelType)
{
    if (noLength(grade))
        return 0;
    const DesignParams p = readParams(*this);
    const double f = lapFactor(p.lapCode);
    if (p.custom) {
        // Fractions are dropped after each step: multiple 33 at diameter 25 is 825, disturbance
        // makes it 907, and lap code 1 with factor 1.4 gives 1269.
        int m = customAnchorage(*this, grade, d);
        if (p.disturbance > 0)
            m = int(m * 1.1);
        return int(m * f);
    }
    // Edition 3 takes the lap as a joint length chosen by percentage; the other editions scale the
    // anchorage call by the lap factor.
    if (p.edition == 3)
        return Vor_AnchorageSource()->GetSteelJointLength(3, 0, p.seismic, p.concrete, grade, d, steelType,
                                                          grade, d, steelType, p.disturbance, 0,
                                                          lapPercent(p.lapCode));
    return Vor_AnchorageSource()->GetSteelLle(p.edition, p.seismic, p.concrete, grade, d, steelType,
                                              p.disturbance, f);
}

int CVor_TableBase::getConnectLen(unsigned type, int grade, float d, int steelType)
{
    if (noLength(grade))
        return 0;
    if (type == 1)
        return getLle(grade, d, steelType);
    // This joint type depends on edition and steel only; the seismic, concrete, disturbance and
    // lap arguments are passed as 0, and the custom setting is not consulted.
    if (type == 2) {
        const DesignParams p = readParams(*this);
        return Vor_AnchorageSource()->GetSteelJointLength(p.edition, 2, 0, 0, grade, d, steelType, grade, d,
                                                          steelType, 0, 0, 0);
    }
    return 0;
}

CVor_BarAnchorage CVor_TableBase::barAnchorage(const CVor_Armix& bar)
{
    CVor_BarAnchorage a;
    const int grade = bar.getGrade(), type = bar.getSteelType();
    const float d = bar.getDN();
    if (noLength(grade))
        return a;
    a.la = getLa(grade, d, type);
    a.lae = getMaoguBeishu(grade, d, type);
    for (int k = 0; k < 4; ++k)
        a.laeOfClass[k] = getLaeByKanzhen(grade, d, type, k + 1);
    a.lle = getLle(grade, d, type);
    return a;
}

int CVor_TableBase::selLineJointLength(int style)
{
    // A temporary bar carries the steel of the selected lines, so that barAnchorage can serve
    // style 1. Other styles call the Info_ function directly, so a source set by
    // Vor_SetAnchorageSource does not affect them, and they pass the lap code itself instead of a
    // percentage.
    CVor_Armix bar;
    bar.setSteel(isSameGradeOfSelLine(), float(isSameDNOfSelLine()), isSameSteelTypeOfSelLine());
    if (style == 1)
        return barAnchorage(bar).lle;
    const DesignParams p = readParams(*this);
    const float d = bar.getDN();
    return Info_CalSteelJointLength(p.edition, style == 4 ? 1 : -1, p.seismic, p.concrete, bar.getGrade(), d,
                                    bar.getSteelType(), bar.getGrade(), d, bar.getSteelType(), p.disturbance, 0,
                                    p.lapCode);
}

CString CVor_TableBase::resolveAnchorageKeywords(const CVor_Armix& bar, CString text)
{
    // The longest first, so "lae" is never read as "la".
    static const char* const keys[] = {"lae1", "lae2", "lae3", "lae4", "lae", "lle", "la"};
    bool asked = false;
    CVor_BarAnchorage a;
    for (const char* key : keys) {
        if (text.Find(key) < 0)
            continue;
        // The lengths are calculated at the first keyword found and reused, so text without
        // keywords costs no calculation.
        if (!asked) {
            a = barAnchorage(bar);
            asked = true;
        }
        const CString k(key);
        int v;
        // Only the class keywords have four characters; the digit picks the entry, so lae3 reads
        // index 2.
        if (k.GetLength() == 4)
            v = a.laeOfClass[k[3] - '1'];
        else if (k == "lae")
            v = a.lae;
        else if (k == "lle")
            v = a.lle;
        else
            v = a.la;
        CString number;
        // One decimal is written although the lengths are whole, so 700 appears as 700.0.
        number.Format("%.1f", double(v));
        text.Replace(key, number);
    }
    return text;
}
