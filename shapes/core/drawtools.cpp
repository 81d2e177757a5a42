/*
 * Turns presses, moves and releases into figures that the canvas stores. press() begins a figure
 * or, while one is in progress, takes its next step; move() updates the end point; a further press
 * or the loss of the mouse stores the result. The tool number lives in the canvas, while the
 * progress flags and points live here and have to agree with it, so tools are changed through
 * setTool(). preview() only reads this state and can be called at any repaint.
 */
#include "drawtools.h"

#include "side.h"

CVor_DrawTools::CVor_DrawTools(CVor_DrawCanvas* canvas) : m_canvas(canvas) {}

// Nothing is stored here, so a figure in progress is lost. The points keep their old values, which
// is harmless because the next press sets them before its tool uses them.
void CVor_DrawTools::setTool(int n)
{
    m_running = m_polyActive = m_polyLooping = m_rubber = false;
    m_selectMode = ModeNone;
    m_canvas->m_nTool = n;
}

CPoint CVor_DrawTools::snapped(CPoint client) const
{
    return m_canvas->snapToGrid(m_canvas->toCanvas(client));
}

// Lets an arc or a polyline go on from the end of the last side, converted from model to canvas
// units. When has comes back false, the returned point means nothing and must not be used.
CPoint CVor_DrawTools::lastSideEnd(bool& has) const
{
    CVor_ModelRecord* r = m_canvas->m_pRecord;
    has = m_canvas->m_nLineType == 0 && r && r->getSideArraySize() > 0;
    if (!has)
        return CPoint();
    return m_canvas->modelToCanvas(r->m_sides[r->getSideArraySize() - 1]->getEnd());
}

// A polyline that was pressed but not yet moved does not count here, since m_polyLooping is set by
// the first move.
bool CVor_DrawTools::capturing() const
{
    return m_running || m_polyLooping || m_selectMode != ModeNone;
}

void CVor_DrawTools::finishFigure(bool stored)
{
    (void)stored;
    m_running = false;
    m_rubber = false;
    m_canvas->repaint();
}

// The arc is stored only if a move after fixing the through point formed one. Otherwise the figure
// ends with nothing stored.
void CVor_DrawTools::finishArc()
{
    if (m_through != m_start && m_arcFormed)
        m_canvas->storeArc(m_start, m_end, m_through);
    finishFigure(true);
}

