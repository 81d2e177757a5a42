/*
 * Bars are filtered, copied and optionally merged as they are added, and wait in m_bars, which
 * owns them. sortSteel then orders them, turns them into table lines and appends totals per
 * specification, so an added bar reaches the table only after sortSteel has run. Draw shows the
 * lines of the current page and fillExcel writes all lines to a worksheet; both take their texts
 * from the same helpers, so screen and sheet agree on lengths. The merge index holds positions
 * into m_indexed, whose pointers refer to bars owned by m_bars, so the three must be cleared or
 * rebuilt together.
 */
#include "sorttabrix.h"

#include "amount.h"
#include "derivedcommon.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "worksheet.h"
#include "xlsxexport.h"

#include "afxgdi.h"
#include "gdiobj.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>
#include <vector>

using namespace vor_derived;

IMPLEMENT_SERIAL(CVor_SortTabrix, CVor_TableBase, 1)

namespace {

CString fmt(const char* format, double v)
{
    CString s;
    s.Format(format, v);
    return s;
}

CString fmtInt(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

// Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. NaN, the one value unequal to itself,
// becomes 0, and values outside int are clamped because converting them directly is undefined.
int roundInt(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r == r))
        return 0;
    return r >= 2147483647.0 ? INT_MAX : r <= -2147483648.0 ? INT_MIN : int(r);
}

// Changes its argument: each "\r\n" becomes "\n", and the number replaced is returned. In "a\r\nb"
// the match is at 1; deleting one character leaves "\n" at 1, and the search goes on from 2.
int countBreaks(CString& text)
{
    int k = 0;
    int at = 0;
    while ((at = text.Find("\r\n", at)) >= 0) {
        text.Delete(at, 1);
        ++k;
        ++at;
    }
    return k;
}

} // namespace

// The members are default-built and then filled one by one, so a member added to the class must be
// copied here too or copies will silently lack it.
CVor_SortTabrixLine::CVor_SortTabrixLine(const CVor_SortTabrixLine& other) : CVor_TableBaseLine(other)
{
    m_bar.set(&other.m_bar);
    m_texts.Copy(other.m_texts);
    m_textFlag = other.m_textFlag;
}

// A null line or one without steel gives false. Between two bars the result follows the sort mode
// last set by CVor_Armix::setSort.
bool CVor_SortTabrixLine::lessthan(const CVor_TableBaseLine*& other) const
{
    const CVor_Armix* b = other ? other->getSteel() : nullptr;
    return b ? m_bar < *b : false;
}

// The flag makes Draw and fillExcel take the cells from m_texts and ignore m_bar.
void CVor_SortTabrixLine::setStringArray(const CStringArray& texts)
{
    m_textFlag = 1;
    m_texts.Copy(texts);
}

CVor_SortTabrix::CVor_SortTabrix()
{
    m_paper = 9;
    m_orientation = 1;
    m_marginTop = 20;
    m_marginBottom = 15;
    m_marginLeft = 15;
    m_marginRight = 15;
    m_fixedRows = 1;
    m_rowNum = 28;
    m_rowHigh = 10;
    m_titleRowHigh = 12;
    m_titleTxtHigh = 4;
    setField(m_varTitle, "表单标题", "钢筋规格排序表", 90, 6);
    setField(m_varHead1, "工程名称", " ", 40, 24);
    setField(m_varHead2, "", "", 40, 24);
    setField(m_varHead3, "", "", 40, 24);
    setField(m_varFootLeft, "编制", " ", 30, 0);
    setField(m_varFootMid, "审核", " ", 30, 0);
    setField(m_varFootRight, "编制日期", "  ", 30, 2);
    setFieldHeights(*this);
    // The positions are used as plain numbers throughout: 0 bar number, 1 specification, 2 shape,
    // 3 cut length, 4 count, 5 total length, 6 total weight, 7 remark. Reordering them means
    // changing sortSteel, Draw and fillExcel as well.
    static const ColumnPreset cols[] = {{"加工\n \n序号", 8, -1}, {"钢筋\n \n规格", 6, -1}, {"钢筋形状\n", 22, 0},
                                        {"断料\n长度", 13, 0},      {"总\n\n根数", 6, -1},     {"总长度\n", 14, 2},
                                        {"总重量\n", 15, 4},        {"备注", 18, -1}};
    setColumns(*this, cols, 10);
    initTableCover();
}

