/*
 * Holds the drawing logic behind the shape editor: grid and snapping, arc geometry, undo history,
 * selection and the storing of finished shapes. Points pass through three systems: client pixels,
 * canvas units at 254 to the inch, and model units, which are canvas units divided by m_dZoom. A
 * store method converts its points to model units, adds to the record and then saves an undo
 * state, so the saved copy includes the new shape. The selection holds plain pointers into the
 * record, so it is cleared before the record is exchanged or restored from history.
 */
#include "drawcanvas.h"

#include "drawobject.h"
#include "variable.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned long kWhite = 0xFFFFFF;

int roundHalf(double v)
{
    return int(std::floor(v + 0.5));
}

// The index among 1..count-1 nearest to v / step; of two equally near the lower.
int nearestIndex(int v, int step, int count)
{
    // std::clamp is undefined when its lower bound exceeds the upper, as 1 and count - 1 would
    // here.
    if (count < 2)
        return 1;
    // Floor division, then the upper neighbour only when strictly nearer.
    int i = v >= 0 ? v / step : -((-v + step - 1) / step);
    // With step 20, v = 30 leaves a remainder of 10, and 20 > 20 fails, so it stays at index 1; v
    // = 31 moves on to 2.
    if (2 * (v - i * step) > step)
        ++i;
    return std::clamp(i, 1, count - 1);
}
} // namespace

// --- Grid -----------------------------------------------------------------------------------------

CVor_GridLayout Kurvel_GridLayout(int width, int height)
{
    CVor_GridLayout g;
    if (height <= 0 || width <= 0)
        return g;
    // The step is at least 20, since the height is shared among height / 20 rows: 59 gives 2 rows
    // of step 29. A height below 20 gives no rows, and returning there avoids a division by zero.
    g.rows = height / 20;
    if (g.rows == 0)
        return g;
    g.step = height / g.rows;
    g.columns = width / g.step;
    g.band = g.columns / 5;
    return g;
}

// Interior crossings only, column by column: 4 columns and 3 rows give 3 * 2 = 6 points. This
// order decides which point wins a tie in Kurvel_SnapWalk.
std::vector<CPoint> Kurvel_GridPoints(const CVor_GridLayout& g)
{
    std::vector<CPoint> points;
    if (g.rows == 0)
        return points;
    points.reserve(size_t(g.pointCount()));
    for (int i = 1; i < g.columns; ++i)
        for (int j = 1; j < g.rows; ++j)
            points.emplace_back(i * g.step, j * g.step);
    return points;
}

CPoint Kurvel_SnapWalk(const std::vector<CPoint>& points, CPoint p)
{
    double best = 10000000.0;
    CPoint result = p;
    for (const CPoint& q : points) {
        const double dx = double(q.x) - p.x;
        const double dy = double(q.y) - p.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first of equally near points. Coordinates are integers,
        // so a distance below 1 means an exact hit and the search can stop.
        if (d < best) {
            best = d;
            result = q;
            if (d < 1.0)
                break;
        }
    }
    return result;
}

// Computes per axis what Kurvel_SnapWalk finds by searching the points of the same grid, including
// the lower column and row on ties and the distance limit beyond which p is returned unchanged.
CPoint Kurvel_SnapNearest(const CVor_GridLayout& g, CPoint p)
{
    if (g.pointCount() == 0)
        return p;
    const CPoint q(nearestIndex(p.x, g.step, g.columns) * g.step, nearestIndex(p.y, g.step, g.rows) * g.step);
    const double dx = double(q.x) - p.x;
    const double dy = double(q.y) - p.y;
    if (std::sqrt(dx * dx + dy * dy) >= 10000000.0)
        return p;
    return q;
}

