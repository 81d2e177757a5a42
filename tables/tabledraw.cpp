// The page painter: paper in the view, the fields, the caption row and the row grid of a table
// page, the page number, the cover page, and the scroll arithmetic of the zoomed page.
#include "afxdc.h"
#include "anchorage.h"
#include "../model/geomutil_p.h"
#include "SetrixInfo.h"
#include "tablebase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Text colour of the current item on screen, used for the page fields and for the cover rows.
const COLORREF kBlue = RGB(0, 0, 255);

// The colour index of a field while it is the current item (the top-right field answers to 0).
int highlightIndex(int field)
{
    switch (field) {
    case VOR_FIELD_TITLE:
    case VOR_FIELD_TOPRIGHT: return 0;
    case VOR_FIELD_HEAD1: return 1;
    case VOR_FIELD_HEAD2: return 2;
    case VOR_FIELD_HEAD3: return 3;
    case VOR_FIELD_FOOTLEFT: return 4;
    case VOR_FIELD_FOOTMID: return 5;
    default: return 6;
    }
}

// A unit code outside 0 to 5 gives null, which the caption loop in drawTablePage takes as "no
// second line".
const char* unitSuffix(int unit)
{
    switch (unit) {
    case 0: return "（mm）";
    case 1: return "（cm）";
    case 2: return "（m）";
    case 3: return "（g）";
    case 4: return "（kg）";
    case 5: return "（t）";
    default: return nullptr;
    }
}

// A design parameter as a whole number: truncated, NaN as 0, clamped to the int range (a table file
// may carry any value).
int wholeNumber(double v)
{
    // NaN is the one value unequal to itself. It has to go first, since it would fail both range
    // tests below and reach the cast, whose result is then undefined.
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? INT_MAX : v <= -2147483648.0 ? INT_MIN : int(v);
}

