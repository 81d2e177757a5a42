// The bar list on its pages and in worksheets: the cells of the current page (unit labels, bars
// with their lengths, counts and weights, text, element and image rows, shared remarks, the page
// summary) and one worksheet row per line of the table.
//
// The page fill also refreshes what the bars take from the table's design values (anchorage, lap
// and cover), the over-stock mark, the automatic splice count text and the shared remarks, so the
// page shows what a save stores.
#include "setuptable.h"

#include "afxdc.h"
#include "form.h"
#include "gdiobj.h"
#include "SetrixInfo.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "unitlabel.h"
#include "worksheet.h"
#include "xlsxexport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr COLORREF kLockedRow = 0xD9D9D9;
constexpr COLORREF kSelectedRow = 0x8CFFFF;
constexpr COLORREF kCurrentCell = 0x08FEE0;
constexpr COLORREF kTextRow = 0xAAFAE0;
constexpr COLORREF kElementRow = 0xFAFFEF;
constexpr COLORREF kSummaryRow = 0xE3E3E3;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kBlack = 0;

constexpr unsigned kCentre = 6;
constexpr unsigned kLeft = 0;

const char* const kSong = "宋体";
const char* const kHei = "黑体";

int roundedInt(double v)
{
    v += 0.5;
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

int truncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A remark as shown: line breaks for "\r\n" and "|", and the text height lowered by 7 for every
// break of either kind beyond the first, never below 1.
CString remarkText(CString text, int& height)
{
    int crlf = 0;
    for (int at = 0; (at = text.Find("\r\n", at)) >= 0; ++crlf)
        text.Delete(at, 1);
    int bars = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == '|')
            ++bars;
    text.Replace("|", "\n");
    if (crlf >= 2)
        height -= 7 * (crlf - 1);
    if (bars >= 2)
        height -= 7 * (bars - 1);
    height = std::max(height, 1);
    return text;
}

// The escapes of the symbol font ("%%" and one of these characters) are measured as two spaces.
bool isSymbolEscape(char c)
{
    static const char kChars[] = "ABCDEJKLMNOPQRSTUW_`aijsuv";
    return c != '\0' && std::char_traits<char>::find(kChars, sizeof(kChars) - 1, c) != nullptr;
}

int measuredWidth(CDC* dc, CString text)
{
    for (int at = 0; (at = text.Find("%%", at)) >= 0;) {
        if (at + 2 < text.GetLength() && isSymbolEscape(text[at + 2])) {
            text.Delete(at, 3);
            text.Insert(at, "  ");
            at += 2;
        } else {
            at += 2;
        }
    }
    return dc->GetTextExtent(text).cx;
}

// The piece texts of a bar cut between its connection marks (lengths in the unit of the length
// column): "a/b" with the counts of repeated pieces, a line break before the middle piece when
// there are more than two, a range with its step for pieces that vary over the bars of a group.
CString piecesText(const CArray<float, float>& starts, const CArray<float, float>* ends,
                   const CArray<int, int>& counts, int perGroup, double k5, bool metres)
{
    CString out;
    const int n = starts.GetSize();
    const int middle = int(n * 0.5 + 0.6);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            if (n > 2 && i == middle)
                out += "\n";
            else if (out.Right(1) != "\n")
                out += "/";
        }
        const double s = starts[i] * k5;
        const double e = ends && i < ends->GetSize() ? (*ends)[i] * k5 : s;
        const int c = i < counts.GetSize() ? counts[i] : 1;
        const double step = perGroup > 1 ? std::fabs(e - s) / (perGroup - 1) : 0.0;
        CString piece;
        if (step < 0.01) {
            if (metres)
                c >= 2 ? piece.Format("%.2f×%d", s, c) : piece.Format("%.2f", s);
            else
                c >= 2 ? piece.Format("%d×%d", roundedInt(s), c) : piece.Format("%d", roundedInt(s));
        } else if (metres) {
            piece.Format("%.2f～%.2f △%.2f\n", s, e, step);
        } else {
            piece.Format("%d～%d △%d\n", roundedInt(s), roundedInt(e), roundedInt(step));
        }
        out += piece;
    }
    return out;
}

} // namespace

