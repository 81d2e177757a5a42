/*
 * Shows a table's settings as rows of a property grid and writes committed edits back into the
 * table. build chooses the cover or the table page from the current page, and either builder
 * empties the grid and fills it again from the table's fields. The item id is the only link
 * between a row and its field, so onItemChanged must decode ids with the same arithmetic the
 * builders used to form them. An accepted edit ends in markModified, while a refused one returns
 * false before a field is written. The initialiser at the end hands build and onItemChanged to the
 * properties pane.
 */
#include "tablepage.h"

#include "barproppane.h"
#include "codec.h"
#include "propertygrid.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "tablebase.h"
#include "variable.h"

#include <cmath>

namespace VorTablePage
{
namespace {
using Grid = CVor_PropertyGrid;

// The template fields behind title lines 1 to 7, in the order the table numbers them.
CVor_Variable* titleLine(CVor_TableBase& t, int line)
{
    // The position here is also the offset from ID_TITLE_FIRST and the column number of a current
    // cell in VOR_ROW_FIELD, so reordering the list would send edits to other fields.
    static const int fields[7] = {VOR_FIELD_TITLE,    VOR_FIELD_HEAD1,   VOR_FIELD_HEAD2,   VOR_FIELD_HEAD3,
                                  VOR_FIELD_FOOTLEFT, VOR_FIELD_FOOTMID, VOR_FIELD_FOOTRIGHT};
    // A line outside 0 to 6 gives null. The callers use the result without a test and therefore
    // keep the line inside that range.
    return line >= 0 && line < 7 ? t.field(fields[line]) : nullptr;
}

QString q(const CString& s)
{
    return Vor_ToQString(s);
}

// A whole number from a number row (the editor accepts decimals; the fields are integers).
int whole(const Grid& g, int id)
{
    const double v = g.number(id);
    // The cast cuts the decimals toward zero, so 12.7 becomes 12. Not-a-number, infinity and
    // anything from 1e9 up count as 0, because casting a double that does not fit into an int is
    // undefined.
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : 0;
}

void addNumber(Grid& g, int id, const QString& caption, double value, int parent)
{
    // The row is added with empty text first, because setNumber finds it by its id.
    g.addItem(id, Grid::Number, caption, QString(), parent);
    g.setNumber(id, value);
}

// The column titles, widths and units that the page shows: columns below the column count that
// have a title, in order, never more than the ids hold.
int shownColumns(const CVor_TableBase& t)
{
    // The smallest of three limits wins: 12 columns with 10 captions show 10. The cap of 30 keeps
    // the id ranges apart, since a title row for k = 30 would get id 1530, which is the width row
    // of column 0. A negative column count shows none.
    int n = std::min(t.m_columnNum, int(t.m_captions.GetSize()));
    return std::max(0, std::min(n, int(MAX_COLUMNS)));
}

bool isBarList(CVor_TableBase& t)
{
    return dynamic_cast<CVor_SetupTable*>(&t) != nullptr;
}

bool hasPageSummary(CVor_TableBase& t)
{
    // Both the building of the summary rows and the highlighting of a current summary cell depend
    // on this test, so a further table kind with a page summary has to be added here.
    return isBarList(t) || dynamic_cast<CVor_SLTable*>(&t) != nullptr;
}

QString oneLine(const CString& caption)
{
    // Only the shown text loses its line breaks and spaces; the caption in the table keeps them
    // until its row is edited.
    QString s = q(caption);
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char(' '));
    return s;
}

void markModified(CVor_TableBase& t)
{
    t.setModified(1);
}

int coverLines(const CVor_TableBase& t)
{
    // A cover line needs an entry in both arrays, so the shorter one decides. With the cap of 100
    // the last line, j = 99, ends at category id 2995, still within LAST_ID.
    const int n = std::min(int(t.m_cover.m_vars.size()), int(t.m_cover.m_heights.size()));
    return std::min(n, int(MAX_COVER_LINES));
}
} // namespace

void build(CVor_PropertyGrid& grid, CVor_TableBase& table)
{
    if (table.getCurPage() == 0)
        buildCoverPage(grid, table);
    else
        buildTablePage(grid, table);
}

