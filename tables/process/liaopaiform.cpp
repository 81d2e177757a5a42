/*
 * Paints one bar tag card in one of several forms, turning card units into device-context
 * coordinates. A caller fills the texts and the bar first and then calls a draw operation; each of
 * these readies a scratch cell with zoom and background, draws frames, and passes its boxes
 * through that cell one after another. Positions go through a single conversion that adds the
 * origin, applies the scale and settles the y direction, so the layout numbers can be written as
 * if y always ran down. The cell keeps its settings between boxes, which is why the helpers set
 * border, alignment and content again before drawing.
 */
#include "liaopaiform.h"

#include "afxdc.h"
#include "form.h"
#include "modelreference.h"

namespace {
// Face names handed to the cell with each text. Captions use the first; the tall cards set their
// project, element and bar number in the second, and the large specification, length and count in
// the third.
const char* const kHei = "黑体";
const char* const kSong = "宋体";
const char* const kRoman = "Times New Roman";
} // namespace

CVor_LiaoPaiForm::CVor_LiaoPaiForm(CDC* dc, CPoint origin, double scale) : m_pDC(dc), m_pt(origin), m_scale(scale)
{
}

// The bar is kept as a bare pointer and read again while drawing, for the sketch and for the count
// caption, so it must outlive the draw call. The weight is not among the arguments: the two forms
// that print it show whatever m_weight holds, so it has to be set for each card separately.
void CVor_LiaoPaiForm::setData(const CString& project, const CString& story, const CString& eleType,
                               const CString& liaopaiNum, const CString& remark, const CString& ele,
                               const CString& steelNum, const CString& count, const CString& guige,
                               const CString& length, CVor_ModelReference* steel)
{
    m_project = project;
    m_story = story;
    m_eleType = eleType;
    m_liaopaiNum = liaopaiNum;
    m_remark = remark;
    m_ele = ele;
    m_steelNum = steelNum;
    m_count = count;
    m_guige = guige;
    m_length = length;
    m_pSteel = steel;
}

const char* CVor_LiaoPaiForm::lengthCaption(int unit)
{
    if (unit == 0)
        return "断料长度(mm)";
    if (unit == 1)
        return "断料长度(cm)";
    return "断料长度(m)";
}

// With story "3F", type "梁" and element "KL1" the result is "3F__梁" and "KL1" on the next line.
// With no type it is "3F" over "KL1", and with neither story nor type just "KL1", without a
// leading line break.
CString CVor_LiaoPaiForm::elementText() const
{
    CString s = m_story;
    if (!m_story.IsEmpty() && !m_eleType.IsEmpty())
        s += "__";
    s += m_eleType;
    if (!s.IsEmpty())
        s += "\n";
    s += m_ele;
    return s;
}

// A tapered bar's count text also names its groups, so its caption announces pieces and groups. A
// card without a bar takes the plain caption.
const char* CVor_LiaoPaiForm::countCaption() const
{
    return (m_pSteel && m_pSteel->isMultiVal()) ? "支/组数" : "根数";
}

// A tapered bar's length text has two lines, the range and the step, so it needs the smaller
// height to fit the same box. A line break at the very first position does not count as a second
// line.
int CVor_LiaoPaiForm::lengthHeight() const
{
    return m_length.Find('\n') > 0 ? 40 : 64;
}

// ---- drawing steps ----

CPoint CVor_LiaoPaiForm::at(CDC* dc, int x, int y) const
{
    // When window and viewport y extents have the same sign, logical y grows down the page and
    // card y is added; when the signs differ, as in MM_LOMETRIC, it is subtracted. At origin y
    // 1000 and scale 0.5, card y 430 becomes 1215 in the first case and 785 in the second.
    const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
    const int s = ((w.cy >= 0) == (v.cy >= 0)) ? 1 : -1;
    return CPoint(int(m_pt.x + x * m_scale), int(m_pt.y + s * y * m_scale));
}

CRect CVor_LiaoPaiForm::box(CDC* dc, int x1, int y1, int x2, int y2) const
{
    // Corners are converted one by one, so two boxes sharing a card coordinate get the same edge
    // and leave no rounding gap. In a context whose y grows upwards the rectangle's top is
    // numerically greater than its bottom.
    const CPoint a = at(dc, x1, y1), b = at(dc, x2, y2);
    return CRect(a.x, a.y, b.x, b.y);
}

// Called once per card, before its first box. The zoom and background set here hold for the boxes
// that follow, so a changed m_scale or m_bkColor takes effect with the next draw operation.
void CVor_LiaoPaiForm::prepare(CVor_Cell& cell) const
{
    cell.setZoom(m_scale);
    cell.SetDrawBk(m_drawBk);
    cell.setbkColor(m_bkColor);
}