// ---- texts shared by pages and worksheets ----

CString CVor_SetupTable::spacingCellText(const CVor_Steel& bar)
{
    const int a = atoi(bar.m_jianju1.GetString());
    const int b = atoi(bar.m_jianju2.GetString());
    const int c = atoi(bar.m_jianju3.GetString());
    CString out, part;
    if (a > 0)
        out.Format("%d", a);
    if (b > 0 && b != a) {
        part.Format("\n%d", b);
        out += part;
    }
    if (c > 0 && (c != a || c != b)) {
        part.Format("\n(搭%d)", c);
        out += part;
    }
    return out;
}

int CVor_SetupTable::memberCountBefore(CVor_SetupTableLine* line) const
{
    const auto* element = static_cast<const CVor_SetupTableLine*>(getPrvTypeLine(line, VOR_LINE_ELEMENT));
    return element ? element->getEleNum() : m_defaultEleNum;
}

CString CVor_SetupTable::unitLineLabel(const CVor_SetupTableLine& line) const
{
    return Vor_UnitLabel(m_unitNames, m_unitLocs, line.getUnitStart(), line.getUnitEnd(), line.ex().mergeUnitNames,
                         line.ex().sameBarsInUnits, line.ex().unitLabelStyle);
}

// ---- text fitting ----

CString CVor_SetupTable::SplitCellText(CDC* dc, const CString& text, int width, int& lineCount, int& widest)
{
    lineCount = 0;
    widest = 0;
    CString all = text;
    all.Trim();
    CStringArray lines;
    int from = 0;
    while (from <= all.GetLength()) {
        int end = all.Find('\n', from);
        if (end < 0)
            end = all.GetLength();
        const CString paragraph = all.Mid(from, end - from);
        from = end + 1;
        CString line;
        int lineWidth = 0;
        bool open = false;
        int p = 0;
        while (p < paragraph.GetLength()) {
            int close = paragraph.Find('}', p);
            const int stop = close < 0 ? paragraph.GetLength() : close + 1;
            CString piece = paragraph.Mid(p, stop - p);
            p = stop;
            piece.Trim();
            if (piece.IsEmpty())
                continue;
            if (open) {
                const CString joined = line + " " + piece;
                const int w = measuredWidth(dc, joined);
                if (w <= width) {
                    line = joined;
                    lineWidth = w;
                    continue;
                }
                lines.Add(line);
                widest = std::max(widest, lineWidth);
            }
            line = piece;
            lineWidth = measuredWidth(dc, piece);
            open = true;
        }
        if (open) {
            lines.Add(line);
            widest = std::max(widest, lineWidth);
        }
    }
    lineCount = lines.GetSize();
    CString out;
    for (int i = 0; i < lines.GetSize(); ++i) {
        if (i > 0)
            out += "\n";
        out += lines[i];
    }
    return out;
}