CVor_SortTabrix::~CVor_SortTabrix()
{
    clearBars();
}

// The index and m_indexed own nothing but refer to the deleted bars, so they must be emptied along
// with the list.
void CVor_SortTabrix::clearBars()
{
    for (CVor_Armix* b : m_bars)
        delete b;
    m_bars.clear();
    m_index.clear();
    m_indexed.clear();
}

// Filters by grade, diameter and shape class, in that order, and stores a copy; the caller keeps
// its own bar. A null bar is ignored.
void CVor_SortTabrix::Add(const CVor_Armix* bar)
{
    if (!bar)
        return;
    const int grade = bar->getGrade();
    // Only the grades listed here are put to the rules; a bar of another grade passes this test.
    if ((grade == 1 || grade == 2 || grade == 3 || grade == 4 || grade == 5 || grade == 12 || grade == 14) &&
        !m_rules.passGrade(grade))
        return;
    const float d = bar->getDN();
    // Style 1 keeps diameters below m_guigeDN, 2 those equal to it, 3 those above it, and other
    // values keep all. With a limit of 12 and style 1, a 10 stays and a 12 is dropped.
    switch (m_rules.m_DNstateStyle) {
    case 1:
        if (!(d < m_rules.m_guigeDN))
            return;
        break;
    case 2:
        if (!(d == m_rules.m_guigeDN))
            return;
        break;
    case 3:
        if (!(d > m_rules.m_guigeDN))
            return;
        break;
    default: break;
    }
    // The unique_ptr frees the copy on the early returns below, when its class is filtered out or
    // it is merged into an earlier bar.
    auto copy = std::make_unique<CVor_Armix>();
    copy->set(bar);
    // Each bar falls into one class with its own bit, tested in this order, and m_state is the
    // mask of wanted classes. A mask of 5 keeps classes 1 and 4 and drops bars with a hook or more
    // than one side.
    unsigned needed = 4;
    if (copy->isGuJin())
        needed = 1;
    else if (copy->isHaveLeftHook() || copy->isHaveRightHook() || !copy->isOneSide())
        needed = 2;
    if (!(m_rules.m_state & needed))
        return;

    if (m_rules.m_guibing) {
        CVor_Armix& c = *copy;
        // The index only narrows the candidates by key; the bar's own == decides whether two bars
        // are the same.
        const int pos = m_index.findFirst(c, [&](int p) { return *m_indexed[size_t(p)] == c; });
        if (pos >= 0) {
            CVor_Armix* same = m_indexed[size_t(pos)];
            // Adding in long long avoids int overflow: 2000000000 twice is stored as 2147483647
            // instead of wrapping.
            const long long sum = (long long)same->getNum() + c.getNum();
            same->setNum(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum));
            same->setRemark("多件归并");
            return;
        }
        // The position filed is the size before the push, which is where the pointer lands on the
        // next line. Swapping the two steps would make each hit point one entry too far.
        m_index.add(int(m_indexed.size()), c);
        m_indexed.push_back(copy.get());
    }
    m_bars.push_back(copy.release());
}

// A text row goes straight into the table lines, unlike a bar, which waits in m_bars for
// sortSteel.
void CVor_SortTabrix::Add(const CStringArray& texts)
{
    auto* line = new CVor_SortTabrixLine;
    line->setStringArray(texts);
    addLine(line);
}

// The base is 6, 5 or 20 by sortLen. Each has bit 4 set and bit 8 clear, so adding 4 swaps the one
// for the other: 6, 5 and 20 become 10, 9 and 24. Bit 0x20 stays free for sortSteel.
unsigned CVor_SortTabrix::sortMode(unsigned sortDN, unsigned sortLen)
{
    unsigned mode = sortLen == 0 ? 6u : sortLen == 1 ? 5u : 20u;
    if (sortDN == 0)
        mode += 4;
    return mode;
}

