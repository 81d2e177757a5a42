/*
 * Lists a bar's variables as JSON, turning stored lengths into millimetres with the table's fifth
 * unit while counts and degrees keep factor 1. Dividing a value by native_unit_to_display_unit
 * gives the stored one back.
 */
#include "bridgeshape.h"

#include "afxfile.h"
#include "armix.h"
#include "bridgetext.h"
#include "setuptable.h"

using nlohmann::json;

namespace {

// A template without the drawing unit.
class MissingDrawingUnitException : public CException
{
protected:
    CString Message() const override { return CString("The table template lacks the drawing unit."); }
};

// The diameter "d" is left out whatever its type, so it is never reported as literal_editable.
bool requiredInput(const CVor_Variable& v)
{
    return (v.m_varType == VOR_VAR_EDITABLE || v.m_varType == VOR_VAR_COUNT) && v.m_text != CString("d");
}

} // namespace

json getShapeVariables(CVor_SetupTable& table, CVor_Armix* bar)
{
    if (!bar)
        throwBridgeError("NOT_STEEL", "Select a steel row.");
    const bool ordinary = isOrdinaryBar(bar);
    json out = json::array();
    for (int i = 0; i < bar->m_varArray.GetSize(); ++i) {
        const CVor_Variable& v = *bar->m_varArray[i];
        const bool count = v.m_varType == VOR_VAR_COUNT;
        const bool degree = !count && v.m_varUnit == VOR_UNIT_DEGREE;
        double factor = 1;
        if (!count && !degree) {
            // Index 4 needs five units. The test runs only for lengths, so a bar with nothing but
            // counts and degrees is listed without them.
            if (table.m_units.GetSize() <= 4)
                throw MissingDrawingUnitException();
            // With a factor of 10, a stored 25 goes out as 250.
            factor = CVor_Template::transUnit(table.m_units[4], 0);
        }
        out.push_back({{"name", ansiToUtf8(v.m_text)},
                       {"value", v.m_value * factor},
                       {"formula", ansiToUtf8(v.m_formula)},
                       {"unit", count ? "count" : degree ? "degree" : "mm"},
                       {"native_unit_to_display_unit", factor},
                       {"literal_editable", ordinary && requiredInput(v)}});
    }
    return out;
}