CString CVor_SetupTable::fitCellText(CDC* dc, const CString& text, int width, int height, int& txtHigh,
                                     const CString& font)
{
    // Whether the text wrapped at height h fits the area; the wrapped text when it does.
    auto attempt = [&](int h, CString& wrapped) {
        CFont f;
        f.CreateFont(h, int(0.46 * h), 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, font.GetString());
        CFont* old = dc->SelectObject(&f);
        const int w = std::max(width - int(0.4 * h) - 2, 1);
        int lines = 0, widest = 0;
        wrapped = SplitCellText(dc, text, w, lines, widest);
        dc->SelectObject(old);
        const int perLine = int(std::max(height - 2, 0) / (lines + 0.6));
        return widest <= w && perLine >= h;
    };
    const int top = std::max(txtHigh, 1);
    CString wrapped;
    if (attempt(top, wrapped)) {
        txtHigh = top;
        return wrapped;
    }
    // The largest height that fits lies below top; 1 when none does.
    int lo = 1, hi = top - 1;
    CString best;
    bool found = false;
    int bestH = 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        CString w;
        if (attempt(mid, w)) {
            found = true;
            bestH = mid;
            best = w;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (!found)
        attempt(1, best);
    txtHigh = found ? bestH : 1;
    return best;
}

// ---- pages ----

void CVor_SetupTable::Draw(CDC* dc, CRect& client)
{
    repairTableTexts();
    CVor_TableBase::Draw(dc, client);
    if (!dc || m_curPage <= 0 || !(m_unitsPer01 > 0) || getRealW() <= 0 || getRealH() <= 0)
        return;
    fillTable(dc);
    m_form->setCDC(dc);
    m_form->OnDraw(dc);
}

// ---- the cells of a page ----

// One fill of the current page's cells: the text height and unit factors of this fill, and the
// shared-remark group that is open. Each step fills the cells of one kind of row.
struct CVor_SetupTable::PageFill
{
    PageFill(CVor_SetupTable& table, CDC* dc);

    bool shown(int c) const { return c < t.m_widths.GetSize() && c < cols && t.m_widths[c] > 0; }
    // The first shown column of spacing, start sketch and shape.
    int firstShown() const
    {
        for (int c = VOR_COL_SPACING; c <= VOR_COL_SHAPE; ++c)
            if (shown(c))
                return c;
        return int(VOR_COL_SPACING);
    }
    void text(int r, int c, const CString& s, unsigned align, int h = -1, const char* font = "")
    {
        form->setCellText(r, c, s, align, h < 0 ? U : h, CPoint(), CString(font));
    }
    // Merges the remark cells of the open shared-remark group and closes it.
    void closeGroup()
    {
        if (groupFirst >= 0 && groupLast > groupFirst)
            form->setCellMerge(1, groupFirst, VOR_COL_REMARK, groupLast, VOR_COL_REMARK);
        groupFirst = groupLast = -1;
    }

    void rowState(int row, const CVor_SetupTableLine& line);
    void unitRow(int row, const CVor_SetupTableLine& line);
    void textRow(int row, CVor_SetupTableLine& line);
    void elementRow(int row, CVor_SetupTableLine& line);
    void imageRow(int row, CVor_SetupTableLine& line);
    void barRow(int row, CVor_SetupTableLine& line, COLORREF color);
    CString sharedRemark(int row, const CVor_SetupTableLine& line, const CVor_Steel& bar);
    void barKeyCells(int row, CVor_Steel& bar, COLORREF color);
    void cutLengthCell(int row, CVor_Steel& bar, COLORREF color);
    void countCells(int row, CVor_Steel& bar, COLORREF color);
    void totalCells(int row, CVor_Steel& bar, const CString& remark);
    void pageSummary(CDC* dc, int firstFree);

    CVor_SetupTable& t;
    CVor_Form* const form;
    const bool printing;
    const int U; // the text height
    const int cols;
    const int last;
    const int groupShow;
    const double k4; // mm to the shape unit
    const double k5; // the shape unit to the cut-length unit
    const double k8; // the shape unit to the total-length unit
    const double km; // the shape unit to metres
    const double kw; // kg to the total-weight unit
    const bool lengthInMetres;
    // The open shared-remark group: its first and last rows and its remark.
    int groupFirst = -1, groupLast = -1;
    CString groupRemark;
    // The member count of the bars that follow.
    int M = -1;
};

CVor_SetupTable::PageFill::PageFill(CVor_SetupTable& table, CDC* dc)
    : t(table), form(table.m_form), printing(dc ? dc->IsPrinting() != 0 : table.m_printing),
      U(truncInt(table.m_titleTxtHigh * 10 * (printing ? 1.0 : table.m_unitsPer01))), cols(form->GetColumnCount()),
      last(cols - 1), groupShow(Info_UserCustomSteelGroupShow()), k4(transUnit(VOR_TUNIT_MM, table.m_units[VOR_COL_SHAPE])),
      k5(transUnit(table.m_units[VOR_COL_SHAPE], table.m_units[VOR_COL_LENGTH])),
      k8(transUnit(table.m_units[VOR_COL_SHAPE], table.m_units[VOR_COL_TOTALLEN])),
      km(transUnit(table.m_units[VOR_COL_SHAPE], VOR_TUNIT_M)),
      kw(transUnit(VOR_TUNIT_KG, table.m_units[VOR_COL_TOTALWEIGHT])),
      lengthInMetres(table.m_units[VOR_COL_LENGTH] == VOR_TUNIT_M)
{
}

// Printing clears the bar's variable marks; on screen the row shows its lock, its selection and
// the current cell.
void CVor_SetupTable::PageFill::rowState(int row, const CVor_SetupTableLine& line)
{
    if (printing) {
        if (CVor_Armix* b = t.getSteel(row))
            b->clearVarStatus();
        return;
    }
    if (line.getLock())
        form->setRowBkColor(row, kLockedRow);
    form->setRowDrawBk(row, line.getLock() ? 1 : 0);
    if (t.isSelected(row)) {
        form->setRowBkColor(row, kSelectedRow);
        form->setRowDrawBk(row, 1);
    }
    if (!line.isUnitLine() && row == t.m_curRow && t.m_curCol >= 0 && t.m_curCol <= VOR_COL_REMARK) {
        form->setCellBkColor(row, t.m_curCol, kCurrentCell);
        form->setCellDrawBk(row, t.m_curCol, 1);
    }
}

// "构件单元：" and the unit label, bold, over the whole row.
void CVor_SetupTable::PageFill::unitRow(int row, const CVor_SetupTableLine& line)
{
    text(row, 0, "构件单元：", kLeft, U, kHei);
    text(row, 2, t.unitLineLabel(line), kLeft, U, kHei);
    if (CVor_Cell* c = form->GetCell(row, 0))
        c->setTxtWeight(700);
    if (CVor_Cell* c = form->GetCell(row, 2))
        c->setTxtWeight(700);
    form->setCellMerge(1, row, 0, row, 1);
    form->setCellMerge(1, row, 2, row, last);
}

// The line's texts, one a column, on their own background.
void CVor_SetupTable::PageFill::textRow(int row, CVor_SetupTableLine& line)
{
    if (!printing && !t.isSelected(row)) {
        form->setRowBkColor(row, kTextRow);
        form->setRowDrawBk(row, 1);
    }
    const CStringArray* texts = line.getTextArray();
    for (int i = 0; i < texts->GetSize() && i < cols; ++i)
        text(row, i, (*texts)[i], kLeft);
}

// The element's name, member count (red on screen below 1), weight and remark; its count is the
// member count of the bars below it.
void CVor_SetupTable::PageFill::elementRow(int row, CVor_SetupTableLine& line)
{
    if (!printing && !t.isSelected(row) && !line.getLock()) {
        form->setRowBkColor(row, kElementRow);
        form->setRowDrawBk(row, 1);
    }
    M = line.getEleNum();
    const bool english = t.m_language == 1;
    text(row, 0, english ? "Element No. ：" : "构件编号", kCentre, U, kHei);
    form->setCellMerge(1, row, 0, row, 1);
    const int nameCol = firstShown();
    text(row, nameCol, line.getElement(), kLeft, U, kHei);
    form->setCellMerge(1, row, nameCol, row, VOR_COL_SHAPE);
    text(row, VOR_COL_LENGTH, english ? "Num：" : "件数", kCentre, U, english ? "" : kHei);
    form->setCellTxtColor(row, VOR_COL_LENGTH, kBlack);
    CString n;
    n.Format(english ? "%d" : "%d件", M);
    text(row, VOR_COL_PERMEMBER, n, kCentre);
    form->setCellTxtColor(row, VOR_COL_PERMEMBER, M < 1 && !printing ? kRed : kBlack);
    if (shown(VOR_COL_TOTALWEIGHT)) {
        n.Format("%.3f", t.getEleSteelweight(&line));
        text(row, VOR_COL_TOTALWEIGHT, n, kCentre);
    }
    if (shown(VOR_COL_REMARK)) {
        int h = U;
        const CString remark = remarkText(line.getEleRemark(), h);
        text(row, VOR_COL_REMARK, remark, kLeft, h, kSong);
    }
}

// The picture over the whole row.
void CVor_SetupTable::PageFill::imageRow(int row, CVor_SetupTableLine& line)
{
    form->setCellMerge(1, row, 0, row, last);
    if (CVor_ReferenceBase* g = line.getDisplayGraphic())
        form->setCellModel(row, 0, g, kCentre);
}

void CVor_SetupTable::PageFill::barRow(int row, CVor_SetupTableLine& line, COLORREF color)
{
    CVor_Steel* bar = line.getSteelBar();
    if (M < 1)
        M = t.memberCountBefore(&line);
    const CString remark = sharedRemark(row, line, *bar);
    barKeyCells(row, *bar, color);
    cutLengthCell(row, *bar, color);
    countCells(row, *bar, color);
    totalCells(row, *bar, remark);
}

// The remark the bar's row shows: the group's first bar opens a shared-remark group and shows its
// remark for all (settling gave the others the same text); a bar outside a group closes the open
// one.
CString CVor_SetupTable::PageFill::sharedRemark(int row, const CVor_SetupTableLine& line, const CVor_Steel& bar)
{
    const int mark = line.getRemarkMerge();
    CString remarkShown = bar.getRemark();
    if (mark == VOR_REMARK_FIRST || (mark == VOR_REMARK_NEXT && groupFirst < 0)) {
        closeGroup();
        groupFirst = groupLast = row;
        groupRemark = bar.getRemark();
    } else if (mark == VOR_REMARK_NEXT) {
        groupLast = row;
        remarkShown = groupRemark;
    } else {
        closeGroup();
    }
    return remarkShown;
}

// Number, specification (red on screen without a diameter), spacings, start sketch and shape.
void CVor_SetupTable::PageFill::barKeyCells(int row, CVor_Steel& bar, COLORREF color)
{
    if (shown(VOR_COL_NUMBER))
        text(row, VOR_COL_NUMBER, bar.getSteelId(), kCentre);
    form->setCellTxtColor(row, VOR_COL_SPEC, bar.getDN() < 1 && !printing ? kRed : color);
    if (shown(VOR_COL_SPEC))
        text(row, VOR_COL_SPEC, Steel_SpecToTableString(bar.getGrade(), bar.getDN(), bar.getSteelType()), kCentre, U,
             kSong);
    if (shown(VOR_COL_SPACING))
        text(row, VOR_COL_SPACING, spacingCellText(bar), kCentre);
    if (shown(VOR_COL_START))
        form->setCellModel(row, VOR_COL_START, &bar.m_startRef, kCentre);
    if (shown(VOR_COL_SHAPE))
        form->setCellModel(row, VOR_COL_SHAPE, &bar, kCentre);
}

// The cut length: a tapered bar's range and step, any other bar's length, a bar group shown in
// pieces its pieces. On screen a length beyond the stock length of the first splice is blue and a
// missing one red.
void CVor_SetupTable::PageFill::cutLengthCell(int row, CVor_Steel& bar, COLORREF color)
{
    const bool G = bar.getRecordId().mainId == 109 || bar.isSteelGroup();
    // The stock length the first splice cuts at (a bar without one has the default).
    const CVor_MidConnect noSplice;
    const CVor_MidConnect* splice = bar.m_midConnects.GetSize() > 0 ? bar.m_midConnects[0] : &noSplice;
    const long long Ls = splice ? splice->m_dingChi : LLONG_MAX;
    const bool pieces = groupShow == 1 && G && bar.isAutoLength();
    const int perGroup = bar.getMultiGroup();
    CArray<float, float> starts;
    CArray<int, int> counts;
    const double L = bar.calculateGroupLength(starts, counts, 0, k4);
    CString cut;
    COLORREF cutColor = color;
    const double toMm = k4 > 0 ? 1.0 / k4 : 1.0;
    if (bar.isMultiVal()) {
        CArray<float, float> ends;
        CArray<int, int> counts2;
        const double L2 = bar.calculateGroupLength(ends, counts2, 1, k4);
        const double first = L * k5, lastLen = L2 * k5;
        const double step = perGroup >= 2 ? std::fabs(lastLen - first) / (perGroup - 1) : 0.0;
        if (pieces)
            cut = piecesText(starts, &ends, counts, perGroup, k5, lengthInMetres);
        else if (lengthInMetres)
            cut.Format("%.2f～%.2f\n△%.2f", first, lastLen, step);
        else
            cut.Format("%d～%d\n△%d", roundedInt(first), roundedInt(lastLen), roundedInt(step));
        const long long A = truncInt(L * toMm), Z = truncInt(L2 * toMm);
        const bool over = Ls < A || Ls < Z;
        if (printing || G)
            cutColor = (A < 1 || Z < 1) && !printing ? kRed : kBlack;
        else
            cutColor = over ? kBlue : kBlack;
    } else {
        const double length = bar.isAutoLength() ? L : double(bar.typedLength()) * k4;
        if (pieces)
            cut = piecesText(starts, nullptr, counts, 1, k5, lengthInMetres);
        else if (lengthInMetres)
            cut.Format("%.2f", length * k5);
        else
            cut.Format("%d", truncInt(length * k5 + 0.5));
        const long long A = truncInt(length * toMm);
        if (Ls < A && !G)
            cutColor = printing ? kBlack : kBlue;
        else
            cutColor = A < 1 && !printing ? kRed : color;
    }
    form->setCellTxtColor(row, VOR_COL_LENGTH, cutColor);
    if (shown(VOR_COL_LENGTH))
        text(row, VOR_COL_LENGTH, cut, kCentre);
}

// The count per member (red on screen below 1) and for all members; a tapered bar counts bars a
// group and groups.
void CVor_SetupTable::PageFill::countCells(int row, CVor_Steel& bar, COLORREF color)
{
    const int perGroup = bar.getMultiGroup();
    const int count = bar.getNum();
    const bool english = t.m_language == 1;
    CString s;
    if (bar.isMultiVal())
        s.Format(english ? "%d/Group\nTotal %d group" : "%d支/组\n共%d组", perGroup, count);
    else
        s.Format("%d", count);
    form->setCellTxtColor(row, VOR_COL_PERMEMBER, count < 1 && !printing ? kRed : color);
    if (shown(VOR_COL_PERMEMBER))
        text(row, VOR_COL_PERMEMBER, s, kCentre);
    const long long T = (long long)M * count;
    if (shown(VOR_COL_TOTALNUM)) {
        if (bar.isMultiVal()) {
            s.Format(english ? "%d/Group\nTotal %lld group" : "%d支/组\n共%lld组", perGroup, T);
            text(row, VOR_COL_TOTALNUM, s, kCentre, U, kSong);
        } else {
            s.Format("%lld", T);
            text(row, VOR_COL_TOTALNUM, s, kCentre);
        }
    }
}

// Total length and weight of the bar over all members (the selected rows' weights add up), and
// the remark.
void CVor_SetupTable::PageFill::totalCells(int row, CVor_Steel& bar, const CString& remark)
{
    const int perGroup = bar.getMultiGroup();
    const int count = bar.getNum();
    double R, shownLen;
    if (bar.isMultiVal()) {
        const double a = bar.getLength(0, k4), b = bar.getLength(1, k4);
        R = (roundedInt(a) + roundedInt(b)) * 0.5 * perGroup * count * M;
        shownLen = R;
    } else {
        const double Lb = bar.isAutoLength() ? double(bar.getLength(0, k4)) : double(bar.typedLength()) * k4;
        shownLen = count * Lb * M;
        R = double(count) * roundedInt(Lb) * M;
    }
    CString s;
    if (shown(VOR_COL_TOTALLEN)) {
        s.Format("%.2f", shownLen * k8);
        text(row, VOR_COL_TOTALLEN, s, kCentre);
    }
    const double W = R * Steel_UnitWeight(bar.getGrade(), bar.getDN()) * km * kw;
    if (shown(VOR_COL_TOTALWEIGHT)) {
        s.Format("%.3f", W);
        text(row, VOR_COL_TOTALWEIGHT, s, kCentre);
    }
    if (t.isSelected(row))
        t.m_selWeight += W;
    if (shown(VOR_COL_REMARK)) {
        int h = U;
        const CString shownRemark = remarkText(remark, h);
        text(row, VOR_COL_REMARK, shownRemark, kLeft, h);
    }
}

// The page summary in the last rows of the grid: right after the last line on a full page, below
// the empty grid rows otherwise; the text shrinks to fit.
void CVor_SetupTable::PageFill::pageSummary(CDC* dc, int firstFree)
{
    if (!t.m_pageSummary || t.m_pageSummaryRows < 1)
        return;
    const int first = std::max(firstFree, form->GetRowCount() - t.m_pageSummaryRows);
    const int lastRow = std::min(first + t.m_pageSummaryRows - 1, form->GetRowCount() - 1);
    if (first > lastRow || !form->GetCell(first, 0))
        return;
    text(first, 0, t.m_language == 1 ? "Summary in\n this page" : "本页汇总", kCentre, U, kSong);
    form->setCellMerge(1, first, 0, lastRow, 1);
    const int c0 = firstShown();
    form->setCellMerge(1, first, c0, lastRow, last);
    const CRect a = form->GetCellRect(first, c0), b = form->GetCellRect(lastRow, last);
    int h = std::max(U, 1);
    const CString summary = t.AmountOfCurPage(0);
    const CString fitted = dc ? fitCellText(dc, summary, std::abs(b.right - a.left), std::abs(b.bottom - a.top), h,
                                            CString(kSong))
                              : summary;
    text(first, c0, fitted, kLeft, h, kSong);
    if (t.isTitleColorBk()) {
        form->setRowBkColor(first, kSummaryRow);
        form->setRowDrawBk(first, 1);
    }
}

void CVor_SetupTable::fillTable(CDC* dc)
{
    if (m_units.GetSize() < VOR_SETUP_COLUMNS)
        return;
    PageFill fill(*this, dc);
    m_form->setAllCellTxtHigh(fill.U);
    m_selWeight = 0;
    int r = 1;
    for (CVor_TableBaseLine* base : m_pageLines) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        const int row = r++;
        fill.rowState(row, *line);
        if (line->isNull()) {
            fill.closeGroup();
            continue;
        }
        const COLORREF color = line->getTextColor();
        m_form->setRowTxtColor(row, color);
        if (line->isSteelLine()) {
            fill.barRow(row, *line, color);
            continue;
        }
        // Any other line closes the open shared-remark group; a truss line keeps it open.
        if (!line->isHengjiaLine())
            fill.closeGroup();
        if (line->isUnitLine())
            fill.unitRow(row, *line);
        else if (line->isTextLine())
            fill.textRow(row, *line);
        else if (line->isElementLine())
            fill.elementRow(row, *line);
        else if (line->isImageLine())
            fill.imageRow(row, *line);
    }
    fill.closeGroup();
    fill.pageSummary(dc, r);
}

