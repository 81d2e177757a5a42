// The shape model: owning, editing, drawing, comparing and storing a bar shape sketch.
#include "shapemodel.h"

#include "afxarchive.h"
#include "afxdc.h"

#include <algorithm>
#include <memory>

CVor_ShapeModel::CVor_ShapeModel() = default;

// The six typed arrays own their objects, and m_objList only borrows pointers to them. The list is
// therefore emptied first and never deletes anything.
CVor_ShapeModel::~CVor_ShapeModel()
{
    m_objList.RemoveAll();
    clearShape();
}

namespace {

// Emptying the array after the loop leaves no dangling pointers, so a second call on the same
// array does nothing. Null entries do no harm, since delete ignores them.
template <class ARRAY>
void deleteAll(ARRAY& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        delete array[i];
    array.RemoveAll();
}

// Looks for the object by address, not by content, and deletes it only when this array holds it. A
// false result means obj is still alive and can be tried against the next array. The delete goes
// through T, so when T is a base class its destructor has to be virtual.
template <class ARRAY, class T>
bool removeFrom(ARRAY& array, T* obj)
{
    for (int i = 0; i < array.GetSize(); ++i) {
        if (array[i] == obj) {
            array.RemoveAt(i);
            delete obj;
            return true;
        }
    }
    return false;
}

} // namespace

// Drops the drawn objects only. The plane size, mirror flags, show flags and pen factor keep their
// values.
void CVor_ShapeModel::clearShape()
{
    m_objList.RemoveAll();
    deleteAll(m_circles);
    deleteAll(m_lines);
    deleteAll(m_arcs);
    deleteAll(m_sides);
    deleteAll(m_texts);
    deleteAll(m_vars);
}

// --- Adding ----------------------------------------------------------------------------------------

void CVor_ShapeModel::AddLine(int x1, int y1, int x2, int y2, int lineWidth, int lineStyle, unsigned long colour)
{
    auto* line = new CVor_Line;
    line->m_start.set(x1, y1);
    line->m_end.set(x2, y2);
    line->setLineWidth(unsigned(lineWidth));
    line->setLineStyle(unsigned(lineStyle));
    line->setColor(colour);
    m_lines.Add(line);
}

void CVor_ShapeModel::AddArc(int x1, int y1, int x2, int y2, int x3, int y3, int lineWidth, int lineStyle,
                             unsigned long colour)
{
    auto* arc = new CVor_Arc;
    arc->m_start.set(x1, y1);
    arc->m_end.set(x2, y2);
    arc->m_mid.set(x3, y3);
    arc->setLineWidth(unsigned(lineWidth));
    arc->setLineStyle(unsigned(lineStyle));
    arc->setColor(colour);
    m_arcs.Add(arc);
}

// A circle reuses the three curve points: the centre goes in m_start and the radius in the x of
// m_end. Radius 25 at (10, 20) is kept as start (10, 20) and end (25, 0), so comparing start and
// end is enough to compare two circles.
void CVor_ShapeModel::AddCircle(int cx, int cy, int radius, int lineWidth, int lineStyle, unsigned long colour)
{
    auto* circle = new CVor_Circle;
    circle->m_start.set(cx, cy);
    circle->m_end.set(radius, 0);
    circle->m_mid.set(0, 0);
    circle->setLineWidth(unsigned(lineWidth));
    circle->setLineStyle(unsigned(lineStyle));
    circle->setColor(colour);
    m_circles.Add(circle);
}

void CVor_ShapeModel::AddText(CString text, int x, int y, int height, int alignment, int angle, unsigned long colour,
                              int print)
{
    auto* t = new CVor_Text;
    t->m_point.set(x, y);
    t->m_text = text;
    t->setTxtHigh(height);
    t->setTxtAlign(unsigned(alignment));
    t->m_angle = angle;
    t->setColor(colour);
    t->setPrint(print);
    m_texts.Add(t);
}

