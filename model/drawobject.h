#pragma once
// Drawing objects of shape sketches and the plane geometry they use.
//
// Sketch coordinates are integer drawing units, y growing downwards. Angles are radians from the
// positive x axis towards the positive y axis. A drawing point (x, y) lands on the device at
// (trunc(x / scale + offsetX), trunc(y / scale + offsetY)), after the mirror flags (bit 0 mirrors x
// about the mirror centre, bit 1 mirrors y).
#include "CString.h"
#include "afxgeo.h"
#include "afxobject.h"

class CArchive;
class CDC;
class CPen;

// Angle constants with the digits the sketches were always computed with.
constexpr double VOR_PI_2 = 1.5707963;
constexpr double VOR_PI = 3.1415926;
constexpr double VOR_3PI_2 = 4.7123889;
constexpr double VOR_2PI = 6.2831852;
constexpr double VOR_PI_4 = 0.78539815;
constexpr double VOR_3PI_4 = 2.35619445;
constexpr double VOR_5PI_4 = 3.92699075;

// Curve kinds (m_type).
enum
{
    VOR_CURVE_LINE = 0,
    VOR_CURVE_ARC = 1,
    VOR_CURVE_CIRCLE = 2,
    VOR_CURVE_AUXLINE = 4,
    VOR_CURVE_MARK = 8,
    VOR_CURVE_FILLEDCIRCLE = 20
};

class CVor_DrawObject : public CObject
{
    DECLARE_SERIAL(CVor_DrawObject)
public:
    CVor_DrawObject() = default;
    ~CVor_DrawObject() override;
    void Serialize(CArchive& ar) override;

    virtual void Delete();
    virtual void Move(CPoint offset);
    virtual void LocateRect(CRect& rc);
    virtual void setStatus(unsigned status);
    virtual void setLineStyle(unsigned style);
    virtual void setLineWidth(unsigned width);
    virtual void setTxtHigh(int height);
    virtual void setTxtAlign(unsigned align);
    virtual void setVarType(unsigned type);
    virtual void setVarUnit(unsigned unit);
    virtual void setVarPrint(int print);
    virtual void setColor(unsigned long color);
    virtual void setPrint(int print);
    virtual void setGroupIndex(unsigned index);

    unsigned getGroupIndex() const { return m_groupIndex; }
    // 1 when the object's rectangle meets r.
    int Intersects(CRect r);

    COLORREF m_color = 0;
    unsigned m_status = 0; // bit 0 selected
    int m_print = 1;
    unsigned m_groupIndex = 1;
};

// A stored integer point; m_extra travels with it and no geometry reads it.
class CVor_Point
{
public:
    CVor_Point() = default;
    CVor_Point(LONG px, LONG py) : y(py), x(px) {}
    ~CVor_Point() = default;
    CVor_Point(const CVor_Point&) = default;
    CVor_Point& operator=(const CVor_Point&) = default;

    void set(LONG px, LONG py) { x = px; y = py; }
    CPoint ToPoint() const { return CPoint(int(x), int(y)); }
    void fromPoint(CPoint p) { x = p.x; y = p.y; }
    CVor_Point& operator+(const CPoint& offset);
    bool operator==(const CVor_Point& o) const { return x == o.x && y == o.y && m_extra == o.m_extra; }
    bool operator!=(const CVor_Point& o) const { return !(*this == o); }
    void Serialize(CArchive& ar);

    int m_extra = 0;
    LONG y = 0;
    LONG x = 0;
};

class CVor_Curve : public CVor_DrawObject
{
    DECLARE_SERIAL(CVor_Curve)
public:
    CVor_Curve() = default;
    explicit CVor_Curve(const CVor_Curve* other);
    ~CVor_Curve() override;
    void Serialize(CArchive& ar) override;

    void Move(CPoint offset) override;
    void LocateRect(CRect& rc) override;
    void setStatus(unsigned status) override { m_status = status; }
    void setLineStyle(unsigned style) override { m_lineStyle = style; }
    void setLineWidth(unsigned width) override { m_lineWidth = int(width); }
    virtual void set(CVor_Curve* other);

    int getType() const { return m_type; }

