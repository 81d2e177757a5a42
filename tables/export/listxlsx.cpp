/*
 * Turns the bar list, the quantity list and the lists derived from them into workbook sheets. Each
 * sheet is described by a CVor_XlsxSheetSpec, whose rows callback runs one of the row functions
 * here over the table's lines. The Native functions build the derived lists, gather the specs and
 * pass them to the workbook writer. The callbacks hold references, so the tables must live until
 * the writer returns.
 */
#include "listxlsx.h"

#include "codec.h"
#include "setuptable.h"
#include "quantity/sltable.h"
#include "sorttabrix.h"
#include "xlsxexport.h"
#include "xlsxrows.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace {

// A table may have fewer units than columns; a column without one gets the fallback, and so does a
// negative column.
int unitOf(const CVor_TableBase& t, int col, int fallback)
{
    return col >= 0 && col < t.m_units.GetSize() ? t.m_units[col] : fallback;
}

CString number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// ---- "钢筋配料单" ----

int setupRows(CVor_SetupTable& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    // One row counter runs through all kinds of line, and each case that writes a row must move it
    // on, or the next line would overwrite that row.
    CVor_XlsxRows rows(x, ws, columns);
    const int unitD = unitOf(t, VOR_COL_SHAPE, VOR_TUNIT_MM);
    const int unitL = unitOf(t, VOR_COL_LENGTH, VOR_TUNIT_MM);
    const int unitT = unitOf(t, VOR_COL_TOTALLEN, VOR_TUNIT_M);
    const int unitW = unitOf(t, VOR_COL_TOTALWEIGHT, VOR_TUNIT_KG);
    // Holds for bars that come before the first element line: a default of 3 gives 3, while 0 or 1
    // gives 1.
    int m = t.m_defaultEleNum >= 2 ? t.m_defaultEleNum : 1;
    // The body starts at row index 5; rows 0 to 4 are not written by this function.
    int row = 5;
    for (CVor_TableBaseLine* base : t.getLinelist()) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (line->isNull())
            continue;
        switch (line->getType()) {
        case VOR_LINE_UNIT:
            rows.groupRow(row++, "构件单元：" + Vor_XlsxUnitText(t, *line));
            break;
        case VOR_LINE_STEEL: {
            CVor_Steel* source = line->getSteelBar();
            // This leaves the switch before the counter moves, so a line without a bar leaves no
            // gap in the sheet.
            if (!source)
                break;
            // prepareSheetBar changes the bar it is given, so it works on a copy and the bar in
            // the table keeps its values.
            CVor_Steel bar;
            bar.set(source);
            t.prepareSheetBar(bar);
            rows.barRow(row, VOR_COL_SHAPE);
            rows.text(row, VOR_COL_NUMBER, bar.getSteelId(), VOR_XF_BODY);
            rows.spec(row, VOR_COL_SPEC, bar);
            rows.text(row, VOR_COL_SPACING, Vor_XlsxSpacingText(bar.m_jianju1, bar.m_jianju2, bar.m_jianju3),
                      VOR_XF_BODY);
            rows.drawing(row, VOR_COL_SHAPE, bar);
            rows.text(row, VOR_COL_LENGTH, Vor_XlsxLengthText(bar, unitD, unitL), VOR_XF_AFTERIMAGE);
            // The count per member does not take m; the total count, length and weight below do.
            rows.text(row, VOR_COL_PERMEMBER, Vor_XlsxCountText(bar), VOR_XF_BODY);
            rows.text(row, VOR_COL_TOTALNUM, Vor_XlsxTotalCountText(bar, m), VOR_XF_BODY);
            rows.text(row, VOR_COL_TOTALLEN, Vor_XlsxTotalLengthText(bar, m, unitD, unitT), VOR_XF_BODY);
            rows.text(row, VOR_COL_TOTALWEIGHT, Vor_XlsxTotalWeightText(bar, m, unitD, unitW), VOR_XF_BODY);
            rows.text(row, VOR_COL_REMARK, bar.getRemark(), VOR_XF_LEFT);
            ++row;
            break;
        }
        case VOR_LINE_TEXT: {
            rows.textRow(row);
            const CStringArray* texts = line->getTextArray();
            // Stops at the shorter of the column count and the text count, so a short array leaves
            // the remaining cells to textRow.
            for (int c = 0; c < VOR_SETUP_COLUMNS && c < texts->GetSize(); ++c)
                rows.text(row, c, (*texts)[c], c == VOR_COL_REMARK ? VOR_XF_LEFT : VOR_XF_BODY);
            ++row;
            break;
        }
        case VOR_LINE_ELEMENT: {
            // The count stays in force for the following bars until the next element line. A
            // stored 0 counts as 1, so the totals do not vanish.
            m = std::max(1, line->getEleNum());
            x.setRowPixels(ws, row, VOR_XLSX_GROUP_ROW);
            // Every cell is first written blank in the body format, so those without a text below
            // have a format too. The labelled cells must come after this loop, or it would wipe
            // them.
            for (int c = 0; c < columns; ++c)
                x.writeText(ws, row, c, CString(), VOR_XF_BODY);
            rows.text(row, 0, "构件编号：", VOR_XF_LEFT);
            rows.text(row, 2, line->getElement(), VOR_XF_LEFT);
            rows.text(row, 5, "件数：", VOR_XF_BODY);
            // Shows the count the totals are worked out with, so a stored 0 appears as 1件.
            rows.text(row, 6, number(m) + "件", VOR_XF_BODY);
            if (!line->getEleRemark().IsEmpty())
                rows.text(row, 10, line->getEleRemark(), VOR_XF_LEFT);
            ++row;
            break;
        }
        case VOR_LINE_IMAGE:
            rows.imageRow(row++, line->getDisplayGraphic(), line->getRows(), VOR_SETUP_COLUMNS - 1);
            break;
        default: // truss lines and unknown kinds give no row
            break;
        }
    }
    // The index of the last row written. With three rows this is 8 - 1 = 7; with none it is 4, the
    // row before the body.
    return row - 1;
}

