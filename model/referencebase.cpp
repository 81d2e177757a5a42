/*
 * Gives a reference to a library record its own set of variables, which can be changed without
 * touching the record. The record is looked up by id and its pointer kept; the variables are then
 * built from it, set by name, or refreshed from it. A variable holds a start value, an end value
 * and the step between them, and the step is recomputed whenever the values, the group count or
 * the multi-value switch change here. Picking and locating variables convert between view points
 * and the scaled, possibly mirrored, drawing of the record.
 */
#include "referencebase.h"

#include "formula.h"
#include "modelrecord.h"

#include <cmath>
#include <cstdlib>

CVor_ReferenceBase::CVor_ReferenceBase() = default;

CVor_ReferenceBase::~CVor_ReferenceBase()
{
    m_varArray.RemoveAll();
}

void CVor_ReferenceBase::Serialize(CArchive&) {}

// Finds nothing by itself, so with this version resolveRecord and setRecordId end up without a
// record.
CVor_ModelRecord* CVor_ReferenceBase::getRecord()
{
    return nullptr;
}

CVor_ModelRecord* CVor_ReferenceBase::resolveRecord()
{
    // A failed lookup is not remembered: while the pointer is null, each call asks getRecord
    // again.
    if (!m_record)
        m_record = getRecord();
    return m_record;
}

// The variables belong to this reference. Pointers handed out earlier by getVar and the other
// finders are invalid after this call.
void CVor_ReferenceBase::deleteVariables()
{
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        delete m_varArray[i];
    m_varArray.RemoveAll();
}

// Spreads the distance between start and end over the gaps between groups: 1000 to 1600 in 4
// groups gives 600 / 3 = 200. The step is never negative, so it does not tell the direction. One
// group or fewer gets 1, which also avoids dividing by zero.
void CVor_ReferenceBase::recomputeStep(CVor_Variable* v) const
{
    if (m_multiVal == 0)
        v->m_valueD = 0;
    else if (m_multiGroup > 1)
        v->m_valueD = std::fabs(v->m_value - v->m_valueE) / (m_multiGroup - 1);
    else
        v->m_valueD = 1;
}

void CVor_ReferenceBase::setRecordId(CSteelRecordId id)
{
    m_recordId = id;
    // Asks getRecord directly, because resolveRecord would answer the pointer kept for the
    // previous id. When nothing is found, the variables of the previous record stay.
    m_record = getRecord();
    if (m_record)
        getVarArrayFromRecord(m_record);
}

// Without a record both arguments keep their values, so the caller must set them beforehand.
void CVor_ReferenceBase::getRecordExtend(int& width, int& height)
{
    if (CVor_ModelRecord* r = resolveRecord()) {
        width = r->m_rectW;
        height = r->m_rectH;
    }
}

double CVor_ReferenceBase::getScale()
{
    // Does not look the record up; getSelectVar and LocateVarRect call resolveRecord first for
    // this reason.
    if (!m_record)
        return 0;
    return m_record->getDrawScale(&m_rect);
}

int CVor_ReferenceBase::isOneSide()
{
    CVor_ModelRecord* r = resolveRecord();
    return (r && r->getSideArraySize() <= 1) ? 1 : 0;
}

void CVor_ReferenceBase::getVarArrayFromRecord(CVor_ModelRecord* record)
{
    // Emptied before a record is chosen, so without any record the reference ends up with no
    // variables.
    deleteVariables();
    if (!record)
        record = m_record;
    if (!record)
        return;
    for (int i = 0; i < record->m_vars.GetSize(); ++i) {
        auto* v = new CVor_Variable(record->m_vars[i]);
        // With a single value the end equals the start and there is no step; otherwise both come
        // from the record's variable.
        if (m_multiVal == 0) {
            v->m_valueE = v->m_value;
            v->m_valueD = 0;
        }
        m_varArray.Add(v);
    }
}

void CVor_ReferenceBase::setVarArray(CVor_VariableArray* array)
{
    if (array == &m_varArray)
        return; // copying onto itself would delete what it copies
    deleteVariables();
    if (!array)
        return;
    for (int i = 0; i < array->GetSize(); ++i) {
        auto* v = new CVor_Variable((*array)[i]);
        // The copied step was worked out for the source's group count and must fit this
        // reference's own.
        recomputeStep(v);
        m_varArray.Add(v);
    }
}