// Sets border, alignment, height and text each time, because the cell still carries those of the
// box before. The height is in card units and is scaled and truncated here: 36 at scale 0.7 gives
// 25.
void CVor_LiaoPaiForm::text(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2, const CString& s,
                            const char* font, int height, unsigned align, int border)
{
    cell.SetDrawBorder(border);
    cell.setTextAligh(align);
    cell.setTxtHigh(int(height * m_scale));
    cell.SetText(s, font);
    cell.Draw(dc, 0, 0, box(dc, x1, y1, x2, y2));
}

void CVor_LiaoPaiForm::shape(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2)
{
    cell.SetDrawBorder(1);
    cell.setTextAligh(6);
    if (m_pSteel) {
        // The ratio is written into the caller's bar object itself, so it stays there after the
        // card is drawn.
        m_pSteel->setMapRatio(m_mapRatio);
        cell.SetModel(m_pSteel);
    } else {
        cell.SetText(CString(), CString());
    }
    cell.Draw(dc, 0, 0, box(dc, x1, y1, x2, y2));
    // Empties the cell's text again after the sketch, so the next user of the shared cell starts
    // from blank content.
    cell.SetText(CString(), CString());
}

void CVor_LiaoPaiForm::polyline(CDC* dc, std::initializer_list<CPoint> points, int width)
{
    // The scaled width is truncated, so a 1-unit line at a scale below 1 gets width 0, which GDI
    // draws one pixel wide instead of dropping it.
    CPen pen(PS_SOLID, int(width * m_scale), RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    bool first = true;
    for (const CPoint& p : points) {
        const CPoint q = at(dc, p.x, p.y);
        if (first)
            dc->MoveTo(q.x, q.y);
        else
            dc->LineTo(q.x, q.y);
        first = false;
    }
    // The old pen must go back before the local pen is destroyed at the end of the function, since
    // a GDI object may not be deleted while it is selected.
    dc->SelectObject(old);
}

void CVor_LiaoPaiForm::frame(CDC* dc, int x1, int y1, int x2, int y2, int width)
{
    polyline(dc, {CPoint(x1, y1), CPoint(x2, y1), CPoint(x2, y2), CPoint(x1, y2), CPoint(x1, y1)}, width);
}

// Has to come before the frames and texts of the same area, because its fill would cover them.
void CVor_LiaoPaiForm::outer(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2)
{
    const CRect rc = box(dc, x1, y1, x2, y2);
    cell.DrawBk(dc, 0, 0, rc);
    cell.SetDrawBorder(1);
    cell.SetText(CString(), CString());
    cell.Draw(dc, 0, 0, rc);
}

// ---- the standard card (layouts 0 and 1) ----

void CVor_LiaoPaiForm::upperPart(CDC* dc, CVor_Cell& cell, int dx)
{
    text(dc, cell, dx, 0, dx + 150, 60, "料牌编号", kHei, 36);
    text(dc, cell, dx + 150, 0, dx + 600, 60, m_liaopaiNum, kHei, 36);
    text(dc, cell, dx, 60, dx + 150, 120, "构件类型", kHei, 36);
    text(dc, cell, dx + 150, 60, dx + 600, 120, m_eleType, kHei, 36);
    text(dc, cell, dx, 120, dx + 150, 180, "所在层号", kHei, 36);
    text(dc, cell, dx + 150, 120, dx + 600, 180, m_story, kHei, 36);
    text(dc, cell, dx, 180, dx + 150, 280, "工程名称", kHei, 36);
    text(dc, cell, dx + 150, 180, dx + 600, 280, m_project, kHei, 36);
    text(dc, cell, dx, 280, dx + 150, 430, "备注", kHei, 36);
    // The remark is the only box here drawn without a border and in a smaller height, which leaves
    // room for longer text. Its right and bottom edges come from the inner frame, which ends at
    // 600 and 430.
    text(dc, cell, dx + 150, 280, dx + 600, 430, m_remark, kHei, 28, 0);
}

void CVor_LiaoPaiForm::lowerPart(CDC* dc, CVor_Cell& cell, int dx, int dy, int eleBottom)
{
    // Element box, two bands of equal height, the shape box to the part's bottom (dy + 430).
    const int band = (dy + 280 - eleBottom) / 2;
    const int b1 = eleBottom + band, b2 = b1 + band, bottom = dy + 430;
    text(dc, cell, dx, dy, dx + 150, eleBottom, "构件\n编号", kHei, 36);
    text(dc, cell, dx + 150, dy, dx + 600, eleBottom, m_ele, kHei, 36);
    // Both bands are first drawn as empty bordered boxes. The texts then go on top without a
    // border, two per band, one aligned left and one right, so a single box shows two entries with
    // no dividing line.
    text(dc, cell, dx, eleBottom, dx + 600, b1, CString(), kHei, 36);
    text(dc, cell, dx, b1, dx + 600, b2, CString(), kHei, 36);
    shape(dc, cell, dx, b2, dx + 600, bottom);
    text(dc, cell, dx, eleBottom, dx + 600, b1, CString("钢筋编号：") + m_steelNum, kHei, 36, 0, 0);
    text(dc, cell, dx, eleBottom, dx + 600, b1, CString("根数：") + m_count, kHei, 36, 2, 0);
    text(dc, cell, dx, b1, dx + 600, b2, CString("规格：") + m_guige, kHei, 36, 0, 0);
    text(dc, cell, dx, b1, dx + 600, b2, CString("下料长度：") + m_length, kHei, 36, 2, 0);
}

void CVor_LiaoPaiForm::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    CVor_Cell cell(dc, CRect());
    prepare(cell);
    outer(dc, cell, -6, -6, 606, 436);
    outer(dc, cell, -6, 484, 606, 926);
    frame(dc, 0, 0, 600, 430, 3);
    frame(dc, 0, 490, 600, 920, 3);
    frame(dc, -6, -6, 606, 436, 3);
    frame(dc, -6, 484, 606, 926, 3);
    // Each mark is a V in the 48-unit gap between the two areas, pointing 24 units inwards from
    // the edge to the middle of the gap at y 460.
    polyline(dc, {CPoint(-6, 484), CPoint(18, 460), CPoint(-6, 436)}, 1);
    polyline(dc, {CPoint(606, 484), CPoint(582, 460), CPoint(606, 436)}, 1);
    upperPart(dc, cell, 0);
    // The lower part: element 490-630, bands 630-700 and 700-770, shape 770-920.
    lowerPart(dc, cell, 0, 490, 630);
}