// ---- "规格排序", "SteelList" ----

int sortedRows(CVor_SortTabrix& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    CVor_XlsxRows rows(x, ws, columns);
    const int unitD = unitOf(t, 2, VOR_TUNIT_MM);
    int row = 5;
    for (CVor_TableBaseLine* base : t.getLinelist()) {
        // The cast is not checked at run time, so this table may hold only sorted lines.
        auto* line = static_cast<CVor_SortTabrixLine*>(base);
        if (line->isNull())
            continue;
        // Totals and other text lines have no bar to print, so they are written from their texts
        // and end here.
        if (line->isTextLine()) {
            rows.textRow(row);
            for (int c = 0; c < 8 && c < line->m_texts.GetSize(); ++c)
                rows.text(row, c, line->m_texts[c], c == 0 || c == 7 ? VOR_XF_LEFT : VOR_XF_BODY);
            ++row;
            continue;
        }
        // This is the table's own bar and not a copy, unlike in the bar list, so nothing here may
        // change it.
        CVor_Armix& bar = line->m_bar;
        rows.barRow(row, 2);
        rows.text(row, 0, bar.getSteelId(), VOR_XF_BODY);
        rows.spec(row, 1, bar);
        rows.drawing(row, 2, bar);
        rows.text(row, 3, Vor_XlsxLengthText(bar, unitD, unitOf(t, 3, VOR_TUNIT_MM)), VOR_XF_AFTERIMAGE);
        // A sorted list has no element lines to take a member count from, so its totals are made
        // with a count of 1.
        rows.text(row, 4, Vor_XlsxTotalCountText(bar, 1), VOR_XF_BODY);
        rows.text(row, 5, Vor_XlsxTotalLengthText(bar, 1, unitD, unitOf(t, 5, VOR_TUNIT_M)), VOR_XF_BODY);
        rows.text(row, 6, Vor_XlsxTotalWeightText(bar, 1, unitD, unitOf(t, 6, VOR_TUNIT_KG)), VOR_XF_BODY);
        rows.text(row, 7, bar.getRemark(), VOR_XF_LEFT);
        ++row;
    }
    return row - 1;
}

// ---- summaries ----

