// Drawing objects of shape sketches: points, curves, their pens, hit tests and stored forms.
#include "drawobject.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "geomutil_p.h"

#include <cmath>
#include <cstdlib>

// Stores, draws, measures and hit-tests sketch curves, switching on m_type instead of giving kinds
// their own overrides. The stored points change meaning with the kind: an arc has start, end and
// middle, a circle keeps its radius in m_end.x, and a mark takes its place from m_start and its
// direction from m_end. Drawing mirrors copies of the points, works out centres and directions
// from them, and maps to the device last. Hit tests and boxes stay in sketch units and read arcs
// through getArcPt, which uses the same centre and turn helpers as drawing.
IMPLEMENT_SERIAL(CVor_DrawObject, CObject, 0)
IMPLEMENT_SERIAL(CVor_Curve, CVor_DrawObject, 0)
IMPLEMENT_SERIAL(CVor_Line, CVor_Curve, 0)
IMPLEMENT_SERIAL(CVor_Arc, CVor_Curve, 0)
IMPLEMENT_SERIAL(CVor_Circle, CVor_Curve, 0)

// --- CVor_DrawObject -----------------------------------------------------------------------------

CVor_DrawObject::~CVor_DrawObject() = default;

// The base stores nothing. CVor_Curve::Serialize does not call it and writes the colour and group
// index itself; m_status and m_print stay out of the archive.
void CVor_DrawObject::Serialize(CArchive&) {}
void CVor_DrawObject::Delete() {}
void CVor_DrawObject::Move(CPoint) {}
void CVor_DrawObject::LocateRect(CRect&) {}
void CVor_DrawObject::setStatus(unsigned status) { m_status = status; }
void CVor_DrawObject::setLineStyle(unsigned) {}
void CVor_DrawObject::setLineWidth(unsigned) {}
void CVor_DrawObject::setTxtHigh(int) {}
void CVor_DrawObject::setTxtAlign(unsigned) {}
void CVor_DrawObject::setVarType(unsigned) {}
void CVor_DrawObject::setVarUnit(unsigned) {}
void CVor_DrawObject::setVarPrint(int print) { m_print = print; }
void CVor_DrawObject::setColor(unsigned long color) { m_color = COLORREF(color); }
void CVor_DrawObject::setPrint(int print) { m_print = print; }
void CVor_DrawObject::setGroupIndex(unsigned index) { m_groupIndex = index; }

// Both rectangles are normalised because IntersectRect treats one with swapped edges as empty.
// Rectangles that only share an edge have an empty intersection and give 0.
int CVor_DrawObject::Intersects(CRect r)
{
    CRect rc;
    LocateRect(rc);
    rc.NormalizeRect();
    r.NormalizeRect();
    CRect both;
    return both.IntersectRect(&rc, &r) ? 1 : 0;
}

// --- CVor_Point ------------------------------------------------------------------------------------

CVor_Point& CVor_Point::operator+(const CPoint& offset)
{
    // Despite the operator's name this changes the point itself and returns it. CVor_Curve::Move
    // depends on that and drops the result.
    x += offset.x;
    y += offset.y;
    return *this;
}

void CVor_Point::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading 1 is the version of the point's own record, separate from the curve's.
        // Coordinates pass through int both ways, so reading takes the type that storing wrote,
        // whatever the width of LONG.
        ar << int(1) << int(x) << int(y) << m_extra;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 1, 1);
        int px = 0, py = 0;
        ar >> px >> py >> m_extra;
        x = px;
        y = py;
    }
}

// --- Geometry --------------------------------------------------------------------------------------

double getAngle(CPoint* a, CPoint* b)
{
    // The result runs from 0 up to VOR_2PI, and coincident points give 0. Coordinates are
    // integers, so the 0.01 tests below catch exactly dx = 0. From (0,0) to (5,-5), atan2 gives
    // -0.785, which becomes about 5.498.
    const double dx = double(b->x) - a->x;
    const double dy = double(b->y) - a->y;
    if (dx == 0 && dy == 0)
        return 0;
    if (std::fabs(dx) < 0.01 && dy > 0)
        return VOR_PI_2;
    if (std::fabs(dx) < 0.01 && dy < 0)
        return VOR_3PI_2;
    double angle = std::atan2(dy, dx);
    if (angle < 0)
        angle += VOR_2PI;
    return angle;
}

double getDist(CPoint* a, CPoint* b)
{
    // The squares are taken in 64 bits: far points must not overflow.
    const long long dx = std::llabs((long long)b->x - a->x);
    const long long dy = std::llabs((long long)b->y - a->y);
    return std::sqrt(double(dx * dx + dy * dy));
}