    // Draws in the given colour. lineStyle >= 0 draws with that style for this call only (the
    // curve's own style stays as it is); -1 uses the curve's own m_lineStyle.
    void draw(CDC* dc, double scale, int offsetX, int offsetY, unsigned long color, unsigned mirrorFlags,
              CPoint mirrorCentre, double penFactor, int lineStyle = -1);
    // The same in the curve's own colour.
    void draw2(CDC* dc, double scale, int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre,
               double penFactor, int lineStyle = -1);

    int HitTest(CPoint p);
    // 2 wholly inside r, 1 partly, 0 not.
    int InRect(CRect r);
    int PtInCurveArea(CPoint p);
    // Centre and ends of an arc ordered so that the arc runs counter-clockwise (increasing angle)
    // from second to first; answers the radius, or -1 for a degenerate arc or a line.
    int getArcPt(CPoint& centre, CPoint& first, CPoint& second);
    CPoint& getNearpt(CPoint& p);
    void mirror(unsigned flags, CPoint centre);

    CVor_Point m_start;
    CVor_Point m_end;
    CVor_Point m_mid;
    int m_type = VOR_CURVE_LINE;
    int m_lineWidth = 1;
    unsigned m_lineStyle = 0;
    int m_markKind = 0;
    CString m_markText;
    int m_markValue = 0;
    int m_markState = 1;

protected:
    // The box of a connection mark (normalised).
    CRect markBox() const;
};

class CVor_Line : public CVor_Curve
{
    DECLARE_SERIAL(CVor_Line)
public:
    CVor_Line() { m_type = VOR_CURVE_LINE; }
    explicit CVor_Line(const CVor_Line* other) { set(const_cast<CVor_Line*>(other)); }
};

class CVor_Arc : public CVor_Curve
{
    DECLARE_SERIAL(CVor_Arc)
public:
    CVor_Arc() { m_type = VOR_CURVE_ARC; }
    explicit CVor_Arc(const CVor_Arc* other) { set(const_cast<CVor_Arc*>(other)); }
};

class CVor_Circle : public CVor_Curve
{
    DECLARE_SERIAL(CVor_Circle)
public:
    CVor_Circle() { m_type = VOR_CURVE_CIRCLE; }
    explicit CVor_Circle(const CVor_Circle* other) { set(const_cast<CVor_Circle*>(other)); }
};

// --- Plane geometry ---------------------------------------------------------------------------

double getAngle(CPoint* a, CPoint* b);
double getDist(CPoint* a, CPoint* b);
double getDisPtToPt(CPoint a, CPoint b);
double getDisPtToLine(CPoint p, CPoint a, CPoint b);
double getSlope(CPoint* a, CPoint* b);
CPoint vorPolar(CPoint p, double angle, int d);
// -1 left of a->b (larger angle), 1 right, 0 on the line.
int ptIsLineLeft(CPoint p, CPoint a, CPoint b);
CPoint mirrorPtByLine(CPoint p, CPoint a, CPoint b);
int getLineCross(CPoint a, CPoint b, CPoint c, CPoint d, CPoint* out);
int PtInRegion(CPoint p, CPoint a, CPoint b, CPoint c, CPoint d);

// The pen of a curve style: 0 solid; 1, 2, 3, 4 and 7 dashed with lengths scaled by penFactor;
// null for any other style (the caller keeps the context's pen). The caller deletes the pen.
CPen* createCurvePen(unsigned style, int width, unsigned long color, double penFactor);

// Centre of the circle through the three points of an arc (start a, end b, middle c), truncated;
// false for coincident or collinear points and for arcs beyond a half circle.
bool Vor_ArcCentre(CPoint a, CPoint b, CPoint c, CPoint& centre);
// True when c lies counter-clockwise of b as seen from a.
bool Vor_ArcTurnsLeft(CPoint a, CPoint b, CPoint c);
// A sketch point mirrored by the flags about the centre.
CPoint Vor_MirrorPoint(CPoint p, unsigned flags, CPoint centre);
// A sketch point on the device: trunc(x / scale + offsetX), trunc(y / scale + offsetY).
CPoint Vor_ToDevice(CPoint p, double scale, int offsetX, int offsetY);
// True when the context maps y the same way round as the sketch (viewport and window y extents of
// the same sign).
bool Vor_SameYOrientation(CDC* dc);
