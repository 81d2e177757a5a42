// Shape records: standard variables, evaluation, geometry comparison, the detailed sketch, the
// stored form and single-shape files.
#include "modelrecord.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "codec.h"
#include "formula.h"
#include "geomutil_p.h"
#include "archivefile.h"
#include "steelgrade.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Serialize writes this number and accepts nothing above it when reading. A new stored field needs
// a higher number and a version test in the reading branch, as m_kind has with 3 and m_steelGroup
// with 4.
const int kRecordVersion = 5;

// The caller owns the result and hands it to m_vars. Being hidden, the variable is skipped by both
// formula passes, which take editable and computed ones, so its value changes only when it is set
// from outside.
CVor_Variable* makeStandardVar(const char* name, double value)
{
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_varType = VOR_VAR_HIDDEN;
    v->m_varUnit = VOR_UNIT_MM;
    v->m_value = value;
    v->m_valueE = value;
    v->m_color = 0x00FFFF;
    v->m_txtHigh = 1;
    v->m_align = 0;
    v->m_print = 1;
    return v;
}

// The formulas of a record read its variables as they are at the moment of the lookup, so a
// variable sees the new values of those evaluated before it.
class RecordVariables : public CVor_FormulaVariables
{
public:
    explicit RecordVariables(const CVor_VariableArray& vars) : m_vars(vars) {}
    bool lookup(const char* name, int length, int selector, double& value) const override
    {
        // The first variable with the name wins, and case counts. The length is tested before
        // memcmp so that the comparison never runs past a shorter text; name is used with its
        // length and need not end in a zero.
        for (int i = 0; i < m_vars.GetSize(); ++i) {
            const CVor_Variable* v = m_vars[i];
            if (v->m_text.GetLength() == length && std::memcmp(v->m_text.GetString(), name, size_t(length)) == 0) {
                value = CVor_Formula::selectValue(v->m_value, v->m_valueE, v->m_valueD, selector);
                return true;
            }
        }
        return false;
    }

private:
    const CVor_VariableArray& m_vars;
};

// The same over one evaluation of a record's variables: values[i] belongs to names[i].
class EvaluatedVariables : public CVor_FormulaVariables
{
public:
    // Both arguments are kept as references, so they must outlive this object, and values needs an
    // entry for each name. Results written into values during a pass are visible to the next
    // lookup.
    EvaluatedVariables(const CVor_VariableArray& names, const std::vector<CVor_ShapeValues::Var>& values)
        : m_names(names), m_values(values)
    {
    }
    bool lookup(const char* name, int length, int selector, double& value) const override
    {
        for (int i = 0; i < m_names.GetSize(); ++i) {
            const CString& text = m_names[i]->m_text;
            if (text.GetLength() == length && std::memcmp(text.GetString(), name, size_t(length)) == 0) {
                const CVor_ShapeValues::Var& v = m_values[size_t(i)];
                value = CVor_Formula::selectValue(v.value, v.valueE, v.valueD, selector);
                return true;
            }
        }
        return false;
    }

private:
    const CVor_VariableArray& m_names;
    const std::vector<CVor_ShapeValues::Var>& m_values;
};

// Returns the first variable of that name, still owned by the list, or null when the list is null
// or has no such name.
const CVor_Variable* namesake(const CVor_VariableArray* vars, const CString& name)
{
    if (!vars)
        return nullptr;
    for (int j = 0; j < vars->GetSize(); ++j)
        if ((*vars)[j]->m_text == name)
            return (*vars)[j];
    return nullptr;
}

// The formula a record's variable is evaluated (or shown) with for a bar: a computed variable keeps
// the shape's, the others take the bar's.
const CString& formulaFor(const CVor_Variable& own, const CVor_Variable* bar)
{
    return bar && own.m_varType != VOR_VAR_COMPUTED ? bar->m_formula : own.m_formula;
}

// What the side comparisons read of one side.
struct SideView
{
    unsigned type;
    int length;
    // The angle and turn of side i belong to the bend between side i - 1 and side i, which is why
    // the reversed comparison takes them from a different index than type and length.
    double angle;
    int turn;
};