void CVor_ShapeModel::AddVar(CString name, int x, int y, int height, int alignment, int angle, unsigned long colour)
{
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_point.set(x, y);
    v->setTxtHigh(height);
    v->setTxtAlign(unsigned(alignment));
    v->m_angle = angle;
    v->setColor(colour);
    m_vars.Add(v);
}

void CVor_ShapeModel::AddVar(CString name, int type, CString formula, int x, int y, int height, int alignment,
                             int angle, unsigned long colour)
{
    AddVar(name, x, y, height, alignment, angle, colour);
    // The call above appended the new variable, so it is the last one in the array.
    CVor_Variable* v = m_vars[m_vars.GetUpperBound()];
    v->setVarType(unsigned(type));
    v->m_formula = formula;
}

// Adds a copy, so the caller keeps ownership of the variable passed in. A null pointer is ignored.
void CVor_ShapeModel::AddVar(CVor_Variable* variable)
{
    if (variable)
        m_vars.Add(new CVor_Variable(*variable));
}

// Gives two points that stand for the direction of a side: its own start and end when it is
// straight, or for an arc its start and a point 100 units away along getTangent(2). Callers test
// isConnect first, so that a connect mark is not taken as a side with a direction.
void CVor_ShapeModel::chainDirection(CVor_Side* last, CPoint& a, CPoint& b)
{
    a = last->m_start.ToPoint();
    if (last->m_type == VOR_CURVE_ARC)
        b = vorPolar(a, last->getTangent(2), 100);
    else
        b = last->m_end.ToPoint();
}

// Appends a straight side, or lengthens the last one when the new side runs on from it in the same
// line. The side count may therefore stay the same after a call.
void CVor_ShapeModel::AddLSide(int x1, int y1, int x2, int y2, int lineWidth, int lineStyle, unsigned long colour)
{
    auto side = std::make_unique<CVor_Side>();
    side->m_type = VOR_CURVE_LINE;
    side->m_start.set(x1, y1);
    side->m_end.set(x2, y2);
    side->setLineWidth(unsigned(lineWidth));
    side->setLineStyle(unsigned(lineStyle));
    side->setColor(colour);
    // With no side before it, or just after a connect mark, there is no direction to turn from, so
    // the side is added without setting m_turn and without trying to merge.
    if (m_sides.IsEmpty() || m_sides[m_sides.GetUpperBound()]->isConnect()) {
        m_sides.Add(side.release());
        return;
    }
    CVor_Side* last = m_sides[m_sides.GetUpperBound()];
    CPoint a, b;
    chainDirection(last, a, b);
    side->m_turn = ptIsLineLeft(side->m_end.ToPoint(), a, b);
    // Both tests must pass: the new end lies on the line of the last side, and the new start lies
    // at the end of its direction. With a last side (0,0)-(100,0) and a new one (100,0)-(150,0),
    // both distances are 0 and the last side becomes (0,0)-(150,0). The new object is then freed
    // by its unique_ptr, and its width, style and colour are dropped.
    if (getDisPtToLine(b, a, side->m_end.ToPoint()) < 1.0 && getDisPtToPt(b, side->m_start.ToPoint()) < 1.0) {
        last->m_end = side->m_end; // the new side continues the last one: extend it
        return;
    }
    m_sides.Add(side.release());
}

// An arc is always added as a side of its own and never merged into the one before it.
void CVor_ShapeModel::AddArcSide(int x1, int y1, int x2, int y2, int x3, int y3, int lineWidth, int lineStyle,
                                 unsigned long colour)
{
    auto* side = new CVor_Side;
    side->m_type = VOR_CURVE_ARC;
    side->m_start.set(x1, y1);
    side->m_end.set(x2, y2);
    side->m_mid.set(x3, y3);
    side->setLineWidth(unsigned(lineWidth));
    side->setLineStyle(unsigned(lineStyle));
    side->setColor(colour);
    if (!m_sides.IsEmpty() && !m_sides[m_sides.GetUpperBound()]->isConnect()) {
        CPoint a, b;
        chainDirection(m_sides[m_sides.GetUpperBound()], a, b);
        // The arc's tangent is laid off from a, the same point the previous direction starts from.
        // The turn then depends on the two directions alone and not on where the arc lies.
        side->m_turn = ptIsLineLeft(vorPolar(a, side->getTangent(1), 100), a, b);
    }
    m_sides.Add(side);
}

