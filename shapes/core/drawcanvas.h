#pragma once
// The drawing canvas of the shape editor without its window: coordinates, the dot grid and
// snapping, fitting the drawing area, the selection, storing what the tools drew, the style choices
// applied to the selection and the undo store.
//
// Three coordinate systems: client pixels; canvas units of 0.1 mm on the screen (pixels x 254 / dpi);
// model units, the record's own (canvas = model x zoom). Model to canvas rounds; canvas to model
// rounds for hits and selection rectangles and truncates where new objects are stored.
#include "afxgeo.h"
#include "modelrecord.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The dot grid of a canvas w x h units: n rows of step d (n = h / 20, d = h / n), m columns, the
// columns band and m - band (band = m / 5) drawn highlighted. Points (i d, j d) for i = 1..m-1,
// j = 1..n-1, column by column. No rows (h below 20): no points.
struct CVor_GridLayout
{
    int rows = 0;
    int step = 0;
    int columns = 0;
    int band = 0;
    int pointCount() const { return rows > 0 && columns > 1 ? (columns - 1) * (rows - 1) : 0; }
};
CVor_GridLayout Kurvel_GridLayout(int width, int height);
// The points in drawing order.
std::vector<CPoint> Kurvel_GridPoints(const CVor_GridLayout& grid);
// The nearest grid point by walking all points in drawing order: a strictly nearer point wins, so
// of equally near points the first drawn (lower column, then lower row) wins; the walk stops at a
// distance below 1. Untouched without points or when every point is 10 000 000 units away or more.
CPoint Kurvel_SnapWalk(const std::vector<CPoint>& points, CPoint p);
// The same answer computed from the layout, without walking.
CPoint Kurvel_SnapNearest(const CVor_GridLayout& grid, CPoint p);

// The largest rectangle with the proportions width : height centred on `available`.
CRect Kurvel_FitRect(const CRect& available, int width, int height);

// An arc from start a through b to end c: false when it cannot be formed (coincident points,
// collinear points, more than a half circle). The centre is truncated, the radius the truncated
// distance from a; ccw tells whether the arc runs counter-clockwise from a to c on the screen.
bool Kurvel_ArcThrough(CPoint a, CPoint b, CPoint c, CPoint& centre, int& radius, bool& ccw);
// Radius of the circle about centre through p: the truncated distance.
int Kurvel_CircleRadius(CPoint centre, CPoint p);

// Snapshots of a record for undo and redo. The newest undo snapshot is the record's current state;
// at most depth + 1 snapshots are kept, so depth steps can be undone. Every new snapshot clears redo.
class CVor_ModelRecordUndo
{
public:
    static constexpr int kDepth = 8;
    CVor_ModelRecordUndo();
    virtual ~CVor_ModelRecordUndo();

    // Forgets both stacks and keeps the record's state as the first snapshot.
    void resetUndo(CVor_ModelRecord* record);
    void saveState(CVor_ModelRecord* record);
    bool canUndo() const { return m_undo.size() >= 2; }
    bool canRedo() const { return !m_redo.empty(); }
    int undoSnapshots() const { return int(m_undo.size()); }
    // The record becomes the state before its last change; false when there is none.
    bool undoRecord(CVor_ModelRecord* record);
    bool redoRecord(CVor_ModelRecord* record);

private:
    void push(CVor_ModelRecord* record);
    std::deque<std::unique_ptr<CVor_ModelRecord>> m_undo; // newest first
    std::deque<std::unique_ptr<CVor_ModelRecord>> m_redo;
};

class CVor_DrawCanvas : public CVor_ModelRecordUndo
{
public:
    CVor_DrawCanvas();
    ~CVor_DrawCanvas() override;

    // The record edited (not owned); its state becomes the first undo snapshot.
    void setRecord(CVor_ModelRecord* record);
    CVor_ModelRecord* record() const { return m_pRecord; }

    // Screen resolution (pixels per inch).
    void setDpi(int x, int y);
    // The window's client size in pixels: makes the grid the canvas shows.
    void setClientSize(int width, int height);
    CSize canvasSize() const { return m_canvasSize; }

    CPoint toCanvas(CPoint client) const;
    CPoint toClient(CPoint canvas) const;
    CPoint modelRound(CPoint canvas) const;
    CPoint modelTrunc(CPoint canvas) const;
    CPoint modelToCanvas(CPoint model) const;

    // Fits the record's drawing area into the rectangle (pixels) and sets the zoom; empty without
    // a record.
    CRect fitToCanvas(const CRect& available);
    CPoint snapToGrid(CPoint canvas) const;

    void selectObject(CVor_DrawObject* object, bool add);
    void clearSelection();
    void selectInRect(const CRect& modelRect, bool add);
    void deleteSelection();
    bool isSelected(CVor_DrawObject* object) const;
    // Moves the selection by a displacement in model units.
    void moveSelection(CPoint delta);

    void applyLineStyle();
    void applyLineWidth();
    void applyTextAlign();
    void applyTextHeight();
    void applyVarType();
    void applyVarUnit();
    void applyVarPrint();

    // Points in canvas units.
    void storeLine(CPoint p1, CPoint p2);
    void storeArc(CPoint start, CPoint end, CPoint through);
    void storeCircle(CPoint centre, CPoint onCircle);
    void storeJoint(CPoint point);
    // The text of the in-place edit opened at the client point `at` with tool 5 or 6; cancelled or
    // empty texts add nothing and take no snapshot.
    void storeText(const CString& text, CPoint at, bool cancelled);

    // Undo and redo of the canvas (the selection is cleared first).
    bool undo();
    bool redo();

    CVor_ModelRecord* m_pRecord = nullptr;
    std::vector<CVor_DrawObject*> m_selection;
    int m_nLineType = 0;
    int m_nLineWidth = 4;
    int m_nLineStyle = 0;
    int m_nTextHeight = 12;
    int m_nTextAlign = 0;
    int m_nTextAngle = 0;
    int m_nVarType = 0;
    int m_nVarUnit = 0;
    int m_nVarPrint = 0;
    int m_bSnap = 1;
    double m_dZoom = 1.0;
    int m_nTool = 0;
    int m_dpiX = 96;
    int m_dpiY = 96;
    CSize m_canvasSize;
    CVor_GridLayout m_grid;
    std::vector<CPoint> m_gridPoints;

    // Sides, joint marks or variables were added or removed (the editor rebuilds its grid).
    std::function<void()> onStructureChanged;
    std::function<void()> onRepaint;

    void notifyStructure()
    {
        if (onStructureChanged)
            onStructureChanged();
    }
    void repaint()
    {
        if (onRepaint)
            onRepaint();
    }

private:
    bool canApply() const { return m_pRecord && m_nTool == 0 && !m_selection.empty(); }
    template <class F>
    void applyToSelection(F f);
};