void buildTablePage(CVor_PropertyGrid& g, CVor_TableBase& t)
{
    // Updates stay off until the last statement. A return added in between would have to switch
    // them on again.
    g.setUpdatesEnabled(false);
    g.clearItems();

    g.addCategory(CAT_MARGINS, QStringLiteral("页边距（毫米）"));
    addNumber(g, ID_MARGIN_LEFT, QStringLiteral("左"), t.m_marginLeft, CAT_MARGINS);
    addNumber(g, ID_MARGIN_RIGHT, QStringLiteral("右"), t.m_marginRight, CAT_MARGINS);
    addNumber(g, ID_MARGIN_TOP, QStringLiteral("上"), t.m_marginTop, CAT_MARGINS);
    addNumber(g, ID_MARGIN_BOTTOM, QStringLiteral("下"), t.m_marginBottom, CAT_MARGINS);
    addNumber(g, ID_GUTTER, QStringLiteral("装订线"), t.m_gutter, CAT_MARGINS);
    g.addCombo(ID_GUTTER_POS, QStringLiteral("装订线位置"), {{QStringLiteral("左"), 0}, {QStringLiteral("上"), 1}},
               int(t.m_gutterPos), CAT_MARGINS);

    g.addCategory(CAT_ORIENTATION, QStringLiteral("页面方向"));
    // The number beside a caption is what the field stores, not the position in the list:
    // landscape is 2 and portrait is 1. onItemChanged gets the same number back from choice.
    g.addCombo(ID_ORIENTATION, QStringLiteral("方向"), {{QStringLiteral("横向"), 2}, {QStringLiteral("纵向"), 1}},
               t.m_orientation, CAT_ORIENTATION);

    g.addCategory(CAT_ROWS, QStringLiteral("表格行设定"));
    g.addCombo(ID_ROW_MODE, QStringLiteral("行高与行数"),
               {{QStringLiteral("指定行高"), 0}, {QStringLiteral("指定行数"), 1}}, int(t.m_fixedRows), CAT_ROWS);
    // Row height and row count are both added and one of them is hidden, so a change of the mode
    // only has to swap the hidden flags and needs no rebuild.
    addNumber(g, ID_ROW_HEIGHT, QStringLiteral("行高(mm)"), t.m_rowHigh, CAT_ROWS);
    g.setItemHidden(ID_ROW_HEIGHT, t.m_fixedRows != 0);
    addNumber(g, ID_ROWS_PER_PAGE, QStringLiteral("行数"), t.m_rowNum, CAT_ROWS);
    g.setItemHidden(ID_ROWS_PER_PAGE, t.m_fixedRows == 0);
    addNumber(g, ID_TEXT_HEIGHT, QStringLiteral("表格字高(mm)"), t.m_titleTxtHigh, CAT_ROWS);
    // The field holds ten times the shown value: a stored 30 appears as 3, and onItemChanged
    // multiplies by ten again.
    addNumber(g, ID_SKETCH_TEXT, QStringLiteral("大样字高"), t.m_dayangVarHigh / 10, CAT_ROWS);
    g.addCombo(ID_HEADER_BACK, QStringLiteral("标题行背景"),
               {{QStringLiteral("不显示"), 0}, {QStringLiteral("显示"), 1}}, t.m_titleColorBk, CAT_ROWS);

    g.addCategory(CAT_COLUMNS, QStringLiteral("表格列设定"), 0, false);
    const int columns = shownColumns(t);
    std::vector<Grid::Choice> autoChoices;
    // Captions count from 1 and the stored values from 0, so the choice for the third column has
    // the value 2.
    for (int k = 0; k < columns; ++k)
        autoChoices.push_back({QStringLiteral("第%1列").arg(k + 1), k});
    g.addCombo(ID_AUTO_COLUMN, QStringLiteral("自动调节列"), autoChoices, t.m_stretchCol, CAT_COLUMNS);
    for (int k = 0; k < columns; ++k) {
        const int titleId = ID_COL_TITLE + k;
        // The title row is the parent of the width and unit rows and must exist before them.
        g.addItem(titleId, Grid::Text, QStringLiteral("第%1列").arg(k + 1), oneLine(t.m_captions[k]), CAT_COLUMNS);
        // The width and unit arrays can be shorter than the captions; a column without an entry
        // simply gets no such row.
        if (k < t.m_widths.GetSize()) {
            addNumber(g, ID_COL_WIDTH + k, QStringLiteral("本列宽度（%）"), t.m_widths[k], titleId);
            // The auto-adjusted column's width follows from the others, so it can be read but not
            // typed; onItemChanged refreshes it after another width changes.
            g.setReadOnly(ID_COL_WIDTH + k, k == t.m_stretchCol);
        }
        if (k < t.m_units.GetSize() && t.m_units[k] != VOR_TUNIT_NONE) {
            const int unit = t.m_units[k];
            // Codes up to 2 are lengths and the higher ones masses. Only units of the column's own
            // family are offered: a column with unit 4 lists g, kg and t with kg chosen, and can't
            // be turned into a length.
            const std::vector<Grid::Choice> units =
                unit <= 2 ? std::vector<Grid::Choice>{{QStringLiteral("毫米(mm)"), 0},
                                                      {QStringLiteral("厘米(cm)"), 1},
                                                      {QStringLiteral("米(m)"), 2}}
                          : std::vector<Grid::Choice>{{QStringLiteral("克(g)"), 3},
                                                      {QStringLiteral("公斤(kg)"), 4},
                                                      {QStringLiteral("吨(t)"), 5}};
            g.addCombo(ID_COL_UNIT + k, QStringLiteral("本列单位"), units, unit, titleId);
        }
        g.setItemExpanded(titleId, false, true);
    }
    g.setItemExpanded(CAT_COLUMNS, true, true);

    g.addCategory(CAT_TABLE, QStringLiteral("表格属性"));
    g.addCombo(ID_LANGUAGE, QStringLiteral("表格语言"),
               {{QStringLiteral("简体中文"), 0}, {QStringLiteral("English"), 1}}, int(t.m_language), CAT_TABLE);
    for (int line = 0; line < 7; ++line) {
        CVor_Variable* v = titleLine(t, line);
        if (line > 0 && v->m_text.IsEmpty())
            continue;
        g.addItem(ID_TITLE_FIRST + line, Grid::Text, q(v->m_text), q(v->m_formula), CAT_TABLE);
        if (line == 0)
            g.addCheck(ID_SHOW_TITLE, QStringLiteral("显示标题"), t.m_showTitle != 0, CAT_TABLE);
    }
    if (auto* bars = dynamic_cast<CVor_SetupTable*>(&t))
        addNumber(g, ID_DEFAULT_MEMBERS, QStringLiteral("默认构件数量"), bars->m_defaultEleNum, CAT_TABLE);

    g.addCategory(CAT_SUMMARY, QStringLiteral("本页汇总属性"));
    if (hasPageSummary(t)) {
        g.addCheck(ID_SUMMARY_SHOW, QStringLiteral("显示汇总行"), t.m_pageSummary != 0, CAT_SUMMARY);
        g.addCombo(ID_SUMMARY_ROWS, QStringLiteral("汇总行高"),
                   {{QStringLiteral("单行"), 1}, {QStringLiteral("两行"), 2}}, t.m_pageSummaryRows, CAT_SUMMARY);
        g.addCheck(ID_SUMMARY_WEIGHT, QStringLiteral("重量汇总"), t.m_sumWeight != 0, CAT_SUMMARY);
        g.addCheck(ID_SUMMARY_LENGTH, QStringLiteral("长度汇总"), t.m_sumLength != 0, CAT_SUMMARY);
        g.addCheck(ID_SUMMARY_JOINT, QStringLiteral("接头汇总"), t.m_sumConnect != 0, CAT_SUMMARY);
        // Relies on the ids from ID_SUMMARY_ROWS to ID_SUMMARY_JOINT being consecutive: with the
        // summary off, 1010 to 1013 are hidden and the switch at 1009 stays visible.
        for (int id = ID_SUMMARY_ROWS; id <= ID_SUMMARY_JOINT; ++id)
            g.setItemHidden(id, t.m_pageSummary == 0);
    }
    // This is the selection when the current cell matches none of the cases below.
    g.selectItem(ID_TITLE_FIRST);

    // The table's current cell shows where it is edited.
    const int row = t.getCurRow();
    const int col = t.getCurCol();
    const int rows = t.pageRowNum();
    // Summary rows follow directly after the page's rows: with 20 rows and a two-row summary, rows
    // 21 and 22 belong to it. With the summary off the count is 0 and no row can match.
    const int summaryRows = t.m_pageSummary ? std::max(0, t.m_pageSummaryRows) : 0;
    // Row 0 holds the column titles, so a current cell there leads to the title and width of its
    // column.
    if (row == 0 && col >= 0 && col < columns) {
        g.selectItem(ID_COL_TITLE + col);
        g.setItemExpanded(ID_COL_TITLE + col, true);
        g.setHighlighted(ID_COL_TITLE + col, true);
        g.setHighlighted(ID_COL_WIDTH + col, true);
    } else if (row == VOR_ROW_FIELD && col >= 0 && col < 7) {
        g.setHighlighted(ID_TITLE_FIRST + col, true);
    } else if (row > rows && row <= rows + summaryRows && hasPageSummary(t)) {
        g.selectItem(ID_SUMMARY_SHOW);
        g.setItemExpanded(CAT_TABLE, false);
        g.setItemExpanded(CAT_SUMMARY, true);
        g.setHighlighted(CAT_TABLE, true);
        for (int id = ID_SUMMARY_SHOW; id <= ID_SUMMARY_JOINT; ++id)
            g.setHighlighted(id, true);
    }
    g.setUpdatesEnabled(true);
}