namespace {
// The splice texts and counts a bar keeps, to see when settling them is done.
struct SpliceCount
{
    int num;
    CString text;
    int siKou;
    int state;
    bool operator==(const SpliceCount& o) const
    {
        return num == o.num && siKou == o.siKou && state == o.state && text == o.text;
    }
};

void spliceCounts(const CVor_Armix& bar, std::vector<SpliceCount>& out)
{
    out.clear();
    for (int i = 0; i < bar.m_midConnects.GetSize(); ++i)
        if (const CVor_MidConnect* m = bar.m_midConnects[i])
            out.push_back({m->m_num, m->m_numString, m->m_siKou, m->m_state});
}
} // namespace

void CVor_SetupTable::settleStoredValues()
{
    settleValues(false);
}

void CVor_SetupTable::settleValues(bool forgetLengths)
{
    repairTableTexts();
    if (m_units.GetSize() < VOR_SETUP_COLUMNS)
        return;
    const double k4 = transUnit(VOR_TUNIT_MM, m_units[VOR_COL_SHAPE]);
    // The open shared-remark group: a run of bars after its first one, which an empty line or a
    // line of another kind ends (a truss line keeps it).
    bool groupOpen = false;
    CString groupRemark;
    std::vector<SpliceCount> counts, now;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (line->isNull() || !line->isSteelLine()) {
            if (line->isNull() || !line->isHengjiaLine())
                groupOpen = false;
            continue;
        }
        CVor_Steel* bar = line->getSteelBar();
        const bool remembered = bar->hasLengthCaches();
        // A bar made in memory gets the standard variables a stored bar reads back with.
        bar->appendStandardVars();
        refreshDesignValues(*bar, k4);

        const int mark = line->getRemarkMerge();
        if (mark == VOR_REMARK_FIRST || (mark == VOR_REMARK_NEXT && !groupOpen)) {
            groupOpen = true;
            groupRemark = bar->getRemark();
        } else if (mark == VOR_REMARK_NEXT) {
            bar->setRemark(groupRemark);
        } else {
            groupOpen = false;
        }

        // Over the stock length: marked, and counted splices count their pieces, then the
        // summaries' coupler rule sets the counts they keep. A splice count may lengthen the bar,
        // so the counts are taken again until they stay.
        spliceCounts(*bar, counts);
        for (int pass = 0; pass < 4; ++pass) {
            settleOverStock(*bar, k4);
            double length = 0;
            int ends = 0, mids = 0;
            singleSteelAmount(bar, 1, length, ends, mids);
            bar->calMidConnectNum();
            spliceCounts(*bar, now);
            if (now == counts)
                break;
            counts.swap(now);
        }
        // What the bar keeps of its length computation: the variables' kinds from its shape and
        // its specification's values, its automatic length, refusal mark and bend count, and its
        // own copy of a user shape.
        bar->settleComputedValues(k4);
        if (forgetLengths && !remembered)
            bar->dropLengthCaches();
    }
}