double getDisPtToPt(CPoint a, CPoint b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double getDisPtToLine(CPoint p, CPoint a, CPoint b)
{
    // Length of a-p times the sine of the angle between a-p and a-b, so this measures to the
    // endless line, not the segment. For p (3,4), a (0,0), b (10,0) it is 5 * 0.8 = 4. When a
    // equals b the direction counts as 0, and the result is the vertical distance.
    const double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
    const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
    return std::fabs(std::sin(std::atan2(apy, apx) - std::atan2(aby, abx))) * std::sqrt(apx * apx + apy * apy);
}

double getSlope(CPoint* a, CPoint* b)
{
    // Vertical lines get a huge finite slope, so two of them compare as equal. Code that needs an
    // exact crossing has to treat vertical lines before using the slope, as getLineCross does.
    if (b->x == a->x)
        return 99999999.9;
    return (double(b->y) - a->y) / (double(b->x) - a->x);
}

CPoint vorPolar(CPoint p, double angle, int d)
{
    // The half is added to the offset before it is truncated, so positive and negative offsets
    // round differently: with d = 25, angle 0 moves x by 25 and angle VOR_PI by trunc(-24.5) =
    // -24. Chained calls build on points that are already rounded.
    return CPoint(vorTrunc(double(p.x) + vorTrunc(std::cos(angle) * d + 0.5)),
                  vorTrunc(double(p.y) + vorTrunc(std::sin(angle) * d + 0.5)));
}

int ptIsLineLeft(CPoint p, CPoint a, CPoint b)
{
    // Both angles are seen from a, and their difference is wrapped into one turn so that a jump
    // across 0 does not swap the sides. The tolerance of 0.01 is an angle, so the band counted as
    // on the line widens with distance from a.
    double delta = getAngle(&a, &p) - getAngle(&a, &b);
    while (delta > VOR_PI)
        delta -= VOR_2PI;
    while (delta <= -VOR_PI)
        delta += VOR_2PI;
    if (delta > 0.01)
        return -1;
    if (delta < -0.01)
        return 1;
    return 0;
}

CPoint mirrorPtByLine(CPoint p, CPoint a, CPoint b)
{
    const double d = getDisPtToLine(p, a, b);
    const double phi = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
    // s tells on which side of the line p lies, since d has no sign. The point then moves 2 * d
    // across the line: for p (3,4) and a line along the x axis, d is 4, phi 0 and s 1, so y
    // becomes 4 - 8 = -4.
    const double s = std::sin(std::atan2(double(p.y) - a.y, double(p.x) - a.x) - phi) < 0 ? -1.0 : 1.0;
    return CPoint(vorTrunc(std::sin(phi) * 2 * d * s + p.x), vorTrunc(p.y - std::cos(phi) * 2 * d * s));
}

int getLineCross(CPoint a, CPoint b, CPoint c, CPoint d, CPoint* out)
{
    // Works on endless lines, so callers must check themselves that the crossing lies within their
    // segments. Parallel and coincident lines return 0 and leave out untouched. When c-d is
    // vertical, m and h are meaningless, but both paths for that case return without using them.
    const double m = getSlope(&c, &d);
    const double h = c.y - m * c.x;
    if (a.x == b.x) {
        if (c.x == d.x)
            return 0;
        *out = CPoint(a.x, vorTrunc(h + a.x * m));
        return 1;
    }
    const double t = getSlope(&a, &b);
    const double q = a.y - t * a.x;
    if (c.x == d.x) {
        *out = CPoint(c.x, vorTrunc(q + c.x * t));
        return 1;
    }
    // Both lines are sloped or horizontal here. For y = x and y = -x + 10, t is 1, q 0, m -1 and h
    // 10, so x = 10 / 2 = 5 and y = 5.
    if (std::fabs(m - t) < 1e-8)
        return 0;
    *out = CPoint(vorTrunc((h - q) / (t - m)), vorTrunc((h - q) * t / (t - m) + q));
    return 1;
}

int PtInRegion(CPoint p, CPoint a, CPoint b, CPoint c, CPoint d)
{
    const double ab = getDisPtToPt(a, b);
    const double bc = getDisPtToPt(b, c);
    // The corners must run round a rectangle in order. A point between two opposite sides is no
    // farther from either than the gap between them: with a gap of 4, distances 1 and 3 pass,
    // while a point 2 outside has 2 and 6 and fails.
    if (getDisPtToLine(p, a, b) > bc || getDisPtToLine(p, c, d) > bc)
        return 0;
    if (getDisPtToLine(p, a, d) > ab || getDisPtToLine(p, b, c) > ab)
        return 0;
    return 1;
}

bool Vor_ArcCentre(CPoint a, CPoint b, CPoint c, CPoint& centre)
{
    if (a == b || a == c || b == c)
        return false;
    // A middle point farther from the chord's midpoint than half the chord means more than a half
    // circle. For the chord (0,0)-(10,0), c (5,3) passes with 3 against 5, and (5,8) is refused.
    const CPoint mid(vorTrunc((double(a.x) + b.x) / 2), vorTrunc((double(a.y) + b.y) / 2));
    if (getDisPtToPt(c, mid) > getDisPtToPt(a, mid))
        return false; // more than a half circle
    if (std::fabs(getSlope(&a, &c) - getSlope(&a, &b)) < 0.01)
        return false; // collinear

    // The perpendicular bisector of a chord p-q: a horizontal line, a vertical line or y = k x + e.
    struct Bisector
    {
        int kind; // 0 horizontal, 1 vertical, 2 sloped
        double v; // y of a horizontal, x of a vertical line; e of a sloped one
        double k;
    };
    // Vertical and horizontal chords get their own kinds because the sloped form divides by the
    // slope. For the chord (0,0)-(10,10), s is 1 and the midpoint (5,5), which gives e = 10 and k
    // = -1, the line y = -x + 10.
    auto bisector = [](CPoint p, CPoint q) {
        const double mx = (double(p.x) + q.x) / 2, my = (double(p.y) + q.y) / 2;
        if (p.x == q.x)
            return Bisector{0, my, 0};
        if (p.y == q.y)
            return Bisector{1, mx, 0};
        const double s = getSlope(&p, &q);
        return Bisector{2, mx / s + my, -1 / s};
    };
    const Bisector u = bisector(a, b), w = bisector(a, c);
    double x = 0, y = 0;
    // Two horizontal or two vertical bisectors are parallel and have no single crossing.
    if (u.kind == w.kind && u.kind != 2) {
        return false;
    } else if (u.kind == 0 && w.kind == 1) {
        x = w.v, y = u.v;
    } else if (u.kind == 1 && w.kind == 0) {
        x = u.v, y = w.v;
    } else if (u.kind == 0 || w.kind == 0) {
        const Bisector& h = u.kind == 0 ? u : w;
        const Bisector& s = u.kind == 0 ? w : u;
        y = h.v;
        x = (y - s.v) / s.k;
    } else if (u.kind == 1 || w.kind == 1) {
        // The vertical bisector fixes x and the sloped one then gives y. For a (0,0), b (10,0), c
        // (5,5), the first is x = 5 and the second y = -x + 5, so the centre is (5,0).
        const Bisector& v = u.kind == 1 ? u : w;
        const Bisector& s = u.kind == 1 ? w : u;
        x = v.v;
        y = s.k * x + s.v;
    } else {
        // Nearly parallel bisectors are refused, since dividing by a tiny slope difference would
        // throw the centre far off.
        if (std::fabs(u.k - w.k) < 0.01)
            return false;
        x = (w.v - u.v) / (u.k - w.k);
        y = u.k * x + u.v;
    }
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    centre = CPoint(vorTrunc(x), vorTrunc(y));
    return true;
}

bool Vor_ArcTurnsLeft(CPoint a, CPoint b, CPoint c)
{
    const double alpha = getAngle(&a, &b);
    const double beta = getAngle(&a, &c);
    // A gap above VOR_PI means the angles lie on either side of 0, so the comparison turns round.
    // With alpha 6.0 and beta 0.3, w is 5.7 and c still counts as counter-clockwise of b.
    const double w = std::fabs(beta - alpha);
    return (alpha < beta && w < VOR_PI) || (alpha > beta && w > VOR_PI);
}

CPoint Vor_MirrorPoint(CPoint p, unsigned flags, CPoint centre)
{
    if (flags & 1)
        p.x = vorTrunc(2.0 * centre.x - p.x);
    if (flags & 2)
        p.y = vorTrunc(2.0 * centre.y - p.y);
    return p;
}

CPoint Vor_ToDevice(CPoint p, double scale, int offsetX, int offsetY)
{
    // The scale divides, so larger values shrink the sketch: x = 50 at scale 2 with offset 10
    // lands on 35. It must not be zero; draw replaces such a scale before calling.
    return CPoint(vorTrunc(p.x / scale + offsetX), vorTrunc(p.y / scale + offsetY));
}

bool Vor_SameYOrientation(CDC* dc)
{
    return (long long)dc->GetViewportExt().cy * dc->GetWindowExt().cy >= 0;
}

CPen* createCurvePen(unsigned style, int width, unsigned long color, double f)
{
    if (style == 0)
        return new CPen(PS_SOLID, width, COLORREF(color));
    DWORD dashes[6];
    int n = 0;
    // Lengths go in as pairs of dash and gap. Style 4 fills the array's six places exactly, so a
    // longer pattern needs a larger array.
    auto dash = [&](double len) { dashes[n++] = DWORD(vorTrunc(len * f)); };
    switch (style) {
    case 1: dash(32), dash(16); break;
    case 2: dash(12), dash(12); break;
    case 3: dash(32), dash(16), dash(4), dash(16); break;
    case 4: dash(32), dash(16), dash(4), dash(16), dash(4), dash(16); break;
    case 7: dash(2), dash(8); break;
    default: return nullptr;
    }
    LOGBRUSH lb{};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = COLORREF(color);
    // Custom dash lengths together with a width need a geometric pen, which takes its colour from
    // a LOGBRUSH.
    return new CPen(PS_GEOMETRIC | PS_USERSTYLE, width, &lb, n, dashes);
}

// --- CVor_Curve ------------------------------------------------------------------------------------

CVor_Curve::CVor_Curve(const CVor_Curve* other)
{
    // Unlike set, this also carries the group index over. The mark kind, text and value and the
    // print flag keep their defaults. other must not be null.
    m_lineWidth = other->m_lineWidth;
    m_lineStyle = other->m_lineStyle;
    m_color = other->m_color;
    m_status = other->m_status;
    m_start = other->m_start;
    m_end = other->m_end;
    m_mid = other->m_mid;
    m_type = other->m_type;
    m_groupIndex = other->m_groupIndex;
    m_markState = 1;
}

CVor_Curve::~CVor_Curve() = default;

// Leaves the group index, print flag and mark fields of this curve alone. The copying constructors
// of CVor_Line, CVor_Arc and CVor_Circle go through here, so their copies start with group index
// 1, and m_type comes from the source.
void CVor_Curve::set(CVor_Curve* other)
{
    m_lineWidth = other->m_lineWidth;
    m_lineStyle = other->m_lineStyle;
    m_color = other->m_color;
    m_status = other->m_status;
    m_start = other->m_start;
    m_end = other->m_end;
    m_mid = other->m_mid;
    m_type = other->m_type;
}

void CVor_Curve::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Reading must follow this exact order. The mark fields, status and print flag are not
        // written, so a loaded curve keeps whatever it held for them.
        ar << int(2) << m_type << m_lineWidth << UINT(m_lineStyle) << UINT(m_color) << UINT(m_groupIndex);
        m_start.Serialize(ar);
        m_end.Serialize(ar);
        m_mid.Serialize(ar);
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 2, 1);
        UINT style = 0, color = 0;
        ar >> m_type >> m_lineWidth >> style >> color;
        m_lineStyle = style;
        m_color = color;
        // Records of version 1 have no group index, so the field keeps its present value, 1 in a
        // new curve. Reading it unconditionally would take the first bytes of the start point
        // instead.
        if (version >= 2) {
            UINT group = 0;
            ar >> group;
            m_groupIndex = group;
        }
        m_start.Serialize(ar);
        m_end.Serialize(ar);
        m_mid.Serialize(ar);
    }
}

