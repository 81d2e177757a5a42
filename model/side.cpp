// Sides of a bar's centre line: stored form, tangents, hooks and end-connection symbols.
#include "side.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "geomutil_p.h"

#include <cmath>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CVor_Side, CVor_Curve, 0)

CVor_Side::CVor_Side()
{
    // The base constructor has already run, so these values replace whatever the curve part set.
    // The copying constructor delegates here and therefore starts from them too.
    m_markKind = 8;
    m_markText = "1";
    m_markValue = 1;
    m_markState = 1;
}

// Only the mark state is copied explicitly from the mark fields. The kind, text and value get the
// defaults 8, "1" and 1 from the delegated constructor first; use set() where a connection mark
// must keep its own.
CVor_Side::CVor_Side(const CVor_Side* other) : CVor_Side()
{
    CVor_Curve::set(const_cast<CVor_Side*>(other));
    m_angle = other->m_angle;
    m_length = other->m_length;
    m_turn = other->m_turn;
    m_angleFormula = other->m_angleFormula;
    m_lengthFormula = other->m_lengthFormula;
    m_markState = other->m_markState;
}

CVor_Side::~CVor_Side() = default;

// Takes the mark kind, text and value as well as the state, which the copying constructor does not
// do by itself.
void CVor_Side::set(CVor_Side* other)
{
    CVor_Curve::set(other);
    m_angle = other->m_angle;
    m_length = other->m_length;
    m_turn = other->m_turn;
    m_angleFormula = other->m_angleFormula;
    m_lengthFormula = other->m_lengthFormula;
    m_lineStyle = other->m_lineStyle;
    m_markKind = other->m_markKind;
    m_markText = other->m_markText;
    m_markValue = other->m_markValue;
    m_markState = other->m_markState;
}

// The curve part goes first in both directions, because m_type decides whether mark fields follow
// the side fields. The mark state is not written here.
void CVor_Side::Serialize(CArchive& ar)
{
    CVor_Curve::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(2) << m_angle << m_length << m_turn << m_angleFormula << m_lengthFormula;
        if (m_type == VOR_CURVE_MARK)
            ar << m_markKind << m_markValue << m_markText;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 2, 1);
        ar >> m_angle >> m_length >> m_turn >> m_angleFormula >> m_lengthFormula;
        // Version 1 has no mark fields, so a mark read from it keeps the values the object already
        // holds and, unless the copy is exact, gets the colour of an ordinary side.
        const bool mark = version >= 2 && m_type == VOR_CURVE_MARK;
        if (mark)
            ar >> m_markKind >> m_markValue >> m_markText;
        // A read side takes the colour of its kind; an exact copy keeps the one it had.
        if (!ar.IsExactCopy())
            m_color = mark ? 0x00FFFF : 0x0000FF;
    }
}

CPoint CVor_Side::getRealStart(double, int, int, unsigned mirrorFlags, CPoint mirrorCentre, int first)
{
    return Vor_MirrorPoint(first ? m_start.ToPoint() : m_end.ToPoint(), mirrorFlags, mirrorCentre);
}

// The tangent is the radius direction turned by a quarter circle, and the third point serves only
// to find the centre.
double CVor_Side::getTangent(int which)
{
    if (m_type != VOR_CURVE_ARC)
        return 0;
    CPoint a = m_start.ToPoint(), b = m_end.ToPoint(), o;
    if (!Vor_ArcCentre(a, b, m_mid.ToPoint(), o))
        return -1;
    const double a1 = getAngle(&o, &a), a2 = getAngle(&o, &b);
    const double r = which == 1 ? a1 : a2;
    const double w = std::fabs(a2 - a1);
    // The turn is positive when the shorter way round from start to end runs with growing angles.
    // With a1 = 0 and a2 = pi/2, w is below pi, so the tangents are pi/2 at the start and pi at
    // the end. With a1 = 0 and a2 = 3pi/2, w is above pi, so the start gives -pi/2. The second
    // condition covers a short way that crosses the zero angle.
    if ((a1 < a2 && w < VOR_PI) || (a1 > a2 && w > VOR_PI))
        return r + VOR_PI_2;
    return r - VOR_PI_2;
}

