// Texts of sketches and tables, the text writer with grade symbols, and the width estimate.
#include "vorstring.h"

#include "gradeglyph.h"
#include "gradetable.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "geomutil_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

// Places, mirrors, hit-tests and stores sketch and table labels, and paints text whose "%%" tokens
// stand for steel grade symbols. The geometry of CVor_String works without a device: getFontWidth
// estimates the width, getOutlinePt turns it into four corners, and the box and hit tests read
// those corners. Painting goes from CVor_Text::draw, which applies mirroring, scale and status
// colour, to writeText, which splits the text at its tokens and calls drawGradeText for each
// symbol. writeText takes the symbol colour from the device context, so the text colour must be
// set before the call.
IMPLEMENT_SERIAL(CVor_String, CVor_DrawObject, 0)
IMPLEMENT_SERIAL(CVor_Text, CVor_String, 0)

// --- CVor_String -----------------------------------------------------------------------------------

CVor_String::CVor_String()
{
    m_color = 0xFFFFFF;
}

// set leaves the status out, so it is taken over separately here; the copy constructor of
// CVor_Text does not do this.
CVor_String::CVor_String(const CVor_String* other)
{
    set(other);
    m_status = other->m_status;
}

CVor_String::~CVor_String() = default;

// The source must not be null, as it is read without a check.
void CVor_String::set(const CVor_String* other)
{
    m_point = other->m_point;
    m_text = other->m_text;
    m_txtHigh = other->m_txtHigh;
    m_angle = other->m_angle;
    m_align = other->m_align;
    m_color = other->m_color;
    m_fontName = other->m_fontName;
    m_print = other->m_print;
    m_groupIndex = other->m_groupIndex;
}

void CVor_String::Move(CPoint offset)
{
    m_point + offset;
}

// The box is 0.55 of the text height thick and centred on the anchor, across the text's direction.
// With "AB" (2.0 width units), height 100, angle 0, alignment 0 and the anchor at the origin, g is
// 55 and the corners are (0,27), (110,27), (110,-28) and (0,-28).
void CVor_String::getOutlinePt(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4)
{
    const double h = m_txtHigh;
    const double w = getFontWidth(m_text);
    const double theta = m_angle * VOR_PI / 180;
    const double g = 0.55 * h;
    // s and c are one width unit split into y and x, so c * w and s * w run along the text, while
    // (s, -c) steps across it.
    const int s = vorTrunc(std::sin(theta) * g);
    const int c = vorTrunc(std::cos(theta) * g);
    const double x = m_point.x, y = m_point.y;
    p1 = m_point.ToPoint();
    switch (m_align) {
    case 0:
        p1 = CPoint(vorTrunc(x - s * 0.5), vorTrunc(c * 0.5 + y));
        p2 = CPoint(vorTrunc(c * w + p1.x), vorTrunc(s * w + p1.y));
        break;
    case 2:
        p1 = CPoint(vorTrunc(x - s * 0.5), vorTrunc(c * 0.5 + y));
        p2 = CPoint(vorTrunc(p1.x - c * w), vorTrunc(p1.y - s * w));
        break;
    case 6: {
        const double k = h * w * 0.3;
        p1 = CPoint(vorTrunc(x - s * 0.5 - std::cos(theta) * k), vorTrunc(c * 0.5 + y - std::sin(theta) * k));
        p2 = CPoint(vorTrunc(c * w + p1.x), vorTrunc(s * w + p1.y));
        break;
    }
    default:
        p2 = p3 = p4 = p1;
        return;
    }
    p3 = CPoint(p2.x + s, p2.y - c);
    p4 = CPoint(p1.x + s, p1.y - c);
}

void CVor_String::LocateRect(CRect& rc)
{
    CPoint p[4];
    getOutlinePt(p[0], p[1], p[2], p[3]);
    // Starts as an empty rectangle on the first corner and grows, so a text without an outline
    // yields an empty box at its anchor.
    rc = CRect(p[0], p[0]);
    for (const CPoint& q : p) {
        rc.left = std::min(rc.left, q.x);
        rc.right = std::max(rc.right, q.x);
        rc.top = std::min(rc.top, q.y);
        rc.bottom = std::max(rc.bottom, q.y);
    }
}