void CVor_SetupTable::settleOverStock(CVor_Steel& bar, double k4)
{
    const double toMm = k4 > 0 ? 1.0 / k4 : 1.0;
    const bool G = bar.getRecordId().mainId == 109 || bar.isSteelGroup();
    CVor_MidConnect* splice = bar.getFirstMidConnect();
    const long long Ls = splice ? splice->m_dingChi : LLONG_MAX;
    CArray<float, float> starts;
    CArray<int, int> counts;
    const double L = bar.calculateGroupLength(starts, counts, 0, k4);
    if (bar.isMultiVal()) {
        CArray<float, float> ends;
        CArray<int, int> counts2;
        const double L2 = bar.calculateGroupLength(ends, counts2, 1, k4);
        const long long A = truncInt(L * toMm), Z = truncInt(L2 * toMm);
        if (Ls < A || Ls < Z)
            bar.m_chaochang = 1;
    } else {
        const double length = bar.isAutoLength() ? L : double(bar.typedLength()) * k4;
        const long long A = truncInt(length * toMm);
        if (Ls < A && !G) {
            bar.m_chaochang = 1;
            if (splice && splice->m_autoCal)
                splice->m_numString.Format("%d", splice->autoCalNum(int(A)));
        } else {
            bar.m_chaochang = 0;
            if (!G && splice && splice->m_autoCal)
                splice->m_numString = "0";
        }
    }
}

void CVor_SetupTable::refreshBarDesignValues(CVor_Armix& bar)
{
    if (m_units.GetSize() > VOR_COL_SHAPE)
        refreshDesignValues(bar, transUnit(VOR_TUNIT_MM, m_units[VOR_COL_SHAPE]));
}

void CVor_SetupTable::refreshDesignValues(CVor_Armix& bar, double k4)
{
    anchorageRules().writeDesignValues(bar, k4);
}