// Compares two side sequences index by index and returns 1 for a match, 0 otherwise. The accessors
// mine and theirs deliver a SideView per index, so stored and evaluated sides share this code. Two
// empty sequences match.
template <class At>
int compareForward(int n, int otherN, At mine, At theirs)
{
    if (n != otherN)
        return 0;
    if (n == 0)
        return 1;
    // Side 0 has no bend before it, so its angle and turn are not consulted.
    if (mine(0).length != theirs(0).length)
        return 0;
    bool prev = false;
    for (int i = 1; i < n; ++i) {
        const SideView a = mine(i);
        const SideView b = theirs(i);
        // Lengths are whole numbers and must be equal; angles come from formulas and may differ by
        // up to 0.1.
        if (a.type != b.type || a.length != b.length || std::fabs(a.angle - b.angle) > 0.1)
            return 0;
        // The turns need not be equal, only related in the same way at every bend, so a mirrored
        // shape matches as well. Turns 1, 1, 0 against 0, 0, 1 differ at every bend and match;
        // against 1, 1, 1 they agree twice and then differ, which gives 0. The first bend sets the
        // relation, hence the test from i = 2 on.
        const bool e = a.turn == b.turn;
        if (i >= 2 && e != prev)
            return 0;
        prev = e;
    }
    return 1;
}

// Compares this sequence from its start with the other one from its end. Apart from the index
// mapping, the rules are those of compareForward.
template <class At>
int compareReversed(int n, int otherN, At mine, At theirs)
{
    if (n != otherN)
        return 0;
    if (n == 0)
        return 1;
    if (mine(0).length != theirs(n - 1).length)
        return 0;
    bool prev = false;
    for (int i = 1; i < n; ++i) {
        // Side i faces side n - 1 - i, but the bend before side i faces the bend after that side,
        // stored one index higher. With four sides, i = 1 reads side 2 and bend 3, and i = 3 reads
        // side 0 and bend 1.
        const int j = n - 1 - i;
        const SideView a = mine(i);
        const SideView b = theirs(j);
        const SideView bend = theirs(j + 1);
        if (a.type != b.type || a.length != b.length || std::fabs(a.angle - bend.angle) > 0.1)
            return 0;
        // Walking a shape backwards swaps left and right at every bend, so here too a relation
        // that stays the same is enough.
        const bool e = a.turn == bend.turn;
        if (i >= 2 && e != prev)
            return 0;
        prev = e;
    }
    return 1;
}

CString threadText(const CVor_Connect& c)
{
    // Every style other than the taper thread gets the straight thread text, so callers test for a
    // thread style first. A zero m_siKou adds the mark for a reversed thread.
    if (c.m_style == VOR_CONNECT_TAPER_THREAD)
        return c.m_siKou != 0 ? "锥" : "锥反";
    return c.m_siKou != 0 ? "直" : "直反";
}

// First line of an end-connection label.
CString labelLine(const CVor_Connect& c, bool atStart, bool placedLeft)
{
    // Indexed by m_style; entry 0 only fills the place of "no connection", and the range test
    // below keeps the index within 1 to 5.
    static const char* const kName[] = {"", "绑", "闪", "电", "单", "双"};
    CString s;
    if (c.m_style >= 1 && c.m_style <= 5) {
        // The name stands next to the shape and the length outside: a length of 300 with style 1
        // reads "300 绑" on the left and "绑 300" on the right.
        if (placedLeft)
            s.Format("%d %s", c.m_len, kName[c.m_style]);
        else
            s.Format("%s %d", kName[c.m_style], c.m_len);
    } else if (c.m_style == VOR_CONNECT_PRESS_SLEEVE) {
        if (atStart && !placedLeft)
            s.Format("挤 %d", c.m_len);
        else
            s = "挤";
    } else if (c.m_style == VOR_CONNECT_TAPER_THREAD || c.m_style == VOR_CONNECT_STRAIGHT_THREAD) {
        s = threadText(c);
    }
    return s;
}

// Second line of a sleeve label: the other bar's diameter and thread when the diameters differ.
CString sleeveLine(const CVor_Connect& c, float dn, bool atStart, bool placedLeft)
{
    // Differences up to 1.0 count as the same diameter and give an empty line: 25 against 22
    // differs by 3 and is labelled, 25 against 25.4 is not.
    if (std::fabs(double(dn) - double(c.m_dnOrther)) <= 1.0)
        return CString();
    const CString dia = DNtoString(c.m_dnOrther);
    // A label on the left points left at the start of the bar, and at its end only for a straight
    // thread; in the other cases the arrow points right and precedes the text.
    const bool arrowLeft = placedLeft && (atStart || c.m_style == VOR_CONNECT_STRAIGHT_THREAD);
    CString s;
    if (arrowLeft && atStart) {
        s.Format("%s %s←", dia, CString(c.m_siKouOrther == 0 ? "反" : "正"));
    } else {
        const CString hand = c.m_siKouOrther == 1 ? "正" : "反";
        if (arrowLeft)
            s.Format("%s %s←", dia, hand);
        else
            s.Format("→%s %s", hand, dia);
    }
    return s;
}

} // namespace