int CVor_String::HitTest(CPoint p)
{
    CPoint a, b, c, d;
    getOutlinePt(a, b, c, d);
    // Both comparisons are needed: an empty text also has a == b, but its outline still has a
    // thickness.
    if (a == b && a == d)
        return 0; // no outline
    return PtInRegion(p, a, b, c, d);
}

// Gives 2 when all four corners lie in the rectangle, 1 when some do and 0 when none does. Only
// corners count, so a long text that merely crosses the rectangle gives 0. Points on the edges
// count as inside, and the rectangle may be given with its sides swapped.
int CVor_String::InRect(CRect r)
{
    r.NormalizeRect();
    CPoint p[4];
    getOutlinePt(p[0], p[1], p[2], p[3]);
    int in = 0;
    for (const CPoint& q : p)
        if (q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom)
            ++in;
    return in == 4 ? 2 : in > 0 ? 1 : 0;
}

// Bit 1 reflects x and bit 2 reflects y, changing the object itself. CVor_Text::draw applies the
// same rules to local copies, so a change here belongs there too.
void CVor_String::mirror(unsigned flags, CPoint centre)
{
    if (flags & 1) {
        m_angle = -m_angle;
        m_point.x = 2 * centre.x - m_point.x;
        // A left-aligned text runs away from its anchor to the right; after the reflection it must
        // run to the left, which is right alignment. Centred text needs no swap.
        if (m_align == 0)
            m_align = 2;
        else if (m_align == 2)
            m_align = 0;
    }
    if (flags & 2)
        m_point.y = 2 * centre.y - m_point.y;
}

// --- CVor_Text -------------------------------------------------------------------------------------

CVor_Text::CVor_Text()
{
    m_color = 0xFFFF00;
}

CVor_Text::CVor_Text(const CVor_Text* other)
{
    set(other);
}

CVor_Text::~CVor_Text() = default;

// Loading must read the fields in exactly the order they were stored. The base class is not
// called, and neither status nor group index is stored.
void CVor_Text::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(2);
        m_point.Serialize(ar);
        ar << m_txtHigh << m_angle << UINT(m_align) << UINT(m_color) << m_text << m_fontName << m_print;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 2, 1);
        m_point.Serialize(ar);
        UINT align = 0, color = 0;
        ar >> m_txtHigh >> m_angle >> align >> color >> m_text >> m_fontName;
        m_align = align;
        m_color = color;
        // Version 1 data has no print flag; reading one would take bytes of the next object, so
        // m_print keeps its present value.
        if (version >= 2)
            ar >> m_print;
    }
}

void CVor_Text::draw(CDC* dc, double scale, int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre,
                     double penFactor)
{
    draw(dc, m_color, scale, offsetX, offsetY, mirrorFlags, mirrorCentre, penFactor);
}

