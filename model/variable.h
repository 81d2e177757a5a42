#pragma once
// Shape variables: a named dimension of a parametric shape that is both a number (or a text) for
// the formulas and a label on the sketch showing its name and value.
#include "vorstring.h"

// Variable types (m_varType).
enum
{
    VOR_VAR_HIDDEN = 0,   // neither computed nor offered for editing
    VOR_VAR_COMPUTED = 1, // computed from its formula, not editable
    VOR_VAR_EDITABLE = 2, // editable; a formula, when given, computes it
    VOR_VAR_TEXT = 3,     // a text: the formula field holds what is shown
    VOR_VAR_COUNT = 4     // a count without unit, shown as an integer
};

// Units (m_varUnit).
enum
{
    VOR_UNIT_MM = 0,
    VOR_UNIT_DEGREE = 1
};

class CVor_Variable : public CVor_String
{
    DECLARE_SERIAL(CVor_Variable)
public:
    CVor_Variable();
    // A copy (by set) with status and drawn content cleared.
    explicit CVor_Variable(const CVor_Variable* other);
    CVor_Variable(const CVor_Variable& other) : CVor_Variable(&other) {}
    CVor_Variable& operator=(const CVor_Variable& other)
    {
        set(&other);
        return *this;
    }
    ~CVor_Variable() override;
    void Serialize(CArchive& ar) override;

    void LocateRect(CRect& rc) override;
    void setVarType(unsigned type) override { m_varType = int(type); }
    void setVarUnit(unsigned unit) override { m_varUnit = unit; }

    // Copies type, unit, values, formula, position, name, height, angle, alignment, colour, status,
    // font name, multi-value flag and print flag; not the group index or the drawn content.
    void set(const CVor_Variable* other);
    unsigned getVarUnit() const { return m_varUnit; }
    // Off also makes the range collapse to the value.
    void setMutiVal(int on);
    // The segment count: only a variable named N or n takes it; above 99 the user confirms.
    void setNvalue(double n);
    void calValueD() {}

    void draw(CDC* dc, COLORREF color, double scale, int originX, int originY, int showName, int showValue,
              unsigned mirror, CPoint centre);
    // In the variable's own colour; the first argument is not used.
    void draw(bool unused, CDC* dc, double scale, int originX, int originY, int showName, int showValue,
              unsigned mirror, CPoint centre);
    // The label outline; an alignment other than 0, 2 and 6 gives four corners at the position.
    void getOutLineOfVal(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4, int withValue, unsigned mirror,
                         CPoint centre);
    using CVor_String::HitTest;
    int HitTest(CPoint point, unsigned mirror, CPoint centre);

    // The text the label shows with showName / showValue (recomputes the multi-value flag).
    CString labelText(int showName, int showValue);
    // The value as the label shows it.
    CString valueText();

    int m_varType = VOR_VAR_EDITABLE;
    unsigned m_varUnit = VOR_UNIT_MM;
    double m_value = 0;
    double m_valueE = 0;
    double m_valueD = 0;
    CString m_formula;
    int m_mutiVal = 0;
    int m_drawnContent = 0; // 2 name and value, 1 value, 0 otherwise; not stored
};

// While one lives, the dimension labels of shape sketches are drawn at least `height` device units
// high (0: no floor); the table grids use it for sketches whose own label height would not read.
class CVor_SketchLabelFloor
{
public:
    explicit CVor_SketchLabelFloor(int height);
    ~CVor_SketchLabelFloor();
    CVor_SketchLabelFloor(const CVor_SketchLabelFloor&) = delete;
    CVor_SketchLabelFloor& operator=(const CVor_SketchLabelFloor&) = delete;
    // The floor now in force, in device units.
    static int current();

private:
    int m_previous;
};

// A small named integer.
class CVor_intVariable
{
public:
    CVor_intVariable() = default;
    virtual ~CVor_intVariable() = default;
    CVor_intVariable(const CVor_intVariable&) = default;
    CVor_intVariable& operator=(const CVor_intVariable&) = default;
    void Serialize(CArchive& ar);

    int m_value = 0;
    CString m_name;
};