void CVor_LiaoPaiForm::OnDrawH(CDC* dc)
{
    if (!dc)
        return;
    CVor_Cell cell(dc, CRect());
    prepare(cell);
    outer(dc, cell, -6, -6, 606, 436);
    outer(dc, cell, 654, -6, 1266, 436);
    frame(dc, 0, 0, 600, 430, 3);
    frame(dc, 660, 0, 1260, 430, 3);
    frame(dc, -6, -6, 606, 436, 3);
    frame(dc, 654, -6, 1266, 436, 3);
    // The same marks turned by a quarter: the gap runs from x 606 to 654, and the tips lie at x
    // 630, pointing inwards from the top and bottom edges.
    polyline(dc, {CPoint(606, -6), CPoint(630, 18), CPoint(654, -6)}, 1);
    polyline(dc, {CPoint(606, 436), CPoint(630, 412), CPoint(654, 436)}, 1);
    upperPart(dc, cell, 0);
    // The right part: element 0-120, bands 120-200 and 200-280, shape 280-430.
    lowerPart(dc, cell, 660, 0, 120);
}

// ---- the simple card (layouts 2 and 7) ----

void CVor_LiaoPaiForm::simple(CDC* dc, int W, int hInfo, int hEle, int hRest)
{
    if (!dc)
        return;
    CVor_Cell cell(dc, CRect());
    prepare(cell);
    outer(dc, cell, -6, -6, W + 6, 406);
    frame(dc, 0, 0, W, 400, 3);
    frame(dc, -6, -6, W + 6, 406, 3);
    CString info = m_project;
    // Project "A" with story "3F" prints "A-3F"; without a story the project stands alone, with no
    // trailing dash.
    if (!m_story.IsEmpty())
        info.Format("%s-%s", m_project.GetString(), m_story.GetString());
    text(dc, cell, 0, 0, 150, 110, "构件\n信息", kHei, hInfo);
    text(dc, cell, 150, 0, W, 55, info, kHei, hEle);
    text(dc, cell, 150, 55, W, 110, m_ele, kSong, hEle);
    text(dc, cell, 0, 110, W, 180, CString(), kHei, hRest);
    text(dc, cell, 0, 180, W, 250, CString(), kHei, hRest);
    shape(dc, cell, 0, 250, W, 400);
    text(dc, cell, 0, 110, W, 180, CString("钢筋编号：") + m_steelNum, kHei, hRest, 0, 0);
    text(dc, cell, 0, 110, W, 180, CString("根数：") + m_count, kHei, hRest, 2, 0);
    text(dc, cell, 0, 180, W, 250, CString("规格：") + m_guige, kHei, hRest, 0, 0);
    text(dc, cell, 0, 180, W, 250, CString("下料长度：") + m_length, kHei, hRest, 2, 0);
}