void CVor_Text::draw(CDC* dc, unsigned long color, double scale, int offsetX, int offsetY, unsigned mirrorFlags,
                     CPoint centre, double penFactor)
{
    if (!dc)
        return;
    // On paper, texts with the print flag off or status bit 4 are left out; on screen they appear
    // in the special colours chosen below.
    if (dc->IsPrinting() && (m_print == 0 || (m_status & 4)))
        return;
    // The scale is a divisor from drawing to device units. Written as a negation, the test catches
    // NaN as well as zero and negative values.
    if (!(scale > 0))
        scale = 1.0;
    // A turn of the text is the same turn modulo a full circle (a stored angle may be any int).
    int angle = m_angle % 360;
    unsigned align = m_align;
    double x = m_point.x, y = m_point.y;
    if (mirrorFlags & 1) {
        angle = -angle;
        x = 2.0 * centre.x - x;
        if (align == 0)
            align = 2;
        else if (align == 2)
            align = 0;
    }
    if (mirrorFlags & 2)
        y = 2.0 * centre.y - y;

    COLORREF c = COLORREF(color);
    // The first matching bit wins: 2 gives red, then 4 dark yellow, then 1 yellow. A print flag of
    // 0 overrides all of them. The constants are in COLORREF order, with red in the lowest byte.
    if (m_status & 2)
        c = 255;
    else if (m_status & 4)
        c = 0x00C8C8;
    else if (m_status & 1)
        c = 0x00FFFF;
    if (m_print == 0)
        c = 0xCCCC99;

    // The text is written on its baseline, so the baseline is moved about 0.3 of the height off
    // the anchor to centre the text on it. Height 100 gives 50 * 0.6 = 30; the halving is an
    // integer division, so height 25 gives 12 * 0.6 = 7.2.
    const double t = (m_txtHigh / 2) * 0.6;
    const double theta = angle * VOR_PI / 180;
    const int s = Vor_SameYOrientation(dc) ? 1 : -1;
    const CPoint at(vorTrunc((x - s * vorTrunc(std::sin(theta) * t)) / scale + offsetX),
                    vorTrunc((y + s * vorTrunc(std::cos(theta) * t)) / scale + offsetY));

    const COLORREF oldColor = dc->SetTextColor(c);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    // The angle is negated because stored angles turn towards growing y, while writeText counts
    // them the other way, as GDI fonts do.
    writeText(dc, m_text, at, vorTrunc(m_txtHigh / scale), -angle, align | TA_BASELINE, m_fontName, 0, penFactor);
    dc->SetBkMode(oldBk);
    dc->SetTextColor(oldColor);
}

// --- Grade tokens and widths -----------------------------------------------------------------------

int Vor_GradeTokenCode(char ch)
{
    const int code = int((unsigned char)ch) - 64;
    const CVor_Grade* g = Vor_Grade(code);
    return g && g->drawn ? code : 0;
}

// Tokens become one, two or four spaces first, then every byte adds its width. "%%C12" turns into
// " 12" and gives 0.9 + 0.7 + 0.9 = 2.5, which is 137.5 units at height 100. A token in neither
// list is counted as its literal characters.
double getFontWidth(CString text)
{
    for (const char* t : {"%%A", "%%B", "%%C", "%%D", "%%E", "%%u"})
        text.Replace(t, " ");
    text.Replace("%%J", "    ");
    for (const char* t : {"%%K", "%%L", "%%M", "%%N", "%%O", "%%P", "%%Q", "%%R", "%%S", "%%T", "%%U", "%%W",
                          "%%_", "%%`", "%%a", "%%b", "%%i", "%%j", "%%k", "%%v"})
        text.Replace(t, "  ");
    double w = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char b = (unsigned char)text.GetString()[i];
        double bw = 0.9; // space, digits, most punctuation and the control characters
        // The narrow and wide letters must be tested before the general letter ranges further
        // down. The "&& b" is there because strchr also finds the terminating zero, so a zero byte
        // would match the first list.
        if (b >= 0x80)
            bw = 0.75;
        else if (b == '|')
            bw = 0.3;
        else if (std::strchr("fijlrt", b) && b)
            bw = 0.45;
        else if (std::strchr("!(),-./;I[\\]", b) && b)
            bw = 0.5;
        else if (b == 'J')
            bw = 0.6;
        else if (b == '1')
            bw = 0.7;
        else if (std::strchr("&mw", b) && b)
            bw = 1.1;
        else if (std::strchr("%@MW", b) && b)
            bw = 1.4;
        else if (b >= 'a' && b <= 'z')
            bw = 0.75;
        else if (b >= 'A' && b <= 'Z')
            bw = 1.0;
        w += bw;
    }
    return w;
}

int getTextWidth(CDC* dc, const CString& text)
{
    return dc->GetTextExtent(text).cx;
}