void buildCoverPage(CVor_PropertyGrid& g, CVor_TableBase& t)
{
    g.setUpdatesEnabled(false);
    g.clearItems();
    g.addCategory(CAT_PRINT, QStringLiteral("打印属性"));
    g.addCheck(ID_PRINT_COVER, QStringLiteral("封面是否打印"), t.haveFengmian() != 0, CAT_PRINT);
    const int lines = coverLines(t);
    for (int j = 0; j < lines; ++j) {
        const CVor_Variable* v = t.m_cover.m_vars[size_t(j)];
        const int base = ID_COVER_BASE + 10 * j;
        const int cat = base + 5;
        g.addCategory(cat, QStringLiteral("第%1行").arg(j + 1));
        g.addItem(base + 1, Grid::Text, QStringLiteral("内容"), q(v->m_formula), cat);
        g.addCombo(base + 2, QStringLiteral("对齐方式"),
                   {{QStringLiteral("左对齐"), 0}, {QStringLiteral("居中对齐"), 6}, {QStringLiteral("右对齐"), 2}},
                   int(v->m_align), cat);
        // The size is kept in tenths and shown with one decimal, so 35 appears as 3.5.
        g.addItem(base + 3, Grid::Number, QStringLiteral("文字大小"), QString::asprintf("%.1f", v->m_txtHigh * 0.1), cat);
        addNumber(g, base + 4, QStringLiteral("行高（%）"), t.m_cover.m_heights[size_t(j)], cat);
        if (j == t.m_cover.m_curRow) {
            g.selectItem(cat);
            g.setItemExpanded(cat, true);
            g.setHighlighted(cat, true);
        }
    }
    g.setUpdatesEnabled(true);
}

