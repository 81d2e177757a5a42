// The processing list's own workbook: the sheet "Detail" from the detailed list and "Summary" from
// the processing sheet built from it, written through the native workbook export.
#include "processxlsx.h"

#include "backends.h"
#include "steelspec.h"
#include "vorstring.h"
#include "xlsxexport.h"
#include "xlsxrows.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tags a line shows. A line continues the bar of the line before it when it starts further
// into the same bar's tags; it then shows the tags from its start up to where the next line
// continues, and the bar's own cells only on its first line. An offset left on a line by the
// page split alone does not make it a continuation.
bool sameBar(const CVor_ProcessSteel& a, const CVor_ProcessSteel& b)
{
    if (&a == &b)
        return true;
    if (a.getPID() != b.getPID() || a.getGrade() != b.getGrade() || a.getDN() != b.getDN() ||
        a.getLPNum() != b.getLPNum())
        return false;
    for (int i = 0; i < a.getLPNum(); ++i)
        if (!(a.m_lpArray[i] == b.m_lpArray[i]))
            return false;
    return true;
}

// Half-open range of tag indexes: from is shown, to is not. A to left at -1 marks an open end, a
// bar line that no later line continues.
struct TagRange
{
    int from = 0;
    int to = -1;
};

// The tag ranges of the bar lines of a list, by the line's index; `bar` answers a line's bar
// (null for a line that is not a bar line or is null).
template <typename BarOf>
std::vector<TagRange> tagRanges(const std::vector<CVor_TableBaseLine*>& lines, BarOf bar)
{
    // There is one entry for each line, headings and null lines included, so callers can index the
    // result with the same i as the list. For a bar of 10 tags on three lines with offsets 0, 4
    // and 8 the ranges come out as 0 to 4, 4 to 8 and 8 to -1.
    std::vector<TagRange> out(lines.size());
    const CVor_ProcessSteel* previous = nullptr;
    int previousFrom = 0;
    int previousIndex = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Skipped lines leave previous untouched, so a heading or null line between two parts of a
        // bar does not break the continuation.
        const CVor_ProcessSteel* b = bar(lines[i]);
        if (!b)
            continue;
        // The cast is unchecked: a line for which bar answers non-null has to be a
        // CVor_ProcessTableListLine or derive from it.
        const int offset = static_cast<CVor_ProcessTableListLine*>(lines[i])->getTagOffset();
        // The offset must grow past the start of the part before it and stay below the tag count.
        // An offset of 4 after a different bar fails sameBar, so that line keeps from at 0 and
        // counts as a bar's first line.
        if (previous && offset > previousFrom && offset < b->getLPNum() && sameBar(*previous, *b)) {
            out[i].from = offset;
            // The earlier line is closed only now, since its end is not known until a continuation
            // turns up.
            out[size_t(previousIndex)].to = offset;
        }
        previous = b;
        // Takes the accepted start rather than the raw offset, so a rejected offset does not hold
        // back the line after it.
        previousFrom = out[i].from;
        previousIndex = int(i);
    }
    return out;
}

// Fills two neighbouring columns, the numbers in numbersCol and the materials in the one after it;
// detailRows passes 6 and summaryRows 5.
void tags(CVor_XlsxRows& rows, int row, const CVor_ProcessSteel& bar, const TagRange& range, int numbersCol)
{
    CString numbers, materials;
    Vor_XlsxTagTexts(bar, range.from, range.to, numbers, materials);
    rows.text(row, numbersCol, numbers, VOR_XF_LEFT);
    rows.text(row, numbersCol + 1, materials, VOR_XF_LEFT);
}

const char* headingName(unsigned kind)
{
    switch (kind) {
    case VOR_PEDIT_ELEMENT: return "构件编号";
    case VOR_PEDIT_ELETYPE: return "构件类型";
    case VOR_PEDIT_STORY: return "所在层号";
    default: return "工程名称";
    }
}

int detailRows(CVor_ProcessTable& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    CVor_XlsxRows rows(x, ws, columns);
    const int unitD = t.m_units.GetSize() > 3 ? t.m_units[3] : VOR_TUNIT_MM;
    const int unitL = t.m_units.GetSize() > 4 ? t.m_units[4] : VOR_TUNIT_MM;
    const std::vector<CVor_TableBaseLine*> lines = t.getLinelist();
    const std::vector<TagRange> ranges = tagRanges(lines, [](CVor_TableBaseLine* l) -> const CVor_ProcessSteel* {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(l);
        if (line->isNull() || line->getType() != VOR_PEDIT_STEEL || line->getProcessSteel()->isNull())
            return nullptr;
        return line->getProcessSteel();
    });
    int row = 5;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(lines[i]);
        if (line->isNull())
            continue;
        const unsigned kind = line->getType();
        // The range test relies on the heading kinds being consecutive values with VOR_PEDIT_STEEL
        // outside them.
        if (kind >= VOR_PEDIT_ELEMENT && kind <= VOR_PEDIT_PROJECT) {
            CString text = line->getHeadingText();
            if (text.IsEmpty())
                continue;
            text.Replace("|", "\n");
            rows.groupRow(row++, CString(headingName(kind)) + ": " + text);
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (kind != VOR_PEDIT_STEEL || bar->isNull())
            continue;
        rows.barRow(row, 3);
        // Only a continuation has a from above 0; its own cells stay empty and just the tags below
        // are written.
        if (ranges[i].from == 0) {
            rows.text(row, 1, bar->getSteelId(), VOR_XF_BODY);
            rows.spec(row, 2, *bar);
            rows.drawing(row, 3, *bar);
            rows.text(row, 4, Vor_XlsxLengthText(*bar, unitD, unitL), VOR_XF_AFTERIMAGE);
            rows.text(row, 5, Vor_XlsxCountText(*bar), VOR_XF_BODY);
            rows.text(row, 8, bar->getRemark(), VOR_XF_LEFT);
        }
        tags(rows, row, *bar, ranges[i], 6);
        ++row;
    }
    // Answers the last row used, or 4 when the list gave no rows, as the data starts at row 5.
    return row - 1;
}