int summaryRows(CVor_TableBase& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    CVor_XlsxRows rows(x, ws, columns);
    int row = 5;
    for (CVor_TableBaseLine* base : t.getLinelist()) {
        // Lines of other kinds give a null pointer here and are passed over without taking a row.
        auto* line = dynamic_cast<CVor_TableTextLine*>(base);
        if (!line || line->isNull())
            continue;
        rows.textRow(row);
        // The first and last columns are aligned left. The last one depends on the count handed
        // in, as the summaries differ in width.
        for (int c = 0; c < columns && c < line->m_texts.GetSize(); ++c)
            rows.text(row, c, line->m_texts[c], c == 0 || c == columns - 1 ? VOR_XF_LEFT : VOR_XF_BODY);
        ++row;
    }
    return row - 1;
}

// ---- "Schedule" ----

int scheduleRows(CVor_SLTable& t, CVor_XlsxExport& x, lxw_worksheet* ws, int columns)
{
    CVor_XlsxRows rows(x, ws, columns);
    const int unitD = unitOf(t, 3, VOR_TUNIT_MM);
    // Bars before the first element line are counted for one member.
    int m = 1;
    int row = 5;
    for (CVor_TableBaseLine* base : t.getLinelist()) {
        auto* line = static_cast<CVor_SLTableLine*>(base);
        if (line->isNull())
            continue;
        const unsigned kind = line->getKind();
        if (kind == VOR_SL_ELEMENT) {
            // The count is taken before the name is looked at, so an element without a name writes
            // no heading but still sets the multiplier of its bars.
            m = std::max(1, line->getEleNum());
            CString name = line->getElement();
            if (name.IsEmpty())
                continue;
            // The bar character separates the parts of a name and becomes a line break: "A|B" is
            // shown on two lines of the heading.
            name.Replace("|", "\n");
            rows.groupRow(row++, "构件编号: " + name + " (" + number(m) + "件)");
            continue;
        }
        if (kind == VOR_SL_ELETYPE) {
            // A type line without a text gives no row, and the member count stays as it was.
            if (!line->getEleType().IsEmpty())
                rows.groupRow(row++, "构件类型: " + line->getEleType());
            continue;
        }
        // Only bars are left to write; any further kind of line takes no row.
        if (kind != VOR_SL_STEEL)
            continue;
        CVor_Steel& bar = *line->getBar();
        rows.barRow(row, 3);
        rows.text(row, 0, line->getLocString(), VOR_XF_LEFT);
        rows.text(row, 1, bar.getSteelId(), VOR_XF_BODY);
        rows.spec(row, 2, bar);
        rows.drawing(row, 3, bar);
        rows.text(row, 4, Vor_XlsxLengthText(bar, unitD, unitOf(t, 4, VOR_TUNIT_MM)), VOR_XF_AFTERIMAGE);
        // As in the bar list, this count is for one member, and the three totals after it take m.
        rows.text(row, 5, Vor_XlsxCountText(bar), VOR_XF_BODY);
        rows.text(row, 6, Vor_XlsxTotalCountText(bar, m), VOR_XF_BODY);
        rows.text(row, 7, Vor_XlsxTotalLengthText(bar, m, unitD, unitOf(t, 7, VOR_TUNIT_M)), VOR_XF_BODY);
        rows.text(row, 8, Vor_XlsxTotalWeightText(bar, m, unitD, unitOf(t, 8, VOR_TUNIT_KG)), VOR_XF_BODY);
        rows.text(row, 9, bar.getRemark(), VOR_XF_LEFT);
        ++row;
    }
    return row - 1;
}

} // namespace