// Splits the first straight side hit at the point into two, with a connect mark between them.
// Splitting (0,0)-(100,0) at (40,0) gives (0,0)-(40,0), the mark, then (40,0)-(100,0). When no
// straight side is hit, nothing changes.
void CVor_ShapeModel::AddConnect(unsigned int kind, int x, int y, CString text)
{
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        CVor_Side* s = m_sides[i];
        if (s->m_type != VOR_CURVE_LINE || !s->HitTest(CPoint(x, y)))
            continue;
        // Copied before the next line overwrites it; the second half needs the original end.
        const CVor_Point oldEnd = s->m_end;
        s->m_end.set(x, y);

        auto* mark = new CVor_Side;
        mark->m_type = VOR_CURVE_MARK;
        // The mark runs backwards, from the split point to the start of the first half, so its two
        // points also give the direction of the side it sits on.
        mark->m_start = s->m_end;
        mark->m_end = s->m_start;
        mark->m_markKind = int(kind);
        mark->m_markText = text;
        // The mark goes in at i + 1 and the rest at i + 2, which keeps the chain in drawing order:
        // first half, mark, second half.
        m_sides.InsertAt(i + 1, mark);

        auto* rest = new CVor_Side;
        rest->m_type = s->m_type;
        rest->m_start.set(x, y);
        rest->m_end = oldEnd;
        // Only the type, points and pen settings are carried over. The formulas and the turn of
        // the second half stay as a new side has them.
        rest->m_lineWidth = s->m_lineWidth;
        rest->m_lineStyle = s->m_lineStyle;
        rest->m_color = s->m_color;
        m_sides.InsertAt(i + 2, rest);
        // Stops after one split. The second half starts at the same point and could otherwise be
        // hit and split again.
        return;
    }
}

// --- Finding and deleting --------------------------------------------------------------------------

CVor_Variable* CVor_ShapeModel::getVar(CString name)
{
    // If several variables share a name, the one added first is returned.
    for (int i = 0; i < m_vars.GetSize(); ++i)
        if (m_vars[i]->m_text == name)
            return m_vars[i];
    return nullptr;
}

CVor_Side* CVor_ShapeModel::getPrvSide(int index)
{
    // An index equal to the side count is allowed and gives the last side, so a caller can ask
    // what comes before a side not yet added.
    if (index <= 0 || m_sides.GetSize() < index)
        return nullptr;
    return m_sides[index - 1];
}

CVor_Side* CVor_ShapeModel::getNextSide(int index)
{
    // An index of -1 is allowed and gives the first side. With three sides, index 1 gives side 2,
    // while index 2 fails the test (3 < 4) and gives null.
    if (index < -1 || m_sides.GetSize() < index + 2)
        return nullptr;
    return m_sides[index + 1];
}

// Rebuilds the borrowed list on each call and returns a pointer to the member itself. The caller
// must not delete the list or its objects, and has to fetch it again after adding or deleting,
// because deletion empties it and adding does not update it.
CVor_DrawObjList* CVor_ShapeModel::getShapeList()
{
    m_objList.RemoveAll();
    for (int i = 0; i < m_circles.GetSize(); ++i)
        m_objList.AddTail(m_circles[i]);
    for (int i = 0; i < m_lines.GetSize(); ++i)
        m_objList.AddTail(m_lines[i]);
    for (int i = 0; i < m_sides.GetSize(); ++i)
        m_objList.AddTail(m_sides[i]);
    for (int i = 0; i < m_arcs.GetSize(); ++i)
        m_objList.AddTail(m_arcs[i]);
    for (int i = 0; i < m_texts.GetSize(); ++i)
        m_objList.AddTail(m_texts[i]);
    for (int i = 0; i < m_vars.GetSize(); ++i)
        m_objList.AddTail(m_vars[i]);
    return &m_objList;
}

