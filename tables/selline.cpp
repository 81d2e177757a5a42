// The selection of the base table (which rows are selected, the current cell, the neighbouring
// lines), the whole-table row locks and text height, and the dialog seam. What the selected lines
// answer and take is in selection.cpp.
#include "tablebase.h"

#include "armix.h"

#include <algorithm>

// The whole-table edits below call this once after their loop, and only when they touched a line,
// so one command becomes one undo step.
void CVor_TableBase::selectionChanged()
{
    commitEdit();
}

void CVor_TableBase::setAllLineSteelTextHigh(int h)
{
    // Counts bars written, not bars whose height differed, so setting the height they already have
    // still commits.
    int n = 0;
    for (CVor_TableBaseLine* line : m_lines) {
        CVor_Armix* bar = (line && line->isSteelLine()) ? line->getSteel() : nullptr;
        if (bar && !line->getLock()) {
            bar->setVarHigh(h);
            ++n;
        }
    }
    if (n)
        selectionChanged();
}

void CVor_TableBase::lockAllRow()
{
    bool changed = false;
    for (CVor_TableBaseLine* line : m_lines) {
        // The lock must be read before setLock overwrites it. Null lines are locked too but do not
        // count as a change.
        changed = changed || (!line->isNull() && !line->getLock());
        line->setLock(1);
    }
    if (changed)
        selectionChanged();
}

void CVor_TableBase::unlockAllRow()
{
    bool changed = false;
    for (CVor_TableBaseLine* line : m_lines) {
        changed = changed || (!line->isNull() && line->getLock());
        line->setLock(0);
    }
    if (changed)
        selectionChanged();
}

// ---------------------------------------------------------------------------------------------
// Selection helpers

int CVor_TableBase::isSelected(int row) const
{
    // The binary search needs m_select in ascending order.
    return std::binary_search(m_select.begin(), m_select.end(), row) ? 1 : 0;
}

int CVor_TableBase::isMultSelect() const
{
    return m_select.size() > 1 ? 1 : 0;
}

int CVor_TableBase::isContinueSelect() const
{
    if (m_curPage <= 0 || m_select.empty())
        return 0;
    // Neighbouring rows differ by 1: {3, 4, 5} gives 1, while {3, 4, 6} fails at 6 - 4 = 2. A
    // single selected row counts as continuous.
    for (size_t i = 1; i < m_select.size(); ++i)
        if (m_select[i] - m_select[i - 1] > 1)
            return 0;
    return 1;
}

// One shift for every row keeps the order that isSelected relies on.
void CVor_TableBase::selectAddOne(int n)
{
    for (int& r : m_select)
        r += n;
}

void CVor_TableBase::selectAllofPage()
{
    clearSelect();
    const int rows = pageRowNum();
    for (int r = 1; r <= rows; ++r)
        AddSelect(r, 0);
}

void CVor_TableBase::setCurCol(int col)
{
    // This test sees the column being left and the later one sees the new column, so the
    // assignment must stay between them. Moving between two shape columns sets 101 and then -1.
    if (isCurShapeCol(-1)) {
        m_shapeVarPos = 101;
        if (CVor_Armix* bar = getSteel(m_curRow))
            bar->clearVarStatus();
    }
    m_curCol = col;
    if (isCurShapeCol(-1))
        m_shapeVarPos = -1;
}

int CVor_TableBase::isCurRowVisible() const
{
    if (m_curRow <= 0 || !m_form)
        return 0;
    return m_form->GetCell(m_curRow, m_curCol > 0 ? m_curCol : 1) ? 1 : 0;
}

CVor_TableBaseLine* CVor_TableBase::nextLine(CVor_TableBaseLine* line) const
{
    const int i = indexOfLine(line);
    return (i < 0 || i + 1 >= int(m_lines.size())) ? nullptr : m_lines[size_t(i + 1)];
}

CVor_TableBaseLine* CVor_TableBase::prevLine(CVor_TableBaseLine* line) const
{
    const int i = indexOfLine(line);
    // Covers a negative index as well as the first line, 0.
    return i <= 0 ? nullptr : m_lines[size_t(i - 1)];
}

// ---------------------------------------------------------------------------------------------
// The dialog seam

namespace {
VorTableDialogHandler g_tableDialogs = nullptr;
}

VorTableDialogHandler Vor_SetTableDialogHandler(VorTableDialogHandler handler)
{
    // The previous handler goes back to the caller, who can install it again; with a null handler
    // Vor_RunTableDialog answers 0.
    VorTableDialogHandler old = g_tableDialogs;
    g_tableDialogs = handler;
    return old;
}

int Vor_RunTableDialog(int dialog, CVor_TableBase* table, void* arg)
{
    return g_tableDialogs ? g_tableDialogs(dialog, table, arg) : 0;
}

int CVor_TableBase::editExVar()
{
    return Vor_RunTableDialog(VOR_DLG_TABLE_EXVAR, this, nullptr);
}
