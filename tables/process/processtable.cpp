/*
 * Sets up the default layouts of the sheet and the detailed list, and holds the operations that
 * add, merge, copy, import, number and check their lines. The detailed list's constructor runs
 * after the sheet's and replaces only the settings that differ. Lines are heap objects held by
 * pointer in m_lines, and the table's type decides which line class the casts assume. When a bar's
 * row count changes, the line is updated first and linesChanged is then told its index. Append and
 * import finish by laying out the page, clearing the selection and committing the edit once for
 * the whole batch.
 */
#include "processtable.h"

#include "archivefile.h"
#include "bartext.h"
#include "modelrecord.h"
#include "steelgrade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

// The macro creates objects through the default constructor, so both classes must keep one. Its
// last argument is the MFC schema number, separate from the body version that Serialize writes and
// checks itself.
IMPLEMENT_SERIAL(CVor_ProcessListTable, CVor_TableBase, 1)
IMPLEMENT_SERIAL(CVor_ProcessTable, CVor_ProcessListTable, 4)

namespace {

void setField(CVor_Variable& v, const char* caption, const char* text, int height, int align)
{
    v.m_text = caption;
    v.m_formula = text;
    v.m_txtHigh = height;
    v.m_align = align;
}

// One column's defaults; a unit of -1 marks a column without a unit, other values are the codes
// passed to transUnit.
struct ColumnPreset
{
    const char* caption;
    int width;
    int unit;
};

} // namespace

// ---- amounts ----

void Vor_AddProcessAmount(const CVor_Armix& bar, double amount, CVor_ProcessAmountList& list)
{
    // Diameters are compared exactly as floats. A new combination goes to the end, so an unsorted
    // list keeps the order of first appearance.
    for (CVor_ProcessAmount& a : list) {
        if (a.m_grade == bar.getGrade() && a.m_dn == bar.getDN() && a.m_type == bar.getSteelType()) {
            a.m_amount += amount;
            return;
        }
    }
    CVor_ProcessAmount a;
    a.m_grade = bar.getGrade();
    a.m_dn = bar.getDN();
    a.m_type = bar.getSteelType();
    a.m_amount = amount;
    list.push_back(a);
}

void sortSteelAmountList(CVor_ProcessAmountList& list)
{
    list.sort([](const CVor_ProcessAmount& a, const CVor_ProcessAmount& b) {
        return std::make_tuple(a.m_dn, a.m_grade, a.m_type) < std::make_tuple(b.m_dn, b.m_grade, b.m_type);
    });
}

// ---- the sheet ----

CVor_ProcessListTable::CVor_ProcessListTable()
{
    m_paper = 9;
    m_orientation = 1;
    m_marginTop = 25;
    m_marginBottom = 20;
    m_marginLeft = 25;
    m_marginRight = 20;
    m_titleRowHigh = 16;
    m_rowHigh = 10;
    m_titleTxtHigh = 4;
    m_fixedRows = 1;
    m_rowNum = 21;
    setField(m_varTitle, "表单标题", "钢筋加工单", 90, 6);
    setField(m_varHead1, "工程名称", " ", 40, 24);
    setField(m_varHead2, "加工单号", " ", 40, 24);
    setField(m_varHead3, "加工说明", " ", 40, 24);
    setField(m_varFootLeft, "编制", " ", 30, 0);
    setField(m_varFootMid, "加工", " ", 30, 0);
    setField(m_varFootRight, "编制日期", "  ", 30, 2);
    // Repeats the text heights given to the fields above; change both together.
    m_txtHigh[VOR_FIELD_TITLE] = 90;
    m_txtHigh[VOR_FIELD_HEAD1] = m_txtHigh[VOR_FIELD_HEAD2] = m_txtHigh[VOR_FIELD_HEAD3] = 40;
    m_txtHigh[VOR_FIELD_FOOTLEFT] = m_txtHigh[VOR_FIELD_FOOTMID] = m_txtHigh[VOR_FIELD_FOOTRIGHT] = 30;
    // Column positions matter: toListSheet reads the units at index 2 (shape), 3 (cut length), 5
    // (total length) and 6 (total weight).
    static const ColumnPreset cols[] = {
        {"序号", 7, -1},          {"钢筋\n \n规格", 7, -1}, {"钢筋形状\n", 18, 0}, {"断料\n长度", 9, 0},
        {"总\n根数", 7, -1},      {"总长\n", 11, 2},        {"总重\n", 11, 4},     {"料牌编号", 12, -1},
        {"原材", 8, -1},          {"备注", 10, -1}};
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    for (const ColumnPreset& c : cols) {
        m_captions.Add(c.caption);
        m_widths.Add(c.width);
        m_units.Add(c.unit);
    }
    // The sheet is never stored; its grid lays out all ten columns.
    m_columnNum = 10;
    initTableCover();
}