// Builds the hook as a polyline in drawing units, starting at the chosen end, and converts it to
// device points last, so its strokes grow with the scale. When several shape bits are set, 4 wins
// over 2 and 2 over 1; of the direction bits, 8 wins over 16.
void CVor_Side::drawHook(CDC* dc, double scale, double penFactor, unsigned long color, int ox, int oy,
                         unsigned mirrorFlags, CPoint centre, unsigned hookFlags, int lineStyle, bool atStart)
{
    if (!dc || !(hookFlags & 7))
        return;
    // Written as a negated test so that a NaN scale also falls back to 1.
    if (!(scale > 0))
        scale = 1.0;
    const CPoint s = Vor_MirrorPoint(m_start.ToPoint(), mirrorFlags, centre);
    const CPoint e = Vor_MirrorPoint(m_end.ToPoint(), mirrorFlags, centre);
    CPoint at = atStart ? s : e;
    double theta;
    if (m_type == VOR_CURVE_ARC) {
        // theta points from the chosen end back along the bar. The tangent at an arc's end points
        // out of the bar, hence the half turn; a straight side gets the same sense by swapping its
        // two points.
        theta = atStart ? getTangent(1) : getTangent(2) + VOR_PI;
    } else {
        CPoint from = atStart ? s : e, to = atStart ? e : s;
        theta = getAngle(&from, &to);
    }
    // A hook without a direction bit turns like bit 8 for its 135-degree stroke.
    const bool toMinus = (hookFlags & 8) || !(hookFlags & 16);
    double sigma = theta;
    if (hookFlags & 8)
        sigma = theta - VOR_PI_2;
    else if (hookFlags & 16)
        sigma = theta + VOR_PI_2;

    std::vector<CPoint> pts{at};
    // The 180-degree hook steps 40 units sideways along sigma, then runs 60 units parallel to the
    // bar. Without a direction bit sigma is still theta, so both strokes lie along the bar.
    if (hookFlags & 4) {
        const CPoint p1 = vorPolar(at, sigma, 40);
        pts.push_back(p1);
        pts.push_back(vorPolar(p1, theta, 60));
    } else if (hookFlags & 2) {
        // This shape needs a sideways step even without a direction bit, so it takes the same side
        // as bit 8. For theta = 0 and flags 2 + 8, the first stroke goes 20 units at -pi/2 and the
        // second 60 units at -pi/4.
        if (!(hookFlags & 24))
            sigma = theta - VOR_PI_2;
        const CPoint p1 = vorPolar(at, sigma, 20);
        pts.push_back(p1);
        pts.push_back(vorPolar(p1, toMinus ? theta - VOR_PI_4 : theta + VOR_PI_4, 60));
    } else {
        pts.push_back(vorPolar(at, sigma, 60));
    }

    const unsigned style = lineStyle >= 0 ? unsigned(lineStyle) : m_lineStyle;
    // The pen must outlive its selection into the device context: the old pen is put back below
    // before the unique_ptr deletes this one. If no pen is created, the polyline uses the pen
    // already selected.
    std::unique_ptr<CPen> pen(createCurvePen(style, vorTrunc(m_lineWidth * penFactor), color, penFactor));
    CPen* oldPen = pen ? dc->SelectObject(pen.get()) : nullptr;
    std::vector<POINT> dev;
    for (const CPoint& p : pts)
        dev.push_back(Vor_ToDevice(p, scale, ox, oy));
    dc->Polyline(dev.data(), int(dev.size()));
    if (oldPen)
        dc->SelectObject(oldPen);
}

void CVor_Side::drawStart(CDC* dc, double scale, double penFactor, unsigned long color, int offsetX, int offsetY,
                          unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags, int lineStyle)
{
    drawHook(dc, scale, penFactor, color, offsetX, offsetY, mirrorFlags, mirrorCentre, hookFlags, lineStyle, true);
}

void CVor_Side::drawEnd(CDC* dc, double scale, double penFactor, unsigned long color, int offsetX, int offsetY,
                        unsigned mirrorFlags, CPoint mirrorCentre, unsigned hookFlags, int lineStyle)
{
    drawHook(dc, scale, penFactor, color, offsetX, offsetY, mirrorFlags, mirrorCentre, hookFlags, lineStyle, false);
}

// Differs from the overload above only in taking the side's own m_color; the same holds for
// drawEnd below.
void CVor_Side::drawStart(CDC* dc, double scale, double penFactor, int offsetX, int offsetY, unsigned mirrorFlags,
                          CPoint mirrorCentre, unsigned hookFlags, int lineStyle)
{
    drawHook(dc, scale, penFactor, m_color, offsetX, offsetY, mirrorFlags, mirrorCentre, hookFlags, lineStyle, true);
}

void CVor_Side::drawEnd(CDC* dc, double scale, double penFactor, int offsetX, int offsetY, unsigned mirrorFlags,
                        CPoint mirrorCentre, unsigned hookFlags, int lineStyle)
{
    drawHook(dc, scale, penFactor, m_color, offsetX, offsetY, mirrorFlags, mirrorCentre, hookFlags, lineStyle, false);
}

// Lets the curve's own mark drawing produce the symbol, through a temporary mark that leaves the
// side unchanged.
void CVor_Side::drawConnect(const CVor_Connect& connect, CDC* dc, double scale, double penFactor, unsigned long color,
                            int ox, int oy, unsigned mirrorFlags, CPoint centre, bool atStart)
{
    CVor_Curve mark;
    mark.m_type = VOR_CURVE_MARK;
    mark.m_lineWidth = 1;
    mark.m_lineStyle = 0;
    mark.m_status = 0;
    // The end to be marked becomes the start of the temporary curve, so for the bar's end the side
    // is passed reversed.
    mark.m_start = atStart ? m_start : m_end;
    mark.m_end = atStart ? m_end : m_start;
    mark.m_markState = connect.m_state;
    mark.m_markKind = connect.m_style;
    // A straight thread replaces its style by 9 when m_siKou is 0, or by 10 when only
    // m_siKouOrther is 0. With both nonzero the connection's own style stays; with both zero the
    // first test wins and gives 9.
    if (connect.m_style == VOR_CONNECT_STRAIGHT_THREAD) {
        if (connect.m_siKou == 0)
            mark.m_markKind = 9;
        else if (connect.m_siKouOrther == 0)
            mark.m_markKind = 10;
    }
    mark.draw(dc, scale, ox, oy, color, mirrorFlags, centre, penFactor);
}

void CVor_Side::drawStartConnect(CVor_Connect connect, CDC* dc, double scale, double penFactor, unsigned long color,
                                 int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre, unsigned)
{
    drawConnect(connect, dc, scale, penFactor, color, offsetX, offsetY, mirrorFlags, mirrorCentre, true);
}

void CVor_Side::drawEndConnect(CVor_Connect connect, CDC* dc, double scale, double penFactor, unsigned long color,
                               int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre, unsigned)
{
    drawConnect(connect, dc, scale, penFactor, color, offsetX, offsetY, mirrorFlags, mirrorCentre, false);
}