// Keeps the reference's values and updates only type, alignment and computed formulas, matching
// variables by m_text. Variables missing from the record stay unchanged, and new ones in the
// record are not added.
void CVor_ReferenceBase::refreshVarArrayFromRecord(CVor_ModelRecord* record)
{
    if (!record)
        record = m_record;
    if (!record)
        return;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* own = m_varArray[i];
        for (int j = 0; j < record->m_vars.GetSize(); ++j) {
            const CVor_Variable* rv = record->m_vars[j];
            if (rv->m_text != own->m_text)
                continue;
            own->m_varType = rv->m_varType;
            // A text variable keeps its entered text in m_formula, so copying that field for other
            // types would overwrite the entry.
            if (rv->m_varType == VOR_VAR_COMPUTED)
                own->m_formula = rv->m_formula;
            own->m_align = rv->m_align;
            break;
        }
    }
}

void CVor_ReferenceBase::Draw(CDC*, unsigned long, unsigned long, unsigned long, int, int, unsigned int, CRect*, int,
                              double)
{
}

// --- Finding variables ------------------------------------------------------------------------------

CVor_Variable* CVor_ReferenceBase::getVar(CString name)
{
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        if (m_varArray[i]->m_text == name)
            return m_varArray[i];
    return nullptr;
}

CVor_Variable* CVor_ReferenceBase::findVar(CString text)
{
    if (!resolveRecord())
        return nullptr;
    // Only the leading whole number is read: "250mm" gives 250 and matches a start, end or step
    // within 0.1 of it.
    const int n = std::atoi(text.GetString());
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_varType < VOR_VAR_COMPUTED)
            continue;
        if (v->m_formula == text || std::fabs(v->m_value - n) < 0.1 || std::fabs(v->m_valueE - n) < 0.1 ||
            std::fabs(v->m_valueD - n) < 0.1)
            return v;
    }
    return nullptr;
}

CVor_Variable* CVor_ReferenceBase::getUsingVar()
{
    if (!resolveRecord())
        return nullptr;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_varType >= VOR_VAR_EDITABLE && (v->m_status & 2u))
            return v;
    }
    return nullptr;
}

// Takes the first variable of editable or higher type at or after index, marks it and writes its
// position back. If 2 is not editable but 3 is, index 2 becomes 3. When none follows, all marks
// are cleared and index stays.
CVor_Variable* CVor_ReferenceBase::getVarByIndex(int& index)
{
    if (!resolveRecord() || index >= m_varArray.GetSize())
        return nullptr;
    CVor_Variable* current = nullptr;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (!current && i >= index && v->m_varType >= VOR_VAR_EDITABLE) {
            current = v;
            v->setStatus(2);
            index = i;
        } else {
            v->setStatus(0);
        }
    }
    return current;
}

void CVor_ReferenceBase::clearVarStatus()
{
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        m_varArray[i]->setStatus(0);
}

CVor_Variable* CVor_ReferenceBase::getSelectVar(CPoint point)
{
    if (!resolveRecord())
        return nullptr;
    const double s = getScale();
    int x = int((point.x - m_originX) * s);
    int y = int((point.y - m_originY) * s);
    // Mirrored coordinates are counted from the far edge: with width 200 and scale 2, an x of 60
    // becomes 400 - 60 = 340.
    if (m_mirror & 1u)
        x = int((m_rect.Width() / 2) * s) * 2 - x;
    if (m_mirror & 2u)
        y = int((m_rect.Height() / 2) * s) * 2 - y;
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        if (m_varArray[i]->HitTest(CPoint(x, y), 0, CPoint(0, 0)))
            return m_varArray[i];
    return nullptr;
}

int CVor_ReferenceBase::LocateVarRect(CVor_Variable* variable, CRect& out)
{
    if (!variable || !resolveRecord())
        return 0;
    const double s = getScale();
    // The mapping back divides by the scale.
    if (s == 0)
        return 0;
    CRect rc;
    variable->LocateRect(rc);
    double l = rc.left, r = rc.right, t = rc.top, b = rc.bottom;
    // Mirroring puts left beyond right: at width 200 and scale 2, edges 20 and 60 become 380 and
    // 340. NormalizeRect below puts them in order again.
    if (m_mirror & 1u) {
        const double w = m_rect.Width() * 0.5 * s * 2;
        l = w - l;
        r = w - r;
    }
    if (m_mirror & 2u) {
        const double h = m_rect.Height() * 0.5 * s * 2;
        t = h - t;
        b = h - b;
    }
    out = CRect(int(l / s + m_originX), int(t / s + m_originY), int(r / s + m_originX), int(b / s + m_originY));
    out.NormalizeRect();
    return 1;
}

int CVor_ReferenceBase::isSameVar(CVor_ReferenceBase* other, int sameOrder)
{
    if (!other)
        return 0;
    const int n = m_varArray.GetSize();
    if (n != other->m_varArray.GetSize())
        return 0;
    for (int j = 0; j < n; ++j) {
        const CVor_Variable* v = m_varArray[j];
        if (v->m_varType < VOR_VAR_EDITABLE)
            continue;
        // With sameOrder 0 the other list is read backwards: of 3 variables, 0 is compared with 2.
        // Names, end values and texts play no part.
        const CVor_Variable* o = other->m_varArray[sameOrder ? j : n - 1 - j];
        if (v->m_value != o->m_value)
            return 0;
    }
    return 1;
}

