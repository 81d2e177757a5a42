// The bar list written into a worksheet: captions with unit suffixes in row 5, the line with index
// i (counting every line of the table from 1) in row i + 5, a shape picture per bar made in memory.
#include "setuptable.h"

#include "gdiobj.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "worksheet.h"
#include "xlsxexport.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds a non-negative value half up, so 1234.5 becomes 1235. Non-finite input gives 0, and the
// clamp comes before the cast because converting a double outside the int range is undefined.
int roundedInt(double v)
{
    v += 0.5;
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Worksheet column of a bar list column.
int sheetCol(int col)
{
    // Bar list columns count from 0 and worksheet columns from 1.
    return col + 1;
}

} // namespace

// Returns the number of table lines plus one, empty lines included, so three lines give 4. It also
// returns 1 when there is no sheet or too few units, and then nothing is written.
int CVor_SetupTable::fillExcel(CVor_Worksheet* sheet)
{
    if (!sheet || m_units.GetSize() < VOR_SETUP_COLUMNS)
        return 1;
    CVor_ExcelRange cells = sheet->Cells();
    auto caption = [&](int col) { return col < m_captions.GetSize() ? m_captions[col] : CString(); };
    for (int col : {int(VOR_COL_SHAPE), int(VOR_COL_LENGTH), int(VOR_COL_TOTALLEN)}) {
        const int u = m_units[col];
        // Columns in millimetres are skipped and keep the caption the sheet already has.
        if (u != VOR_TUNIT_MM)
            cells.PutItem(5, sheetCol(col), caption(col) + (u == VOR_TUNIT_M ? "\rm" : u == VOR_TUNIT_CM ? "\rcm" : ""));
    }
    const int uw = m_units[VOR_COL_TOTALWEIGHT];
    if (uw != VOR_TUNIT_KG)
        cells.PutItem(5, sheetCol(VOR_COL_TOTALWEIGHT),
                      caption(VOR_COL_TOTALWEIGHT) + (uw == VOR_TUNIT_G ? "\rg" : uw == VOR_TUNIT_T ? "\rt" : ""));

    const int u4 = m_units[VOR_COL_SHAPE];
    // Lengths are first brought into the shape column's unit, and the other length factors start
    // from there. With shape in mm and length in m, k4 is 1 and k5 is 0.001, so 12000 is shown as
    // 12.00.
    const double k4 = transUnit(VOR_TUNIT_MM, u4);
    const double k5 = transUnit(u4, m_units[VOR_COL_LENGTH]);
    const double k8 = transUnit(u4, m_units[VOR_COL_TOTALLEN]);
    const double km = transUnit(u4, VOR_TUNIT_M);
    const double kw = transUnit(VOR_TUNIT_KG, uw);
    const bool metres = m_units[VOR_COL_LENGTH] == VOR_TUNIT_M;

    // Member count of the current element, carried from line to line; -1 means no element line has
    // been met yet.
    int M = -1;
    int i = 1;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        // The index advances before any line is skipped, so empty lines still take up their
        // worksheet row.
        const int row = 5 + i++;
        if (line->isNull())
            continue;
        CString t;
        if (line->isElementLine()) {
            M = line->getEleNum();
            cells.PutItem(row, sheetCol(0), "构件编号：");
            cells.PutItem(row, sheetCol(2), line->getElement());
            cells.PutItem(row, sheetCol(5), "件数：");
            t.Format("%d件", M);
            cells.PutItem(row, sheetCol(6), t);
            continue;
        }
        if (line->isUnitLine()) {
            cells.PutItem(row, sheetCol(0), unitLineLabel(*line));
            continue;
        }
        if (!line->isSteelLine() || line->isHengjiaLine())
            continue;
        CVor_Steel* bar = line->getSteelBar();
        // Without a usable count from an element line, it is looked up from the table and then
        // kept for the following bars.
        if (M < 1)
            M = memberCountBefore(line);
        bar->setVarHigh(getDayangVarHigh());
        // The same design values as the page drawing, so a save after the fill stores what a save
        // after a repaint does.
        refreshDesignValues(*bar, k4);

        cells.PutItem(row, sheetCol(VOR_COL_NUMBER), bar->getSteelId());
        cells.PutItem(row, sheetCol(VOR_COL_SPEC),
                      Steel_SpecToExcelString(bar->getGrade(), bar->getDN(), bar->getSteelType()));
        cells.PutItem(row, sheetCol(VOR_COL_SPACING), spacingCellText(*bar));

        CBitmap bitmap;
        bar->ToBitmap(bitmap, 180, 32, nullptr);
        if (!bitmap.image().isNull()) {
            const QByteArray png = Vor_EncodePng(bitmap.image());
            if (!png.isEmpty()) {
                CString ref;
                ref.Format("E%d", row);
                CVor_ExcelRange cell = sheet->Range(ref);
                cell.Select();
                double left = cell.GetLeft(), top = cell.GetTop();
                // If either coordinate is unusable both are dropped, and the picture lands at 2, 3
                // near the sheet's corner.
                if (!std::isfinite(left) || !std::isfinite(top))
                    left = top = 0;
                sheet->InsertPicture(png, left + 2, top + 3, "vexa");
            }
        }

        const int count = bar->getNum();
        const int perGroup = bar->getMultiGroup();
        if (bar->isMultiVal()) {
            const double first = bar->getLength(0, k4) * k5, last = bar->getLength(1, k4) * k5;
            // Five bars from 1000 to 2000 have four gaps, so the step is 250. A group of fewer
            // than two bars gets step 0, which avoids dividing by zero.
            const double step = perGroup >= 2 ? std::fabs(last - first) / (perGroup - 1) : 0.0;
            if (metres)
                t.Format("%.2f～%.2f\n等差:%.2f", first, last, step);
            else
                t.Format("%d～%d\n等差:%d", roundedInt(first), roundedInt(last), roundedInt(step));
        } else {
            // getLength is given k4 itself, while a typed length still has to be multiplied by it.
            const double length = (bar->isAutoLength() ? double(bar->getLength(0, k4)) : bar->typedLength() * k4) * k5;
            if (metres)
                t.Format("%.2f", length);
            else
                t.Format("%d", roundedInt(length));
        }
        cells.PutItem(row, sheetCol(VOR_COL_LENGTH), t);

        // M is widened before the multiplication so a large product cannot overflow int. For a
        // graded bar, count is a number of groups, so 3 groups in 2 members give 6.
        const long long T = (long long)M * count;
        if (bar->isMultiVal())
            t.Format("%d支/组\n共%d组", perGroup, count);
        else
            t.Format("%d", count);
        cells.PutItem(row, sheetCol(VOR_COL_PERMEMBER), t);
        if (bar->isMultiVal())
            t.Format("%d支/组\n共%lld组", perGroup, T);
        else
            t.Format("%lld", T);
        cells.PutItem(row, sheetCol(VOR_COL_TOTALNUM), t);

        double R, shownLen;
        if (bar->isMultiVal()) {
            // Mean length times all bars: 1000 to 2000, 5 per group, 3 groups and 2 members give
            // 1500 * 30 = 45000.
            R = (roundedInt(bar->getLength(0, k4)) + roundedInt(bar->getLength(1, k4))) * 0.5 * perGroup * count * M;
            shownLen = R;
        } else {
            const double Lb = bar->isAutoLength() ? double(bar->getLength(0, k4)) : double(bar->typedLength()) * k4;
            shownLen = count * Lb * M;
            // The weight uses the rounded length, the shown total the exact one. For length
            // 1234.5, count 2 and 3 members the total is 7407, but the weight is based on 2 * 1235
            // * 3 = 7410.
            R = double(count) * roundedInt(Lb) * M;
        }
        t.Format("%.2f", shownLen * k8);
        cells.PutItem(row, sheetCol(VOR_COL_TOTALLEN), t);
        // km turns the length into metres for the unit weight, and kw turns kilograms into the
        // weight column's unit.
        t.Format("%.3f", R * Steel_UnitWeight(bar->getGrade(), bar->getDN()) * km * kw);
        cells.PutItem(row, sheetCol(VOR_COL_TOTALWEIGHT), t);
        CString remark = bar->getRemark();
        // A line break inside a worksheet cell is a single line feed, so the carriage returns are
        // removed.
        remark.Replace("\r\n", "\n");
        cells.PutItem(row, sheetCol(VOR_COL_REMARK), remark);
    }
    return i;
}