// --- Construction -----------------------------------------------------------------------------------

CVor_ModelRecord::CVor_ModelRecord()
{
    // Both ends start with 90 degree hooks of opposite direction. Angle and direction are bit
    // values that drawSketch joins with OR into one flag word.
    m_leftHook.m_ang = VOR_HOOK_90;
    m_leftHook.m_direct = VOR_HOOK_CLOCKWISE;
    m_rightHook.m_ang = VOR_HOOK_90;
    m_rightHook.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    m_midConnect.m_state = 0;
    // Formulas can name these five variables in a new record from the start. They are found by
    // name, so code must not rely on their positions.
    m_vars.Add(makeStandardVar("d", 10.0));
    m_vars.Add(makeStandardVar("lae", 0));
    m_vars.Add(makeStandardVar("lle", 0));
    m_vars.Add(makeStandardVar("la", 0));
    m_vars.Add(makeStandardVar("bhc", 0));
}

// Delegating first leaves a complete default record when other is null.
CVor_ModelRecord::CVor_ModelRecord(CVor_ModelRecord* other) : CVor_ModelRecord()
{
    if (other)
        set(other);
}

CVor_ModelRecord::~CVor_ModelRecord()
{
    // The record owns the entries of m_midConnects. The left and right connection pointers are not
    // deleted here.
    clearMidConnectArray();
}

void CVor_ModelRecord::set(CVor_ModelRecord* other)
{
    // Copying a record onto itself must stop here, since clearMidConnectArray would delete the
    // very entries the loop is about to copy.
    if (!other || other == this)
        return;
    CVor_ShapeModel::set(other);
    m_leftHook = other->m_leftHook;
    m_rightHook = other->m_rightHook;
    m_outDim = other->m_outDim;
    m_id = other->m_id;
    m_midConnect = other->m_midConnect;
    m_kind = other->m_kind;
    m_steelGroup = other->m_steelGroup;
    // The end connections are reset instead of shared with the other record. A caller that wants
    // to keep its own must save them around this call, as readFile does.
    m_leftConnect = nullptr;
    m_rightConnect = nullptr;
    clearMidConnectArray();
    // Each entry is duplicated because both records delete their own list.
    for (int i = 0; i < other->m_midConnects.GetSize(); ++i)
        m_midConnects.Add(new CVor_MidConnect(*other->m_midConnects[i]));
}

// --- Variables and mid connections ------------------------------------------------------------------

void CVor_ModelRecord::setDiaVal(double d)
{
    // Sets the two values but leaves m_valueD alone, and does nothing without a variable "d".
    // Computed variables follow only at the next calculateVarValue.
    if (CVor_Variable* v = getVar("d")) {
        v->m_value = d;
        v->m_valueE = d;
    }
}

void CVor_ModelRecord::setSteelLineStyle(int style)
{
    for (int i = 0; i < m_sides.GetSize(); ++i)
        m_sides[i]->setLineStyle(unsigned(style));
}

void CVor_ModelRecord::AddMidConnect(CVor_MidConnect connect)
{
    m_midConnects.Add(new CVor_MidConnect(connect));
}

void CVor_ModelRecord::clearMidConnectArray()
{
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        delete m_midConnects[i];
    m_midConnects.RemoveAll();
}

// Brings the list to n entries, a negative n counting as 0. It grows at the back but shrinks from
// the front: going from three entries to one keeps the last, which moves to index 0.
void CVor_ModelRecord::setMidConnectSize(int n)
{
    if (n < 0)
        n = 0;
    while (m_midConnects.GetSize() < n) {
        auto* c = new CVor_MidConnect;
        c->m_autoCal = 0;
        m_midConnects.Add(c);
    }
    while (m_midConnects.GetSize() > n) {
        delete m_midConnects[0];
        m_midConnects.RemoveAt(0);
    }
}

// Takes over values by name; variables known to only one of the lists are passed over, and the
// first of several equal names in source counts. The type stays the record's own, while the
// formula is replaced even for computed variables, unlike in formulaFor.
void CVor_ModelRecord::SetVarValue(CVor_VariableArray* source)
{
    if (!source)
        return;
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        for (int j = 0; j < source->GetSize(); ++j) {
            const CVor_Variable* s = (*source)[j];
            if (s->m_text != v->m_text)
                continue;
            v->m_varUnit = s->m_varUnit;
            v->m_value = s->m_value;
            v->m_valueE = s->m_valueE;
            v->m_valueD = s->m_valueD;
            v->m_formula = s->m_formula;
            v->m_txtHigh = s->m_txtHigh;
            v->setStatus(s->m_status);
            break;
        }
    }
}