// Keeps the proportions of width to height and centres the result: a square shape in a 400 by 200
// area at the origin becomes (100, 0, 300, 200). Both sides are set off by half the size, so an
// odd width or height comes out one smaller.
CRect Kurvel_FitRect(const CRect& available, int width, int height)
{
    if (width <= 0 || height <= 0)
        return CRect(0, 0, 0, 0);
    const double e = double(width) / height;
    const int aw = available.Width();
    const int ah = available.Height();
    int w, h;
    // A shape relatively wider than the area is limited by the width, otherwise by the height.
    // Testing ah first keeps the ratio from dividing by zero.
    if (ah > 0 && e > double(aw) / ah) {
        w = aw;
        h = int(aw / e);
    } else if (ah <= 0) {
        w = aw;
        h = int(aw / e);
    } else {
        h = ah;
        w = int(ah * e);
    }
    const int cx = (available.left + available.right) / 2;
    const int cy = (available.top + available.bottom) / 2;
    return CRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

// --- Arcs and circles -------------------------------------------------------------------------------

bool Kurvel_ArcThrough(CPoint a, CPoint b, CPoint c, CPoint& centre, int& radius, bool& ccw)
{
    if (a == b || a == c)
        return false;
    // The through point may not lie farther from the chord's midpoint than the ends do.
    CPoint mid((a.x + c.x) / 2, (a.y + c.y) / 2);
    if (getDist(&b, &mid) > getDist(&a, &mid))
        return false;
    const double sAB = getSlope(&a, &b);
    const double sAC = getSlope(&a, &c);
    if (std::fabs(sAB - sAC) < 0.01)
        return false;
    const bool abAxis = a.x == b.x || a.y == b.y;
    const bool acAxis = a.x == c.x || a.y == c.y;
    // Catches steep lines that are nearly parallel although their slopes differ widely: slopes 200
    // and 100 have bisector slopes only 0.005 apart. Axis-parallel chords are left out because the
    // reciprocal of a zero slope would be needed.
    if (!abAxis && !acAxis && std::fabs(-1.0 / sAC - -1.0 / sAB) < 0.01)
        return false;
    // The perpendicular bisectors of ab and ac: (b - a) . x = (|b|^2 - |a|^2) / 2, and so for c.
    const double x1 = double(b.x) - a.x, y1 = double(b.y) - a.y;
    const double x2 = double(c.x) - a.x, y2 = double(c.y) - a.y;
    const double r1 = (double(b.x) * b.x + double(b.y) * b.y - double(a.x) * a.x - double(a.y) * a.y) / 2.0;
    const double r2 = (double(c.x) * c.x + double(c.y) * c.y - double(a.x) * a.x - double(a.y) * a.y) / 2.0;
    // Cramer's rule on the two bisector equations. For a (0,0), b (10,10) and c (20,0), r1 is 100,
    // r2 is 200 and det is -200, which gives the centre (10, 0) and radius 10.
    const double det = x1 * y2 - x2 * y1;
    if (det == 0)
        return false;
    const double cx = (r1 * y2 - r2 * y1) / det;
    const double cy = (x1 * r2 - x2 * r1) / det;
    centre = CPoint(int(cx), int(cy));
    // Measured from the unrounded centre, so the truncation of centre does not add to the error of
    // the radius.
    radius = int(std::sqrt((cx - a.x) * (cx - a.x) + (cy - a.y) * (cy - a.y)));
    const double alpha = getAngle(&a, &c);
    const double beta = getAngle(&a, &b);
    const double t = std::fabs(beta - alpha);
    // True when the shorter turn from the direction of c to that of b increases the angle. A
    // difference above pi means the angles lie on either side of the wrap: alpha 6.2 and beta 0.1
    // still count as ccw.
    ccw = (alpha < beta && t < VOR_PI) || (alpha > beta && t > VOR_PI);
    return true;
}

int Kurvel_CircleRadius(CPoint centre, CPoint p)
{
    const double dx = double(p.x) - centre.x;
    const double dy = double(p.y) - centre.y;
    return int(std::sqrt(dx * dx + dy * dy));
}

// --- Undo -----------------------------------------------------------------------------------------

CVor_ModelRecordUndo::CVor_ModelRecordUndo() = default;
CVor_ModelRecordUndo::~CVor_ModelRecordUndo() = default;

// Stores a copy, so later edits of record do not alter history. The front of m_undo is the current
// state, hence one entry more than kDepth. The redo list is left alone, which redoRecord depends
// on.
void CVor_ModelRecordUndo::push(CVor_ModelRecord* record)
{
    auto copy = std::make_unique<CVor_ModelRecord>();
    copy->set(record);
    m_undo.push_front(std::move(copy));
    while (int(m_undo.size()) > kDepth + 1)
        m_undo.pop_back();
}

void CVor_ModelRecordUndo::resetUndo(CVor_ModelRecord* record)
{
    m_undo.clear();
    m_redo.clear();
    if (record)
        push(record);
}

// Call after a change, not before it. A new change makes the undone states unreachable, so they
// are dropped.
void CVor_ModelRecordUndo::saveState(CVor_ModelRecord* record)
{
    if (!record)
        return;
    push(record);
    m_redo.clear();
}

// With states C, B, A in m_undo, C moves to the redo list and the record is set from B, which
// stays in front as the current state.
bool CVor_ModelRecordUndo::undoRecord(CVor_ModelRecord* record)
{
    if (!record || !canUndo())
        return false;
    m_redo.push_front(std::move(m_undo.front()));
    m_undo.pop_front();
    record->set(m_undo.front().get());
    return true;
}

bool CVor_ModelRecordUndo::redoRecord(CVor_ModelRecord* record)
{
    if (!record || !canRedo())
        return false;
    std::unique_ptr<CVor_ModelRecord> next = std::move(m_redo.front());
    m_redo.pop_front();
    push(next.get());
    record->set(next.get());
    return true;
}

// --- Canvas ---------------------------------------------------------------------------------------

CVor_DrawCanvas::CVor_DrawCanvas() = default;

CVor_DrawCanvas::~CVor_DrawCanvas()
{
    clearSelection();
}

// The old selection is cleared first because that writes to its objects, which must therefore
// still exist at this point. The record itself is not owned, and its initial state becomes the
// base of the undo history.
void CVor_DrawCanvas::setRecord(CVor_ModelRecord* record)
{
    clearSelection();
    m_pRecord = record;
    resetUndo(record);
}

// Values that are not positive fall back to 96, since both conversions rely on a usable
// resolution. The grid follows at the next setClientSize.
void CVor_DrawCanvas::setDpi(int x, int y)
{
    m_dpiX = x > 0 ? x : 96;
    m_dpiY = y > 0 ? y : 96;
}

void CVor_DrawCanvas::setClientSize(int width, int height)
{
    const CPoint size = toCanvas(CPoint(width, height));
    m_canvasSize = CSize(size.x, size.y);
    m_grid = Kurvel_GridLayout(size.x, size.y);
    m_gridPoints = Kurvel_GridPoints(m_grid);
}

// At 96 dpi, 96 pixels become 254 units. Pixel 10 becomes 26, and toClient brings 26 back to 10.
CPoint CVor_DrawCanvas::toCanvas(CPoint client) const
{
    return CPoint(roundHalf(client.x * 254.0 / m_dpiX), roundHalf(client.y * 254.0 / m_dpiY));
}

CPoint CVor_DrawCanvas::toClient(CPoint canvas) const
{
    return CPoint(roundHalf(canvas.x * double(m_dpiX) / 254.0), roundHalf(canvas.y * double(m_dpiY) / 254.0));
}

CPoint CVor_DrawCanvas::modelRound(CPoint c) const
{
    return CPoint(int(c.x / m_dZoom + 0.5), int(c.y / m_dZoom + 0.5));
}

// The store methods use this one and not modelRound: at zoom 2, canvas 7 is stored as 3, where
// rounding would give 4.
CPoint CVor_DrawCanvas::modelTrunc(CPoint c) const
{
    return CPoint(int(c.x / m_dZoom), int(c.y / m_dZoom));
}

CPoint CVor_DrawCanvas::modelToCanvas(CPoint m) const
{
    return CPoint(int(m.x * m_dZoom + 0.5), int(m.y * m_dZoom + 0.5));
}

// Takes and returns client pixels, but sets the zoom in canvas units per model unit: a fitted
// width of 480 pixels at 96 dpi is 1270 units, so a model width of 1000 gives 1.27. Without a
// usable record the zoom keeps its value.
CRect CVor_DrawCanvas::fitToCanvas(const CRect& available)
{
    if (!m_pRecord || m_pRecord->m_rectW <= 0 || m_pRecord->m_rectH <= 0)
        return CRect(0, 0, 0, 0);
    const CRect r = Kurvel_FitRect(available, m_pRecord->m_rectW, m_pRecord->m_rectH);
    m_dZoom = (r.Width() * 254.0 / m_dpiX) / m_pRecord->m_rectW;
    if (m_dZoom <= 0)
        m_dZoom = 1.0;
    return r;
}

CPoint CVor_DrawCanvas::snapToGrid(CPoint canvas) const
{
    if (!m_bSnap)
        return canvas;
    return Kurvel_SnapNearest(m_grid, canvas);
}

bool CVor_DrawCanvas::isSelected(CVor_DrawObject* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

// An object has status 1 while it is in m_selection, and the two are changed together. A null
// object without add simply clears the selection.
void CVor_DrawCanvas::selectObject(CVor_DrawObject* object, bool add)
{
    if (!add)
        clearSelection();
    if (!object || isSelected(object))
        return;
    m_selection.push_back(object);
    object->setStatus(1);
}

void CVor_DrawCanvas::clearSelection()
{
    for (CVor_DrawObject* o : m_selection)
        o->setStatus(0);
    m_selection.clear();
}

void CVor_DrawCanvas::selectInRect(const CRect& modelRect, bool add)
{
    if (!add)
        clearSelection();
    if (!m_pRecord)
        return;
    CVor_DrawObjList* list = m_pRecord->getShapeList();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CVor_DrawObject* o = list->GetNext(pos);
        // Passes true because false would drop the objects found earlier in the loop.
        if (o && o->Intersects(modelRect))
            selectObject(o, true);
    }
}

void CVor_DrawCanvas::deleteSelection()
{
    if (!m_pRecord || m_nTool != 0)
        return;
    // Emptying m_selection before the deletions leaves no pointers to deleted objects in it.
    std::vector<CVor_DrawObject*> doomed;
    doomed.swap(m_selection);
    for (CVor_DrawObject* o : doomed)
        m_pRecord->deleteObject(o);
    saveState(m_pRecord);
}

// Saves no undo state, so a drag can call it repeatedly; whoever ends the move has to save if it
// is to be undone.
void CVor_DrawCanvas::moveSelection(CPoint delta)
{
    for (CVor_DrawObject* o : m_selection)
        o->Move(delta);
}

// Changes all selected objects and then saves once, so a single undo reverts the whole group.
template <class F>
void CVor_DrawCanvas::applyToSelection(F f)
{
    if (!canApply())
        return;
    for (CVor_DrawObject* o : m_selection)
        f(o);
    saveState(m_pRecord);
}

void CVor_DrawCanvas::applyLineStyle()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setLineStyle(unsigned(m_nLineStyle)); });
}