void CVor_DrawTools::press(CPoint client, unsigned flags)
{
    const int t = tool();
    const bool drawing = t >= 1 && t <= 4;
    if (drawing && (m_canvas->m_canvasSize.cx <= 0 || m_canvas->m_canvasSize.cy <= 0))
        return;
    // A press inside a running figure belongs to it.
    if (m_running) {
        const CPoint s = snapped(client);
        if (t == 1) {
            m_end = s;
            m_canvas->storeLine(m_start, m_end);
            finishFigure(true);
        } else if (t == 2) {
            // An m_through equal to m_start means that the through point has not been chosen yet.
            // This press then fixes it, provided a move has taken m_end away from the start; the
            // press after that finishes the arc.
            if (m_through == m_start) {
                // The last moved position becomes the through point.
                if (m_end != m_start) {
                    m_through = m_end;
                    m_rubber = false;
                    m_arcFormed = false;
                }
            } else {
                finishArc();
            }
        } else if (t == 3) {
            m_canvas->storeCircle(m_centre, m_end);
            finishFigure(true);
        }
        return;
    }
    // Each further press stores one segment and makes its end the start of the next. Before the
    // first move m_polyLooping is still false, so a second press there starts the chain afresh
    // instead.
    if (t == 4 && m_polyLooping) {
        m_rubber = false;
        m_end = snapped(client);
        m_canvas->storeLine(m_start, m_end);
        m_canvas->notifyStructure();
        m_canvas->repaint();
        m_start = m_end;
        return;
    }

    m_flags = flags;
    if (t != 0) {
        m_pressPx = m_lastPx = client;
    }
    switch (t) {
    case 0: {
        const CPoint c = m_canvas->toCanvas(client);
        const bool shift = flags & VOR_MK_SHIFT;
        m_selectMode = ModeNone;
        m_moved = false;
        // With something selected and no Shift, the press starts a move wherever it lands, without
        // a hit test. The selection is emptied by cancel().
        if (m_canvas->m_selection.empty() || shift) {
            CVor_DrawObject* hit = m_canvas->m_pRecord ? m_canvas->m_pRecord->HitTest(m_canvas->modelRound(c)) : nullptr;
            if (hit) {
                m_selectMode = ModeMove;
                m_canvas->selectObject(hit, shift);
            } else {
                if (!shift)
                    m_canvas->clearSelection();
                m_selectMode = ModeRubber;
            }
        } else {
            m_selectMode = ModeMove;
        }
        m_canvas->repaint();
        m_lastCanvas = c;
        m_pressPx = m_lastPx = client;
        break;
    }
    case 1:
        m_start = m_end = snapped(client);
        m_running = true;
        m_rubber = false;
        break;
    case 2: {
        m_start = m_end = m_through = snapped(client);
        bool has = false;
        const CPoint e = lastSideEnd(has);
        // Only start and end jump to the last side. The pressed point stays in m_through, so
        // unless it coincides with that start, the arc already has its through point and needs
        // just its end.
        if (has)
            m_start = m_end = e;
        m_arcFormed = false;
        m_rubber = false;
        m_running = true;
        break;
    }
    case 3:
        m_centre = m_end = m_canvas->toCanvas(client);
        m_radius = 0;
        m_rubber = false;
        m_running = true;
        break;
    case 4: {
        m_start = m_end = snapped(client);
        bool has = false;
        const CPoint e = lastSideEnd(has);
        if (has)
            m_start = m_end = e;
        m_polyActive = true;
        m_polyLooping = false;
        m_rubber = false;
        break;
    }
    case 8:
        m_canvas->storeJoint(snapped(client));
        m_canvas->repaint();
        break;
    default:
        break;
    }
}

void CVor_DrawTools::move(CPoint client, unsigned flags)
{
    const int t = tool();
    if (m_running || (t == 4 && m_polyActive)) {
        const CPoint s = snapped(client);
        if (t == 4) {
            m_polyLooping = true;
            m_end = s;
            m_rubber = true;
        } else if (t == 1) {
            if (s != m_end) {
                m_end = s;
                m_rubber = true;
            }
        } else if (t == 2) {
            if (m_through == m_start) {
                m_end = s;
                m_rubber = true;
            } else if (s != m_end) {
                m_end = s;
                CPoint centre;
                int radius = 0;
                bool ccw = true;
                // If no arc can be formed, the previous centre and radius stay in place, but
                // m_arcFormed being false keeps preview() and finishArc() from using them.
                m_arcFormed = Kurvel_ArcThrough(m_start, m_through, m_end, centre, radius, ccw);
                if (m_arcFormed) {
                    m_centre = centre;
                    m_radius = radius;
                    m_ccw = ccw;
                }
            }
        } else if (t == 3) {
            if (s != m_end) {
                m_end = s;
                m_radius = Kurvel_CircleRadius(m_centre, m_end);
                m_rubber = true;
            }
        }
        m_canvas->repaint();
        return;
    }
    if (t != 0)
        return;
    if (m_selectMode == ModeRubber) {
        m_lastPx = client;
        m_canvas->repaint();
    } else if (m_selectMode == ModeMove) {
        const CPoint c = m_canvas->toCanvas(client);
        // Both positions are rounded before they are subtracted, so small steps add up without
        // drift. At zoom 3, canvas x running 0, 1, 2, 3 rounds to model 0, 0, 1, 1, a total move
        // of 1; rounding each step of a third by itself would never move anything.
        const CPoint from = m_canvas->modelRound(m_lastCanvas);
        const CPoint to = m_canvas->modelRound(c);
        const CPoint delta(to.x - from.x, to.y - from.y);
        if (delta.x || delta.y) {
            m_canvas->moveSelection(delta);
            m_moved = m_moved || !m_canvas->m_selection.empty();
        }
        m_lastCanvas = c;
        m_lastPx = client;
        if (!m_canvas->m_selection.empty() && (flags & VOR_MK_LBUTTON))
            m_canvas->repaint();
    }
}