// The result is in the unit of column 2. A bar of stepped lengths counts as the mean of its first
// and last length, times bars per group, times groups: 1000 to 2000 with 5 bars in 3 groups gives
// 1500 * 5 * 3 = 22500.
double CVor_SortTabrix::totalLength(CVor_Armix& bar) const
{
    const double shape = transUnit(VOR_TUNIT_MM, unit(2));
    if (bar.isMultiVal()) {
        const double start = bar.getLength(0, shape);
        const double end = bar.getLength(1, shape);
        return (start + end) / 2.0 * bar.getMultiGroup() * bar.getNum();
    }
    return double(bar.getNum()) * double(bar.getLength(0, shape));
}

// Can be run again after more additions, since the lines are built afresh from m_bars, which keeps
// bars that get no line.
void CVor_SortTabrix::sortSteel()
{
    unsigned mode = sortMode(m_rules.m_sortDN, m_rules.m_sortLen);
    if (m_rules.m_sortZheShu == 1) {
        for (CVor_Armix* b : m_bars)
            if (b->m_record || b->getRecord())
                b->m_zheshu = b->getZheshu();
        mode |= 0x20;
    }
    // The mode is set on the class and not handed to the comparison, so it must be in place before
    // the sort and stays in force for later comparisons of bars.
    CVor_Armix::setSort(mode);
    m_bars.sort([](const CVor_Armix* a, const CVor_Armix* b) { return *a < *b; });
    // Later additions search the bars in their new order.
    m_index.clear();
    m_indexed.clear();
    if (m_rules.m_guibing)
        for (CVor_Armix* b : m_bars) {
            // Filing in list order gives the ascending positions that findFirst relies on when it
            // stops early.
            m_index.add(int(m_indexed.size()), *b);
            m_indexed.push_back(b);
        }

    clearnAllLineOnly();
    const double totalFactor = transUnit(unit(2), unit(5));
    std::vector<CVor_AmoutSteel> totals;
    for (CVor_Armix* bar : m_bars) {
        // A bar with no pieces stays in m_bars, but gets no line and no share in the totals unless
        // the rules show zero counts.
        if (bar->getNum() == 0 && !m_rules.m_showZeroNum)
            continue;
        auto* line = new CVor_SortTabrixLine;
        line->setSteel(bar);
        line->setNull(0);
        addLine(line);
        const CString remark = bar->getRemark();
        // A ";" counts only after the first character, so "A;B" is taken as several sources and
        // ";A" is not.
        if (remark.GetLength() > 1 && remark.Find(';', 1) >= 1) {
            // The line shows that several sources were merged; the sources follow on a text line.
            line->m_bar.setRemark("多项归并");
            if (m_rules.m_guibingShow != 0) {
                CStringArray texts;
                // Draw recognises the row by this exact text in cell 0 and lays it out
                // differently, so both places must change together.
                texts.Add("归并信息");
                texts.Add(remark);
                Add(texts);
            }
        }
        addAmoutSteel(bar, totalLength(*bar) * totalFactor, totals);
    }
    // Totals ascend by diameter, then grade, then type. The reversal for m_sortDN 0 turns all
    // three keys round, so diameter 8 in grades 1 and 2 followed by 10 becomes 10, then 8 in grade
    // 2, then 8 in grade 1.
    std::stable_sort(totals.begin(), totals.end(), [](const CVor_AmoutSteel& a, const CVor_AmoutSteel& b) {
        if (a.m_dn != b.m_dn)
            return a.m_dn < b.m_dn;
        if (a.m_grade != b.m_grade)
            return a.m_grade < b.m_grade;
        return a.m_steelType < b.m_steelType;
    });
    if (m_rules.m_sortDN == 0)
        std::reverse(totals.begin(), totals.end());
    if (!totals.empty()) {
        auto row = [this](const CString& c1, const CString& c5, const CString& c6) {
            CStringArray t;
            t.SetSize(7);
            t[1] = c1;
            t[5] = c5;
            t[6] = c6;
            Add(t);
        };
        row("合计", CString(), CString());
        const double weightFactor = transUnit(VOR_TUNIT_KG, unit(6));
        double sum = 0;
        // The sum takes the unrounded weights, so it can differ from the printed rows: three
        // weights of 1.004 each show 1.00 but add up to 3.01.
        for (const CVor_AmoutSteel& a : totals) {
            const double w = Steel_UnitWeight(a.m_grade, a.m_dn) * weightFactor * a.m_amount;
            sum += w;
            row(Steel_SpecToTableString(a.m_grade, a.m_dn, a.m_steelType), fmt("%.2f", a.m_amount), fmt("%.2f", w));
        }
        if (sum > 0)
            row("总重", CString(), fmt("%.2f", sum));
    }
    linesChanged(0);
}