int summaryRows(CVor_ProcessListTable& s, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    // Maps the 8 sheet columns to the table's columns; 5 and 6 are left out, so sheet column 5
    // takes caption 7.
    static const int kColumns[8] = {0, 1, 2, 3, 4, 7, 8, 9};
    CVor_XlsxRows rows(x, ws, columns);
    // The highest index in kColumns is 9, hence more than 9 captions are needed before any is
    // written here.
    if (s.m_captions.GetSize() > 9) {
        for (int c = 0; c < 8 && c < columns; ++c) {
            const int from = kColumns[c];
            CString caption = s.m_captions[from];
            // The unit code indexes units directly: code 2 adds a second line with (m). A missing
            // unit, or a code outside 0 to 5, leaves the caption plain.
            const int unit = from < s.m_units.GetSize() ? s.m_units[from] : -1;
            static const char* const units[] = {"mm", "cm", "m", "g", "kg", "t"};
            if (unit >= 0 && unit <= 5)
                caption += CString("\n(") + units[unit] + ")";
            x.writeText(ws, 4, c, caption, VOR_XF_CAPTION);
        }
    }
    const int unitD = s.m_units.GetSize() > 2 ? s.m_units[2] : VOR_TUNIT_MM;
    const int unitL = s.m_units.GetSize() > 3 ? s.m_units[3] : VOR_TUNIT_MM;
    const std::vector<CVor_TableBaseLine*> lines = s.getLinelist();
    const std::vector<TagRange> ranges = tagRanges(lines, [](CVor_TableBaseLine* l) -> const CVor_ProcessSteel* {
        auto* line = static_cast<CVor_ProcessTableListLine*>(l);
        if (line->isNull() || line->isTextLine() || line->getProcessSteel()->isNull())
            return nullptr;
        return line->getProcessSteel();
    });
    int row = 5;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* line = static_cast<CVor_ProcessTableListLine*>(lines[i]);
        if (line->isNull())
            continue;
        if (line->isTextLine()) {
            const CStringArray* texts = line->getTextArray();
            rows.textRow(row);
            const int n = int(texts->GetSize());
            for (int c = 0; c < columns && c < 8; ++c) {
                // Text lines come in two widths. With 10 or more texts, column 5 shows text 7
                // through the map; with fewer, the texts go in one to one and columns past the
                // last text stay empty.
                const int from = n < 10 ? c : kColumns[c];
                if (from < n)
                    rows.text(row, c, (*texts)[from], c == 0 ? VOR_XF_LEFT : VOR_XF_BODY);
            }
            ++row;
            continue;
        }
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (bar->isNull())
            continue;
        rows.barRow(row, 2);
        if (ranges[i].from == 0) {
            CString pid;
            pid.Format("%d", bar->getPID());
            rows.text(row, 0, pid, VOR_XF_BODY);
            rows.spec(row, 1, *bar);
            rows.drawing(row, 2, *bar);
            rows.text(row, 3, Vor_XlsxLengthText(*bar, unitD, unitL), VOR_XF_AFTERIMAGE);
            rows.text(row, 4, Vor_XlsxCountText(*bar), VOR_XF_BODY);
            rows.text(row, 7, bar->getRemark(), VOR_XF_LEFT);
        }
        tags(rows, row, *bar, ranges[i], 5);
        ++row;
    }
    return row - 1;
}

} // namespace

std::vector<CVor_XlsxSheetSpec> Vor_ProcessTableXlsxSheets(CVor_ProcessTable& table, CVor_ProcessListTable& sheet)
{
    CVor_XlsxSheetSpec detail;
    detail.name = "Detail";
    detail.table = &table;
    detail.columns = 9;
    // Has to name the column that detailRows passes to drawing; the summary's 2 answers to
    // summaryRows in the same way.
    detail.drawingColumn = 3;
    detail.captionHeight = 42;
    // The callback keeps a reference to the list and fills the rows when it is called, which is
    // after this function has returned.
    detail.rows = [&table](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return detailRows(table, x, ws, columns);
    };
    CVor_XlsxSheetSpec summary;
    summary.name = "Summary";
    summary.table = &sheet;
    summary.columns = 8;
    summary.drawingColumn = 2;
    summary.captionHeight = 42;
    summary.rows = [&sheet](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return summaryRows(sheet, x, ws, columns);
    };
    return {detail, summary};
}

int NativeWriteProcessTable(CVor_ProcessTable* table, const CString& path, int dialog)
{
    if (!table || path.IsEmpty())
        return 0;
    // The summary's callback refers to this sheet, so the pointer owns it until Vor_WriteXlsx has
    // returned and then frees it.
    std::unique_ptr<CVor_ProcessListTable> sheet(table->toListSheet(nullptr));
    return Vor_WriteXlsx(Vor_ProcessTableXlsxSheets(*table, *sheet), path, dialog != 0);
}

int NativeExportProcessTableXlsx(CVor_ProcessTable* table)
{
    if (!table)
        return 0;
    std::unique_ptr<CVor_ProcessListTable> sheet(table->toListSheet(nullptr));
    return Vor_ExportXlsx(*table, Vor_ProcessTableXlsxSheets(*table, *sheet));
}

void CVor_ProcessTable::exportExcel()
{
    NativeExportProcessTableXlsx(this);
}
