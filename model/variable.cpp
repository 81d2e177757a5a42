// Shape variables: values, labels, outline and stored form.
#include "variable.h"

#include "SetrixInfo.h"
#include "afxarchive.h"
#include "afxdc.h"
#include "geomutil_p.h"
#include "prompts.h"

#include <algorithm>
#include <cmath>

// The schema stays 0; the layout version is the number that Serialize itself writes first.
IMPLEMENT_SERIAL(CVor_Variable, CVor_String, 0)

CVor_Variable::CVor_Variable()
{
    m_color = RGB(255, 255, 0);
}

// The copy starts with no status bits and as not yet drawn, whereas set() takes over the other's
// m_status.
CVor_Variable::CVor_Variable(const CVor_Variable* other)
{
    set(other);
    m_status = 0;
    m_drawnContent = 0;
}

CVor_Variable::~CVor_Variable() = default;

// other must not be null. A new stored field has to be added here as well as to both branches of
// Serialize, or copies lose it.
void CVor_Variable::set(const CVor_Variable* other)
{
    if (other == this)
        return;
    m_varType = other->m_varType;
    m_varUnit = other->m_varUnit;
    m_value = other->m_value;
    m_valueE = other->m_valueE;
    m_valueD = other->m_valueD;
    m_formula = other->m_formula;
    m_point = other->m_point;
    m_text = other->m_text;
    m_txtHigh = other->m_txtHigh;
    m_angle = other->m_angle;
    m_align = other->m_align;
    m_color = other->m_color;
    m_status = other->m_status;
    m_fontName = other->m_fontName;
    m_mutiVal = other->m_mutiVal;
    m_print = other->m_print;
}

void CVor_Variable::setMutiVal(int on)
{
    m_mutiVal = on;
    // Switching off folds the range into m_value. Switching on sets only the flag, which valueText
    // works out again from the values unless the variable is a text or a count.
    if (!on) {
        m_valueE = m_value;
        m_valueD = 0;
    }
}

void CVor_Variable::setNvalue(double n)
{
    if (m_text != "N" && m_text != "n")
        return;
    // Above 99 the user has to agree; any other answer keeps the old value. 99 itself is taken
    // without a question.
    if (n > 99 && AfxMessageBox("\n此变量N为段数,不是长度，请确定你的段数确实大于100段吗？", MB_YESNO) != IDYES)
        return;
    m_value = n;
}

CString CVor_Variable::valueText()
{
    CString s;
    if (m_varType == VOR_VAR_TEXT)
        return m_formula.IsEmpty() ? m_text : m_formula;
    if (m_varType == VOR_VAR_COUNT) {
        // A count gets only 0.1 before the cut, enough to lift 2.95 to 3 while 2.8 stays 2; the
        // other numbers below get 0.5 and round, 2.5 to 3.
        s.Format("%d", vorTrunc(m_value + 0.1));
        return s;
    }
    // A range needs an end more than 0.1 away and a step larger than 0.1 in size. 100, 200 and 50
    // show as "100～200 △50" or, with the step switched off, "100～200".
    m_mutiVal = (std::fabs(m_value - m_valueE) > 0.1 && std::fabs(m_valueD) > 0.1) ? 1 : 0;
    const int v = vorTrunc(m_value + 0.5), e = vorTrunc(m_valueE + 0.5), d = vorTrunc(m_valueD + 0.5);
    const bool degree = m_varUnit == VOR_UNIT_DEGREE;
    if (m_mutiVal) {
        const bool step = Info_UserCustomShowDingChi() != 0;
        if (degree && step)
            s.Format("%d°～%d°△%d°", v, e, d);
        else if (degree)
            s.Format("%d°～%d°", v, e);
        else if (step)
            s.Format("%d～%d △%d", v, e, d);
        else
            s.Format("%d～%d", v, e);
    } else if (degree) {
        s.Format("%d°", v);
    } else {
        s.Format("%d", v);
    }
    return s;
}

CString CVor_Variable::labelText(int showName, int showValue)
{
    CString text;
    if (showName) {
        text = m_text;
        if (showValue)
            text += "：" + valueText();
        else if (m_varUnit == VOR_UNIT_DEGREE)
            text += "°";
    } else if (showValue) {
        text = valueText();
    }
    return text;
}

void CVor_Variable::draw(bool, CDC* dc, double scale, int originX, int originY, int showName, int showValue,
                         unsigned mirror, CPoint centre)
{
    draw(dc, m_color, scale, originX, originY, showName, showValue, mirror, centre);
}