// The order of the loops is the priority where objects overlap: sides win over variables, then
// lines, arcs, texts and circles. Within one array the lowest index wins. The show flags are not
// consulted, so objects that Draw leaves out can still be hit.
CVor_DrawObject* CVor_ShapeModel::HitTest(CPoint p)
{
    for (int i = 0; i < m_sides.GetSize(); ++i)
        if (m_sides[i]->HitTest(p))
            return m_sides[i];
    for (int i = 0; i < m_vars.GetSize(); ++i)
        if (m_vars[i]->HitTest(p, 0, CPoint(0, 0)))
            return m_vars[i];
    for (int i = 0; i < m_lines.GetSize(); ++i)
        if (m_lines[i]->HitTest(p))
            return m_lines[i];
    for (int i = 0; i < m_arcs.GetSize(); ++i)
        if (m_arcs[i]->HitTest(p))
            return m_arcs[i];
    for (int i = 0; i < m_texts.GetSize(); ++i)
        if (m_texts[i]->HitTest(p))
            return m_texts[i];
    for (int i = 0; i < m_circles.GetSize(); ++i)
        if (m_circles[i]->HitTest(p))
            return m_circles[i];
    return nullptr;
}

// Tries each array in turn and stops at the one that held the object, since obj is freed by then.
// An object this model does not hold is left alone.
void CVor_ShapeModel::deleteObject(CVor_DrawObject* obj)
{
    if (!obj)
        return;
    // The borrowed list must not keep a pointer to a deleted object.
    m_objList.RemoveAll();
    if (removeFrom(m_circles, obj) || removeFrom(m_lines, obj))
        return;
    // Sides have their own routine because removing one can also remove a connect mark or join its
    // neighbours.
    if (DeleteSide(obj))
        return;
    if (removeFrom(m_arcs, obj) || removeFrom(m_texts, obj))
        return;
    removeFrom(m_vars, obj);
}

// Returns 1 when the object was one of the sides and has been deleted, and 0 when it was not and
// nothing changed.
int CVor_ShapeModel::DeleteSide(CVor_DrawObject* obj)
{
    int a = -1;
    for (int i = 0; i < m_sides.GetSize(); ++i)
        if (m_sides[i] == obj)
            a = i;
    if (a < 0)
        return 0;
    m_objList.RemoveAll();
    CVor_Side* side = m_sides[a];
    if (!side->isConnect()) {
        m_sides.RemoveAt(a);
        delete side;
        // A connect mark belongs to the side after it, so it goes too. From side, mark, side,
        // deleting the last one leaves just the first. Index a - 1 is still right, because only a
        // later element was removed.
        if (a > 0 && m_sides[a - 1]->isConnect()) {
            delete m_sides[a - 1];
            m_sides.RemoveAt(a - 1);
        }
        return 1;
    }
    // Both neighbours are fetched before the removal, which shifts the later indices down by one.
    CVor_Side* prev = a > 0 ? m_sides[a - 1] : nullptr;
    CVor_Side* next = a + 1 < m_sides.GetSize() ? m_sides[a + 1] : nullptr;
    m_sides.RemoveAt(a);
    delete side;
    // Joining needs a real side before the mark and something after it; otherwise removing the
    // mark is all there is to do.
    if (!prev || !next || prev->isConnect())
        return 1;
    CPoint pa, pb;
    chainDirection(prev, pa, pb);
    // The same test as in AddLSide, so removing a mark undoes the split: (0,0)-(40,0) and
    // (40,0)-(100,0) become (0,0)-(100,0) again. If the halves no longer line up, both stay as
    // separate sides.
    if (getDisPtToLine(pb, pa, next->m_end.ToPoint()) < 1.0 && getDisPtToPt(pb, next->m_start.ToPoint()) < 1.0) {
        prev->m_end = next->m_end;
        // After the mark was removed, the following side moved down to index a.
        m_sides.RemoveAt(a);
        delete next;
    }
    return 1;
}

