// Pages and worksheets of the processing lists.
//
// The page grid has one grid row per line of the page (a line of three rows is one row three rows
// tall), so the tag labels of a line, three to a page row, all go into the line's one tag cell.
#include "processtable.h"

#include "afxdc.h"
#include "backends.h"
#include "bartext.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "worksheet.h"
#include "xlsxexport.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Screen colours of the rows (Windows colour values).
constexpr COLORREF kLockedRow = 0xCCFFCC;
constexpr COLORREF kSelectedRow = 0x8CFFFF;
constexpr COLORREF kCurrentCell = 0x08FEE0;

const char* const kFont = "宋体";

// Rounds lengths to whole numbers: 2.4 gives 2 and 2.5 gives 3. The clamp is needed because
// converting a double outside the int range is undefined; infinities and NaN give 0.
int roundedInt(double v)
{
    v += 0.5;
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Callers index the unit columns directly afterwards, so the highest index used plus one is passed
// here, and a short array throws before anything is read.
void needUnits(const CArray<int, int>& units, int count)
{
    if (units.GetSize() < count)
        throw std::invalid_argument("processing list: unit columns");
}

// The labels from `from` on, at most `limit` of them, joined by line breaks, and their texts.
void joinedTags(const CVor_ProcessSteel& bar, int from, int limit, CString& labels, CString& texts, int& count)
{
    // The strings are appended to, so callers hand in empty ones. count returns how many labels
    // were taken: with 5 labels, from 3 and limit 6 it takes the last two and returns 2.
    CStringArray l, t;
    CVor_ProcessListTable::tagLabels(bar, l, t);
    count = 0;
    for (int i = std::max(0, from); i < l.GetSize() && count < limit; ++i, ++count) {
        if (count > 0) {
            labels += "\n";
            texts += "\n";
        }
        labels += l[i];
        texts += t[i];
    }
}

// The shape of a bar drawn into a bitmap of the given size, as PNG bytes; empty when the bar has
// no shape to draw.
QByteArray shapePicture(CVor_ProcessSteel& bar, int width, int height)
{
    CBitmap bitmap;
    bar.ToBitmap(bitmap, width, height, nullptr);
    // A bar that draws nothing leaves the image null; the empty result tells the worksheet code to
    // insert no picture.
    if (bitmap.image().isNull())
        return QByteArray();
    return Vor_EncodePng(bitmap.image());
}

} // namespace

// ---- texts shared by pages and worksheets ----

CString CVor_ProcessListTable::lengthText(CVor_ProcessSteel& bar, int shapeCol, int lenCol) const
{
    needUnits(m_units, std::max(shapeCol, lenCol) + 1);
    const int u = m_units[shapeCol];
    const double k2 = transUnit(VOR_TUNIT_MM, u);
    const double k1 = transUnit(u, m_units[lenCol]);
    const bool metres = m_units[lenCol] == VOR_TUNIT_M;
    CString s;
    if (bar.isMultiVal()) {
        const double a = double(bar.getLength(0, k2)) * k1;
        const double b = double(bar.getLength(1, k2)) * k1;
        const int n = bar.getMultiGroup();
        // n bars have n - 1 steps between them: 2000 to 3000 over 5 bars gives 250. A group of
        // fewer than two bars has no step, which also avoids dividing by zero.
        const double step = n < 2 ? 0.0 : std::fabs(b - a) / (n - 1);
        if (metres)
            s.Format("%.2f～%.2f\n等差:%.2f", a, b, step);
        else
            s.Format("%d～%d\n等差:%d", roundedInt(a), roundedInt(b), roundedInt(step));
        return s;
    }
    const double x = oneBarLength(bar, u) * k1;
    if (metres)
        s.Format("%.2f", x);
    else
        s.Format("%d", roundedInt(x));
    return s;
}

double CVor_ProcessListTable::oneBarLength(CVor_ProcessSteel& bar, int unit)
{
    const double k2 = transUnit(VOR_TUNIT_MM, unit);
    // A typed length is kept in millimetres and only scaled; an automatic one is asked of the bar
    // with the same factor, so both come back in the given unit.
    return bar.isAutoLength() ? double(bar.getLength(0, k2)) : double(bar.typedLength()) * k2;
}