// Gives a range with its step for stepped lengths, a list joined by "/" for groups with automatic
// length, and a single number otherwise. Metres get two decimals; other units are rounded to whole
// numbers.
CString CVor_SortTabrix::cutLengthText(CVor_Armix& bar, bool metres) const
{
    const double lengthFactor = transUnit(unit(2), unit(3));
    const double shape = transUnit(VOR_TUNIT_MM, unit(2));
    CString s;
    if (bar.isMultiVal()) {
        const double a = bar.getLength(0, shape) * lengthFactor;
        const double b = bar.getLength(1, shape) * lengthFactor;
        const int groups = bar.getMultiGroup();
        // The step has one interval fewer than there are bars: 5 bars from 1000 to 3000 give 2000
        // / 4 = 500. A single bar gets 0, which avoids dividing by zero.
        const double step = groups > 1 ? std::fabs(b - a) / (groups - 1) : 0.0;
        if (metres)
            s.Format("%.2f～%.2f\n等差:%.2f", a, b, step);
        else
            s.Format("%d～%d\n等差:%d", roundInt(a), roundInt(b), roundInt(step));
        return s;
    }
    if (bar.isAutoLength() && (bar.isSteelGroup() || bar.getRecordId().mainId == 109)) {
        CArray<float, float> lengths;
        CArray<int, int> counts;
        bar.calculateGroupLength(lengths, counts, 0, shape);
        for (int i = 0; i < lengths.GetSize(); ++i) {
            if (i)
                s += "/";
            const double v = lengths[i] * lengthFactor;
            s += metres ? fmt("%.2f", v) : fmtInt(roundInt(v));
        }
        return s;
    }
    const double v = bar.getLength(0, shape) * lengthFactor;
    return metres ? fmt("%.2f", v) : fmtInt(roundInt(v));
}