// --- Copying and comparing -------------------------------------------------------------------------

void CVor_ShapeModel::set(CVor_ShapeModel* other)
{
    // Copying from itself has to be refused, because clearShape would delete the objects about to
    // be copied.
    if (!other || other == this)
        return;
    clearShape();
    m_rectH = other->m_rectH;
    m_rectW = other->m_rectW;
    m_penFactor = other->m_penFactor;
    m_mirror = other->m_mirror;
    m_multiVal = other->m_multiVal;
    m_showVar = other->m_showVar;
    m_showLine = other->m_showLine;
    m_reserved = other->m_reserved;
    // Each object is copied into a new one, so the two models share nothing and either can be
    // cleared alone. The order is kept, which the comparisons rely on because they go index by
    // index.
    for (int i = 0; i < other->m_sides.GetSize(); ++i) {
        auto* s = new CVor_Side;
        s->set(other->m_sides[i]);
        m_sides.Add(s);
    }
    for (int i = 0; i < other->m_texts.GetSize(); ++i) {
        auto* t = new CVor_Text;
        t->set(other->m_texts[i]);
        m_texts.Add(t);
    }
    for (int i = 0; i < other->m_vars.GetSize(); ++i) {
        auto* v = new CVor_Variable;
        v->set(other->m_vars[i]);
        m_vars.Add(v);
    }
    for (int i = 0; i < other->m_lines.GetSize(); ++i) {
        auto* l = new CVor_Line;
        l->set(other->m_lines[i]);
        m_lines.Add(l);
    }
    for (int i = 0; i < other->m_arcs.GetSize(); ++i) {
        auto* a = new CVor_Arc;
        a->set(other->m_arcs[i]);
        m_arcs.Add(a);
    }
    for (int i = 0; i < other->m_circles.GetSize(); ++i) {
        auto* c = new CVor_Circle;
        c->set(other->m_circles[i]);
        m_circles.Add(c);
    }
}

namespace {

// Has to pass before any element is compared, since the later loops use the size of one model to
// index the arrays of both.
bool sameCounts(CVor_ShapeModel* a, CVor_ShapeModel* b)
{
    return a->m_lines.GetSize() == b->m_lines.GetSize() && a->m_arcs.GetSize() == b->m_arcs.GetSize()
        && a->m_circles.GetSize() == b->m_circles.GetSize() && a->m_sides.GetSize() == b->m_sides.GetSize()
        && a->m_texts.GetSize() == b->m_texts.GetSize() && a->m_vars.GetSize() == b->m_vars.GetSize()
        && a->m_multiVal == b->m_multiVal;
}

// Colour is left out of the comparison. withMid is false for curves whose m_mid has no bearing on
// the form, such as lines and circles.
bool sameCurve(const CVor_Curve* a, const CVor_Curve* b, bool withMid)
{
    return a->m_type == b->m_type && a->m_lineWidth == b->m_lineWidth && a->m_lineStyle == b->m_lineStyle
        && a->m_start == b->m_start && a->m_end == b->m_end && (!withMid || a->m_mid == b->m_mid);
}

bool sameText(const CVor_String* a, const CVor_String* b)
{
    return a->m_point == b->m_point && a->m_text == b->m_text && a->m_txtHigh == b->m_txtHigh
        && a->m_angle == b->m_angle && a->m_align == b->m_align;
}

// Compares name, position, layout, unit and type. The variable's formula is not compared.
bool sameVar(const CVor_Variable* a, const CVor_Variable* b)
{
    return sameText(a, b) && a->m_varUnit == b->m_varUnit && a->m_varType == b->m_varType;
}

// A connect mark is identified by its kind and text, any other side by its angle and length
// formulas.
bool sameSideFormulas(const CVor_Side* a, const CVor_Side* b)
{
    if (a->m_type != b->m_type)
        return false;
    if (a->isConnect())
        return a->m_markKind == b->m_markKind && a->m_markText == b->m_markText;
    return a->m_angleFormula == b->m_angleFormula && a->m_lengthFormula == b->m_lengthFormula;
}

bool textsAndVars(CVor_ShapeModel* a, CVor_ShapeModel* b)
{
    for (int i = 0; i < a->m_texts.GetSize(); ++i)
        if (!sameText(a->m_texts[i], b->m_texts[i]))
            return false;
    // The first variable (a record's diameter) is not compared.
    for (int i = 1; i < a->m_vars.GetSize(); ++i)
        if (!sameVar(a->m_vars[i], b->m_vars[i]))
            return false;
    return true;
}

} // namespace