CString CVor_ProcessListTable::countText(const CVor_ProcessSteel& bar)
{
    CString s;
    // This test comes first, so a varying bar without groups also shows just "0". For varying bars
    // getMultiGroup is the number of bars in a group and getNum the number of groups: 5 and 3 read
    // "5支/组", "共3组".
    if (bar.getNum() < 1)
        s = "0";
    else if (bar.isMultiVal())
        s.Format("%d支/组\n共%d组", bar.getMultiGroup(), bar.getNum());
    else
        s.Format("%d", bar.getNum());
    return s;
}

void CVor_ProcessListTable::colourRow(int row, const CVor_TableBaseLine* line)
{
    // Lock, selection and cursor colours are screen aids and stay off the paper.
    if (m_printing)
        return;
    if (line && line->getLock()) {
        m_form->setRowBkColor(row, kLockedRow);
        m_form->setRowDrawBk(row, 1);
    }
    // Comes after the lock colour and overwrites it, so a row both locked and selected shows as
    // selected; the current cell is coloured last.
    if (isSelected(row)) {
        m_form->setRowBkColor(row, kSelectedRow);
        m_form->setRowDrawBk(row, 1);
    }
    if (m_curRow == row && m_curCol >= 0 && m_curCol <= 8) {
        m_form->setCellBkColor(row, m_curCol, kCurrentCell);
        m_form->setCellDrawBk(row, m_curCol, 1);
    }
}

void CVor_ProcessListTable::fillTags(int row, CVor_ProcessTableListLine* line, int labelCol, int textCol,
                                     double scale)
{
    // Three labels to a page row, as many rows as the line has on this page.
    const int rows = std::min(line->getRows(), pageRowNum());
    CString labels, texts;
    int count = 0;
    joinedTags(*line->getProcessSteel(), line->getTagOffset(), 3 * rows, labels, texts, count);
    // Every label starts with "料牌", so this is true only when no label is left from the offset on,
    // and the cells are then not touched.
    if (labels.GetLength() < 2)
        return;
    // A single row of labels is written at 4 mm whatever the caption height.
    const int h = count > 3 ? int(m_titleTxtHigh * 10 * scale) : int(40 * scale);
    m_form->setCellText(row, labelCol, labels, 0, h, CPoint(), kFont);
    if (m_yuancai)
        m_form->setCellText(row, textCol, texts, 6, h, CPoint(), kFont);
}

// ---- pages ----

void CVor_ProcessListTable::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
    // fillTable scales by m_unitsPer01, so nothing is filled before there is a page and a usable
    // size. Writing the test as !(x > 0) also turns away NaN.
    if (!dc || m_curPage <= 0 || !(m_unitsPer01 > 0) || getRealW() <= 0 || getRealH() <= 0)
        return;
    // The page lines of the framework's paging all begin on this page: an offset left by a page
    // split asked for earlier does not belong to them.
    for (CVor_TableBaseLine* l : m_pageLines)
        static_cast<CVor_ProcessTableListLine*>(l)->setTagOffset(0);
    fillTable(dc);
    m_form->OnDraw(dc);
}