CRect CVor_Curve::markBox() const
{
    // Two steps along the diagonal give opposite corners of a square around the start, whatever
    // the mark's kind or direction. For a start at (100,100), rounding in vorPolar gives (114,114)
    // and (87,87).
    const CPoint q1 = vorPolar(m_start.ToPoint(), VOR_PI_4, 20);
    const CPoint q2 = vorPolar(q1, VOR_5PI_4, 40);
    CRect box(q1, q2);
    box.NormalizeRect();
    return box;
}

namespace {

bool inBox(CPoint p, const CRect& r)
{
    // All four edges count as inside, unlike CRect::PtInRect, which leaves out the right and
    // bottom ones. The flat box of a horizontal or vertical line can therefore still contain
    // points. r must be normalised.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

CRect boxOf(CPoint a, CPoint b)
{
    CRect r(a, b);
    r.NormalizeRect();
    return r;
}

// Whether a direction lies in the angular range of an arc running from a2 counter-clockwise to a1.
bool inArcRange(double a, double a1, double a2)
{
    // When a1 is below a2 the arc passes through angle 0 and the range splits in two. With a2 =
    // 5.5 and a1 = 0.5, angles 6.0 and 0.2 are inside and 3.0 is not.
    if (a1 >= a2)
        return a2 <= a && a <= a1;
    return a >= a2 || a <= a1;
}

// Paints a polyline of sketch points mapped to the device.
void devPolyline(CDC* dc, std::initializer_list<CPoint> pts, double scale, int ox, int oy)
{
    // Polyline does not close its figure, so callers repeat the first point for a closed outline.
    std::vector<POINT> dev;
    for (const CPoint& p : pts)
        dev.push_back(Vor_ToDevice(p, scale, ox, oy));
    dc->Polyline(dev.data(), int(dev.size()));
}

} // namespace

void CVor_Curve::draw2(CDC* dc, double scale, int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre,
                       double penFactor, int lineStyle)
{
    draw(dc, scale, offsetX, offsetY, m_color, mirrorFlags, mirrorCentre, penFactor, lineStyle);
}

void CVor_Curve::draw(CDC* dc, double scale, int ox, int oy, unsigned long color, unsigned mirrorFlags,
                      CPoint centre, double penFactor, int lineStyle)
{
    if (!dc)
        return;
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0))
        scale = 1.0;
    CPen* pen = nullptr;
    // A selected curve ignores the given colour and line style for its pen and is dashed in
    // yellow, 0x00FFFF being red plus green in a COLORREF. Its width is also divided by the scale.
    if (m_status & 1) {
        pen = createCurvePen(2, vorTrunc(m_lineWidth / scale * penFactor), 0x00FFFF, penFactor);
    } else {
        const int k = m_markKind == 4 ? 6 : m_markKind == 5 ? 4 : 1;
        const unsigned style = lineStyle >= 0 ? unsigned(lineStyle) : m_lineStyle;
        pen = createCurvePen(style, vorTrunc(m_lineWidth * penFactor * k), color, penFactor);
    }
    CPen* oldPen = pen ? dc->SelectObject(pen) : nullptr;
    const int oldBk = dc->SetBkMode(TRANSPARENT);

    // Mirroring comes before the arc's centre and turn are worked out. One flag alone reverses the
    // turn, and computing it from the mirrored points takes care of that.
    const CPoint a = Vor_MirrorPoint(m_start.ToPoint(), mirrorFlags, centre);
    const CPoint b = Vor_MirrorPoint(m_end.ToPoint(), mirrorFlags, centre);
    const CPoint c = Vor_MirrorPoint(m_mid.ToPoint(), mirrorFlags, centre);

    switch (m_type) {
    case VOR_CURVE_LINE:
    case VOR_CURVE_AUXLINE: {
        const CPoint da = Vor_ToDevice(a, scale, ox, oy), db = Vor_ToDevice(b, scale, ox, oy);
        dc->MoveTo(da);
        dc->LineTo(db);
        break;
    }
    case VOR_CURVE_ARC: {
        CPoint o;
        if (!Vor_ArcCentre(a, b, c, o))
            break;
        const int r = vorTrunc(getDist(const_cast<CPoint*>(&a), &o));
        const CPoint tl = Vor_ToDevice(CPoint(o.x - r, o.y - r), scale, ox, oy);
        const CPoint br = Vor_ToDevice(CPoint(o.x + r, o.y + r), scale, ox, oy);
        const CPoint da = Vor_ToDevice(a, scale, ox, oy), db = Vor_ToDevice(b, scale, ox, oy);
        // By default GDI runs an arc counter-clockwise on the screen from its first end to its
        // second. With y downwards that means falling angles, so an arc whose middle has the
        // larger angle goes from a to b: (0,0), (10,0) with middle (5,5) passes below the chord. A
        // flipped y axis swaps the ends.
        if (Vor_ArcTurnsLeft(a, b, c) == Vor_SameYOrientation(dc))
            dc->Arc(tl.x, tl.y, br.x, br.y, da.x, da.y, db.x, db.y);
        else
            dc->Arc(tl.x, tl.y, br.x, br.y, db.x, db.y, da.x, da.y);
        break;
    }
    case VOR_CURVE_CIRCLE:
    case VOR_CURVE_FILLEDCIRCLE: {
        // The radius comes from the stored m_end, not from b, which has been mirrored as if it
        // were a point.
        const int r = m_end.x;
        if (r <= 0)
            break;
        // Adds a half before truncating, which Vor_ToDevice does not: 10.6 becomes 11 here and 10
        // there.
        auto round = [&](double v, int off) { return vorTrunc(v / scale + off + 0.5); };
        const CPoint s = Vor_ToDevice(vorPolar(a, 0, r), scale, ox, oy);
        // Equal start and end points make GDI draw the whole ellipse.
        dc->Arc(round(a.x - r, ox), round(a.y - r, oy), round(a.x + r, ox), round(a.y + r, oy), s.x, s.y, s.x, s.y);
        if (m_type == VOR_CURVE_FILLEDCIRCLE) {
            CBrush brush{COLORREF(color)};
            CBrush* oldBrush = dc->SelectObject(&brush);
            const CPoint tl = Vor_ToDevice(CPoint(a.x - r, a.y - r), scale, ox, oy);
            const CPoint br = Vor_ToDevice(CPoint(a.x + r, a.y + r), scale, ox, oy);
            dc->Ellipse(tl.x, tl.y, br.x, br.y);
            // The local brush is destroyed at the end of this block, so it has to leave the
            // context first.
            if (oldBrush)
                dc->SelectObject(oldBrush);
        }
        break;
    }
    case VOR_CURVE_MARK: {
        CPoint p = a, q = b;
        const double t = getAngle(&p, &q);
        // q1, q2, q4 and q5 are the corners, in order, of a box about 80 long and 40 wide, centred
        // on p and turned to t. For p (0,0) and t = 0 they are (40,20), (-39,20), (-39,-19) and
        // (41,-19).
        const CPoint q1 = vorPolar(vorPolar(p, t, 40), t + VOR_PI_2, 20);
        const CPoint q2 = vorPolar(q1, t + VOR_PI, 80);
        const CPoint q4 = vorPolar(q2, t - VOR_PI_2, 40);
        const CPoint q5 = vorPolar(q4, t, 80);
        switch (m_markKind) {
        case 0:
        case 1: break;
        case 2: {
            // A triangle with its base 25 ahead of p and its tip 25 behind, so it points against
            // t.
            const CPoint pa = vorPolar(vorPolar(p, t, 25), t + VOR_PI_2, 25);
            const CPoint pb = vorPolar(pa, t - VOR_PI_2, 50);
            const CPoint pc = vorPolar(p, t + VOR_PI, 25);
            devPolyline(dc, {pa, pb, pc, pa}, scale, ox, oy);
            break;
        }
        case 3: {
            auto round = [&](double v, int off) { return vorTrunc(v / scale + off + 0.5); };
            const CPoint s = Vor_ToDevice(vorPolar(p, 0, 25), scale, ox, oy);
            dc->Arc(round(p.x - 25, ox), round(p.y - 25, oy), round(p.x + 25, ox), round(p.y + 25, oy), s.x, s.y,
                    s.x, s.y);
            break;
        }
        case 4:
            devPolyline(dc, {vorPolar(p, t - VOR_PI_4, 25), vorPolar(p, t + VOR_3PI_4, 25)}, scale, ox, oy);
            break;
        case 5:
            // Two parallel strokes, centred about 10 ahead of p and 10 behind it.
            for (int along : {10, -10}) {
                const CPoint base = vorPolar(p, t, along);
                const CPoint s = vorPolar(base, t - VOR_PI_4, 25);
                devPolyline(dc, {s, vorPolar(s, t + VOR_3PI_4, 50)}, scale, ox, oy);
            }
            break;
        case 6: {
            // n1 and n2 lie 20 inside the middles of the two short sides, so both ends of the box
            // are notched inwards.
            const CPoint n1 = vorPolar(vorPolar(q2, t, 20), t - VOR_PI_2, 20);
            const CPoint n2 = vorPolar(vorPolar(q1, t - VOR_PI, 20), t - VOR_PI_2, 20);
            devPolyline(dc, {q1, q2, n1, q4}, scale, ox, oy);
            devPolyline(dc, {q4, q5, n2, q1}, scale, ox, oy);
            break;
        }
        // This corner order crosses the box along both diagonals and leaves out the long sides,
        // giving two triangles that meet near p.
        case 7: devPolyline(dc, {q1, q4, q2, q5, q1}, scale, ox, oy); break;
        default:
            if (m_markState) {
                // Kind 9 fills the half of the box ahead of p and kind 10 the half behind it. The
                // outline follows afterwards so that it lies on top.
                if (m_markKind == 9 || m_markKind == 10) {
                    const CPoint up = vorPolar(p, t + VOR_PI_2, 20), down = vorPolar(p, t - VOR_PI_2, 20);
                    const CPoint h1 = m_markKind == 9 ? q1 : q2, h2 = m_markKind == 9 ? q5 : q4;
                    POINT poly[4] = {Vor_ToDevice(up, scale, ox, oy), Vor_ToDevice(h1, scale, ox, oy),
                                     Vor_ToDevice(h2, scale, ox, oy), Vor_ToDevice(down, scale, ox, oy)};
                    CBrush brush{COLORREF(0x393939)};
                    CBrush* oldBrush = dc->SelectObject(&brush);
                    const int oldFill = dc->SetPolyFillMode(ALTERNATE);
                    dc->Polygon(poly, 4);
                    dc->SetPolyFillMode(oldFill);
                    if (oldBrush)
                        dc->SelectObject(oldBrush);
                }
                devPolyline(dc, {q1, q2, q4, q5, q1}, scale, ox, oy);
            } else {
                std::vector<POINT> zig;
                zig.push_back(Vor_ToDevice(vorPolar(p, t - VOR_PI_2, 20), scale, ox, oy));
                // With m_markState 0 a zigzag replaces the box. It starts beside p and swaps sides
                // every 20 units until 100 ahead, so it is not centred on p.
                for (int k = 1; k <= 5; ++k) {
                    const double side = (k % 2) ? t + VOR_PI_2 : t - VOR_PI_2;
                    zig.push_back(Vor_ToDevice(vorPolar(vorPolar(p, t, 20 * k), side, 20), scale, ox, oy));
                }
                dc->Polyline(zig.data(), int(zig.size()));
            }
            break;
        }
        break;
    }
    default: break;
    }

    dc->SetBkMode(oldBk);
    // The pen must be out of the context before it is deleted. For a style without a pen, oldPen
    // is null and the delete does nothing.
    if (oldPen)
        dc->SelectObject(oldPen);
    delete pen;
}

