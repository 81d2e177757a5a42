#pragma once
// Helpers of the bar tests: shapes built side by side and put into the table of records in use,
// and length settings fixed to known values for the time of a test.
#include "armix.h"
#include "modellib_util.h"
#include "steel.h"

#include "SetrixSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace bartest {

// One side of a test shape: a straight side with its length and angle formulas, or a connection
// mark (kind, count formula).
struct SideSpec
{
    bool mark = false;
    std::string length;  // formula
    std::string angle;   // formula, degrees; 180 continues straight on
    int markKind = 8;
    std::string markCount = "1";
};

inline SideSpec side(std::string length, std::string angle = "180")
{
    SideSpec s;
    s.length = std::move(length);
    s.angle = std::move(angle);
    return s;
}

inline SideSpec mark(int kind, std::string count)
{
    SideSpec s;
    s.mark = true;
    s.markKind = kind;
    s.markCount = std::move(count);
    return s;
}

// A record of those sides with editable variables (name, value) and calculation kind, put into the
// model use table under the id.
inline CVor_ModelRecord* addShape(CSteelRecordId id, const std::vector<SideSpec>& sides,
                                  const std::vector<std::pair<std::string, double>>& vars, int kind = 0)
{
    auto* r = new CVor_ModelRecord;
    int x = 0;
    for (const SideSpec& s : sides) {
        auto* sd = new CVor_Side;
        sd->m_start.set(x, 100);
        sd->m_end.set(x + 100, 100);
        x += 100;
        if (s.mark) {
            sd->m_type = VOR_CURVE_MARK;
            sd->m_markKind = s.markKind;
            sd->m_markText = CString(s.markCount.c_str());
        } else {
            sd->m_type = VOR_CURVE_LINE;
            sd->m_lengthFormula = CString(s.length.c_str());
            sd->m_angleFormula = CString(s.angle.c_str());
        }
        r->m_sides.Add(sd);
    }
    int y = 20;
    for (const auto& v : vars) {
        r->AddVar(CString(v.first.c_str()), 2, CString(), 100, y, 40, 0, 0, 0);
        y += 50;
        CVor_Variable* var = r->getVar(CString(v.first.c_str()));
        var->m_value = var->m_valueE = v.second;
    }
    r->m_kind = kind;
    r->m_id = id;
    Armix_UseModelArray()->Add(r);
    return r;
}

// The length settings every hand-worked case states: computed lengths (calculation 0, no tables),
// outer dimensions, no rounding; inner bend diameters 2.5 d (HPB300) and 4 d (335 and 400 classes)
// at every angle; straight part after a hook 5 d (90 and 135 degrees) and 3 d (180 degrees) for
// bars, 10 d for stirrups.
inline void fixedSettings()
{
    SetrixSettings& s = Setrix_Settings();
    for (int k = 0; k < 2; ++k) {
        SetrixCalcSettings& c = s.calc[k];
        c.lenCalType = 0;
        c.lenAdjustType = 0;
        c.dimType = 0;
        for (int a = 0; a < SETRIX_HOOK_ANGLES; ++a) {
            c.bendDia[SETRIX_FAMILY_HPB300][a] = 2.5;
            c.bendDia[SETRIX_FAMILY_335][a] = 4.0;
            c.bendDia[SETRIX_FAMILY_400][a] = 4.0;
            c.hookStraight[a] = k == 1 ? 10.0 : (a == 2 ? 3.0 : 5.0);
        }
        c.rounding[0] = SetrixRounding{1, 0};
        c.rounding[1] = SetrixRounding{1, 0};
    }
}

// A fresh data folder, empty use tables and the fixed settings, restored afterwards.
class BarTest : public libtest::LibFolder
{
protected:
    void SetUp() override
    {
        libtest::LibFolder::SetUp();
        m_guard = std::make_unique<SetrixSettingsGuard>();
        fixedSettings();
        CVor_Armix::setSort(20);
    }
    void TearDown() override
    {
        m_guard.reset();
        CVor_Armix::setSort(20);
        libtest::LibFolder::TearDown();
    }

    std::unique_ptr<SetrixSettingsGuard> m_guard;
};

inline CVor_Hook hook(unsigned angleCode)
{
    CVor_Hook h;
    h.m_hook = 1;
    h.m_ang = angleCode;
    return h;
}

} // namespace bartest
