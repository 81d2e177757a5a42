/*
 * Works out the anchorage and lap lengths of a bar from one set of design parameters. Each length
 * rule answers 0 for a grade without lengths, uses the custom multiples when they are switched on,
 * and otherwise asks the installed source, which falls back to the settings library. barAnchorage
 * collects the single lengths, and the lap joint, the keyword replacement and the writing of
 * design values read that collection. The installed source is one pointer shared by the whole
 * process; welded joint lengths of jointLength do not go through it.
 */
#include "anchorage.h"

#include "SetrixInfo.h"
#include "armix.h"
#include "gradetable.h"

#include <cmath>

namespace {
CVor_AnchorageSource g_setrixSource;
// Null means the built-in source. The pointer is not owned, so an installed source has to outlive
// its use here.
CVor_AnchorageSource* g_source = nullptr;

// True only for a grade that is found with level 0. A code without a grade entry passes as having
// lengths and counts as level 1 for the custom multiples.
bool noLength(int grade)
{
    const CVor_Grade* g = Vor_Grade(grade);
    return g && g->anchorageLevel == 0;
}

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

CVor_AnchorageSource* Vor_SetAnchorageSource(CVor_AnchorageSource* source)
{
    CVor_AnchorageSource* old = Vor_AnchorageSource();
    g_source = source;
    // The built-in source is reported as null, so handing the answer back to this function
    // restores the earlier state in either case.
    return old == &g_setrixSource ? nullptr : old;
}

int Vor_SteelLevelOfGrade(int grade)
{
    const CVor_Grade* g = Vor_Grade(grade);
    // Callers subtract 1 to index levelMultiple, so an unknown grade or level 0 must give 1 and
    // not 0.
    return g && g->anchorageLevel > 0 ? g->anchorageLevel : 1;
}

int Vor_GradeHasAnchorage(int grade)
{
    return noLength(grade) ? 0 : 1;
}

// ---- the rules under a set of design parameters ----

namespace {
struct Params
{
    int edition, seismic, concrete, disturbance, lapCode, custom;
};

Params wholeParams(const CVor_DesignParams& d)
{
    Params p;
    p.edition = int(d.edition);
    // An edition that was never set (-1) is asked as edition 0; the other codes keep their -1.
    if (p.edition < 0)
        p.edition = 0;
    p.seismic = int(d.seismic);
    p.concrete = int(d.concrete);
    p.disturbance = int(d.disturbance);
    p.lapCode = int(d.lapCode);
    p.custom = d.custom > 0 ? 1 : 0;
    return p;
}

double lapFactor(int code)
{
    // A code that was never set (-1) falls in the first case, like code 0.
    return code < 1 ? 1.2 : (code < 2 ? 1.4 : 1.6);
}

int lapPercent(int code)
{
    return code < 1 ? 25 : (code < 2 ? 50 : 100);
}

// The custom anchorage: the whole multiple of the grade's level times the real diameter.
int customAnchorage(const CVor_DesignParams& d, int grade, float dn)
{
    // The multiple loses its fraction before the product, the diameter does not: 35.9 with 6.5 mm
    // gives 35 * 6.5 = 227.5, returned as 227.
    const double v = double(int(d.levelMultiple[Vor_SteelLevelOfGrade(grade) - 1])) * double(dn);
    // Converting a double outside the int range is undefined, so such a product becomes 0.
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(v) : 0;
}
} // namespace

int CVor_AnchorageRules::getLaeByKanzhen(int grade, float d, int steelType, int seismicClass) const
{
    if (noLength(grade))
        return 0;
    const Params p = wholeParams(m_params);
    // The custom length ignores the seismic class, so la, lae and the four class lengths are then
    // equal.
    if (p.custom)
        return customAnchorage(m_params, grade, d);
    return Vor_AnchorageSource()->GetSteelLle(p.edition, seismicClass, p.concrete, grade, d, steelType,
                                              p.disturbance, 1.0);
}

int CVor_AnchorageRules::getLa(int grade, float d, int steelType) const
{
    // Class 4 stands in for the non-seismic case, so la equals laeOfClass[3] in barAnchorage.
    return getLaeByKanzhen(grade, d, steelType, 4);
}

int CVor_AnchorageRules::getMaoguBeishu(int grade, float d, int steelType) const
{
    return getLaeByKanzhen(grade, d, steelType, wholeParams(m_params).seismic);
}

int CVor_AnchorageRules::getLle(int grade, float d, int steelType) const
{
    if (noLength(grade))
        return 0;
    const Params p = wholeParams(m_params);
    const double f = lapFactor(p.lapCode);
    if (p.custom) {
        // The fraction is dropped after each step, so the order matters: multiple 35 with 6.5 mm
        // gives 227, disturbance makes it 249, and lap code 0 makes it 298.
        int m = customAnchorage(m_params, grade, d);
        if (p.disturbance > 0)
            m = int(m * 1.1);
        return int(m * f);
    }
    // Edition 3 looks the lap up as a joint of two equal bars by percentage; the other editions
    // pass the factor to the anchorage lookup.
    if (p.edition == 3)
        return Vor_AnchorageSource()->GetSteelJointLength(3, 0, p.seismic, p.concrete, grade, d, steelType,
                                                          grade, d, steelType, p.disturbance, 0,
                                                          lapPercent(p.lapCode));
    return Vor_AnchorageSource()->GetSteelLle(p.edition, p.seismic, p.concrete, grade, d, steelType,
                                              p.disturbance, f);
}

int CVor_AnchorageRules::getConnectLen(unsigned type, int grade, float d, int steelType) const
{
    if (noLength(grade))
        return 0;
    if (type == 1)
        return getLle(grade, d, steelType);
    if (type == 2) {
        const Params p = wholeParams(m_params);
        // Seismic class, concrete, disturbance and percentage go in as 0, so this joint depends on
        // edition, grade, diameter and kind alone.
        return Vor_AnchorageSource()->GetSteelJointLength(p.edition, 2, 0, 0, grade, d, steelType, grade, d,
                                                          steelType, 0, 0, 0);
    }
    return 0;
}

CVor_BarAnchorage CVor_AnchorageRules::barAnchorage(const CVor_Armix& bar) const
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

int CVor_AnchorageRules::jointLength(int style, int grade, float d, int steelType) const
{
    CVor_Armix bar;
    // The temporary bar lets the lap style share barAnchorage with the other readers.
    bar.setSteel(grade, d, steelType);
    if (style == 1)
        return barAnchorage(bar).lle;
    const Params p = wholeParams(m_params);
    const float dn = bar.getDN();
    // This asks the settings library directly and hands over the raw lap code, not a percentage.
    return Info_CalSteelJointLength(p.edition, style == 4 ? 1 : -1, p.seismic, p.concrete, bar.getGrade(), dn,
                                    bar.getSteelType(), bar.getGrade(), dn, bar.getSteelType(), p.disturbance, 0,
                                    p.lapCode);
}

CString CVor_AnchorageRules::resolveAnchorageKeywords(const CVor_Armix& bar, CString text) const
{
    // The longest first, so "lae" is never read as "la".
    static const char* const keys[] = {"lae1", "lae2", "lae3", "lae4", "lae", "lle", "la"};
    bool asked = false;
    CVor_BarAnchorage a;
    for (const char* key : keys) {
        if (text.Find(key) < 0)
            continue;
        // The lengths are looked up once, and not at all for a text without keywords.
        if (!asked) {
            a = barAnchorage(bar);
            asked = true;
        }
        const CString k(key);
        int v;
        // Only lae1 to lae4 have four characters; the digit less 1 is the index, so lae3 reads
        // entry 2.
        if (k.GetLength() == 4)
            v = a.laeOfClass[k[3] - '1'];
        else if (k == "lae")
            v = a.lae;
        else if (k == "lle")
            v = a.lle;
        else
            v = a.la;
        CString number;
        number.Format("%.1f", double(v));
        text.Replace(key, number);
    }
    return text;
}

void CVor_AnchorageRules::writeDesignValues(CVor_Armix& bar, double scale) const
{
    const int grade = bar.getGrade();
    if (grade < 53 || grade > 56) {
        const bool keep = keepsUncoveredLengths();
        const CVor_BarAnchorage a = barAnchorage(bar);
        const double lae = a.lae * scale;
        // Without `keep` a length of 0 is written and replaces the old one.
        if (!(keep && lae <= 0))
            bar.setLae(float(lae));
        const double la = a.la;
        if (!(keep && la <= 0))
            bar.setLa(float(la));
        const double lle = a.lle * scale;
        if (!(keep && lle <= 0))
            bar.setLle(float(lle));
    }
    const double cover = m_params.cover * scale;
    // A cover that was never set is negative and leaves the bar's own value alone.
    if (cover > 0)
        bar.setBhc(float(cover));
}