void CVor_DrawCanvas::applyLineWidth()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setLineWidth(unsigned(m_nLineWidth)); });
}

void CVor_DrawCanvas::applyTextAlign()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setTxtAlign(unsigned(m_nTextAlign)); });
}

void CVor_DrawCanvas::applyTextHeight()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setTxtHigh(m_nTextHeight * 10); });
}

void CVor_DrawCanvas::applyVarType()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setVarType(m_nVarType == 0 ? 2u : 3u); });
}

void CVor_DrawCanvas::applyVarUnit()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setVarUnit(unsigned(m_nVarUnit)); });
}

// The setting is inverted on the way to the object: 0 becomes 1, and other values become 0.
// storeText does the same for settings 0 and 1.
void CVor_DrawCanvas::applyVarPrint()
{
    applyToSelection([this](CVor_DrawObject* o) { o->setVarPrint(m_nVarPrint == 0 ? 1 : 0); });
}

void CVor_DrawCanvas::storeLine(CPoint p1, CPoint p2)
{
    if (!m_pRecord)
        return;
    const CPoint a = modelTrunc(p1), b = modelTrunc(p2);
    if (m_nLineType == 1) {
        m_pRecord->AddLine(a.x, a.y, b.x, b.y, m_nLineWidth, m_nLineStyle, kWhite);
    } else {
        m_pRecord->AddLSide(a.x, a.y, b.x, b.y, m_nLineWidth, m_nLineStyle, kWhite);
        notifyStructure();
    }
    saveState(m_pRecord);
}

