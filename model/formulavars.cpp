// Formulas over the variables of a shape: kept apart from the evaluator, which needs no drawing.
#include "formula.h"

#include "variable.h"

#include <cstring>

namespace {

// The variables of a shape, by the text of each (null entries are skipped).
class VariableArray : public CVor_FormulaVariables
{
public:
    explicit VariableArray(const CTypedPtrArray<CPtrArray, CVor_Variable*>& vars) : m_vars(vars) {}

    bool lookup(const char* name, int length, int selector, double& value) const override
    {
        for (int i = 0; i < m_vars.GetSize(); ++i) {
            const CVor_Variable* v = m_vars.GetAt(i);
            if (v && v->m_text.GetLength() == length &&
                std::memcmp(v->m_text.GetString(), name, size_t(length)) == 0) {
                value = CVor_Formula::selectValue(v->m_value, v->m_valueE, v->m_valueD, selector);
                return true;
            }
        }
        return false;
    }

private:
    const CTypedPtrArray<CPtrArray, CVor_Variable*>& m_vars;
};

} // namespace

double CVor_Formula::FormulaValue(CString text, CTypedPtrArray<CPtrArray, CVor_Variable*>& variables,
                                  int selector)
{
    return FormulaValue(text, VariableArray(variables), selector);
}

int CVor_Formula::checkFormula(CString text, CTypedPtrArray<CPtrArray, CVor_Variable*>& variables,
                               CString& message)
{
    return checkFormula(text, VariableArray(variables), message);
}