CVor_ProcessListTable::~CVor_ProcessListTable() = default;

void CVor_ProcessListTable::Add(CVor_ProcessSteel* bar)
{
    auto* line = new CVor_ProcessTableListLine;
    if (bar) {
        line->setSteel(bar);
        // The number is set after setSteel, which copies the whole bar in, and before addLine, so
        // with three lines present the new bar gets 4. Text rows count as lines too.
        line->getProcessSteel()->setPID(getLineCount() + 1);
    }
    addLine(line);
    setModified(1);
}

void CVor_ProcessListTable::Add(const CStringArray& texts)
{
    auto* line = new CVor_ProcessTableListLine(1);
    line->SetText(texts);
    addLine(line);
    setModified(1);
}

void CVor_ProcessListTable::join(CVor_ProcessSteel& bar)
{
    for (int i = 0; i < getLineCount(); ++i) {
        auto* line = static_cast<CVor_ProcessTableListLine*>(m_lines[size_t(i)]);
        if (line->isSteelLine() && line->getProcessSteel()->join(bar))
            return;
        const int rows = line->getProcessSteel()->resetRows();
        if (rows != line->getRows()) {
            line->setRows(rows);
            linesChanged(i);
        }
    }
    // No row took the bar. The remark is blanked on a copy, so the caller's bar keeps its own.
    CVor_ProcessSteel copy(bar);
    copy.setRemark(CString());
    Add(&copy);
}

// ---- the detailed list ----

CVor_ProcessTable::CVor_ProcessTable()
{
    initDefaults();
    // The base constructor already ran this for the sheet's layout; it runs again now that the
    // detailed list's title and columns are in place.
    initTableCover();
}

CVor_ProcessTable::CVor_ProcessTable(CVor_UndoSnapshot)
{
    initDefaults();
}

CVor_ProcessTable::~CVor_ProcessTable() = default;

void CVor_ProcessTable::initDefaults()
{
    m_readOnly = 0;
    m_rowNum = 20;
    m_sortOrder = 1;
    m_reserved = 1;
    // All three totals are on: 1 for stirrups, 2 for bent bars and 4 for straight bars.
    m_state = 7;
    m_yuancai = 1;
    setField(m_varTitle, "表单标题", "钢筋加工明细单", 90, 6);
    static const ColumnPreset cols[] = {
        {"钢  筋\n\n部  位", 15, -1}, {"钢筋\n \n编号", 7, -1}, {"钢筋\n \n规格", 7, -1},
        {"钢筋形状\n", 22, 0},        {"断料\n长度", 7, 0},     {"总\n根数", 6, -1},
        {"料牌编号", 12, -1},         {"原材", 8, -1},          {"备注", 16, -1}};
    // The base constructor has already filled these with the sheet's ten columns, so they must be
    // emptied before the nine of this list go in.
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    for (const ColumnPreset& c : cols) {
        m_captions.Add(c.caption);
        m_widths.Add(c.width);
        m_units.Add(c.unit);
    }
    m_columnNum = 9;
}

// Null for an index out of range. The cast relies on this table holding edit lines only, which
// also binds the lines handed to import.
CVor_ProcessTableEditLine* CVor_ProcessTable::editLine(int index) const
{
    if (index < 0 || index >= int(m_lines.size()))
        return nullptr;
    return static_cast<CVor_ProcessTableEditLine*>(m_lines[size_t(index)]);
}

void CVor_ProcessTable::Add(CVor_ProcessSteel* bar)
{
    auto* line = new CVor_ProcessTableEditLine;
    if (bar)
        line->setSteel(bar);
    addLine(line);
}

CVor_Armix* CVor_ProcessTable::getSteel(int row)
{
    CVor_TableBaseLine* line = getLine(row);
    return line ? line->getSteel() : nullptr;
}