// The strict comparison: line widths and styles count too. Objects are matched by index, so the
// same objects added in another order are not the same shape.
int CVor_ShapeModel::isSame(CVor_ShapeModel* other)
{
    if (!other || !sameCounts(this, other))
        return 0;
    for (int i = 0; i < m_lines.GetSize(); ++i)
        if (!sameCurve(m_lines[i], other->m_lines[i], false))
            return 0;
    for (int i = 0; i < m_arcs.GetSize(); ++i)
        if (!sameCurve(m_arcs[i], other->m_arcs[i], true))
            return 0;
    for (int i = 0; i < m_circles.GetSize(); ++i)
        if (!sameCurve(m_circles[i], other->m_circles[i], false))
            return 0;
    if (!textsAndVars(this, other))
        return 0;
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        const CVor_Side* a = m_sides[i];
        const CVor_Side* b = other->m_sides[i];
        if (!sameSideFormulas(a, b) || !sameCurve(a, b, a->m_type != VOR_CURVE_LINE))
            return 0;
    }
    return 1;
}

// The looser comparison, which ignores line width and style. Two shapes that differ only in a
// width of 1 against 3 give 0 from isSame and 1 here. Side types and formulas still have to agree.
int CVor_ShapeModel::CompareShape(CVor_ShapeModel* other)
{
    if (!other || !sameCounts(this, other))
        return 0;
    auto ends = [](const CVor_Curve* a, const CVor_Curve* b) { return a->m_start == b->m_start && a->m_end == b->m_end; };
    for (int i = 0; i < m_lines.GetSize(); ++i)
        if (!ends(m_lines[i], other->m_lines[i]))
            return 0;
    for (int i = 0; i < m_arcs.GetSize(); ++i)
        if (!ends(m_arcs[i], other->m_arcs[i]) || m_arcs[i]->m_mid != other->m_arcs[i]->m_mid)
            return 0;
    for (int i = 0; i < m_circles.GetSize(); ++i)
        if (!ends(m_circles[i], other->m_circles[i]))
            return 0;
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        const CVor_Side* a = m_sides[i];
        const CVor_Side* b = other->m_sides[i];
        if (!ends(a, b) || (a->m_type == VOR_CURVE_ARC && a->m_mid != b->m_mid) || !sameSideFormulas(a, b))
            return 0;
    }
    return textsAndVars(this, other) ? 1 : 0;
}

// --- Mirroring and drawing -------------------------------------------------------------------------

void CVor_ShapeModel::Mirror(unsigned int flags)
{
    // Replaces all the flags and leaves the stored coordinates alone. Mirroring happens only while
    // drawing, so it can be undone without rounding loss.
    m_mirror = flags;
}