void CVor_ModelRecord::calculateVarValue()
{
    // With no variables the method ends before the mid connection counts, which then keep their
    // last values.
    if (m_vars.GetSize() == 0)
        return;
    const RecordVariables vars(m_vars);
    CVor_Formula f;
    // Editable variables are settled before computed ones, so a computed formula may use them
    // wherever they stand in the list. With d = 10, an editable a of 2*d becomes 20 and a computed
    // b of a+d then becomes 30, even if b comes before a. Within one pass the list order decides.
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        // An editable variable without a formula keeps the value that was entered; a computed one
        // without a formula becomes 0 in the next loop.
        if (v->m_varType == VOR_VAR_EDITABLE && !v->m_formula.IsEmpty())
            v->m_value = v->m_valueE = f.FormulaValue(v->m_formula, vars, 0);
    }
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        if (v->m_varType == VOR_VAR_COMPUTED)
            v->m_value = v->m_valueE = v->m_formula.IsEmpty() ? 0.0 : f.FormulaValue(v->m_formula, vars, 0);
    }
    // Only a mid connection with a nonzero state gets a new count; the others keep m_num as it
    // was.
    auto count = [&](CVor_MidConnect& c) {
        if (c.m_state != 0)
            c.m_num = vorTrunc(f.FormulaValue(c.m_numString, vars, 0));
    };
    count(m_midConnect);
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        count(*m_midConnects[i]);
}

void CVor_ModelRecord::calculateSideLen(unsigned int selector)
{
    // The sides read the variables, so these must be up to date first. They are evaluated with
    // selector 0; the caller's selector decides only which of a variable's values the side
    // formulas see.
    calculateVarValue();
    const RecordVariables vars(m_vars);
    CVor_Formula f;
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        CVor_Side* side = m_sides[i];
        // A connection side has just a mark value to evaluate; its length and angle are left
        // untouched.
        if (side->isConnect()) {
            side->m_markValue = vorTrunc(f.FormulaValue(side->m_markText, vars, int(selector)));
        } else {
            side->m_length = vorTrunc(f.FormulaValue(side->m_lengthFormula, vars, int(selector)));
            side->m_angle = f.FormulaValue(side->m_angleFormula, vars, int(selector));
        }
    }
}

void CVor_ModelRecord::evaluate(const CVor_BarShape& bar, unsigned int selector, bool withSides,
                                 CVor_ShapeValues& out) const
{
    // Does the work of calculateVarValue and calculateSideLen for one bar, but writes only to out,
    // so a record shared by many bars stays unchanged. The two passes must keep the order used
    // there, or a bar and its record would give different values.
    const int n = m_vars.GetSize();
    out.vars.resize(size_t(n));
    // The formulas each variable is evaluated with; kept per thread to spare an allocation per bar.
    thread_local std::vector<const CString*> formulas;
    // The pointers lead into the record and the bar and hold only for this call; the loop below
    // sets all n of them before any is read.
    formulas.resize(size_t(n));
    int diameterAt = -1;
    for (int i = 0; i < n; ++i) {
        const CVor_Variable* own = m_vars[i];
        const CVor_Variable* from = namesake(bar.vars, own->m_text);
        // A bar's variable replaces all three values, even for a computed one. Without
        // bar.evaluate these are already the final values.
        const CVor_Variable* values = from ? from : own;
        out.vars[size_t(i)] = {values->m_value, values->m_valueE, values->m_valueD};
        formulas[size_t(i)] = &formulaFor(*own, from);
        if (diameterAt < 0 && own->m_text == "d")
            diameterAt = i;
    }
    // A negative diameter means none is given. The override comes before the formulas so that they
    // see it: with 25, value and valueE of "d" become 25, while valueD stays.
    if (bar.diameter >= 0 && diameterAt >= 0)
        out.vars[size_t(diameterAt)].value = out.vars[size_t(diameterAt)].valueE = bar.diameter;
    // The lookup reads out.vars directly, so a result stored by the loops below is at once
    // available to the formulas that follow.
    const EvaluatedVariables vars(m_vars, out.vars);
    CVor_Formula f;
    if (bar.evaluate) {
        for (int i = 0; i < n; ++i) {
            const CString& formula = *formulas[size_t(i)];
            if (m_vars[i]->m_varType == VOR_VAR_EDITABLE && !formula.IsEmpty())
                out.vars[size_t(i)].value = out.vars[size_t(i)].valueE = f.FormulaValue(formula, vars, 0);
        }
        for (int i = 0; i < n; ++i) {
            const CString& formula = *formulas[size_t(i)];
            if (m_vars[i]->m_varType == VOR_VAR_COMPUTED)
                out.vars[size_t(i)].value = out.vars[size_t(i)].valueE =
                    formula.IsEmpty() ? 0.0 : f.FormulaValue(formula, vars, 0);
        }
    }
    // Clearing drops the sides of an earlier use of out, and the size tests in the comparisons
    // then reject these values for a record that has sides.
    if (!withSides) {
        out.sides.clear();
        return;
    }
    out.sides.resize(size_t(m_sides.GetSize()));
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        const CVor_Side* side = m_sides[i];
        CVor_ShapeValues::Side& e = out.sides[size_t(i)];
        // The stored side values come first because only some are replaced below: a connection
        // side keeps its length and angle, another side its mark value.
        e = {side->m_length, side->m_angle, side->m_markValue};
        if (side->isConnect()) {
            e.markValue = vorTrunc(f.FormulaValue(side->m_markText, vars, int(selector)));
        } else {
            e.length = vorTrunc(f.FormulaValue(side->m_lengthFormula, vars, int(selector)));
            e.angle = f.FormulaValue(side->m_angleFormula, vars, int(selector));
        }
    }
}