// A text made only of rule characters (after spaces and tabs are removed) is drawn as a line.
bool isRuleText(CString text)
{
    text.Remove(' ');
    text.Remove('\t');
    if (text.IsEmpty())
        return false;
    // These characters take more than one byte, so the scan compares a whole character and then
    // steps over its full length. A text may mix the three kinds and still count as a rule; one
    // other character makes it ordinary text.
    static const char* const rules[3] = {"━", "─", "═"};
    int i = 0;
    while (i < text.GetLength()) {
        bool matched = false;
        for (const char* r : rules) {
            const int len = int(std::char_traits<char>::length(r));
            if (text.Mid(i, len) == r) {
                i += len;
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}
} // namespace

// Converts a page position in 0.1 mm to device units: subtract the print offset, scale, add the
// paper origin. Draw must have set these three for the current device first. On a raster printer
// with scale 1, origin 0 and offset (60, 50), the page point (200, 200) becomes (140, 150).
CPoint CVor_TableBase::pageToDevice(double x, double y) const
{
    return CPoint(int(m_paperO.x + (x - m_printOffset.x) * m_unitsPer01),
                  int(m_paperO.y + (y - m_printOffset.y) * m_unitsPer01));
}

// Finds the paper size in the view before the zoom is applied; callers multiply a and b by z
// themselves. The tighter direction gets 96% of the view, less 6 * z, and the other follows from
// the paper's proportions. For 210 x 297 paper in a 1000 x 800 view at zoom 1, b = 768 - 6 = 762
// and a = 538 - 6 = 532. Both stay 0 when the view or paper has no area.
void CVor_TableBase::fitPaper(const CRect& view, double z, int& a, int& b) const
{
    const double W = view.Width(), H = view.Height();
    const double w = getRealW() * 10.0, h = getRealH() * 10.0;
    a = b = 0;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return;
    // A zoom or paper read from a file may be anything: the sizes saturate at the int range (the
    // caller draws no paper for a size below 1).
    const double k = h / w;
    // A view relatively taller than the paper is limited by its width, otherwise by its height.
    if (H / W > k) {
        a = vorTrunc(vorTrunc(W * 0.96) - 6 * z);
        b = vorTrunc(vorTrunc(a * k) - 6 * z);
    } else {
        b = vorTrunc(vorTrunc(H * 0.96) - 6 * z);
        a = vorTrunc(vorTrunc(b / k) - 6 * z);
    }
}

// Paints the background, shadow and sheet, and sets the origin and scale that pageToDevice and the
// rest of the painting depend on. When no paper fits it returns before setting the scale, so the 0
// that Draw stored remains and tells Draw to stop.
void CVor_TableBase::drawPaper(CDC* dc, const CRect& client)
{
    dc->FillSolidRect(&client, RGB(231, 231, 214));
    const double z = m_scale;
    int a = 0, b = 0;
    fitPaper(client, z, a, b);
    if (a <= 0 || b <= 0)
        return;
    const double W = client.Width(), H = client.Height();
    double ox = (W - a * z) / 2, oy = (H - b * z) / 2;
    // One scroll step is a hundredth of the growth caused by the zoom, so position 100 shifts the
    // paper by the full growth: with a = 532 and zoom 2 a step is 5.32 and 100 steps are 532
    // pixels. The paper's unscrolled edge keeps at least 2% of the view as margin. At zoom 1 or
    // less the paper is centred and the scroll position is ignored.
    if (z > 1) {
        m_scrollUnitX = float(a * (z - 1) / 100);
        m_scrollUnitY = float(b * (z - 1) / 100);
        ox = std::max(double(int(W * 0.02)), ox) - m_scrollUnitX * m_scrollX;
        oy = std::max(double(int(H * 0.02)), oy) - m_scrollUnitY * m_scrollY;
    }
    m_paperO = CPoint(vorTrunc(client.left + ox), vorTrunc(client.top + oy));
    // Device units per 0.1 mm, taken from the height and used for both directions: 762 pixels for
    // 2970 units at zoom 1 gives about 0.257.
    m_unitsPer01 = b / (getRealH() * 10.0) * z;
    m_paperRect = CRect(m_paperO, CSize(vorTrunc(a * z), vorTrunc(b * z)));

    // The shadow is the same rectangle moved right and down, and must be drawn before the sheet
    // that covers most of it.
    const int shadow = vorTrunc(6 * z);
    CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);
    dc->Rectangle(m_paperRect.left + shadow, m_paperRect.top + shadow, m_paperRect.right + shadow,
                  m_paperRect.bottom + shadow);
    dc->SelectStockObject(Info_UserCustomTableBkColor());
    dc->Rectangle(&m_paperRect);
    dc->SelectObject(oldBrush);
}

void CVor_TableBase::Draw(CDC* dc, CRect& client)
{
    if (!dc)
        return;
    // drawField sets these flags again, so after a paint they tell which fields the current page
    // really shows.
    for (bool& d : m_fieldDrawn)
        d = false;
    m_printing = dc->IsPrinting() != 0;
    // When printing, one unit of the device context stands for 0.1 mm, so page coordinates need no
    // scaling, and neither zoom nor scroll plays a part.
    if (m_printing) {
        m_unitsPer01 = 1.0;
        m_paperO = CPoint(0, 0);
        // A printer draws from the corner of its printable area, 6 mm and 5 mm into the paper; a
        // page image (PDF export) covers the whole paper and takes no shift.
        m_printOffset = dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER ? CPoint(60, 50) : CPoint(0, 0);
    } else {
        m_printOffset = CPoint(0, 0);
        // Zero marks "no paper yet"; drawPaper replaces it when the sheet fits. The test is
        // written as a negation so that a NaN scale also ends the paint.
        m_unitsPer01 = 0;
        drawPaper(dc, client);
        if (!(m_unitsPer01 > 0))
            return;
    }
    if (getRealW() <= 0 || getRealH() <= 0)
        return;
    if (m_curPage == 0)
        drawCoverPage(dc);
    else
        drawTablePage(dc);
}

// Draws one field at a page point in 0.1 mm. The device position and scaled text height go into
// the m_drawnFields entry, which thus describes the field as last painted. The current field turns
// blue on screen but stays black in print.
void CVor_TableBase::drawField(CDC* dc, int index, CPoint pagePoint, int showName)
{
    CVor_Variable& v = m_drawnFields[index];
    v.set(field(index));
    v.m_varType = VOR_VAR_TEXT;
    v.m_point.set(pageToDevice(pagePoint.x, pagePoint.y).x, pageToDevice(pagePoint.x, pagePoint.y).y);
    v.m_txtHigh = int(m_txtHigh[index] * m_unitsPer01);
    const bool current = !m_printing && m_curRow == VOR_ROW_FIELD && m_curCol == highlightIndex(index);
    v.draw(dc, current ? kBlue : RGB(0, 0, 0), 1.0, 0, 0, showName, 1, 0, CPoint());
    m_fieldDrawn[index] = true;
}

// Paints the fields from the top down, lays out and fills the grid form, then draws the page
// number. The grid form is prepared here without an OnDraw call, unlike the cover's form. A
// negative page number goes to the first page; page 0 is the cover and is handled by Draw.
void CVor_TableBase::drawTablePage(CDC* dc)
{
    const double s = m_unitsPer01;
    if (m_curPage > 0)
        setPageTo(m_curPage, 1);
    else
        firstPage();
    m_form->clearnAllCell();

    // Margins and gutter are scaled by 10 to 0.1 mm. The gutter widens the left margin for
    // position 0 and the top margin for position 1; other values add nothing.
    int l = m_marginLeft * 10, t = m_marginTop * 10;
    const int r = getRealW() * 10 - m_marginRight * 10, f = getRealH() * 10 - m_marginBottom * 10;
    if (m_gutterPos == 0)
        l += m_gutter * 10;
    else if (m_gutterPos == 1)
        t += m_gutter * 10;

    // y is the running position below the top margin. The title moves it down by its height plus 4
    // mm, and each non-empty head field by its own height before being drawn there, so empty heads
    // leave no gap.
    int y = t;
    if (m_showTitle) {
        drawField(dc, VOR_FIELD_TITLE, CPoint((l + r) / 2, t + m_txtHigh[VOR_FIELD_TITLE]), 0);
        y = t + m_txtHigh[VOR_FIELD_TITLE] + 40;
    }
    if (!m_varTopRight.m_text.IsEmpty())
        drawField(dc, VOR_FIELD_TOPRIGHT, CPoint(r, t - m_txtHigh[VOR_FIELD_TOPRIGHT]), 1);
    for (int i = VOR_FIELD_HEAD1; i <= VOR_FIELD_HEAD3; ++i)
        if (!field(i)->m_text.IsEmpty()) {
            y += m_txtHigh[i];
            drawField(dc, i, CPoint(l, y), 1);
        }
    // Must follow the head loop: outside style 1 the number stands at the right margin, level with
    // the last head field, which is where y has ended up.
    const CPoint pageNumAt = m_pageNumStyle == 1 ? CPoint((l + r) / 2, f) : CPoint(r, y);
    if (!m_varFootLeft.m_text.IsEmpty())
        drawField(dc, VOR_FIELD_FOOTLEFT, CPoint(l, f), 1);
    if (!m_varFootMid.m_text.IsEmpty())
        drawField(dc, VOR_FIELD_FOOTMID, CPoint((l + r) / 2, f), 1);
    if (!m_varFootRight.m_text.IsEmpty())
        drawField(dc, VOR_FIELD_FOOTRIGHT, CPoint(r, f), 1);

    // Rows per page come from the paper in 0.1 mm, the same for every device.
    CRect grid = getGridPageRect();
    const int rows = pageRowNum();
    // Without fixed rows the grid ends after the rows it holds, if that is above the page limit.
    // With a 15 mm caption, 8 mm rows and 25 rows the height is 150 + 25 * 80 = 2150, or 215 mm. A
    // row height of zero or less counts as 1 mm.
    if (!m_fixedRows) {
        const int unit = m_rowHigh * 10 > 0 ? m_rowHigh * 10 : 10;
        grid.bottom = std::min(grid.bottom, grid.top + m_titleRowHigh * 10 + rows * unit);
    }
    const CPoint tl = pageToDevice(grid.left, grid.top), br = pageToDevice(grid.right, grid.bottom);
    const CRect dev(tl, br);
    m_form->setZoom(s);
    m_form->setBorder(1);
    m_form->setBorderWidth(int(3 * s));
    m_form->setRect(dev);

    const int caption = int(m_titleRowHigh * 10 * s);
    const int A = dev.Height() - caption;
    const int summary = m_pageSummary ? std::max(0, m_pageSummaryRows) : 0;
    const int N = rows + summary;
    // Height of one row unit in device units, rounded down; the remainder is given to the caption
    // row below.
    const int u = A / N;
    const int m = int(m_pageLines.size());
    // A line taller than the page (a row count read from a file) fills the page and no more: the
    // grid never has more rows than the page.
    const int lineRows = std::min(getCurLineNum(), rows);
    // One caption row, one grid row per line, a blank row for each unused page row, then the
    // summary rows. With 25 page rows and 3 lines taking up 5 of them that is 1 + 3 + 20 = 24 grid
    // rows, covering 25 units because a line's grid row is as tall as its row count.
    const int gridRows = 1 + m + (rows - lineRows) + summary;
    m_form->SetRowCount(gridRows);
    int used = 0;
    for (int i = 1; i < gridRows; ++i) {
        const int h = i <= m ? std::min(N, m_pageLines[size_t(i - 1)]->getRows()) * u : u;
        m_form->SetRowHeight(i, h);
        used += h;
    }
    // The caption row takes what rounding left over, so the rows fill the grid exactly: a body of
    // 1010 for 25 rows gives units of 40, and the caption grows by 10. The floor of 0 covers lines
    // that together exceed the body.
    m_form->SetRowHeight(0, std::max(0, A - used + caption));

    const int cols = std::max(1, m_columnNum);
    // Has to come before the loops below, which index the widths, captions and units up to cols.
    padColumns(cols);
    m_form->SetColumnCount(cols);
    // An unusable stretch column is replaced by the last one, and the choice is kept in the
    // member.
    if (m_stretchCol < 0 || m_stretchCol >= cols)
        m_stretchCol = cols - 1;
    const int gridW = dev.Width();
    int others = 0;
    for (int c = 0; c < cols; ++c)
        if (c != m_stretchCol) {
            const int w = int(m_widths[c] * 0.01 * gridW);
            m_form->SetColumnWidth(c, std::max(0, w));
            others += w;
        }
    // The stretch column takes what the percentage widths leave, including their rounding. In a
    // grid of 1000, columns of 10% and 25% leave it 650.
    m_form->SetColumnWidth(m_stretchCol, std::max(0, gridW - others));
    const int captionText = int(m_titleTxtHigh * 10 * s);
    // Without a sketch text height of its own the table draws the sketches' dimensions at least
    // three quarters of its text height, so that they read wherever the page is shown, printed or
    // exported.
    m_form->setSketchLabelFloor(m_dayangVarHigh > 0 ? 0 : captionText * 3 / 4);
    for (int c = 0; c < cols; ++c) {
        // A column without width is hidden, so it gets no caption.
        if (m_form->GetColumnWidth(c) <= 0)
            continue;
        CString text = m_captions[c];
        if (const char* suffix = unitSuffix(m_units[c])) {
            text += "\n";
            text += suffix;
        }
        m_form->setCellText(0, c, text, 6, captionText, CPoint(), "宋体");
    }
    m_form->setRowBkColor(0, Info_UserCustomGetTitleBk());
    m_form->setRowDrawBk(0, m_titleColorBk ? 1 : 0);
    // The caption highlight appears on screen only, and the last column is excluded from it.
    if (!m_printing && m_curRow == 0 && m_curCol >= 0 && m_curCol <= cols - 2) {
        m_form->setCellBkColor(0, m_curCol, RGB(224, 254, 8));
        m_form->setCellDrawBk(0, m_curCol, 1);
    }
    m_form->setBorderWidth(int(m_outerBorder * s));

    if (m_ownPageNumber)
        return;
    CString number;
    if (m_pageNumStyle == 1)
        number.Format("- %d -", m_curPage);
    else if (m_language == 1)
        number.Format("%d ／ %d", m_curPage, m_pages);
    else
        number.Format("第 %d 页 ／ 共 %d 页", m_curPage, m_pages);
    CVor_Variable pageNum;
    pageNum.m_varType = VOR_VAR_TEXT;
    pageNum.m_formula = number;
    pageNum.m_fontName = "宋体";
    pageNum.m_txtHigh = captionText;
    pageNum.m_align = 2;
    const CPoint at = pageToDevice(pageNumAt.x, pageNumAt.y);
    pageNum.m_point.set(at.x, at.y);
    pageNum.draw(dc, RGB(0, 0, 0), 1.0, 0, 0, 0, 1, 0, CPoint());
}

// Fills the placeholders of a cover entry. Field values go in first and the design values after
// them, so a field whose value itself contains {抗震等级} has that expanded too.
CString CVor_TableBase::coverText(const CString& source) const
{
    CString text = source;
    // The placeholder is the field's own name in braces, and its formula is the replacement. A
    // field without a name is skipped. With spacesWhenEmpty an empty value becomes 14 spaces,
    // leaving room to write; otherwise the placeholder just disappears.
    auto put = [&](const CVor_Variable& v, bool spacesWhenEmpty) {
        if (v.m_text.IsEmpty())
            return;
        CString key;
        key.Format("{%s}", v.m_text);
        CString value = v.m_formula;
        if (spacesWhenEmpty && value.IsEmpty())
            value = CString(' ', 14);
        text.Replace(key, value);
    };
    put(m_varHead1, false);
    put(m_varHead2, false);
    put(m_varTitle, false);
    put(m_varFootLeft, true);
    put(m_varFootMid, true);
    put(m_varFootRight, false);

    const bool en = m_language == 1;
    CString concrete, seismic, cover;
    concrete.Format("C%d", wholeNumber(getExVarVal("混凝土强度")));
    const int S = wholeNumber(getExVarVal("抗震等级"));
    static const char* const zh[5] = {"非抗震", "一级", "二级", "三级", "四级"};
    static const char* const enText[5] = {"Non-Seismic", "1st Grade", "2nd Grade", "3rd Grade", "4th Grde"};
    // Below 1, including the -1 of a missing value, means non-seismic. A grade above 4 leaves the
    // text empty, so its placeholder vanishes.
    if (S < 1)
        seismic = en ? enText[0] : zh[0];
    else if (S <= 4)
        seismic = en ? enText[S] : zh[S];
    // A cover not set (a missing design value reads as -1) leaves a blank to fill in by hand.
    const int coverMm = wholeNumber(getExVarVal("保护层"));
    if (coverMm >= 0)
        cover.Format("%d", coverMm);
    else
        cover = "    ";
    int E = wholeNumber(getExVarVal("图集版本"));
    if (E < 0)
        E = 0;
    const int C = wholeNumber(getExVarVal("混凝土强度"));
    CString anchor[4];
    // Format turns four percent signs into two, so a multiple of 35 at level 1 gives "[%%A]35d".
    // The fixed text for level 2 below is assigned without Format and therefore has just two.
    static const char* const formats[4] = {"[%%%%A]%dd", "[%%%%B]%dd", "[%%%%C]%dd", "[%%%%D]%dd"};
    for (int level = 1; level <= 4; ++level) {
        const int mult = Vor_AnchorageSource()->GetSteelMaoguBeishu(E, S, C, level, 10.0f, 0);
        if (level == 2 && E == 3 && mult == 0) {
            anchor[1] = "[%%B]按设计文件";
        } else {
            anchor[level - 1].Format(formats[level - 1], mult);
        }
    }
    text.Replace("{混凝土强度}", concrete);
    text.Replace("{抗震等级}", seismic);
    text.Replace("{保护层}", cover);
    for (int i = 0; i < 4; ++i) {
        CString key;
        key.Format("{锚固长度%d}", i + 1);
        text.Replace(key, anchor[i]);
    }
    return text;
}

// Paints the cover in two passes: plain entries go into the form's cells, while rules and summary
// lists are collected and drawn over the finished form. Nothing is drawn if the cover has no form
// or no rows.
void CVor_TableBase::drawCoverPage(CDC* dc)
{
    const double s = m_unitsPer01;
    CVor_Form* form = m_cover.getForm();
    const int c = std::min(m_cover.m_rowNum, VOR_TEMPLATE_MAX_ROWS);
    if (!form || c < 1)
        return;
    int l = m_marginLeft * 10, t = m_marginTop * 10;
    const int r = getRealW() * 10 - m_marginRight * 10, f = getRealH() * 10 - m_marginBottom * 10;
    if (m_gutterPos == 0)
        l += m_gutter * 10;
    else if (m_gutterPos == 1)
        t += m_gutter * 10;
    const CRect dev(pageToDevice(l, t), pageToDevice(r, f));
    form->setZoom(s);
    form->setRect(dev);
    form->SetRowCount(c);
    form->SetColumnCount(std::clamp(m_cover.m_colNum, 1, VOR_TEMPLATE_MAX_ROWS));
    form->clearnAllCell();
    const int G = dev.Height();
    int sum = 0;
    // Heights are percentages of the frame, and a missing one counts as 0. A row that would
    // overrun the frame gets 0, yet later rows may still fit, and the last row takes the rest. For
    // a frame of 1000 and 50%, 60% and 30%, the rows get 500, 0 and 300, and the last one 200.
    for (int j = 0; j < c - 1; ++j) {
        const int pct = j < int(m_cover.m_heights.size()) ? m_cover.m_heights[size_t(j)] : 0;
        const double share = double(G) * pct * 0.01;
        // The size is tested as a double before the cast, because a huge percentage would not fit
        // an int.
        int h = std::fabs(share) <= G ? int(share) : 0;
        if (sum + h > G)
            h = 0;
        sum += h;
        form->SetRowHeight(j, h);
    }
    const int last = G - sum;
    form->SetRowHeight(c - 1, last < 1 ? 0 : last);
    const int cols = form->GetColumnCount();
    for (int k = 0; k < cols; ++k)
        form->SetColumnWidth(k, dev.Width() / cols);

    // The summary lists are built when the first one is empty; otherwise the stored lines are
    // shown as they are, so changed quantities need these lists emptied or refilled.
    if (m_cover.m_specLines.IsEmpty())
        const_cast<CVor_TableBase*>(this)->AmountToString(m_cover.m_specLines, m_cover.m_jointLines);

    // A cell whose content is painted after the form. The lines pointer refers to the cover's own
    // lists, which must stay unchanged until the second pass ends; it is null for a rule.
    struct Extra
    {
        int row;
        bool rule;
        const CStringArray* lines;
        int height;
        COLORREF color;
    };
    std::vector<Extra> extras;
    for (int j = 0; j < c; ++j) {
        const CVor_Variable* v = m_cover.getVar(j);
        if (!v)
            continue; // a cover with fewer entries than rows leaves the rest empty
        const bool current = !m_printing && j == m_cover.m_curRow;
        const COLORREF color = current ? kBlue : RGB(0, 0, 0);
        form->setRowTxtColor(j, color);
        if (current) {
            form->setRowBkColor(j, RGB(255, 255, 140));
            form->setRowDrawBk(j, 1);
        }
        const int height = int(v->m_txtHigh * s);
        const CString& entry = v->m_formula;
        if (isRuleText(entry)) {
            extras.push_back({j, true, nullptr, height, color});
        } else if (entry.Find("@规格汇总@") >= 0) {
            extras.push_back({j, false, &m_cover.m_specLines, height, color});
        } else if (entry.Find("@接头汇总@") >= 0) {
            extras.push_back({j, false, &m_cover.m_jointLines, height, color});
        } else {
            form->setCellText(j, 0, coverText(entry), v->m_align, height, CPoint(), CString());
        }
    }
    // The form must be drawn before the extras, or its cells would be painted over them.
    form->OnDraw(dc);

    for (const Extra& x : extras) {
        const CRect cell = form->GetCellRect(x.row, 0);
        if (cell.IsRectEmpty())
            continue;
        if (x.rule) {
            // The rule is 0.5 mm thick, but at least one device unit so that it stays visible at a
            // small zoom.
            CPen pen(PS_SOLID, std::max(1, int(5 * s)), x.color);
            CPen* old = dc->SelectObject(&pen);
            const int my = (cell.top + cell.bottom) / 2;
            dc->MoveTo(cell.left, my);
            dc->LineTo(cell.right, my);
            // The old pen goes back before the local pen is destroyed, since a GDI object must not
            // be deleted while selected.
            dc->SelectObject(old);
            continue;
        }
        const int count = x.lines->GetSize();
        CVor_Form sub(dc, cell);
        sub.SetColumnCount(4);
        // Four entries to a row, rounded up, with at least one row for an empty list. Nine entries
        // need (9 + 3) / 4 = 3 rows, and entry 5, counted from 0, lands in row 1, column 1.
        sub.SetRowCount(std::max(1, (count + 3) / 4));
        sub.setRect(cell);
        sub.setZoom(s);
        for (int i = 0; i < count; ++i) {
            sub.setCellText(i / 4, i % 4, x.lines->GetAt(i), 6, x.height, CPoint(), CString());
            sub.setCellTxtColor(i / 4, i % 4, x.color);
        }
        sub.OnDraw(dc);
    }
}

// Gives the scroll step for a zoom without painting. The formula must match the one in drawPaper,
// or the scroll position and the painted paper would disagree. At zoom 1 the step is 0.
void CVor_TableBase::getScollUnit(CRect view, double zoom, float& unitX, float& unitY) const
{
    int a = 0, b = 0;
    fitPaper(view, zoom, a, b);
    unitX = unitY = 0;
    if (a <= 0 || b <= 0)
        return; // no paper fits: nothing scrolls
    unitX = float(a * (zoom - 1) / 100);
    unitY = float(b * (zoom - 1) / 100);
}

// Finds the scroll position that brings the page spot now under point to the view's centre at the
// new zoom. It relies on the origin and scale of the last paint, so call it before repainting at
// the new zoom. The result is not limited to 0 to 100; a spot near the edge can fall outside, and
// the caller has to expect that.
void CVor_TableBase::getScollPosWhenPtOnCenter(CPoint point, CRect view, double, double zoom, float& posX,
                                               float& posY) const
{
    posX = posY = 0;
    int a = 0, b = 0;
    fitPaper(view, zoom, a, b);
    if (!(zoom > 1) || a <= 0 || b <= 0 || !(m_unitsPer01 > 0))
        return;
    const double W = view.Width(), H = view.Height();
    // Unscrolled paper origin at the new zoom, worked out as in drawPaper, including the 2%
    // margin.
    const double ox = std::max(double(int(W * 0.02)), (W - a * zoom) / 2) + view.left;
    const double oy = std::max(double(int(H * 0.02)), (H - b * zoom) / 2) + view.top;
    // Undoes the last paint's origin and scale, giving the spot in 0.1 mm from the painted paper's
    // corner, which does not depend on zoom.
    const double px = (point.x - m_paperO.x) / m_unitsPer01, py = (point.y - m_paperO.y) / m_unitsPer01;
    const double s2 = b / (getRealH() * 10.0) * zoom;
    const double dx = ox + px * s2, dy = oy + py * s2;
    const CPoint centre = view.CenterPoint();
    // The distance to the centre divided by the scroll step: with a = 532 and zoom 2, a spot 300
    // pixels right of centre needs 300 / 5.32, about 56.4. The division is possible because zoom 1
    // and empty sizes have already returned.
    posX = float((dx - centre.x) / ((zoom - 1) * a / 100));
    posY = float((dy - centre.y) / ((zoom - 1) * b / 100));
}