void CVor_ShapeModel::MirrorHor()
{
    // Toggles bit 1, keeps bit 2 and clears any other bit. Flags of 3 become 2, and a second call
    // brings back 3.
    Mirror(((m_mirror & 1) ^ 1) | (m_mirror & 2));
}

void CVor_ShapeModel::MirrorVer()
{
    // The counterpart for bit 2: flags of 1 become 3, then 1 again.
    Mirror((m_mirror & 1) | ((m_mirror & 2) ^ 2));
}

// Gives plane units per unit of the rectangle. A plane 600 wide and 400 high in a 200 by 200
// rectangle gives 3 across and 2 down. The larger, 3, is used for both directions, so the whole
// plane fits and keeps its proportions. Without a rectangle the scale is 1.
double CVor_ShapeModel::getDrawScale(CRect* rect)
{
    if (!rect)
        return 1.0;
    const int h = rect->bottom - rect->top, w = rect->right - rect->left;
    const double sy = h != 0 ? double(m_rectH) / h : 1.0;
    const double sx = w != 0 ? double(m_rectW) / w : 1.0;
    const double s = std::max(sx, sy);
    // An empty plane or a reversed rectangle would give a scale nothing can be divided by.
    return s > 0 ? s : 1.0;
}

void CVor_ShapeModel::Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                           int ox, int oy, unsigned int, CRect* rect, int showName, int showValue, double penFactor,
                           int sideStyle)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    // A negative factor asks for the model's own pen factor.
    if (penFactor < 0)
        penFactor = m_penFactor;
    const double s = getDrawScale(rect);
    const unsigned mirror = m_mirror;
    const CPoint centre = mirrorCentre();
    // Sides are drawn whatever the show flags say; m_showLine controls lines, arcs and circles,
    // and m_showVar controls variables and texts. Later groups are painted over earlier ones, so
    // the labels end up on top.
    for (int i = 0; i < m_sides.GetSize(); ++i)
        m_sides[i]->draw(dc, s, ox, oy, sideColour, mirror, centre, penFactor, sideStyle);
    if (m_showLine) {
        for (int i = 0; i < m_lines.GetSize(); ++i) {
            // In transparent mode the gaps of a dashed pen are not filled with the background
            // colour. The old mode is put back after each line.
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
        for (int i = 0; i < m_vars.GetSize(); ++i)
            if (m_vars[i]->m_varType != VOR_VAR_EDITABLE)
                m_vars[i]->draw(dc, COLORREF(textColour), s, ox, oy, showName, showValue, mirror, centre);
        for (int i = 0; i < m_texts.GetSize(); ++i)
            m_texts[i]->draw(dc, textColour, s, ox, oy, mirror, centre, penFactor);
    }
    dc->RestoreDC(saved);
}

// Works like Draw, but takes no colours, and the mirror flags come from the argument, so the
// model's own m_mirror has no effect here.
void CVor_ShapeModel::Draw2(int, CDC* dc, int ox, int oy, unsigned int mirror, CRect* rect, int showName,
                            int showValue, double penFactor, int sideStyle)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    if (penFactor < 0)
        penFactor = m_penFactor;
    const double s = getDrawScale(rect);
    const CPoint centre = mirrorCentre();
    for (int i = 0; i < m_sides.GetSize(); ++i)
        m_sides[i]->draw2(dc, s, ox, oy, mirror, centre, penFactor, sideStyle);
    if (m_showLine) {
        for (int i = 0; i < m_lines.GetSize(); ++i) {
            const int oldBk = dc->SetBkMode(TRANSPARENT);
            m_lines[i]->draw2(dc, s, ox, oy, mirror, centre, penFactor);
            dc->SetBkMode(oldBk);
        }
        for (int i = 0; i < m_arcs.GetSize(); ++i)
            m_arcs[i]->draw2(dc, s, ox, oy, mirror, centre, penFactor);
        for (int i = 0; i < m_circles.GetSize(); ++i)
            m_circles[i]->draw2(dc, s, ox, oy, mirror, centre, penFactor);
    }
    if (m_showVar) {
        for (int i = 0; i < m_vars.GetSize(); ++i)
            if (m_vars[i]->m_varType != VOR_VAR_EDITABLE)
                m_vars[i]->draw(false, dc, s, ox, oy, showName, showValue, mirror, centre);
        for (int i = 0; i < m_texts.GetSize(); ++i)
            m_texts[i]->draw(dc, s, ox, oy, mirror, centre, penFactor);
    }
    dc->RestoreDC(saved);
}