// --- Comparison -------------------------------------------------------------------------------------

int CVor_ModelRecord::CompareReal(CVor_ModelRecord* other)
{
    // Works on the lengths and angles last stored in both records, so calculateSideLen must have
    // run on each after a change of variables.
    if (!other || m_multiVal != other->m_multiVal)
        return 0;
    // The inner lambda copies the pointer r; a reference to this parameter would dangle once the
    // outer lambda has returned.
    auto own = [](const CVor_ModelRecord* r) {
        return [r](int i) {
            const CVor_Side* s = r->m_sides[i];
            return SideView{unsigned(s->getType()), s->m_length, s->m_angle, s->m_turn};
        };
    };
    return compareForward(m_sides.GetSize(), other->m_sides.GetSize(), own(this), own(other));
}

int CVor_ModelRecord::CompareRealReverse(CVor_ModelRecord* other)
{
    // Needs up-to-date side values in both records, like CompareReal; it finds shapes that match
    // when one of them is walked from its far end.
    if (!other || m_multiVal != other->m_multiVal)
        return 0;
    auto own = [](const CVor_ModelRecord* r) {
        return [r](int i) {
            const CVor_Side* s = r->m_sides[i];
            return SideView{unsigned(s->getType()), s->m_length, s->m_angle, s->m_turn};
        };
    };
    return compareReversed(m_sides.GetSize(), other->m_sides.GetSize(), own(this), own(other));
}

namespace {
auto evaluatedSides(const CVor_ModelRecord& r, const CVor_ShapeValues& v)
{
    // Lengths and angles come from the evaluation, type and turn from the record, as evaluate does
    // not produce those. Both are captured by reference and must live as long as the accessor.
    return [&r, &v](int i) {
        const CVor_Side* s = r.m_sides[i];
        const CVor_ShapeValues::Side& e = v.sides[size_t(i)];
        return SideView{unsigned(s->getType()), e.length, e.angle, s->m_turn};
    };
}
} // namespace

int CVor_ModelRecord::CompareReal(const CVor_ModelRecord& other, const CVor_ShapeValues& mine,
                                  const CVor_ShapeValues& theirs) const
{
    // The sizes are checked because the accessors index the evaluated sides without a test of
    // their own. Values made with withSides false therefore give 0 for a record that has sides.
    if (m_multiVal != other.m_multiVal || mine.sides.size() != size_t(m_sides.GetSize()) ||
        theirs.sides.size() != size_t(other.m_sides.GetSize()))
        return 0;
    return compareForward(m_sides.GetSize(), other.m_sides.GetSize(), evaluatedSides(*this, mine),
                          evaluatedSides(other, theirs));
}

int CVor_ModelRecord::CompareRealReverse(const CVor_ModelRecord& other, const CVor_ShapeValues& mine,
                                         const CVor_ShapeValues& theirs) const
{
    if (m_multiVal != other.m_multiVal || mine.sides.size() != size_t(m_sides.GetSize()) ||
        theirs.sides.size() != size_t(other.m_sides.GetSize()))
        return 0;
    return compareReversed(m_sides.GetSize(), other.m_sides.GetSize(), evaluatedSides(*this, mine),
                           evaluatedSides(other, theirs));
}

// --- Drawing ----------------------------------------------------------------------------------------