int CVor_Curve::getArcPt(CPoint& centre, CPoint& first, CPoint& second)
{
    if (m_type == VOR_CURVE_LINE)
        return -1;
    const CPoint a = m_start.ToPoint(), b = m_end.ToPoint(), c = m_mid.ToPoint();
    CPoint o;
    if (!Vor_ArcCentre(a, b, c, o))
        return -1;
    centre = o;
    // The order fits inArcRange, which takes first as the upper angle and second as the lower. For
    // (0,0), (10,0) with middle (5,5), the centre (5,0) sees first at pi and second at 0, and the
    // middle at pi / 2 falls between.
    if (Vor_ArcTurnsLeft(a, b, c)) {
        first = a;
        second = b;
    } else {
        first = b;
        second = a;
    }
    CPoint aa = a;
    return vorTrunc(getDist(&aa, &o));
}

CPoint& CVor_Curve::getNearpt(CPoint& p)
{
    p = CPoint(0, 0);
    return p;
}

int CVor_Curve::HitTest(CPoint p)
{
    switch (m_type) {
    case VOR_CURVE_LINE: {
        const CPoint s = m_start.ToPoint(), e = m_end.ToPoint();
        CRect box = boxOf(s, e);
        box.InflateRect(5, 5);
        if (!inBox(p, box))
            return 0;
        const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.01) {
            // t is the distance along the line and dist the distance across it. Only the sideways
            // direction has a tolerance: on (0,0)-(100,0), (50,4) hits, while (103,0) passes the
            // widened box but fails with t = 103.
            const double t = ((double(p.x) - s.x) * dx + (double(p.y) - s.y) * dy) / len;
            const double dist = ((double(p.y) - s.y) * dx - (double(p.x) - s.x) * dy) / len;
            return (t >= 0 && t <= len && dist >= -5 && dist <= 5) ? 1 : 0;
        }
        // Coincident ends leave no direction to project on, so the line is tested as a dot.
        return getDisPtToPt(p, s) < 3.5 ? 1 : 0;
    }
    case VOR_CURVE_ARC: {
        CPoint o, first, second;
        const int r = getArcPt(o, first, second);
        if (r < 0)
            return 0;
        if (!inBox(p, CRect(o.x - r, o.y - r, o.x + r, o.y + r)))
            return 0;
        // The point may be up to 8 units from the circle, and must then also lie within the arc's
        // angles as seen from the centre.
        if (std::abs(vorTrunc(getDist(&p, &o)) - r) > 8)
            return 0;
        return inArcRange(getAngle(&o, &p), getAngle(&o, &first), getAngle(&o, &second)) ? 1 : 0;
    }
    case VOR_CURVE_CIRCLE: {
        CPoint o = m_start.ToPoint();
        const int r = m_end.x;
        if (!inBox(p, CRect(o.x - r, o.y - r, o.x + r, o.y + r)))
            return 0;
        return std::abs(vorTrunc(getDist(&p, &o)) - r) < 9 ? 1 : 0;
    }
    case VOR_CURVE_MARK: {
        CRect box = markBox();
        box.InflateRect(5, 5);
        return inBox(p, box) ? 1 : 0;
    }
    // Kinds without a case, such as VOR_CURVE_AUXLINE and VOR_CURVE_FILLEDCIRCLE, are drawn but
    // cannot be hit.
    default: return 0;
    }
}