// Finds how far the suffix reaches past the placeholder's end, using the offsets by which
// drawGradeText places it; the two must change together. With height 40, w0 20, an H 13 wide and a
// suffix 18 wide, the terms are 4 - 6 + 18 + 10 - 20 + 10 = 16.
int gradeGlyphExtraWidth(CDC* dc, int code, int height, int w0)
{
    const CVor_Grade* g = Vor_Grade(code);
    if (!g || !g->suffix || g->suffixPlace != 2)
        return 0;
    CFont font;
    font.CreateFont(vorTrunc(std::abs(height) * 0.45), 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0x12, "Times New Roman");
    CFont* old = dc->SelectObject(&font);
    const int wH = getTextWidth(dc, "H");
    const int wS = getTextWidth(dc, g->suffix);
    // The font must leave the context before the local CFont is destroyed at the end of the
    // function, since GDI cannot delete a selected object.
    if (old)
        dc->SelectObject(old);
    const int lead = std::max(2, vorTrunc(std::abs(height) * 0.1 + 0.5));
    const int extra = lead + vorTrunc(-wH / 2.0) + wS + w0 / 2 - w0 - vorTrunc(vorTrunc(height * -0.6) * 0.45);
    return std::max(0, extra);
}

void drawGradeText(CDC* dc, CPoint c, int z, int L, double a, int code, COLORREF color, double penFactor)
{
    const int o = std::abs(L);
    // Directions are negated because the angle counts anticlockwise while device y grows
    // downwards; "up" is a quarter turn from the reading direction.
    const double along = -a, back = -a - VOR_PI, up = -a - VOR_PI_2, down = VOR_PI_2 - a;
    auto at = [](CPoint p, double dir, double len) { return vorPolar(p, dir, vorTrunc(len)); };
    auto line = [&](CPoint p, CPoint q) {
        dc->MoveTo(p);
        dc->LineTo(q);
    };

    // A factor below about 0.48 truncates to width 0, which GDI draws as a line one pixel wide.
    CPen pen(PS_SOLID, vorTrunc(penFactor * 2.1), color);
    CPen* oldPen = dc->SelectObject(&pen);

    // The device context draws only upright ellipses: across the text's angle the ring keeps its
    // size turned by a quarter, or a mean of both half-axes.
    int rx, ry;
    // The tolerance of 0.1 radian is about 5.7 degrees either side of the named angle.
    auto near = [&](double v) { return std::fabs(std::fabs(a) - v) <= 0.1; };
    if (near(0) || near(VOR_PI)) {
        rx = vorTrunc(kGradeRingRx * o), ry = vorTrunc(kGradeRingRy * o);
    } else if (near(VOR_PI_2) || near(VOR_3PI_2)) {
        rx = vorTrunc(kGradeRingRy * o), ry = vorTrunc(0.22 * o);
    } else {
        rx = vorTrunc(0.19 * o), ry = vorTrunc(kGradeRingRy * o);
    }
    // With equal start and end points, Arc draws the whole ellipse and, unlike Ellipse, leaves its
    // inside unfilled.
    dc->Arc(c.x - rx, c.y - ry, c.x + rx, c.y + ry, c.x + rx, c.y, c.x + rx, c.y);

    const CVor_Grade* grade = Vor_Grade(code);
    const CVor_GradeSign sign = grade ? grade->sign : kGradeSignTwo;
    // The sign of the amount picks the direction and its magnitude the length: -0.5 upwards in
    // units of a size of 24 goes 12 down. Only the signed-height unit can be negative itself,
    // which reverses the move again.
    auto move = [&](CPoint p, const CVor_SignMove& m) {
        const double unit = m.unit == VorSignUnit::Size ? z : (m.unit == VorSignUnit::SignedHeight ? L : o);
        const double dir = m.up ? (m.amount < 0 ? down : up) : (m.amount < 0 ? back : along);
        return at(p, dir, std::fabs(m.amount) * unit);
    };
    // gdiGradeSignStrokes must not write more than five strokes, the room there is here.
    CVor_SignStroke strokes[5];
    const int n = gdiGradeSignStrokes(sign, strokes);
    for (int i = 0; i < n; ++i) {
        const CPoint base = strokes[i].base.amount == 0 ? c : move(c, strokes[i].base);
        line(move(base, strokes[i].from), move(base, strokes[i].to));
    }

    const char* suffix = grade ? grade->suffix : nullptr;
    const double height = grade ? grade->suffixHeight : 0.45;
    const int place = grade ? grade->suffixPlace : 0;
    if (suffix) {
        CFont font;
        font.CreateFont(vorTrunc(height * o), 0, vorTrunc(a * 10 * 180 / VOR_PI), 0, 500, 0, 0, 0, 0, 0, 0, 0, 0x12,
                        "Times New Roman");
        CFont* oldFont = dc->SelectObject(&font);
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = dc->SetTextColor(color);
        const CPoint top = at(c, up, 0.7 * L);
        CPoint p;
        UINT align = TA_LEFT | TA_TOP;
        if (place == 0) {
            p = at(top, along, 0.25 * z);
        } else if (place == 1) {
            p = at(top, along, 0.45 * z);
            align = TA_CENTER | TA_TOP;
        } else {
            // Starts half an H before the point where place 1 centres its suffix, so the first
            // letter stands about there and the rest follows. The width is measured in the suffix
            // font, which must already be selected.
            p = at(top, along, 0.45 * z - getTextWidth(dc, "H") / 2.0);
        }
        const UINT oldAlign = dc->SetTextAlign(align);
        dc->TextOut(p.x, p.y, CString(suffix));
        dc->SetTextAlign(oldAlign);
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldBk);
        if (oldFont)
            dc->SelectObject(oldFont);
    }
    if (oldPen)
        dc->SelectObject(oldPen);
}