void CVor_Variable::draw(CDC* dc, COLORREF color, double scale, int originX, int originY, int showName,
                         int showValue, unsigned mirror, CPoint centre)
{
    if (!dc || (m_status & 4) || (dc->IsPrinting() && m_print == 0))
        return;
    // The scale is a divisor below; written this way the test catches NaN too.
    if (!(scale > 0))
        scale = 1.0;
    double x = m_point.x, y = m_point.y;
    // A turn of the text is the same turn modulo a full circle (a stored angle may be any int).
    int angle = m_angle % 360;
    unsigned align = m_align;
    // Bit 1 mirrors left to right: with centre 100, x 30 becomes 170, the turn changes sign and
    // left and right alignment swap, while centred text (6) keeps its value.
    if (mirror & 1) {
        x = 2.0 * centre.x - x;
        angle = -angle;
        if (align == 0)
            align = 2;
        else if (align == 2)
            align = 0;
    }
    if (mirror & 2)
        y = 2.0 * centre.y - y;

    const bool ownFace = m_fontName.GetLength() >= 4;
    const bool editing = (m_status & 2) != 0;
    // The label height in drawing units: its own, or what the floor in force asks for.
    double high = m_txtHigh;
    // With height 160 and scale 10 the label comes out 16 high; a floor of 20 raises high to 200,
    // so the font is made 20 high.
    if (const int floor = CVor_SketchLabelFloor::current(); floor > 0 && m_txtHigh / scale < floor)
        high = floor * scale;
    CFont font;
    // Font angles are in tenths of a degree and run counter-clockwise, hence -10; the modulo above
    // keeps the product within int.
    font.CreateFont(vorTrunc(high * (editing ? 1.2 : 1.0) / scale), 0, -10 * angle, 0, editing ? 600 : 100, 0,
                    0, 0, BYTE(ownFace ? GB2312_CHARSET : 0), 0, 0, 0, 18,
                    ownFace ? m_fontName.GetString() : "Times New Roman");
    CFont* oldFont = dc->SelectObject(&font);

    COLORREF c = color;
    if (editing)
        c = RGB(255, 0, 255);
    else if (m_status & 1)
        c = RGB(255, 255, 0);
    else if (!m_print)
        c = RGB(0, 205, 0);
    const COLORREF oldColor = dc->SetTextColor(c);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc->SetTextAlign(align | TA_BASELINE);

    const CString text = labelText(showName, showValue);
    // Moves the baseline off the point so that the text sits about centred on it: height 160
    // without a floor gives 80 * 0.6 = 48, at angle 0 all of it in dy.
    const double v = (high > m_txtHigh ? high / 2 : double(m_txtHigh / 2)) * 0.6;
    const double rad = m_angle * VOR_PI / 180;
    const int dx = vorTrunc(std::sin(rad) * v), dy = vorTrunc(std::cos(rad) * v);
    const int e = Vor_SameYOrientation(dc) ? 1 : -1;
    if (!text.IsEmpty())
        dc->TextOut(vorTrunc((x - e * dx) / scale + originX), vorTrunc((e * dy + y) / scale + originY), text);

    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldBk);
    dc->SetTextColor(oldColor);
    // The old font goes back before font is destroyed, because a GDI object may not be deleted
    // while selected.
    if (oldFont)
        dc->SelectObject(oldFont);
    // getOutLineOfVal reads this later, so an outline with the value includes the name only after
    // a drawing that showed both.
    m_drawnContent = (showName && showValue) ? 2 : showValue ? 1 : 0;
}