// Tells whether a point already known to lie on the curve's endless line or full circle falls
// within the drawn part. It does not measure the distance to the curve: an arc checks only the
// angle, and a circle accepts any point.
int CVor_Curve::PtInCurveArea(CPoint p)
{
    switch (m_type) {
    case VOR_CURVE_LINE: return inBox(p, boxOf(m_start.ToPoint(), m_end.ToPoint())) ? 1 : 0;
    case VOR_CURVE_ARC: {
        CPoint o, first, second;
        if (getArcPt(o, first, second) < 0)
            return 0;
        return inArcRange(getAngle(&o, &p), getAngle(&o, &first), getAngle(&o, &second)) ? 1 : 0;
    }
    case VOR_CURVE_CIRCLE: return 1;
    case VOR_CURVE_MARK: return inBox(p, markBox()) ? 1 : 0;
    default: return 0;
    }
}

int CVor_Curve::InRect(CRect r)
{
    r.NormalizeRect();
    auto score = [&](std::initializer_list<CPoint> pts) {
        int in = 0, n = 0;
        for (const CPoint& p : pts) {
            ++n;
            if (inBox(p, r))
                ++in;
        }
        return in == n ? 2 : in > 0 ? 1 : 0;
    };
    switch (m_type) {
    case VOR_CURVE_LINE: {
        const int s = score({m_start.ToPoint(), m_end.ToPoint()});
        if (s)
            return s;
        // Both ends outside: the segment may still cross the rectangle.
        const CPoint corners[4] = {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom),
                                   CPoint(r.left, r.bottom)};
        for (int i = 0; i < 4; ++i) {
            const CPoint c = corners[i], d = corners[(i + 1) % 4];
            CPoint x;
            if (!getLineCross(m_start.ToPoint(), m_end.ToPoint(), c, d, &x))
                continue;
            // getLineCross extends both lines endlessly, so the crossing must lie strictly between
            // the side's corners and then within the segment's box. For the square 0 to 10 and the
            // segment (-5,5)-(15,5), the top side is parallel and skipped, and the right side
            // gives (10,5), which counts.
            const bool between = c.y == d.y ? (x.x > std::min(c.x, d.x) && x.x < std::max(c.x, d.x))
                                            : (x.y > std::min(c.y, d.y) && x.y < std::max(c.y, d.y));
            if (between && PtInCurveArea(x))
                return 1;
        }
        return 0;
    }
    case VOR_CURVE_ARC: {
        CPoint o, first, second;
        if (getArcPt(o, first, second) < 0)
            return score({m_mid.ToPoint()}) ? 1 : 0;
        // An arc is judged by its two ends and middle alone.
        return score({first, second, m_mid.ToPoint()});
    }
    case VOR_CURVE_CIRCLE: {
        const CPoint o = m_start.ToPoint();
        const int rr = m_end.x;
        // The four extreme points settle the answer 2 exactly: if they are inside, so is the whole
        // circle.
        return score({CPoint(o.x - rr, o.y), CPoint(o.x + rr, o.y), CPoint(o.x, o.y - rr), CPoint(o.x, o.y + rr)});
    }
    case VOR_CURVE_MARK: return inBox(m_start.ToPoint(), r) ? 2 : 0;
    default: return 0;
    }
}