void CVor_DrawTools::release(CPoint client, unsigned)
{
    if (tool() != 0 || m_selectMode == ModeNone)
        return;
    if (m_selectMode == ModeRubber) {
        // The corners are the press and the last move, not the release point. They are put in
        // order because the drag may run up or to the left.
        CRect r(m_pressPx.x, m_pressPx.y, m_lastPx.x, m_lastPx.y);
        r.NormalizeRect();
        const CPoint a = m_canvas->modelRound(m_canvas->toCanvas(CPoint(r.left, r.top)));
        const CPoint b = m_canvas->modelRound(m_canvas->toCanvas(CPoint(r.right, r.bottom)));
        // Adding suits both cases: without Shift, press() reaches rubber mode only with an empty
        // selection.
        m_canvas->selectInRect(CRect(a.x, a.y, b.x, b.y), true);
        m_canvas->repaint();
    } else if (m_moved && m_canvas->m_pRecord) {
        // A move is an edit like any other: it can be undone.
        m_canvas->saveState(m_canvas->m_pRecord);
    }
    m_selectMode = ModeNone;
    m_moved = false;
    if (client == m_pressPx)
        m_canvas->m_nTool = 0;
}

// The answer tells cancel() whether a figure was ended; if so, it leaves the selection alone.
// Polyline segments already stored stay in the record.
bool CVor_DrawTools::key(int key)
{
    if (key != 13 && key != 27 && key != 32)
        return false;
    if (m_running) {
        finishFigure(false);
        return true;
    }
    if (m_polyLooping) {
        m_polyLooping = m_polyActive = false;
        m_rubber = false;
        m_canvas->repaint();
        return true;
    }
    return false;
}

void CVor_DrawTools::cancel()
{
    if (key(27))
        return;
    if (tool() == 0) {
        m_selectMode = ModeNone;
        m_canvas->clearSelection();
        m_canvas->repaint();
    }
}

void CVor_DrawTools::captureLost()
{
    if (m_running) {
        const int t = tool();
        if (t == 1)
            m_canvas->storeLine(m_start, m_end);
        else if (t == 2)
            return finishArc();
        else if (t == 3)
            m_canvas->storeCircle(m_centre, m_end);
        finishFigure(true);
        return;
    }
    // m_polyActive stays set, so the next move with this tool resumes the chain from the same
    // start.
    if (m_polyLooping) {
        m_polyLooping = false;
        m_rubber = false;
        m_canvas->repaint();
    }
    // Ends the drag at its last known position: a rubber rectangle still selects, and a move still
    // gets its undo snapshot.
    if (m_selectMode != ModeNone)
        release(m_lastPx, 0);
}

CVor_ToolPreview CVor_DrawTools::preview() const
{
    CVor_ToolPreview p;
    const int t = tool();
    if (t == 0 && m_selectMode == ModeRubber) {
        p.kind = CVor_ToolPreview::FocusRect;
        p.a = m_pressPx;
        p.b = m_lastPx;
        return p;
    }
    // press() clears m_rubber when it fixes the through point of an arc, so that stage is let
    // through here without it.
    if (!m_rubber && !(t == 2 && m_running && m_through != m_start))
        return p;
    if ((t == 1 && m_running) || (t == 4 && m_polyLooping) || (t == 2 && m_running && m_through == m_start)) {
        p.kind = CVor_ToolPreview::Line;
        p.a = m_start;
        p.b = m_end;
    } else if (t == 2 && m_running && m_arcFormed) {
        p.kind = CVor_ToolPreview::Arc;
        p.a = m_start;
        p.b = m_end;
        p.c = m_centre;
        p.radius = m_radius;
        p.ccw = m_ccw;
    } else if (t == 3 && m_running) {
        p.kind = CVor_ToolPreview::Circle;
        p.a = m_centre;
        p.b = m_end;
        p.radius = m_radius;
    }
    return p;
}