bool onItemChanged(CVor_PropertyGrid& g, CVor_TableBase& t, int id)
{
    // Besides the range, the row must be in the grid now, since its kind and value are read from
    // it next.
    if (!ownsId(id) || !g.contains(id))
        return false;
    // The kind of row decides how its value is read. Text rows pass through whole as well, but
    // their branches use only the text.
    const int v = g.kind(id) == Grid::Combo ? g.choice(id, 0)
                  : g.kind(id) == Grid::Check ? (g.isChecked(id) ? 1 : 0)
                                               : whole(g, id);
    const CString text = Vor_FromQString(g.value(id));

    if (id >= ID_TITLE_FIRST && id < ID_TITLE_FIRST + 7) {
        titleLine(t, id - ID_TITLE_FIRST)->m_formula = text;
    } else if (id == ID_DEFAULT_MEMBERS) {
        auto* bars = dynamic_cast<CVor_SetupTable*>(&t);
        if (!bars)
            return false;
        bars->m_defaultEleNum = v;
    } else if (id == ID_SUMMARY_SHOW) {
        t.m_pageSummary = v;
        // The same consecutive ids as in buildTablePage are hidden or shown, which spares a
        // rebuild.
        for (int row = ID_SUMMARY_ROWS; row <= ID_SUMMARY_JOINT; ++row)
            g.setItemHidden(row, v == 0);
        g.setItemExpanded(CAT_SUMMARY, true);
    } else if (id == ID_SUMMARY_ROWS) {
        t.m_pageSummaryRows = v;
    } else if (id == ID_SUMMARY_WEIGHT) {
        t.m_sumWeight = v;
    } else if (id == ID_SUMMARY_LENGTH) {
        t.m_sumLength = v;
    } else if (id == ID_SUMMARY_JOINT) {
        t.m_sumConnect = v;
    } else if (id == ID_LANGUAGE) {
        t.setLanguage(unsigned(v));
    } else if (id == ID_SHOW_TITLE) {
        t.m_showTitle = v;
    } else if (id == ID_MARGIN_LEFT) {
        t.m_marginLeft = v;
    } else if (id == ID_MARGIN_RIGHT) {
        t.m_marginRight = v;
    } else if (id == ID_MARGIN_TOP) {
        t.m_marginTop = v;
    } else if (id == ID_MARGIN_BOTTOM) {
        t.m_marginBottom = v;
    } else if (id == ID_GUTTER) {
        t.m_gutter = v;
    } else if (id == ID_GUTTER_POS) {
        t.m_gutterPos = unsigned(v);
    } else if (id == ID_ORIENTATION) {
        t.m_orientation = v;
    } else if (id == ID_ROW_MODE) {
        t.m_fixedRows = unsigned(v);
        g.setItemHidden(ID_ROW_HEIGHT, v != 0);
        g.setItemHidden(ID_ROWS_PER_PAGE, v == 0);
    } else if (id == ID_ROW_HEIGHT) {
        t.m_rowHigh = v;
    } else if (id == ID_ROWS_PER_PAGE) {
        t.m_rowNum = v;
    } else if (id == ID_HEADER_BACK) {
        t.m_titleColorBk = v;
    } else if (id == ID_TEXT_HEIGHT) {
        t.m_titleTxtHigh = v;
    } else if (id == ID_SKETCH_TEXT) {
        // whole has already cut the decimals, so typing 3.5 stores 30. The new height is then
        // passed on to the table's lines as well.
        t.m_dayangVarHigh = v * 10;
        t.setAllLineSteelTextHigh(t.m_dayangVarHigh);
    } else if (id == ID_AUTO_COLUMN) {
        t.m_stretchCol = v;
        // The read-only width row moves to another column, so the page is built anew. This branch
        // returns early and must mark the table itself.
        markModified(t);
        buildTablePage(g, t);
        return true;
    } else if (id >= ID_COL_TITLE && id < ID_COL_TITLE + MAX_COLUMNS) {
        const int k = id - ID_COL_TITLE;
        if (k >= t.m_columnNum || k >= t.m_captions.GetSize())
            return false;
        t.m_captions[k] = text;
    } else if (id >= ID_COL_WIDTH && id < ID_COL_WIDTH + MAX_COLUMNS) {
        const int k = id - ID_COL_WIDTH;
        if (k >= t.m_widths.GetSize())
            return false;
        t.m_widths[k] = v;
        // The typed width is stored first, then the table adjusts its columns and the
        // auto-adjusted one is shown again: with column 2 adjusting, an edit of row 1530 also
        // refreshes row 1532.
        t.adjustColWidth();
        const int stretch = t.m_stretchCol;
        if (stretch >= 0 && stretch < t.m_widths.GetSize())
            g.setNumber(ID_COL_WIDTH + stretch, t.m_widths[stretch]);
    } else if (id >= ID_COL_UNIT && id < ID_COL_UNIT + MAX_COLUMNS) {
        const int k = id - ID_COL_UNIT;
        if (k >= t.m_units.GetSize())
            return false;
        t.m_units[k] = v;
    } else if (id == ID_PRINT_COVER) {
        t.setFengmian(v);
    } else if (id > ID_COVER_BASE && id < ID_COVER_BASE + 10 * MAX_COVER_LINES) {
        // Undoes the arithmetic of buildCoverPage: id 2013 gives j = 12 / 10 = 1 and field 3, the
        // text size of the second line. The category id 2015 gives field 5 and is refused.
        const int j = (id - ID_COVER_BASE - 1) / 10;
        const int field = id - ID_COVER_BASE - 10 * j;
        if (j >= int(t.m_cover.m_vars.size()) || field < 1 || field > 4)
            return false;
        CVor_Variable* line = t.m_cover.m_vars[size_t(j)];
        if (field == 1) {
            line->m_formula = text;
        } else if (field == 2) {
            line->m_align = unsigned(v);
        } else if (field == 3) {
            const double size = g.number(id) * 10;
            // Read directly rather than through whole, so that 3.5 keeps its decimal and becomes
            // 35. A value that can't be stored leaves the former size, where whole would give 0.
            line->m_txtHigh = std::isfinite(size) && std::fabs(size) < 1e9 ? int(size) : line->m_txtHigh;
        } else {
            // The check above covers only m_vars, so the heights need their own.
            if (j >= int(t.m_cover.m_heights.size()))
                return false;
            t.m_cover.m_heights[size_t(j)] = v;
        }
    } else {
        return false;
    }
    markModified(t);
    return true;
}
} // namespace VorTablePage

namespace {
// The properties pane shows these pages as its page 2.
[[maybe_unused]] const bool g_installed = [] {
    // Runs while static objects are initialised, so the pages are in place without a call from
    // elsewhere. The bool only gives the lambda a place to run.
    CSteelPropertiesPane::tablePages() = {&VorTablePage::build, &VorTablePage::onItemChanged};
    return true;
}();
} // namespace
