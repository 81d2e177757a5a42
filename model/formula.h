#pragma once
// The formula language of shape dimensions: side lengths, computed variables and splice counts are
// texts such as L1+2*H or sqrt(square a+square b) over the variables of a shape.
//
// The evaluator rewrites the text in place. Every number, variable and intermediate result becomes
// one byte naming an operand slot (130 + slot), every function name a one-byte token, and groups and
// operators are reduced until one slot reference is left. Slots 0 to 124 hold the numbers and
// variables of a text, the slots after them the intermediate results; slot 125 (byte 255) is the
// last one a byte can name, so a text needing more is refused.
#include "CString.h"
#include "afxcoll.h"

#include <vector>

class CVor_Variable;

// The variables a formula reads, by name (exact, case-sensitive; the first match counts).
class CVor_FormulaVariables
{
public:
    virtual ~CVor_FormulaVariables() = default;
    // Writes the value chosen by the selector (see CVor_Formula::selectValue) and answers true when
    // a variable of that name is known.
    virtual bool lookup(const char* name, int length, int selector, double& value) const = 0;
};

// A plain list of named values: what a shape's variables give a formula (value, end value, step).
class CVor_FormulaVarList : public CVor_FormulaVariables
{
public:
    struct Entry
    {
        CString name;
        double value = 0;
        double valueE = 0;
        double valueD = 0;
    };

    void add(const CString& name, double value) { add(name, value, value, 0); }
    void add(const CString& name, double value, double valueE, double valueD);
    void clear() { m_entries.clear(); }
    int size() const { return int(m_entries.size()); }

    bool lookup(const char* name, int length, int selector, double& value) const override;

private:
    std::vector<Entry> m_entries;
};

class CVor_Formula
{
public:
    CVor_Formula() = default;
    virtual ~CVor_Formula() = default;

    // The value of the text over the variables of a shape (read by name, the text of each variable);
    // the selector picks 1 the end value, 2 the value plus the step, anything else the value. Every
    // failure gives 0.
    double FormulaValue(CString text, CTypedPtrArray<CPtrArray, CVor_Variable*>& variables, int selector);
    double FormulaValue(CString text, const CVor_FormulaVariables& variables, int selector);

    // 1 when the text is accepted (over the plain values), else 0; for most refusals a warning text
    // goes into message for the caller to show. A text it accepts evaluates without failure.
    int checkFormula(CString text, CTypedPtrArray<CPtrArray, CVor_Variable*>& variables, CString& message);
    int checkFormula(CString text, const CVor_FormulaVariables& variables, CString& message);

    // Reduces a text that holds only slot references, function tokens and operators, and answers
    // the reference byte of the result slot, or 0 when it cannot be reduced.
    unsigned char Val(CString text);

    // The value of one variable as the selector chooses it.
    static double selectValue(double value, double valueE, double valueD, int selector);

    int m_count = 0;               // operand slots in use in the current evaluation
    std::vector<double> m_values;  // value of each slot, by slot number

private:
    enum Mode { Evaluate, Check };
    int run(std::string s, const CVor_FormulaVariables& variables, int selector, Mode mode,
            CString* message, double& result);
    unsigned char reduce(std::string& s);
    int push(double v, int lastSlot);
    bool isRef(unsigned char b) const;

    bool m_full = false;  // a slot beyond the last one was asked for
};

// Plain arithmetic typed into a count or length cell: the formula over no variables.
double formulaString(CString text);