CString Vor_XlsxUnitText(const CVor_SetupTable& table, const CVor_SetupTableLine& line)
{
    const CString start = line.getUnitStart();
    const CString end = line.getUnitEnd();
    const int mode = line.ex().unitLabelStyle;
    // An end that is empty or equal to the start means a single unit, which gets neither a range
    // nor the closing remark.
    const bool range = !end.IsEmpty() && end != start;
    CString names;
    // Style 1 shows locations only, so the names of a range are not gathered for it.
    if (range && mode != 1) {
        // Merged names give only the two ends, such as "A ~ C"; otherwise each unit that the table
        // lists between them is named, as in "A, B, C".
        if (line.ex().mergeUnitNames) {
            names = start + " ~ " + end;
        } else {
            CStringArray list;
            table.getUnitArray(start, end, list);
            for (int i = 0; i < list.GetSize(); ++i)
                names += (i > 0 ? ", " : "") + list[i];
        }
    } else if (!range) {
        names = start;
    }
    CString locations;
    if (!(range && mode == 0)) {
        locations = table.getUnitStarLoc(start);
        const CString last = table.getUnitEndLoc(range ? end : start);
        // Equal locations are shown once: "2F" and "2F" give "2F", while "2F" and "5F" give "2F ~
        // 5F".
        if (!last.IsEmpty() && last != locations)
            locations += " ~ " + last;
    }
    CString text;
    // For names "A ~ C" and locations "2F ~ 5F", style 0 gives the names, style 1 the locations,
    // and any other style "A ~ C (2F ~ 5F)". Without locations the last form drops the brackets.
    if (mode == 0)
        text = names;
    else if (mode == 1)
        text = locations;
    else
        text = locations.IsEmpty() ? names : names + " (" + locations + ")";
    // The remark compares units with one another, so it is added only to a range.
    if (range)
        text += line.ex().sameBarsInUnits ? "; 各单元之间钢筋相同" : "; 各单元之间钢筋不同";
    return text;
}

// Changes the bar in place, so callers pass a copy when the table's bar must stay as it is.
void CVor_SetupTable::prepareSheetBar(CVor_Steel& bar)
{
    bar.setVarHigh(getDayangVarHigh());
    // Design values are refreshed with the factor from millimetres to the shape column's unit;
    // millimetres are assumed when the table has no unit for that column.
    const int u4 = m_units.GetSize() > VOR_COL_SHAPE ? m_units[VOR_COL_SHAPE] : VOR_TUNIT_MM;
    // The same anchorage, lap and cover as the page shows.
    refreshDesignValues(bar, transUnit(VOR_TUNIT_MM, u4));
}

// The callback refers to the list and does not copy it, so the list must outlive the returned
// description.
CVor_XlsxSheetSpec Vor_SortedXlsxSheet(const CString& name, CVor_SortTabrix& sorted)
{
    CVor_XlsxSheetSpec s;
    s.name = name;
    s.table = &sorted;
    s.columns = 8;
    s.drawingColumn = 2;
    s.captionHeight = 42;
    s.rows = [&sorted](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return sortedRows(sorted, x, ws, columns);
    };
    return s;
}

CVor_XlsxSheetSpec Vor_SummaryXlsxSheet(const CString& name, CVor_TableBase& summary)
{
    CVor_XlsxSheetSpec s;
    s.name = name;
    s.table = &summary;
    // No width is fixed here, since one function serves summaries of different widths; summaryRows
    // uses the count passed to the callback.
    s.columns = 0;
    s.captionHeight = 42;
    s.rows = [&summary](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return summaryRows(summary, x, ws, columns);
    };
    return s;
}

std::vector<CVor_XlsxSheetSpec> Vor_SetupTableXlsxSheets(CVor_SetupTable& table, CVor_SortTabrix& sorted,
                                                         CVor_SLSumaryTable& summary, CVor_SLSumaryJTtable& joints)
{
    CVor_XlsxSheetSpec list;
    list.name = "钢筋配料单";
    list.table = &table;
    list.columns = VOR_SETUP_COLUMNS;
    list.drawingColumn = VOR_COL_SHAPE;
    list.landscape = true;
    list.captionHeight = 72;
    list.firstColumnWidth = 145;
    // The callback reads the table when it runs, not when the description is made, so changes in
    // between show up in the sheet.
    list.rows = [&table](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return setupRows(table, x, ws, columns);
    };
    // The descriptions are copied into the vector, but the copied callbacks still refer to the
    // same tables.
    return {list, Vor_SortedXlsxSheet("规格排序", sorted), Vor_SummaryXlsxSheet("用量汇总", summary),
            Vor_SummaryXlsxSheet("接头汇总", joints)};
}