void CVor_Curve::LocateRect(CRect& rc)
{
    switch (m_type) {
    case VOR_CURVE_LINE: rc = boxOf(m_start.ToPoint(), m_end.ToPoint()); break;
    case VOR_CURVE_ARC: {
        CPoint o, first, second;
        const int r = getArcPt(o, first, second);
        // The box covers the full circle, not just the drawn arc.
        if (r >= 0)
            rc = CRect(o.x - r, o.y - r, o.x + r, o.y + r);
        break;
    }
    case VOR_CURVE_CIRCLE:
    case VOR_CURVE_FILLEDCIRCLE: {
        const int r = m_end.x;
        if (r > 0)
            rc = CRect(m_start.x - r, m_start.y - r, m_start.x + r, m_start.y + r);
        break;
    }
    case VOR_CURVE_MARK: rc = markBox(); break;
    default: break;
    }
    // The margin gives horizontal and vertical lines a box with some area; without it Intersects
    // would find an empty intersection for them.
    rc.InflateRect(3, 3);
}

void CVor_Curve::Move(CPoint offset)
{
    switch (m_type) {
    case VOR_CURVE_LINE:
    case VOR_CURVE_MARK:
        m_start + offset;
        m_end + offset;
        break;
    case VOR_CURVE_ARC:
        m_start + offset;
        m_end + offset;
        m_mid + offset;
        break;
    case VOR_CURVE_CIRCLE:
    // Only the centre moves, because adding the offset to m_end would change the radius.
    case VOR_CURVE_FILLEDCIRCLE: m_start + offset; break;
    default: break;
    }
}

void CVor_Curve::mirror(unsigned flags, CPoint centre)
{
    // This changes the stored points, while draw mirrors only copies. fromPoint sets just x and y,
    // so m_extra survives.
    auto flip = [&](CVor_Point& p) { p.fromPoint(Vor_MirrorPoint(p.ToPoint(), flags, centre)); };
    flip(m_start);
    // A circle keeps its radius in m_end.x: only its centre is a point.
    if (m_type == VOR_CURVE_CIRCLE || m_type == VOR_CURVE_FILLEDCIRCLE)
        return;
    flip(m_end);
    flip(m_mid);
}