void CVor_Variable::getOutLineOfVal(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4, int withValue, unsigned mirror,
                                    CPoint centre)
{
    CString text;
    if (withValue) {
        if (m_varType == VOR_VAR_TEXT) {
            text = m_formula.IsEmpty() ? m_text : m_formula;
        } else {
            text.Format("%3.1f", m_value);
        }
        if (m_drawnContent == 2)
            text = m_text + ":" + text;
    } else {
        text = m_text;
    }
    const double w = getFontWidth(text);
    // w multiplies 0.55 of the height. With height 160, angle 0, left alignment and w 3, m is 88,
    // p1 is (x, y + 44) and p2 (x + 264, y + 44); p3 and p4 have a y smaller by 88.
    const double m = m_txtHigh * 0.55;
    const double rad = m_angle * VOR_PI / 180;
    const int s = vorTrunc(std::sin(rad) * m), c = vorTrunc(std::cos(rad) * m);
    const CPoint pos = Vor_MirrorPoint(m_point.ToPoint(), mirror, centre);
    const double x = pos.x, y = pos.y;
    switch (m_align) {
    case 0:
        p1 = CPoint(vorTrunc(x - s * 0.5), vorTrunc(y + c * 0.5));
        p2 = CPoint(vorTrunc(p1.x + c * w), vorTrunc(p1.y + s * w));
        break;
    case 2:
        p1 = CPoint(vorTrunc(x - s * 0.5), vorTrunc(y + c * 0.5));
        p2 = CPoint(vorTrunc(p1.x - c * w), vorTrunc(p1.y - s * w));
        break;
    case 6: {
        // Centred text starts back by 0.3 * height * w, 144 in that example, about half of its
        // 264.
        const double u = m_txtHigh * w * 0.3;
        p1 = CPoint(vorTrunc(x - s * 0.5 - std::cos(rad) * u), vorTrunc(y + c * 0.5 - std::sin(rad) * u));
        p2 = CPoint(vorTrunc(p1.x + c * w), vorTrunc(p1.y + s * w));
        break;
    }
    default:
        // Another alignment collapses the outline to one point, which HitTest takes as no hit.
        p1 = p2 = p3 = p4 = pos;
        return;
    }
    p3 = CPoint(vorTrunc(double(p2.x) + s), vorTrunc(double(p2.y) - c));
    p4 = CPoint(vorTrunc(double(p1.x) + s), vorTrunc(double(p1.y) - c));
}

int CVor_Variable::HitTest(CPoint point, unsigned mirror, CPoint centre)
{
    CPoint a, b, c, d;
    getOutLineOfVal(a, b, c, d, 1, mirror, centre);
    if (a == b && a == d)
        return 0;
    return PtInRegion(point, a, b, c, d);
}

void CVor_Variable::LocateRect(CRect& rc)
{
    CPoint p[4];
    getOutLineOfVal(p[0], p[1], p[2], p[3], 1, 0, CPoint());
    // Starting from a corner, not from an empty rectangle, keeps the origin out of the result.
    rc = CRect(p[0], p[0]);
    for (const CPoint& q : p) {
        rc.left = std::min(rc.left, q.x);
        rc.right = std::max(rc.right, q.x);
        rc.top = std::min(rc.top, q.y);
        rc.bottom = std::max(rc.bottom, q.y);
    }
}

void CVor_Variable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order of fields is the stored format: both branches must match, and a new field
        // needs a higher number here and a version test on reading.
        ar << int(3);
        m_point.Serialize(ar);
        ar << m_txtHigh << m_angle << m_varType << UINT(m_varUnit) << m_value << m_valueE << m_valueD
           << int(m_align) << int(m_color) << m_text << m_formula << m_fontName << m_print;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 3, 1);
        m_point.Serialize(ar);
        UINT unit = 0;
        int align = 0, color = 0;
        ar >> m_txtHigh >> m_angle >> m_varType >> unit >> m_value >> m_valueE >> m_valueD >> align >> color
            >> m_text >> m_formula >> m_fontName;
        m_varUnit = unit;
        m_align = unsigned(align);
        m_color = COLORREF(color);
        // Older data has no print flag, so m_print keeps the value it had before.
        if (version >= 3)
            ar >> m_print;
        if (version == 1) {
            // The first version numbered the hidden and the editable numbers the other way round.
            if (m_varType == VOR_VAR_HIDDEN)
                m_varType = VOR_VAR_EDITABLE;
            else if (m_varType == VOR_VAR_EDITABLE)
                m_varType = VOR_VAR_HIDDEN;
        }
    }
}

void CVor_intVariable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << m_value << m_name;
    } else {
        int version = 0;
        ar >> version;
        Vor_CheckVersion(version, 1, 1);
        ar >> m_value >> m_name;
    }
}

// --- Label floor ----------------------------------------------------------------------------------

namespace {
int g_labelFloor = 0;
}

CVor_SketchLabelFloor::CVor_SketchLabelFloor(int height) : m_previous(g_labelFloor)
{
    // A height of 0 or less switches the floor off. The value in force was saved in m_previous
    // first, so nested objects undo each other in reverse order: 20, then 0 inside, then 20 again.
    g_labelFloor = height > 0 ? height : 0;
}

CVor_SketchLabelFloor::~CVor_SketchLabelFloor()
{
    g_labelFloor = m_previous;
}

int CVor_SketchLabelFloor::current()
{
    return g_labelFloor;
}