void CVor_LiaoPaiForm::OnDrawJ(CDC* dc)
{
    simple(dc, 600, 36, 25, 36);
}

void CVor_LiaoPaiForm::OnDrawJ43(CDC* dc)
{
    simple(dc, 820, 40, 42, 48);
}

// ---- the tall cards (layouts 3 to 6) ----

void CVor_LiaoPaiForm::tall(CDC* dc, int W, bool weight)
{
    if (!dc)
        return;
    CVor_Cell cell(dc, CRect());
    prepare(cell);
    frame(dc, 0, 0, W, 890, 3);
    frame(dc, -6, -6, W + 6, 896, 2);
    text(dc, cell, 0, 0, 150, 90, "料牌编号\n[加工编号]", kHei, 30);
    text(dc, cell, 150, 0, W, 90, m_liaopaiNum, kHei, 48);
    text(dc, cell, 0, 90, 150, 180, "工程名称", kHei, 36);
    text(dc, cell, 150, 90, W, 180, m_project, kSong, 48);
    text(dc, cell, 0, 180, W, 350, elementText(), kSong, 48);
    text(dc, cell, 0, 350, 150, 440, "钢筋编号", kHei, 36);
    text(dc, cell, 150, 350, W, 440, m_steelNum, kSong, 48);
    const int shapeBottom = weight ? 660 : 690;
    shape(dc, cell, 0, 440, W, shapeBottom);
    if (weight) {
        text(dc, cell, 0, 660, 150, 720, "重量(kg)", kHei, 36);
        text(dc, cell, 150, 660, W, 720, m_weight, kSong, 38);
    }
    const int top = weight ? 720 : 690;
    text(dc, cell, 0, top, 150, 780, "规格", kHei, 36);
    text(dc, cell, 150, top, 400, 780, lengthCaption(m_unit), kHei, 36);
    text(dc, cell, 400, top, W, 780, countCaption(), kHei, 36);
    text(dc, cell, 0, 780, 150, 890, m_guige, kRoman, 64);
    text(dc, cell, 150, 780, 400, 890, m_length, kRoman, lengthHeight());
    text(dc, cell, 400, 780, W, 890, m_count, kRoman, 64);
}

void CVor_LiaoPaiForm::OnDrawJ2(CDC* dc)
{
    tall(dc, 600, true);
}

void CVor_LiaoPaiForm::OnDrawModel6(CDC* dc, int wide)
{
    // The first two columns end at 400 for either width, so only the count column changes: 100
    // units wide on the narrow card, 210 on the other.
    tall(dc, wide == 0 ? 500 : 610, false);
}

void CVor_LiaoPaiForm::OnDrawJ2H(CDC* dc)
{
    if (!dc)
        return;
    CVor_Cell cell(dc, CRect());
    prepare(cell);
    // This path is open on the left; the borders of the boxes starting at x 0 supply that side.
    // The second line is the divide at x 600, where the right half begins with the sketch.
    polyline(dc, {CPoint(0, 0), CPoint(1200, 0), CPoint(1200, 430), CPoint(0, 430)}, 3);
    polyline(dc, {CPoint(600, 430), CPoint(600, 0)}, 3);
    frame(dc, -6, -6, 1206, 436, 2);
    text(dc, cell, 0, 0, 150, 90, "料牌编号\n[加工编号]", kHei, 30);
    text(dc, cell, 150, 0, 600, 90, m_liaopaiNum, kHei, 48);
    text(dc, cell, 0, 90, 150, 180, "工程名称", kHei, 36);
    text(dc, cell, 150, 90, 600, 180, m_project, kSong, 48);
    text(dc, cell, 0, 180, 600, 340, elementText(), kSong, 48);
    text(dc, cell, 0, 340, 150, 430, "钢筋编号", kHei, 36);
    text(dc, cell, 150, 340, 600, 430, m_steelNum, kSong, 48);
    shape(dc, cell, 600, 0, 1200, 220);
    text(dc, cell, 600, 220, 750, 280, "规格", kHei, 36);
    text(dc, cell, 750, 220, 1000, 280, lengthCaption(m_unit), kHei, 36);
    text(dc, cell, 1000, 220, 1200, 280, countCaption(), kHei, 36);
    text(dc, cell, 600, 280, 750, 370, m_guige, kRoman, 64);
    text(dc, cell, 750, 280, 1000, 370, m_length, kRoman, lengthHeight());
    text(dc, cell, 1000, 280, 1200, 370, m_count, kRoman, 64);
    text(dc, cell, 600, 370, 750, 430, "重量(kg)", kHei, 36);
    text(dc, cell, 750, 370, 1200, 430, m_weight, kSong, 38);
}