// The through point comes last here, while Kurvel_ArcThrough takes it in the middle.
void CVor_DrawCanvas::storeArc(CPoint start, CPoint end, CPoint through)
{
    if (!m_pRecord)
        return;
    const CPoint a = modelTrunc(start), b = modelTrunc(end), c = modelTrunc(through);
    if (m_nLineType == 1)
        m_pRecord->AddArc(a.x, a.y, b.x, b.y, c.x, c.y, m_nLineWidth, m_nLineStyle, kWhite);
    else
        m_pRecord->AddArcSide(a.x, a.y, b.x, b.y, c.x, c.y, m_nLineWidth, m_nLineStyle, kWhite);
    saveState(m_pRecord);
}

void CVor_DrawCanvas::storeCircle(CPoint centre, CPoint onCircle)
{
    if (!m_pRecord)
        return;
    const CPoint c = modelTrunc(centre), p = modelTrunc(onCircle);
    // The radius is measured between the already truncated points, so it is in model units and
    // matches the stored centre.
    m_pRecord->AddCircle(c.x, c.y, Kurvel_CircleRadius(c, p), m_nLineWidth, m_nLineStyle, kWhite);
    saveState(m_pRecord);
}

void CVor_DrawCanvas::storeJoint(CPoint point)
{
    if (!m_pRecord)
        return;
    const CPoint p = modelTrunc(point);
    m_pRecord->AddConnect(8, p.x, p.y, "1");
    notifyStructure();
    saveState(m_pRecord);
}