// --- Stored form -----------------------------------------------------------------------------------

namespace {

// Smallest stored sizes, so that a count is checked against the bytes left before anything is made.
constexpr ULONGLONG kMinCurveBytes = 4 * 5 + 3 * 16;             // version 1 curve
// These minimums must not exceed what the smallest stored object really takes, or valid data would
// be refused. They have to be checked again whenever a stored layout changes.
constexpr ULONGLONG kMinTextBytes = 4 + 16 + 4 * 4 + 2;          // version 1 text
constexpr ULONGLONG kMinVariableBytes = 4 + 16 + 4 * 3 + 24 + 8 + 3; // version 1 variable
constexpr ULONGLONG kMinSideBytes = kMinCurveBytes + 4 + 8 + 4 + 4 + 2;

template <class T, class ARRAY>
void storeArray(CArchive& ar, ARRAY& array)
{
    ar << int(array.GetSize());
    for (int i = 0; i < array.GetSize(); ++i)
        array[i]->Serialize(ar);
}

// Appends to the array without clearing it. Objects already read stay in the array if a later one
// fails, and the model frees them as usual.
template <class T, class ARRAY>
void loadArray(CArchive& ar, ARRAY& array, ULONGLONG minBytes)
{
    int count = 0;
    ar >> count;
    // A negative count must be caught before the cast below, which would turn -1 into the largest
    // unsigned value.
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar.CheckCount(ULONGLONG(count), minBytes);
    for (int i = 0; i < count; ++i) {
        // If Serialize throws, the unique_ptr frees the half-read object; the array takes
        // ownership only after a complete read.
        auto obj = std::make_unique<T>();
        obj->Serialize(ar);
        array.Add(obj.release());
    }
}

} // namespace

// Both branches must handle the same fields in the same order. The pen factor and the show flags
// are not stored, so loading leaves them as they were. Apart from the variables, loaded objects
// are added to those already held, so loading should start from a cleared model.
void CVor_ShapeModel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << m_rectH << m_rectW << m_reserved << UINT(m_mirror);
        storeArray<CVor_Line>(ar, m_lines);
        storeArray<CVor_Arc>(ar, m_arcs);
        storeArray<CVor_Circle>(ar, m_circles);
        storeArray<CVor_Text>(ar, m_texts);
        storeArray<CVor_Variable>(ar, m_vars);
        storeArray<CVor_Side>(ar, m_sides);
        ar << m_multiVal;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 1, 1);
        UINT mirror = 0;
        ar >> m_rectH >> m_rectW >> m_reserved >> mirror;
        m_mirror = mirror;
        // The borrowed list may point at variables that are deleted further down, so it is emptied
        // first.
        m_objList.RemoveAll();
        loadArray<CVor_Line>(ar, m_lines, kMinCurveBytes);
        loadArray<CVor_Arc>(ar, m_arcs, kMinCurveBytes);
        loadArray<CVor_Circle>(ar, m_circles, kMinCurveBytes);
        loadArray<CVor_Text>(ar, m_texts, kMinTextBytes);
        deleteAll(m_vars); // the stored variables replace those held
        loadArray<CVor_Variable>(ar, m_vars, kMinVariableBytes);
        loadArray<CVor_Side>(ar, m_sides, kMinSideBytes);
        ar >> m_multiVal;
    }
}