void CVor_ModelRecord::Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                            int originX, int originY, unsigned int mirrorFlags, CRect* rect, int showName,
                            int showValue, double penFactor, int)
{
    // One text colour serves for texts and variables alike, and the last parameter has no effect.
    DrawEx(dc, lineColour, sideColour, textColour, textColour, originX, originY, mirrorFlags, rect, showName,
           showValue, penFactor);
}

void CVor_ModelRecord::DrawEx(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                              unsigned long varColour, int ox, int oy, unsigned int mirror, CRect* rect,
                              int showName, int showValue, double penFactor)
{
    // The record's own variables are passed here, so the multiVal that drawSketch writes into them
    // stays after drawing.
    drawSketch(m_vars, m_leftHook, m_rightHook, m_leftConnect, m_rightConnect, m_dn, m_multiVal, dc, lineColour,
               sideColour, textColour, varColour, ox, oy, mirror, rect, showName, showValue, penFactor);
}

void CVor_ModelRecord::DrawFor(const CVor_BarShape& bar, CDC* dc, unsigned long lineColour,
                               unsigned long sideColour, unsigned long textColour, unsigned long varColour, int ox,
                               int oy, unsigned int mirror, CRect* rect, int showName, int showValue,
                               double penFactor)
{
    if (!dc)
        return;
    // The sides are not evaluated because drawSketch draws the record's sides as they stand; only
    // the variable labels differ from bar to bar.
    CVor_ShapeValues values;
    evaluate(bar, 0, false, values);
    // The labels as this bar shows them, drawn from copies: the record's own stay as they are.
    CVor_VariableArray vars;
    // The copies own the variables, while vars gets plain pointers to them, so copies has to live
    // until drawSketch returns.
    std::vector<std::unique_ptr<CVor_Variable>> copies;
    copies.reserve(size_t(m_vars.GetSize()));
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        const CVor_Variable* own = m_vars[i];
        const CVor_Variable* from = namesake(bar.vars, own->m_text);
        // Starting from the record's variable keeps everything the bar does not override,
        // including the type, which decides whether the label is drawn.
        auto v = std::make_unique<CVor_Variable>(*own);
        v->setStatus(from ? from->m_status : own->m_status);
        if (from) {
            v->m_varUnit = from->m_varUnit;
            v->m_txtHigh = from->m_txtHigh;
        }
        v->m_formula = formulaFor(*own, from);
        const CVor_ShapeValues::Var& e = values.vars[size_t(i)];
        v->m_value = e.value;
        v->m_valueE = e.valueE;
        v->m_valueD = e.valueD;
        vars.Add(v.get());
        copies.push_back(std::move(v));
    }
    // Hooks and dn fall back to the record's when the bar gives none, a negative dn meaning "not
    // given". The connections have no fallback: a null one in the bar means that end is drawn
    // without a connection.
    drawSketch(vars, bar.leftHook ? *bar.leftHook : m_leftHook, bar.rightHook ? *bar.rightHook : m_rightHook,
               bar.leftConnect, bar.rightConnect, bar.dn >= 0 ? bar.dn : m_dn, bar.multiVal, dc, lineColour,
               sideColour, textColour, varColour, ox, oy, mirror, rect, showName, showValue, penFactor);
}