void CVor_SortTabrix::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
    if (m_curPage <= 0 || !dc || !(m_unitsPer01 > 0))
        return;
    const double zoom = m_unitsPer01;
    const int h = int(m_titleTxtHigh * 10 * zoom);
    m_form->setAllCellTxtHigh(h);
    const int cols = m_form->GetColumnCount();
    const bool metres = unit(3) == VOR_TUNIT_M;
    const double weightFactor = transUnit(VOR_TUNIT_KG, unit(6));
    const double totalFactor = transUnit(unit(2), unit(5));
    const double toMetres = transUnit(unit(2), VOR_TUNIT_M);
    // Text for a column that is absent or has zero width is dropped, so the code below can address
    // columns freely through put.
    auto shown = [&](int col) { return col < cols && m_form->GetColumnWidth(col) > 0; };
    auto put = [&](int row, int col, const CString& text, unsigned align, int height) {
        if (shown(col))
            m_form->setCellText(row, col, text, align, height, CPoint(), CString());
    };
    const COLORREF red = 255;
    int r = 1;
    for (CVor_TableBaseLine* base : m_pageLines) {
        const int row = r;
        // The row advances before any skip, so a blank or foreign line still takes up its space.
        // Rows start at 1 because row 0 is the heading.
        r += base->getRows();
        if (!m_printing) {
            if (base->getLock()) {
                m_form->setRowBkColor(row, 0xCCFFCC);
                m_form->setRowDrawBk(row, 1);
            }
            // Set after the lock colour, so a locked row that is also selected shows the selection
            // colour. None of these highlights are printed.
            if (isSelected(row)) {
                m_form->setRowBkColor(row, 0x8CFFFF);
                m_form->setRowDrawBk(row, 1);
            }
            if (m_curRow == row && m_curCol >= 0 && m_curCol <= 9) {
                m_form->setCellBkColor(row, m_curCol, 0x08FEE0);
                m_form->setCellDrawBk(row, m_curCol, 1);
            }
        }
        auto* line = dynamic_cast<CVor_SortTabrixLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->m_textFlag) {
            const CStringArray& t = line->m_texts;
            if (t.GetSize() > 0 && t[0] == "归并信息") {
                // Cell 0 is joined with the bar's row above. On row 1 that would be the heading,
                // which happens when the page starts with this line.
                if (row > 1)
                    m_form->setCellMerge(1, row - 1, 0, row, 0);
                m_form->setCellMerge(1, row, 1, row, std::min(7, cols - 1));
                const CString text = t.GetSize() > 1 ? t[1] : CString();
                const int th = text.Find('\n') >= 0 ? int(h * 0.9) : h;
                put(row, 1, text, 2, th);
                continue;
            }
            for (int i = 0; i < 8 && i < t.GetSize(); ++i)
                put(row, i, t[i], 6, h);
            continue;
        }
        CVor_Armix& bar = line->m_bar;
        put(row, 0, bar.getSteelId(), 6, h);
        put(row, 1, Steel_SpecToTableString(bar.getGrade(), bar.getDN(), bar.getSteelType()), 6, h);
        if (!m_printing && bar.getDN() < 1)
            m_form->setCellTxtColor(row, 1, red);
        if (shown(2))
            m_form->setCellModel(row, 2, &bar, 6);
        if (shown(3)) {
            const CString text = cutLengthText(bar, metres);
            put(row, 3, text, 6, bar.isMultiVal() ? int(h * 0.8) : h);
            const double shape = transUnit(VOR_TUNIT_MM, unit(2));
            // For stepped lengths a zero at either end is enough to mark the cell red.
            const bool zero = bar.isMultiVal() ? (bar.getLength(0, shape) == 0 || bar.getLength(1, shape) == 0)
                                               : bar.getLength(0, shape) == 0;
            if (!m_printing && zero)
                m_form->setCellTxtColor(row, 3, red);
        }
        CString count;
        if (bar.getNum() < 1)
            count = "0";
        else if (bar.isMultiVal())
            count.Format("%d支/组\n共%d组", bar.getMultiGroup(), bar.getNum());
        else
            count.Format("%d", bar.getNum());
        put(row, 4, count, 6, bar.isMultiVal() && bar.getNum() >= 1 ? int(h * 0.8) : h);
        if (!m_printing && bar.getNum() < 1)
            m_form->setCellTxtColor(row, 4, red);
        // The total is in the unit of column 2 while the unit weight is per metre, hence toMetres:
        // 22500 mm at 0.888 kg per metre is 22.5 * 0.888 = 19.980 kg.
        const double total = totalLength(bar);
        put(row, 5, fmt("%.2f", total * totalFactor), 6, h);
        put(row, 6,
            fmt("%.3f", total * Steel_UnitWeight(bar.getGrade(), bar.getDN()) * weightFactor * toMetres), 6, h);
        CString remark = bar.getRemark();
        // Must come before the text is put, as it also normalises the line breaks. The height
        // shrinks with them: up to one break gives 36, two give 29, three give 22, and from six on
        // it stays at 1, before scaling.
        const int breaks = countBreaks(remark);
        const int rh = breaks <= 1 ? int(36 * zoom) : int(std::max(1, 43 - 7 * breaks) * zoom);
        put(row, 7, remark, 0, std::max(1, rh));
    }
    // The loop only sets up cells; they are drawn here in one pass.
    m_form->OnDraw(dc);
}