// --- Values -----------------------------------------------------------------------------------------

double CVor_ReferenceBase::calVarValue(CString text, unsigned selector)
{
    CVor_Formula f;
    return f.FormulaValue(text, m_varArray, int(selector));
}

int CVor_ReferenceBase::checkFormulaString(CString text)
{
    CVor_Formula f;
    CString message;
    return f.checkFormula(text, m_varArray, message);
}

void CVor_ReferenceBase::setVarValue(CString name, CString text)
{
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_text != name)
            continue;
        if (v->m_varType == VOR_VAR_TEXT)
            v->m_formula = text;
        else
            v->m_value = calVarValue(text, 0);
        // An end value still at zero follows the start, so that a first entry does not produce a
        // false range.
        if (m_multiVal && v->m_valueE < 0.000001)
            v->m_valueE = v->m_value;
        recomputeStep(v);
    }
}

void CVor_ReferenceBase::setVarValue(CString name, double value)
{
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_text != name)
            continue;
        v->m_value = value;
        // Unlike the text overload, this fills an empty end value in single-value mode too. With
        // end 0, setting 500 makes the end 500; setting 700 afterwards leaves it there.
        if (v->m_valueE < 0.000001)
            v->m_valueE = value;
        recomputeStep(v);
    }
}

void CVor_ReferenceBase::setVarValueE(CString name, CString text)
{
    // Evaluated once, before any end value changes.
    const double value = calVarValue(text, 0);
    setVarValueE(name, value);
}

void CVor_ReferenceBase::setVarValueE(CString name, double value)
{
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_text != name)
            continue;
        v->m_valueE = value;
        recomputeStep(v);
    }
}

double CVor_ReferenceBase::getVarValue(CString name)
{
    const CVor_Variable* v = getVar(name);
    // -1.111 stands for a name that was not found; callers must test for it before calculating.
    return v ? v->m_value : -1.111;
}

double CVor_ReferenceBase::getVarValueE(CString name)
{
    const CVor_Variable* v = getVar(name);
    return v ? v->m_valueE : -1.111;
}

CString CVor_ReferenceBase::getVarString(CString name)
{
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        const CVor_Variable* v = m_varArray[i];
        if (v->m_text == name && v->m_varType == VOR_VAR_TEXT)
            return v->m_formula;
    }
    return CString();
}

void CVor_ReferenceBase::calvarValueD(CString name)
{
    // Acts on the first variable only; any other name is ignored.
    if (m_varArray.GetSize() > 0 && m_varArray[0]->m_text == name)
        recomputeStep(m_varArray[0]);
}

void CVor_ReferenceBase::setMultiGroup(int n)
{
    m_multiGroup = n;
    if (m_multiVal)
        for (int i = 0; i < m_varArray.GetSize(); ++i)
            recomputeStep(m_varArray[i]);
}

void CVor_ReferenceBase::setMultiVal(int on)
{
    // Must be set before the loop, since recomputeStep reads it. Switching off also makes each end
    // value equal to its start, so the former range is lost.
    m_multiVal = on;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        recomputeStep(v);
        if (!on)
            v->m_valueE = v->m_value;
    }
}

void CVor_ReferenceBase::setVarHigh(int h)
{
    if (h <= 0)
        return;
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        m_varArray[i]->m_txtHigh = h;
}

void CVor_ReferenceBase::setVarBig()
{
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        m_varArray[i]->m_txtHigh += 10;
}

void CVor_ReferenceBase::setVarSmall()
{
    for (int i = 0; i < m_varArray.GetSize(); ++i)
        m_varArray[i]->m_txtHigh -= 10;
}

// --- Mirroring --------------------------------------------------------------------------------------

void CVor_ReferenceBase::Mirror(unsigned int flags)
{
    // The flags replace the old ones and do not toggle them; equal flags skip the hook, which
    // otherwise runs with m_mirror already updated.
    if (flags == m_mirror)
        return;
    m_mirror = flags;
    MirrorHook(0);
}

void CVor_ReferenceBase::MirrorHook(unsigned int) {}

void CVor_ReferenceBase::MirrorHor()
{
    // Flips bit 1 and keeps bit 2: 2 becomes 3, and 3 becomes 2.
    Mirror((m_mirror & 2u) | ((m_mirror & 1u) ^ 1u));
}

void CVor_ReferenceBase::MirrorVer()
{
    // Flips bit 2 and keeps bit 1: 1 becomes 3, and 3 becomes 1.
    Mirror((m_mirror & 1u) | ((m_mirror & 2u) ^ 2u));
}