void CVor_ModelRecord::drawSketch(const CVor_VariableArray& drawnVars, const CVor_Hook& leftHook,
                                  const CVor_Hook& rightHook, const CVor_Connect* leftConnect,
                                  const CVor_Connect* rightConnect, float dn, int multiVal, CDC* dc,
                                  unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                                  unsigned long varColour, int ox, int oy, unsigned int mirror, CRect* rect,
                                  int showName, int showValue, double penFactor)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    // A negative factor asks for the record's own pen factor.
    if (penFactor < 0)
        penFactor = m_penFactor;
    // The scale is a divisor, as the label sizes show: 100 / s gives 50 units at s = 2 and 200 at
    // s = 0.5. Together with the mirror centre it goes to every element, so that all parts stay
    // aligned.
    const double s = getDrawScale(rect);
    const CPoint centre = mirrorCentre();

    for (int i = 0; i < m_sides.GetSize(); ++i) {
        CVor_Side* side = m_sides[i];
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        side->draw(dc, s, ox, oy, side->isConnect() ? lineColour : sideColour, mirror, centre, penFactor);
        dc->SetBkMode(oldBk);
    }
    // This switch covers lines, arcs and circles. m_showVar governs variables, texts and also the
    // end connections further down, while sides and hooks are drawn in either case.
    if (m_showLine) {
        for (int i = 0; i < m_lines.GetSize(); ++i) {
            const int oldBk = dc->SetBkMode(TRANSPARENT);
            m_lines[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
            dc->SetBkMode(oldBk);
        }
        for (int i = 0; i < m_arcs.GetSize(); ++i)
            m_arcs[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
        for (int i = 0; i < m_circles.GetSize(); ++i)
            m_circles[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
    }
    if (m_showVar) {
        for (int i = 0; i < drawnVars.GetSize(); ++i) {
            CVor_Variable* v = drawnVars[i];
            // Set before drawing and also on variables that are then skipped, because only types
            // from VOR_VAR_COMPUTED upwards are drawn.
            v->m_mutiVal = multiVal;
            if (v->m_varType >= VOR_VAR_COMPUTED)
                v->draw(dc, COLORREF(varColour), s, ox, oy, showName, showValue, mirror, centre);
        }
        for (int i = 0; i < m_texts.GetSize(); ++i)
            m_texts[i]->draw(dc, textColour, s, ox, oy, mirror, centre, penFactor);
    }

    const int n = m_sides.GetSize();
    if (n > 0) {
        CVor_Side* first = m_sides[0];
        CVor_Side* last = m_sides[n - 1];
        // The flags are built even when no hook is set, as the connection drawing below needs them
        // too.
        const unsigned leftFlags = leftHook.m_ang | leftHook.m_direct;
        const unsigned rightFlags = rightHook.m_ang | rightHook.m_direct;
        if (leftHook.m_hook)
            first->drawStart(dc, s, penFactor, sideColour, ox, oy, mirror, centre, leftFlags);
        if (rightHook.m_hook)
            last->drawEnd(dc, s, penFactor, sideColour, ox, oy, mirror, centre, rightFlags);

        if (m_showVar) {
            // The ends are taken after mirroring, since their order on the picture decides where
            // the labels go. Ends at x = 20 and 180 put the start label left and the end label
            // right; mirrored to 180 and 20 they swap. With equal x the start goes right and the
            // end left, so two labels never share a side.
            const CPoint p0 = first->getRealStart(s, ox, oy, mirror, centre, 1);
            const CPoint p1 = last->getRealStart(s, ox, oy, mirror, centre, 0);
            CFont font;
            font.CreateFont(int(100 / s), 0, 0, 0, int(600 / s), 0, 0, 0, 0, 0, 0, 0, 18, "Times New Roman");
            CFont* oldFont = dc->SelectObject(&font);
            const int oldBk = dc->SetBkMode(TRANSPARENT);
            // Without a rectangle these stay 0 and the labels begin at the origin itself.
            int leftX = 0, rightX = 0, y = 0;
            if (rect) {
                const int w = rect->right - rect->left, h = rect->bottom - rect->top;
                // Only the size of the rectangle counts; its position has to come in through ox
                // and oy. For 200 x 100 at s = 2, leftX is 40 * 0.75 = 30, rightX 160 * 1.05 = 168
                // and y 50 - 20 = 30.
                leftX = int((w / 5) * 0.75);
                rightX = int((4 * w / 5) * 1.05);
                y = int(h / 2 - 40 / s);
            }
            auto label = [&](const CVor_Connect& c, bool atStart, bool placedLeft) {
                // Alignment 2 is right-aligned: a left label ends at x and a right one begins
                // there, so text of any length grows away from the shape.
                const UINT oldAlign = dc->SetTextAlign(placedLeft ? 2 : 0);
                const int x = ox + (placedLeft ? leftX : rightX);
                dc->TextOut(x, oy + y, labelLine(c, atStart, placedLeft));
                // The second line sits one font height, 100 / s, below the first. It is empty when
                // the diameters match.
                if (c.m_style == VOR_CONNECT_TAPER_THREAD || c.m_style == VOR_CONNECT_STRAIGHT_THREAD)
                    dc->TextOut(x, int(y + 100 / s + oy), sleeveLine(c, dn, atStart, placedLeft));
                dc->SetTextAlign(oldAlign);
            };
            if (leftConnect && leftConnect->m_style > 0) {
                first->drawStartConnect(*leftConnect, dc, s, penFactor, lineColour, ox, oy, mirror, centre,
                                        leftFlags);
                label(*leftConnect, true, p0.x < p1.x);
            }
            if (rightConnect && rightConnect->m_style > 0) {
                last->drawEndConnect(*rightConnect, dc, s, penFactor, lineColour, ox, oy, mirror, centre,
                                     rightFlags);
                label(*rightConnect, false, p1.x <= p0.x);
            }
            // The font must be out of the context before it is deleted, as GDI does not release an
            // object properly while it is selected.
            dc->SetBkMode(oldBk);
            dc->SelectObject(oldFont);
            font.DeleteObject();
        }
    }
    dc->RestoreDC(saved);
}

// --- Stored form ------------------------------------------------------------------------------------

void CVor_ModelRecord::addMissingStandardVars()
{
    // Gives a record read without these variables a zero for each, so that formulas naming them
    // find a value. Existing ones keep theirs, and "d" is not restored here.
    for (const char* name : {"lle", "lae", "la", "bhc"})
        if (!getVar(name))
            m_vars.Add(makeStandardVar(name, 0));
}

void CVor_ModelRecord::Serialize(CArchive& ar)
{
    // The order of fields is the file format: the reading branch below must take them in exactly
    // this sequence, with the base part ahead of the version number.
    if (ar.IsStoring()) {
        CVor_ShapeModel::Serialize(ar);
        ar << kRecordVersion << m_id.mainId << m_id.subId << m_outDim << m_kind << m_steelGroup;
        m_leftHook.Serialize(ar);
        m_rightHook.Serialize(ar);
        m_midConnect.Serialize(ar);
        ar << int(m_midConnects.GetSize());
        for (int i = 0; i < m_midConnects.GetSize(); ++i)
            m_midConnects[i]->Serialize(ar);
        return;
    }
    // Reading into a used record would otherwise append to its old mid connections.
    clearMidConnectArray();
    CVor_ShapeModel::Serialize(ar);
    int version = 0;
    ar >> version;
    // Comes before the fields that depend on the version. A field missing from an older form keeps
    // the value the record already had.
    Vor_CheckVersion(version, kRecordVersion, 1);
    ar >> m_id.mainId >> m_id.subId >> m_outDim;
    if (version >= 3)
        ar >> m_kind;
    if (version >= 4)
        ar >> m_steelGroup;
    m_leftHook.Serialize(ar);
    m_rightHook.Serialize(ar);
    if (version >= 2)
        m_midConnect.Serialize(ar);
    if (version >= 5) {
        int count = 0;
        ar >> count;
        // Tested while still signed, since the conversion to ULONGLONG would turn -1 into an
        // enormous count.
        if (count < 0)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        // A mid connection takes at least its eight ints and an empty formula.
        ar.CheckCount(ULONGLONG(count), 33);
        for (int i = 0; i < count; ++i) {
            // The pointer keeps ownership until the entry has been read completely, so an
            // exception from the archive does not leak it.
            auto c = std::make_unique<CVor_MidConnect>();
            c->Serialize(ar);
            m_midConnects.Add(c.release());
        }
    } else if (version >= 2) {
        // Versions 2 to 4 stored a single mid connection. It becomes the only list entry, so later
        // code can work with the list whatever the version.
        m_midConnects.Add(new CVor_MidConnect(m_midConnect));
    }
    // An exact copy is kept just as it was stored, without added variables.
    if (!ar.IsExactCopy())
        addMissingStandardVars();
}

// --- Single-shape files -----------------------------------------------------------------------------

int CVor_ModelRecord::readFile(CString path)
{
    // A path of fewer than six characters is refused before any file is opened. The result is 1
    // for a loaded shape and 0 for every failure.
    if (path.GetLength() < 6)
        return 0;
    // An empty file is a damaged file like a cut one. Read into a scratch record first: a damaged file leaves this one as it was.
    CVor_ModelRecord scratch;
    return Vor_LoadFresh(path, scratch, [](CVor_ModelRecord& r, CArchive& ar) { r.Serialize(ar); },
                         [this](CVor_ModelRecord& r) {
                             // The file supplies the shape only. set clears both connection
                             // pointers, so they are saved together with m_dn and put back
                             // afterwards.
                             const float dn = m_dn;
                             CVor_Connect* left = m_leftConnect;
                             CVor_Connect* right = m_rightConnect;
                             set(&r);
                             m_dn = dn;
                             m_leftConnect = left;
                             m_rightConnect = right;
                         })
               ? 1
               : 0;
}

int CVor_ModelRecord::saveFile(CString path)
{
    // The same minimum length as in readFile; 0 stands for a refused path as well as for a failed
    // store.
    if (path.GetLength() < 6)
        return 0;
    // A read-only file (no write permission for its owner, whoever runs the program) stays.
    return Vor_StoreArchive(path, [&](CArchive& ar) { Serialize(ar); }, nullptr, VOR_ARCHIVE_KEEP_READONLY) ? 1 : 0;
}

// --- Start-point sketches ---------------------------------------------------------------------------

CVor_ModelStart::CVor_ModelStart()
{
    m_rectW = 400;
    m_rectH = 300;
}

CVor_ModelStart::~CVor_ModelStart()
{
    clearShape();
}