// Without a sheet nothing is written and only the row count, lines plus one, is returned.
int CVor_SortTabrix::fillExcel(CVor_Worksheet* sheet)
{
    if (!sheet)
        return getLineCount() + 1;
    auto caption = [this](int col) { return col < m_captions.GetSize() ? m_captions[col] : CString(); };
    const struct
    {
        int col;
        const char* ref;
    } lengthCols[] = {{2, "C5"}, {3, "D5"}, {5, "F5"}};
    // The captions sit in sheet row 5, and a cell is rewritten only for metres or centimetres;
    // with another unit it keeps what the sheet already has.
    for (const auto& c : lengthCols) {
        if (unit(c.col) == VOR_TUNIT_M)
            sheet->Range(c.ref).PutItem(1, 1, caption(c.col) + "\rm");
        else if (unit(c.col) == VOR_TUNIT_CM)
            sheet->Range(c.ref).PutItem(1, 1, caption(c.col) + "\rcm");
    }
    if (unit(6) == VOR_TUNIT_G)
        sheet->Range("G5").PutItem(1, 1, caption(6) + "\rg");
    else if (unit(6) == VOR_TUNIT_T)
        sheet->Range("G5").PutItem(1, 1, caption(6) + "\rt");

    const bool metres = unit(3) == VOR_TUNIT_M;
    const double weightFactor = transUnit(VOR_TUNIT_KG, unit(6));
    const double totalFactor = transUnit(unit(2), unit(5));
    const double toMetres = transUnit(unit(2), VOR_TUNIT_M);
    int row = 6;
    for (CVor_TableBaseLine* base : m_lines) {
        // Counted for skipped lines too, so line i of the table, from 0, is always at sheet row 6
        // + i. Sheet columns start at 1, one more than the table's.
        const int r = row++;
        auto* line = dynamic_cast<CVor_SortTabrixLine*>(base);
        if (!line || line->isNull())
            continue;
        CVor_ExcelRange cells = sheet->Cells();
        if (line->m_textFlag) {
            for (int i = 0; i < 8 && i < line->m_texts.GetSize(); ++i) {
                CString t = line->m_texts[i];
                Steel_ReplaceTableStringToExcelString(t);
                cells.PutItem(r, i + 1, t);
            }
            continue;
        }
        CVor_Armix& bar = line->m_bar;
        cells.PutItem(r, 1, bar.getSteelId());
        cells.PutItem(r, 2, Steel_SpecToExcelString(bar.getGrade(), bar.getDN(), bar.getSteelType()));
        CBitmap picture;
        bar.ToBitmap(picture, 180, 32, nullptr);
        if (!picture.image().isNull()) {
            // The picture lies over the sheet instead of inside the cell, so it is placed from the
            // cell's own left and top with a small inset.
            CVor_ExcelRange at = sheet->Range(Vor_CellRef(r, 3));
            at.Select();
            sheet->InsertPicture(Vor_EncodePng(picture.image()), at.GetLeft() + 2, at.GetTop() + 3);
        }
        cells.PutItem(r, 4, cutLengthText(bar, metres));
        CString count;
        if (bar.getNum() < 1)
            count = "0";
        else if (bar.isMultiVal())
            count.Format("%d根/组\n共%d组", bar.getMultiGroup(), bar.getNum());
        else
            count.Format("%d", bar.getNum());
        cells.PutItem(r, 5, count);
        const double total = totalLength(bar);
        cells.PutItem(r, 6, fmt("%.2f", total * totalFactor));
        cells.PutItem(r, 7, fmt("%.3f", total * Steel_UnitWeight(bar.getGrade(), bar.getDN()) * weightFactor * toMetres));
        CString remark = bar.getRemark();
        // Called only to turn "\r\n" into "\n" in the remark; the count is not needed here.
        countBreaks(remark);
        cells.PutItem(r, 8, remark);
    }
    return getLineCount() + 1;
}