void CVor_ProcessListTable::fillTable(CDC*)
{
    needUnits(m_units, 7);
    // Text heights are in tenths of a millimetre, hence the factor 10. On screen they are scaled
    // by m_unitsPer01; in print they go in unscaled.
    const double s = m_printing ? 1.0 : m_unitsPer01;
    const int t = int(m_titleTxtHigh * 10 * s);
    const int cols = m_form->GetColumnCount();
    m_form->setAllCellTxtHigh(t);
    // Lines start at grid row 1. Each way through the loop must step i, also for lines that show
    // nothing, or all lines after it would move up a row.
    int i = 1;
    for (CVor_TableBaseLine* l : m_pageLines) {
        auto* line = static_cast<CVor_ProcessTableListLine*>(l);
        colourRow(i, line);
        if (line->isNull()) {
            ++i;
            continue;
        }
        if (line->isTextLine()) {
            // An offset above 0 means the line began on an earlier page. The texts were written
            // there, so its continuation shows nothing but tag labels.
            if (line->getTagOffset() == 0) {
                const CStringArray* texts = line->getTextArray();
                for (int j = 0; j < texts->GetSize() && j < cols; ++j)
                    m_form->setCellText(i, j, (*texts)[j], 0, t, CPoint(), kFont);
            }
            ++i;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (bar->isNull()) {
            ++i;
            continue;
        }
        if (line->getTagOffset() == 0) {
            CString s0;
            s0.Format("%d", bar->getPID());
            m_form->setCellText(i, 0, s0, 6, t, CPoint(), kFont);
            m_form->setCellText(i, 1, Steel_SpecToTableString(bar->getGrade(), bar->getDN(), bar->getSteelType()), 6,
                                t, CPoint(), kFont);
            m_form->setCellModel(i, 2, bar, 6);
            const CString length = lengthText(*bar, 2, 3);
            // A varying length takes two lines of text, so it is written at 3 mm instead of the
            // caption height.
            m_form->setCellText(i, 3, length, 6, bar->isMultiVal() ? int(30 * s) : t, CPoint(), kFont);
            m_form->setCellText(i, 4, countText(*bar), 6, t, CPoint(), kFont);
            const int u = m_units[2];
            double w;
            if (bar->isMultiVal()) {
                const double k2 = transUnit(VOR_TUNIT_MM, u);
                // The steps are even, so the mean of the shortest and longest length times the
                // number of bars is the exact total. For 2000 to 3000 mm, 5 bars in a group and 3
                // groups: 2500 * 5 * 3 = 37500 mm.
                w = (double(bar->getLength(0, k2)) + double(bar->getLength(1, k2))) * 0.5 * bar->getMultiGroup() *
                    bar->getNum();
            } else {
                w = bar->getNum() * oneBarLength(*bar, u);
            }
            CString v;
            // A column of width 0 is switched off, and its value is not worked out.
            if (m_form->GetColumnWidth(5) > 0) {
                v.Format("%.2f", w * transUnit(u, m_units[5]));
                m_form->setCellText(i, 5, v, 6, t, CPoint(), kFont);
            }
            if (m_form->GetColumnWidth(6) > 0) {
                // The unit weight is per metre of bar, so the total length is converted from the
                // shape unit to metres first, and the kilograms then to the column's unit.
                v.Format("%.1f", w * Steel_UnitWeight(bar->getGrade(), bar->getDN()) * transUnit(u, VOR_TUNIT_M) *
                                     transUnit(VOR_TUNIT_KG, m_units[6]));
                m_form->setCellText(i, 6, v, 6, t, CPoint(), kFont);
            }
            m_form->setCellText(i, 9, bar->getRemark(), 0, t, CPoint(), kFont);
        }
        fillTags(i, line, 7, 8, s);
        ++i;
    }
}

// Replays the paging from the first line, because where a page begins depends on the rows of all
// lines before it. p is the page being filled and r the rows left on it. With 10 rows to a page
// and lines of 8 and 5 rows, page 1 gets the first line and 2 rows of the second; page 2 gets the
// second line again with offset 6, for its other 3 rows.
std::vector<CVor_TableBaseLine*> CVor_ProcessListTable::getlineOfPage(int page)
{
    std::vector<CVor_TableBaseLine*> out;
    const int R = pageRowNum();
    int p = 1;
    int r = R;
    for (CVor_TableBaseLine* l : m_lines) {
        if (p > page)
            break;
        auto* line = static_cast<CVor_ProcessTableListLine*>(l);
        int rest = line->getRows();
        int placed = 0;
        // A line that just fits does not enter this loop. One longer than several pages goes round
        // once for each page it fills.
        while (rest > r && p <= page) {
            // When the line before ended exactly at the foot of the page, r is 0; no empty piece
            // is added and the line starts on the next page.
            if (p == page && r > 0) {
                // The offset is stored in the line itself, not in the result, so a later call for
                // another page changes it for a line split between them. Use one page's lines
                // before asking for the next.
                line->setTagOffset(placed);
                out.push_back(line);
            }
            rest -= r;
            // rest and r count rows, but placed counts labels, three to a row, which is what the
            // tag offset means.
            placed += 3 * r;
            ++p;
            r = R;
        }
        // The loop has already added this line's piece for the wanted page; what is left of it
        // belongs to later pages.
        if (p > page)
            break;
        if (p == page) {
            line->setTagOffset(placed);
            out.push_back(line);
        }
        r -= rest;
    }
    return out;
}

void CVor_ProcessTable::fillTable(CDC*)
{
    // The highest unit column read is 4, the length; this list has no total length or weight
    // column.
    needUnits(m_units, 5);
    const double s = m_printing ? 1.0 : m_unitsPer01;
    const int t = int(m_titleTxtHigh * 10 * s);
    const int last = m_form->GetColumnCount() - 1;
    m_form->setAllCellTxtHigh(t);
    int i = 1;
    for (CVor_TableBaseLine* l : m_pageLines) {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(l);
        colourRow(i, line);
        if (line->isNull()) {
            ++i;
            continue;
        }
        const unsigned kind = line->getType();
        if (kind >= VOR_PEDIT_ELEMENT && kind <= VOR_PEDIT_PROJECT) {
            if (line->getTagOffset() == 0) {
                m_form->setCellText(i, 0, Vor_ProcessHeadingCaption(kind), 6, t, CPoint(), kFont);
                CString text = line->getHeadingText();
                if (kind == VOR_PEDIT_ELEMENT)
                    text.Replace("|", "\n");
                // A column narrower than 1 counts as hidden. The heading text goes into the first
                // visible one of columns 1 to 3, because the merge runs from there to the last
                // column; when all three are hidden it falls back to 1.
                auto wide = [&](int c) { return c < m_widths.GetSize() && m_widths[c] >= 1; };
                const int col = wide(1) ? 1 : wide(2) ? 2 : wide(3) ? 3 : 1;
                m_form->setCellText(i, col, text, 0, t, CPoint(), kFont);
                m_form->setCellMerge(1, i, col, i, last);
            }
            ++i;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (bar->isNull()) {
            ++i;
            continue;
        }
        if (line->getTagOffset() == 0) {
            m_form->setCellText(i, 1, bar->getSteelId(), 6, t, CPoint(), kFont);
            m_form->setCellText(i, 2, Steel_SpecToTableString(bar->getGrade(), bar->getDN(), bar->getSteelType()), 6,
                                t, CPoint(), kFont);
            m_form->setCellModel(i, 3, bar, 6);
            m_form->setCellText(i, 4, lengthText(*bar, 3, 4), 6, bar->isMultiVal() ? int(30 * s) : t, CPoint(),
                                kFont);
            m_form->setCellText(i, 5, countText(*bar), 6, t, CPoint(), kFont);
            m_form->setCellText(i, 8, bar->getRemark(), 0, t, CPoint(), kFont);
        }
        fillTags(i, line, 6, 7, s);
        ++i;
    }
}

// ---- worksheets ----

int CVor_ProcessListTable::fillExcel(CVor_Worksheet* sheet)
{
    // 1 is also what an empty list returns: the result is the next free row, counted from 1 at the
    // first data row.
    if (!sheet)
        return 1;
    needUnits(m_units, 4);
    sheet->Activate();
    CVor_ExcelRange cells = sheet->Cells();
    // The rows above 6 are not written here.
    int r = 6;
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_ProcessTableListLine*>(l);
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (!line->isNull() && line->isSteelLine() && !bar->isNull() && line->getTagOffset() == 0) {
            CString s;
            s.Format("%d", bar->getPID());
            cells.PutItem(r, 1, s);
            cells.PutItem(r, 2, Steel_SpecToExcelString(bar->getGrade(), bar->getDN(), bar->getSteelType()));
            const QByteArray picture = shapePicture(*bar, 120, 32);
            if (!picture.isEmpty()) {
                CVor_ExcelRange c = sheet->Range(Vor_CellRef(r, 3));
                c.Select();
                sheet->InsertPicture(picture, c.GetLeft() + 2, c.GetTop() + 3, "vexa");
            }
            cells.PutItem(r, 4, lengthText(*bar, 2, 3));
            cells.PutItem(r, 5, countText(*bar));
            cells.PutItem(r, 8, bar->getRemark());
            CString labels, texts;
            int count = 0;
            // The limit is the number of tags, so all labels go into one cell. That is why each
            // line takes one worksheet row here, whatever its row count on the page.
            joinedTags(*bar, 0, bar->getLPNum(), labels, texts, count);
            if (labels.GetLength() >= 2) {
                cells.PutItem(r, 6, labels);
                if (m_yuancai)
                    cells.PutItem(r, 7, texts);
            }
        }
        // Skipped lines take a row too, which keeps the result at the line count plus one.
        ++r;
    }
    return getLineCount() + 1;
}

int CVor_ProcessTable::fillExcel(CVor_Worksheet* sheet)
{
    if (!sheet)
        return 1;
    needUnits(m_units, 5);
    sheet->Activate();
    CVor_ExcelRange cells = sheet->Cells();
    auto unitCaption = [&](int col, const char* cell) {
        const int u = m_units[col];
        // Captions are rewritten only for metres and centimetres; with other units the cell keeps
        // the text it has.
        if (u != VOR_TUNIT_M && u != VOR_TUNIT_CM)
            return;
        const CString caption = col < m_captions.GetSize() ? m_captions[col] : CString();
        // "\rm" is a carriage return followed by "m", and "\rcm" one followed by "cm".
        sheet->Range(cell).PutItem(1, 1, caption + (u == VOR_TUNIT_M ? "\rm" : "\rcm"));
    };
    unitCaption(3, "D5");
    unitCaption(4, "E5");

    // n counts rows from 1 and the worksheet row is n + 5. It can run ahead of the line index,
    // since a bar with more than three tags takes several rows.
    int n = 1;
    for (int li = 0; li < getLineCount(); ++li) {
        CVor_ProcessTableEditLine* line = editLine(li);
        const unsigned kind = line->getType();
        if (kind >= VOR_PEDIT_ELEMENT && kind <= VOR_PEDIT_PROJECT) {
            // A null heading writes nothing but still uses up its row.
            if (!line->isNull() && line->getTagOffset() == 0) {
                CString text = line->getHeadingText();
                if (kind == VOR_PEDIT_ELEMENT)
                    text.Replace("|", "\n");
                cells.PutItem(n + 5, 1, CString(Vor_ProcessHeadingCaption(kind)) + text);
            }
            ++n;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (kind == VOR_PEDIT_STEEL && !line->isNull() && !bar->isNull()) {
            // Fixed before the tag loop moves n on, so the bar's own cells stay beside its first
            // group of labels.
            const int row = n + 5;
            cells.PutItem(row, 2, bar->getSteelId());
            cells.PutItem(row, 3, Steel_SpecToExcelString(bar->getGrade(), bar->getDN(), bar->getSteelType()));
            const QByteArray picture = shapePicture(*bar, 180, 32);
            if (!picture.isEmpty()) {
                CVor_ExcelRange d = sheet->Range(Vor_CellRef(row, 4));
                sheet->InsertPicture(picture, d.GetLeft() + 2, d.GetTop() + 3, "vexapro");
            }
            cells.PutItem(row, 5, lengthText(*bar, 3, 4));
            cells.PutItem(row, 6, countText(*bar));
            cells.PutItem(row, 9, bar->getRemark());
            // Three labels to a row; each full group moves on to the next row.
            CStringArray labels, texts;
            tagLabels(*bar, labels, texts);
            CString groupLabels, groupTexts;
            int inGroup = 0;
            for (int k = 0; k < labels.GetSize(); ++k) {
                // The group is written when a fourth label arrives, not when the third is added,
                // so exactly three labels use one row and leave no blank one. Seven labels fill
                // rows n, n + 1 and n + 2, and the next line starts at n + 3.
                if (inGroup == 3) {
                    cells.PutItem(n + 5, 7, groupLabels);
                    if (m_yuancai)
                        cells.PutItem(n + 5, 8, groupTexts);
                    ++n;
                    groupLabels.Empty();
                    groupTexts.Empty();
                    inGroup = 0;
                }
                if (inGroup > 0) {
                    groupLabels += "\n";
                    groupTexts += "\n";
                }
                groupLabels += labels[k];
                groupTexts += texts[k];
                ++inGroup;
            }
            if (groupLabels.GetLength() >= 2) {
                cells.PutItem(n + 5, 7, groupLabels);
                if (m_yuancai)
                    cells.PutItem(n + 5, 8, groupTexts);
            }
        }
        ++n;
    }
    return n;
}

void CVor_ProcessListTable::tagLabels(const CVor_ProcessSteel& bar, CStringArray& labels, CStringArray& texts)
{
    for (int i = 0; i < bar.getLPNum(); ++i) {
        const CVor_LiaoPai& t = bar.m_lpArray[i];
        CString s;
        // Sub numbers count from 1; below that the tag has none. Tag 7 reads "料牌 7", and with sub
        // number 2 "料牌 7.2".
        if (t.m_third < 1)
            s.Format("料牌 %d", t.m_pid);
        else
            s.Format("料牌 %d.%d", t.m_pid, t.m_third);
        labels.Add(s);
        texts.Add(t.m_text);
    }
}