// Unlike the other store methods it takes client pixels, hence the extra toCanvas. Tool 6 adds
// plain text and tool 5 a variable; other tools store nothing. The repaint also follows a
// cancelled or empty entry.
void CVor_DrawCanvas::storeText(const CString& text, CPoint at, bool cancelled)
{
    if (m_pRecord && !cancelled && !text.IsEmpty()) {
        const CPoint p = modelTrunc(toCanvas(at));
        const int print = m_nVarPrint == 1 ? 0 : 1;
        if (m_nTool == 6) {
            m_pRecord->AddText(text, p.x, p.y, m_nTextHeight * 10, m_nTextAlign, m_nTextAngle, kWhite, print);
            saveState(m_pRecord);
        } else if (m_nTool == 5) {
            CVor_Variable v;
            v.m_text = text;
            v.m_point.set(p.x, p.y);
            v.m_txtHigh = m_nTextHeight * 10;
            v.m_angle = m_nTextAngle;
            v.m_align = unsigned(m_nTextAlign);
            v.m_varUnit = unsigned(m_nVarUnit);
            v.m_print = print;
            v.m_varType = m_nVarType == 0 ? VOR_VAR_EDITABLE : VOR_VAR_TEXT;
            m_pRecord->AddVar(&v);
            notifyStructure();
            saveState(m_pRecord);
        }
    }
    repaint();
}

// Restoring rewrites the record's contents, so selected pointers must not be kept across it. The
// selection is cleared even when there is nothing to undo.
bool CVor_DrawCanvas::undo()
{
    clearSelection();
    return undoRecord(m_pRecord);
}

bool CVor_DrawCanvas::redo()
{
    clearSelection();
    return redoRecord(m_pRecord);
}
