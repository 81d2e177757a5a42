#pragma once
// The drawing tools of the shape editor as state machines over the canvas: they are fed presses,
// moves, releases, double clicks, keys and the right button (points in client pixels, flags as the
// mouse messages give them: 1 left button, 4 Shift) and store what they drew through the canvas.
// While a figure is in progress, preview() tells what the window paints on top of the drawing.
//
// Tools: 0 select and move, 1 line, 2 arc through three points, 3 circle, 4 polyline, 5 variable
// label, 6 text (both typed in the window's in-place edit), 8 joint mark.
#include "drawcanvas.h"

enum
{
    VOR_MK_LBUTTON = 1,
    VOR_MK_SHIFT = 4
};

struct CVor_ToolPreview
{
    enum Kind
    {
        None,
        Line,       // a to b
        Arc,        // start a, end b, centre c, radius; ccw from a to b
        Circle,     // centre a, radius line to b, radius
        FocusRect   // a to b, client pixels
    };
    Kind kind = None;
    CPoint a, b, c;
    int radius = 0;
    bool ccw = true;
};

class CVor_DrawTools
{
public:
    explicit CVor_DrawTools(CVor_DrawCanvas* canvas);

    // Makes tool n current and drops anything in progress.
    void setTool(int n);
    int tool() const { return m_canvas->m_nTool; }

    void press(CPoint client, unsigned flags);
    void move(CPoint client, unsigned flags);
    void release(CPoint client, unsigned flags);
    // A double click reaches no tool.
    void doubleClick(CPoint, unsigned) {}
    // Enter (13), Escape (27) and Space (32) end a figure in progress; true when one was running.
    bool key(int key);
    // The right button.
    void cancel();
    // The window lost the mouse (a figure in progress is finished as far as it got, a polyline
    // chain pauses).
    void captureLost();

    // A press that the window handles itself by opening its in-place edit (tools 5 and 6).
    bool pressOpensTextEdit() const { return tool() == 5 || tool() == 6; }
    // A figure is in progress: the window keeps the mouse.
    bool capturing() const;
    CVor_ToolPreview preview() const;

    // Select tool modes.
    enum
    {
        ModeNone,
        ModeRubber,
        ModeMove
    };
    int m_selectMode = ModeNone;

private:
    CPoint snapped(CPoint client) const;
    CPoint lastSideEnd(bool& has) const;
    void finishArc();
    void finishFigure(bool stored);

    CVor_DrawCanvas* m_canvas;
    unsigned m_flags = 0;
    CPoint m_pressPx, m_lastPx;
    CPoint m_lastCanvas;
    bool m_moved = false;

    // The figure in progress (canvas units).
    bool m_running = false;   // line, arc, circle loop
    bool m_polyActive = false; // polyline chain started
    bool m_polyLooping = false;
    CPoint m_start, m_end, m_through, m_centre;
    int m_radius = 0;
    bool m_ccw = true;
    bool m_arcFormed = false;
    bool m_rubber = false; // a rubber line is shown
};