std::vector<CVor_XlsxSheetSpec> Vor_SLTableXlsxSheets(CVor_SLTable& table, CVor_SLSumaryTable& summary,
                                                      CVor_SLSumaryJTtable& joints, CVor_SortTabrix& sorted)
{
    CVor_XlsxSheetSpec schedule;
    schedule.name = "Schedule";
    schedule.table = &table;
    // Ten columns, 0 to 9, match the cells that scheduleRows writes, with the drawing in column 3;
    // the numbers must change together.
    schedule.columns = 10;
    schedule.drawingColumn = 3;
    schedule.captionHeight = 42;
    schedule.rows = [&table](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) {
        return scheduleRows(table, x, ws, columns);
    };
    return {schedule, Vor_SummaryXlsxSheet("SteelSummary", summary), Vor_SummaryXlsxSheet("JointSummary", joints),
            Vor_SortedXlsxSheet("SteelList", sorted)};
}

namespace {

// Builds and owns the three lists derived from a bar list, and deletes them when it goes out of
// scope. An object of this type must therefore stay alive for the whole write.
struct SetupDerived
{
    explicit SetupDerived(CVor_SetupTable& t)
        : sorted(t.SortSteel(nullptr, 0)), summary(t.SummarySTeel(nullptr, 0)), joints(t.SummaryJT(nullptr))
    {
    }
    std::unique_ptr<CVor_SortTabrix> sorted;
    std::unique_ptr<CVor_SLSumaryTable> summary;
    std::unique_ptr<CVor_SLSumaryJTtable> joints;
};

// The same for a quantity list. Members are built in the order of their declaration, which the
// initialiser list follows.
struct SLDerived
{
    explicit SLDerived(CVor_SLTable& t)
        : summary(t.SummarySTeel(nullptr)), joints(t.SummaryJT(nullptr)), sorted(t.SortSteel(nullptr))
    {
    }
    std::unique_ptr<CVor_SLSumaryTable> summary;
    std::unique_ptr<CVor_SLSumaryJTtable> joints;
    std::unique_ptr<CVor_SortTabrix> sorted;
};

} // namespace

int NativeWriteSetupTable(CVor_SetupTable* table, const char* path, int dialog)
{
    // A missing table or an empty path is answered with 0 before the derived lists are built.
    if (!table || !path || !*path)
        return 0;
    // As a named local it lives until the return expression is finished, so the references in the
    // callbacks stay valid during the write.
    SetupDerived d(*table);
    return Vor_WriteXlsx(Vor_SetupTableXlsxSheets(*table, *d.sorted, *d.summary, *d.joints), CString(path),
                         dialog != 0);
}

int NativeExportSetupTableXlsx(CVor_SetupTable* table)
{
    if (!table)
        return 0;
    SetupDerived d(*table);
    // The table itself goes along with the sheets here, as no path is given to this function.
    return Vor_ExportXlsx(*table, Vor_SetupTableXlsxSheets(*table, *d.sorted, *d.summary, *d.joints));
}

int NativeWriteSLTable(CVor_SLTable* table, const CString& path, int dialog)
{
    if (!table || path.IsEmpty())
        return 0;
    SLDerived d(*table);
    // The derived lists are passed by position: summary, joints, sorted, which differs from the
    // bar list's order of sorted, summary, joints.
    return Vor_WriteXlsx(Vor_SLTableXlsxSheets(*table, *d.summary, *d.joints, *d.sorted), path, dialog != 0);
}

int NativeExportSLTableXlsx(CVor_SLTable* table)
{
    if (!table)
        return 0;
    // Derived afresh for each export, so the extra sheets match the quantity list as it is now.
    SLDerived d(*table);
    return Vor_ExportXlsx(*table, Vor_SLTableXlsxSheets(*table, *d.summary, *d.joints, *d.sorted));
}

void CVor_SetupTable::exportExcel()
{
    // The command has no return value, so the result of the export is dropped here.
    NativeExportSetupTableXlsx(this);
}

void CVor_SLTable::exportExcel()
{
    NativeExportSLTableXlsx(this);
}
