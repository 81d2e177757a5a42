// Stirrup counts of the bar of the selected row, from the beam, beam-table, column and
// hidden-column calculators.
#include "setuptable.h"

#include "prompts.h"

#include <cmath>
#include <cstdlib>

namespace {

// A spacing text as a number in the unit: whole units in mm and cm, decimals kept in m.
double readSpacing(const CString& text, int unitMode)
{
    const double v = std::atof(text.GetString());
    // Tested before the cast below, because converting an infinite or undefined number to long has
    // no defined result. In mm and cm 150.7 becomes 150; in m 0.15 is kept.
    if (!std::isfinite(v))
        return 0;
    return unitMode == 2 ? v : double(long(v));
}

CString spacingText(double v, int unitMode)
{
    CString s;
    // Zero and negative values give an empty text, which stands for no spacing.
    if (v <= 0)
        return s;
    if (unitMode != 2 || v == std::floor(v)) {
        s.Format("%d", int(v));
        return s;
    }
    s.Format("%.3f", v);
    std::string t = s.GetString();
    // Three decimals are written and the zeros at the end removed: 0.15 becomes "0.150" and then
    // "0.15". Whole numbers have already returned above.
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    return CString(t.c_str());
}

} // namespace

int CVor_SetupTable::runStirrupCalc(int dialog, std::initializer_list<int> written)
{
    CVor_SetupTableLine* line = getSetupLine(getSelectRow());
    CVor_Steel* bar = line && !line->isNull() ? line->getSteelBar() : nullptr;
    if (!bar) {
        AfxMessageBox("没有选择钢筋行。", MB_OK);
        return 0;
    }
    CVor_StirrupCalc calc;
    const int unit = m_units.GetSize() > VOR_COL_SPACING ? m_units[VOR_COL_SPACING] : 0;
    calc.unitMode = unit == VOR_TUNIT_CM ? 1 : unit == VOR_TUNIT_M ? 2 : 0;
    calc.spacing[0] = readSpacing(bar->m_jianju1, calc.unitMode);
    calc.spacing[1] = readSpacing(bar->m_jianju2, calc.unitMode);
    calc.spacing[2] = readSpacing(bar->m_jianju3, calc.unitMode);
    if (dialog == VOR_DLG_WALLCOLUMN_GUJIN) {
        calc.concrete = int(getExVarVal("混凝土强度"));
        calc.seismic = int(getExVarVal("抗震等级"));
        calc.edition = std::max(0, int(getExVarVal("图集版本")));
        const double lap = getExVarVal("接头面积百分率");
        // Only 0 and 2 select their own index; other values fall back to 1.
        calc.factorIndex = lap == 0 ? 0 : lap == 2 ? 2 : 1;
    }
    const int answer = Vor_RunTableDialog(dialog, this, &calc);
    // Until OK the bar is untouched, since the dialog works on calc alone.
    if (answer != IDOK)
        return answer;
    bar->setNum(calc.count);
    CString* texts[3] = {&bar->m_jianju1, &bar->m_jianju2, &bar->m_jianju3};
    // Only the listed spacings are overwritten. With {0, 1} m_jianju3 keeps its text, and with {1,
    // 2} m_jianju1 does; a listed result of 0 clears its text.
    for (int i : written)
        *texts[i] = spacingText(calc.result[i], calc.unitMode);
    editDone();
    return answer;
}

int CVor_SetupTable::calSellineSteelGenshu(int which)
{
    return runStirrupCalc(which == 1 ? VOR_DLG_GUJIN_TABLE : VOR_DLG_BEAM_GUJIN, {0, 1});
}

int CVor_SetupTable::calSelectLineSteelZhuGujin()
{
    return runStirrupCalc(VOR_DLG_COLUMN_GUJIN, {0, 1});
}

int CVor_SetupTable::calSelectLineSteelWallZhuGujin()
{
    return runStirrupCalc(VOR_DLG_WALLCOLUMN_GUJIN, {1, 2});
}
