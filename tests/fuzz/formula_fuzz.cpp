// libFuzzer target over what the model reads from users and files: formulas (evaluation, check and
// the inner reduction), typed and table specifications, the workbook rewriting of table texts and
// the stored forms of hooks, connections and splices.
//
// The first byte chooses the reader, the rest is its input. One form of korvo_fuzz (korvo_fuzz.cpp).
#include "formula.h"
#include "hook.h"
#include "steelgrade.h"

#include "afxarchive.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class T>
void loadFrom(std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        T obj;
        obj.Serialize(ar);
        // what was read can be written again
        CMemFile out;
        CArchive w(&out, CArchive::store);
        obj.Serialize(w);
        w.Close();
        std::free(out.Detach());
    } catch (int) {
    } catch (const CException&) {
    }
}

} // namespace

int korvoFuzzFormula(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // CString texts end at a zero byte, as the program's do.
    const CString text(rest.c_str());

    CVor_FormulaVarList vars;
    vars.add("L", 3000, 3600, 200);
    vars.add("L1", 100);
    vars.add("H", 250);
    vars.add("a", 5);
    vars.add("cost", 7);

    switch (mode % 8) {
    case 0: {
        CVor_Formula f;
        const double v = f.FormulaValue(text, vars, mode >> 3);
        if (!std::isfinite(v))
            std::abort();
        break;
    }
    case 1: {
        CVor_Formula f;
        CString msg;
        if (f.checkFormula(text, vars, msg)) {
            // a text the check accepts evaluates to a number
            if (!std::isfinite(f.FormulaValue(text, vars, 0)))
                std::abort();
        }
        break;
    }
    case 2: {
        // reduction of raw bytes after an evaluation has filled some slots
        CVor_Formula f;
        f.FormulaValue("1+2*3+L", vars, 0);
        const unsigned char r = f.Val(CString(rest.c_str()));
        if (r && (r < 130 || size_t(r - 130) >= f.m_values.size()))
            std::abort();
        break;
    }
    case 3: {
        int grade = -7;
        float d = -1;
        Steel_ParseInput(text, grade, d);
        break;
    }
    case 4: {
        int grade = -7;
        float d = -1;
        transStringToGuige(text, grade, d);
        break;
    }
    case 5: {
        CString t = text;
        Steel_ReplaceTableStringToExcelString(t);
        formulaString(text);
        break;
    }
    case 6:
        loadFrom<CVor_MidConnect>(rest);
        break;
    default:
        loadFrom<CVor_Hook>(rest);
        loadFrom<CVor_Connect>(rest);
        break;
    }
    return 0;
}