void CVor_ProcessTable::copy(const CVor_ProcessTable* other)
{
    // Copying a table onto itself would delete the very lines about to be read.
    if (!other || other == this)
        return;
    CVor_TableBase::copy(other);
    for (CVor_TableBaseLine* l : m_lines)
        delete l;
    m_lines.clear();
    m_pageLines.clear();
    for (CVor_TableBaseLine* l : other->m_lines) {
        auto* c = new CVor_ProcessTableEditLine;
        c->copy(static_cast<const CVor_ProcessTableEditLine*>(l));
        m_lines.push_back(c);
    }
    linesChanged(0);
}

void CVor_ProcessTable::append(const CVor_ProcessTable* other)
{
    if (!other)
        return;
    for (CVor_TableBaseLine* l : other->m_lines) {
        auto* c = new CVor_ProcessTableEditLine;
        c->copy(static_cast<const CVor_ProcessTableEditLine*>(l));
        addLine(c);
    }
    setPageTo(m_curPage, 1);
    clearSelect();
    commitEdit();
}

// The pointers themselves are inserted, not copies, so the table takes the lines over and the
// caller must not delete them.
void CVor_ProcessTable::import(std::vector<CVor_TableBaseLine*> lines)
{
    CVor_TableBaseLine* anchor = nullptr;
    if (getSelectRow() >= 0)
        anchor = getLine(getSelectRow());
    int at = indexOfLine(anchor);
    // Without a selection, the empty lines at the end go first, so the imported lines follow the
    // last filled one. A selected row whose line is not found also leads to appending, but leaves
    // those empty lines in place for now.
    if (getSelectRow() < 0 || at < 0) {
        if (getSelectRow() < 0)
            clearNullLineOfEnd();
        at = getLineCount();
    }
    for (CVor_TableBaseLine* l : lines)
        insertLine(at++, l);
    regenData();
    clearNullLineOfEnd();
    setPageTo(m_curPage, 1);
    clearSelect();
    commitEdit();
}

void CVor_ProcessTable::regenData()
{
    int counter = 1;
    for (int i = 0; i < getLineCount(); ++i) {
        CVor_ProcessTableEditLine* line = editLine(i);
        CVor_ProcessSteel* bar = line->getProcessSteel();
        // Headings and empty lines have a null bar and use up no number. A usable, an incomplete
        // and another usable bar get 1, -1 and 2.
        if (bar->isNull())
            continue;
        const int rows = bar->resetRows();
        if (rows != line->getRows()) {
            line->setRows(rows);
            linesChanged(i);
        }
        if (bar->isAvailable())
            line->setID(counter++, 1);
        else
            line->setID(-1, 1);
    }
    if (m_curPage > 0)
        setPageTo(m_curPage, 1);
}

void CVor_ProcessTable::getDefualtValueFromPrvLine(CVor_ProcessTableEditLine* line)
{
    if (!line)
        return;
    auto* prev = static_cast<CVor_ProcessTableEditLine*>(getPrvLine(line, 1));
    if (!prev || !prev->isSteelLine())
        return;
    CVor_ProcessSteel* bar = line->getProcessSteel();
    // This overwrites the whole bar, number included, so the next number has to be set afterwards.
    bar->set(prev->getProcessSteel());
    bar->setSteelId(getNextNumberText(prev->getProcessSteel()->getSteelId()));
}

// ---- check ----

int CVor_ProcessTable::CheckData(CString& html)
{
    // Page positions are reset before the loop, because getInfoOfIndex supplies the page and row
    // reported for each bar.
    resetPages();
    std::vector<CVor_CheckedBar> bars;
    for (int li = 0; li < getLineCount(); ++li) {
        CVor_ProcessTableEditLine* L = editLine(li);
        CVor_ProcessSteel* bar = L->getProcessSteel();
        if (bar->isNull() || !bar->isProcess() || L->isNull() || !L->isSteelLine())
            continue;
        CVor_CheckedBar item;
        // Points into the line rather than copying, so the lines must stay in place until
        // Vor_CheckBars returns.
        item.bar = bar;
        getInfoOfIndex(li, item.page, item.row);
        // Incomplete bars are earlier bars of the number comparison too.
        item.compared = true;
        bars.push_back(item);
    }
    return Vor_CheckBars(bars, html);
}
