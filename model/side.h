#pragma once
// Sides: one straight or arc piece of a bar's centre line, with the formulas of its length and its
// bend angle, or a connection mark that splits the bar at a mid-length connection. Sides also draw
// the hooks and the end-connection symbols at a bar's ends.
#include "drawobject.h"
#include "hook.h"

class CVor_Side : public CVor_Curve
{
    DECLARE_SERIAL(CVor_Side)
public:
    CVor_Side();
    // Copies the curve part (as CVor_Curve::set), the side fields and the mark state.
    explicit CVor_Side(const CVor_Side* other);
    ~CVor_Side() override;
    void Serialize(CArchive& ar) override;

    using CVor_Curve::set;
    // Everything CVor_Curve::set copies, the side fields and the four mark fields.
    void set(CVor_Side* other);

    int isConnect() const { return m_type == VOR_CURVE_MARK ? 1 : 0; }
    CPoint getStart() const { return m_start.ToPoint(); }
    CPoint getEnd() const { return m_end.ToPoint(); }
    // The start (first != 0) or the end point after the mirror flags; scale and the ints are not
    // used.
    CPoint getRealStart(double scale, int, int, unsigned mirrorFlags, CPoint mirrorCentre, int first);
    // Direction of an arc side at its start (which = 1) or end; 0 for a straight side, -1 for a
    // degenerate arc.
    double getTangent(int which);

    // Hook strokes at the start or the end by the hook flags (1 90, 2 135, 4 180 degrees; 8 turn to
    // the side theta - pi/2, 16 to theta + pi/2). lineStyle >= 0 draws with that style for this call
    // only; -1 uses the side's own style.
    void drawStart(CDC* dc, double scale, double penFactor, unsigned long color, int offsetX, int offsetY,
                   unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags, int lineStyle = -1);
    void drawEnd(CDC* dc, double scale, double penFactor, unsigned long color, int offsetX, int offsetY,
                 unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags, int lineStyle = -1);
    void drawStart(CDC* dc, double scale, double penFactor, int offsetX, int offsetY, unsigned mirrorFlags,
                   CPoint mirrorCentre, unsigned hookFlags, int lineStyle = -1);
    void drawEnd(CDC* dc, double scale, double penFactor, int offsetX, int offsetY, unsigned mirrorFlags,
                 CPoint mirrorCentre, unsigned hookFlags, int lineStyle = -1);

    // The symbol of an end connection at the start or the end; hookFlags is not used.
    void drawStartConnect(CVor_Connect connect, CDC* dc, double scale, double penFactor, unsigned long color,
                          int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags);
    void drawEndConnect(CVor_Connect connect, CDC* dc, double scale, double penFactor, unsigned long color,
                        int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags);

    double m_angle = 0;         // bend angle to the previous side, degrees
    int m_length = 0;           // mm
    int m_turn = 0;             // -1, 0 or 1 as ptIsLineLeft gives it
    CString m_angleFormula = "0";
    CString m_lengthFormula = "0";

private:
    void drawHook(CDC* dc, double scale, double penFactor, unsigned long color, int ox, int oy, unsigned mirrorFlags,
                  CPoint centre, unsigned hookFlags, int lineStyle, bool atStart);
    void drawConnect(const CVor_Connect& connect, CDC* dc, double scale, double penFactor, unsigned long color,
                     int ox, int oy, unsigned mirrorFlags, CPoint centre, bool atStart);
};