void writeText(CDC* dc, CString text, CPoint at, int height, int angle, unsigned align, CString fontName, int weight,
               double penFactor)
{
    if (!dc)
        return;
    const int s = Vor_SameYOrientation(dc) ? 1 : -1;
    const COLORREF textColor = dc->GetTextColor();

    // Brings the angle into 0 to 360: -90 becomes 270 and 450 becomes 90. A full turn stays 360,
    // and so does 720.
    if (angle < 0) {
        angle %= 360;
        if (angle < 0)
            angle += 360;
    } else if (angle > 360) {
        angle = ((angle - 361) % 360) + 1;
    }

    if (fontName.GetLength() < 2)
        fontName = "宋体";
    CFont font;
    font.CreateFont(height, vorTrunc(height * 0.46), angle * 10, angle * 10, weight, 0, 0, 0,
                    BYTE(fontName.GetLength() < 6 ? GB2312_CHARSET : DEFAULT_CHARSET), 0, 0, 2, 0x12, fontName);
    CFont* oldFont = dc->SelectObject(&font);
    const UINT oldAlign = dc->SetTextAlign(align);
    const int oldBk = dc->SetBkMode(TRANSPARENT);

    // Pieces of plain text between the grade tokens.
    std::vector<CString> pieces;
    // There is always one more piece than codes: pieces[k] stands before codes[k], and the last
    // piece, possibly empty, ends the text.
    std::vector<int> codes;
    {
        const std::string& src = text.str();
        size_t from = 0;
        for (;;) {
            size_t found = std::string::npos;
            // The bound leaves room for the character after the two percent signs, so a "%%" at
            // the very end stays plain text.
            for (size_t i = from; i + 2 < src.size(); ++i) {
                if (src[i] == '%' && src[i + 1] == '%' && Vor_GradeTokenCode(src[i + 2])) {
                    found = i;
                    break;
                }
            }
            // A stretch of more than 19900 bytes before the next token ends the splitting; the
            // rest, tokens included, becomes the last piece.
            if (found == std::string::npos || found - from > 19900)
                break;
            pieces.emplace_back(src.substr(from, found - from));
            codes.push_back(Vor_GradeTokenCode(src[found + 2]));
            from = found + 3;
        }
        pieces.emplace_back(src.substr(from));
    }

    if (codes.empty()) {
        dc->TextOut(at.x, at.y, text);
    } else {
        // The spaces reserve the room in which a symbol is painted afterwards;
        // gradeGlyphExtraWidth adds what a long suffix needs beyond them.
        const CString placeholder = fontName.GetLength() < 3 ? "   " : "  ";
        const int w0 = getTextWidth(dc, placeholder);
        std::vector<int> extra;
        int sumExtra = 0;
        for (int code : codes) {
            extra.push_back(gradeGlyphExtraWidth(dc, code, height, w0));
            sumExtra += extra.back();
        }
        CString joined;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (k)
                joined += placeholder;
            joined += pieces[k];
        }
        // Without extra widths the whole line goes out in one call and GDI aligns it; otherwise
        // the pieces are placed singly below.
        if (sumExtra == 0)
            dc->TextOut(at.x, at.y, joined);
        const double total = getTextWidth(dc, joined) + sumExtra;
        const int sp = getTextWidth(dc, " ");
        const double theta = angle * VOR_PI / 180;

        // r becomes the start of the text's top edge, from which the symbol centres are measured.
        // For baseline alignment at height 100, angle 0 and s = 1 it lies 80 above the anchor; a
        // symbol centre 50 below that is 30 above the baseline, which cancels the shift made in
        // CVor_Text::draw.
        CPoint r = at;
        const unsigned vertical = align & 24;
        if (align < 24 && (align & 8)) {
            const double k = s * height;
            r = CPoint(vorTrunc(std::sin(-theta) * k + at.x), vorTrunc(at.y - std::cos(-theta) * k));
        } else if (align & 24) {
            const double k = s * 0.8 * height;
            r = CPoint(vorTrunc(std::sin(-theta) * k + at.x), vorTrunc(at.y - std::cos(-theta) * k));
        }
        const unsigned horizontal = align - vertical;
        double e = 0;
        // Right alignment has only bit 2 set and moves the start back by the whole width; centre
        // is 6, which contains that bit, hence the test for less than 6.
        if (horizontal < 6 && (horizontal & 2))
            e = total;
        else if (horizontal & 6)
            e = total / 2;
        r = CPoint(vorTrunc(r.x - std::cos(theta) * e), vorTrunc(std::sin(theta) * e + r.y));
        const double shift = -e;

        if (sumExtra > 0) {
            // Each piece is placed by its own measured offset, so horizontal alignment is switched
            // off, while the vertical part stays with GDI. That is why the pieces start from the
            // anchor and not from r.
            dc->SetTextAlign(align & ~6u);
            CString before;
            int extraBefore = 0;
            for (size_t k = 0; k < pieces.size(); ++k) {
                // With a first piece 10 wide, a placeholder of 12 and an extra of 16, the second
                // piece of a left-aligned text starts at 38.
                const double u = getTextWidth(dc, before) + shift + extraBefore;
                dc->TextOut(vorTrunc(std::cos(theta) * u + at.x), vorTrunc(at.y - std::sin(theta) * u), pieces[k]);
                before += pieces[k];
                before += placeholder;
                if (k < extra.size())
                    extraBefore += extra[k];
            }
            dc->SetTextAlign(align);
        }

        const double h2 = s * height * 0.5;
        CString upTo;
        int extraBefore = 0;
        for (size_t j = 0; j < codes.size(); ++j) {
            if (j)
                upTo += placeholder;
            upTo += pieces[j];
            // The mean of the widths without and with the placeholder is its middle: 10 and 22
            // give 16. Only the extras of earlier symbols are added, as a symbol's own extra lies
            // behind it.
            double k = (getTextWidth(dc, upTo) + getTextWidth(dc, upTo + placeholder)) / 2.0 + extraBefore;
            // These three codes, written "%%J", "%%O" and "%%P", are centred half a space further
            // left.
            if (codes[j] == 10 || codes[j] == 15 || codes[j] == 16)
                k -= sp / 2.0;
            const CPoint centre(vorTrunc(std::cos(theta) * k + r.x + std::sin(theta) * h2),
                                vorTrunc(r.y - std::sin(theta) * k + std::cos(theta) * h2));
            drawGradeText(dc, centre, vorTrunc(height * 0.6), s * height, theta, codes[j], textColor, penFactor);
            extraBefore += extra[j];
        }
    }

    // The text font stays selected until here because all the widths above are measured in it; the
    // helpers that select a suffix font put it back before they return.
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldBk);
    if (oldFont)
        dc->SelectObject(oldFont);
}
