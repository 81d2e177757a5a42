/*
 * Edits the bar quantity table cell by cell, either in a box laid over the cell or in a separate
 * dialog. EditCell serves an editor opened at a point and passes through openText, where the
 * user's edit mode picks box or dialog; EditCurCell serves typing and goes straight to the box.
 * initialText gives the starting text and refuses cells that take none, and applyToLine writes the
 * result back by line kind. Their column numbers have to agree with each other and with
 * recordSection. The imports read a file into a scratch table before changing this one.
 */
#include "slview.h"

#include "barlist/setuptable.h"
#include "formula.h"
#include "inplaceedit.h"
#include "prompts.h"
#include "quantity/sltable.h"
#include "SetrixInfo.h"
#include "tableeditdlg.h"
#include "variable.h"

#include <cmath>

namespace {
const char* const kEleType = "构件类型";
const char* const kElement = "构件编号";

CStringArray kindNames()
{
    CStringArray names;
    names.Add(kEleType);
    names.Add(kElement);
    return names;
}

int wholePart(double v)
{
    // Converting a double outside the int range is undefined, so the value is clamped first: 3.9
    // gives 3, -3.9 gives -3, 1e12 gives 2147483647, and infinity or NaN gives 0.
    if (!std::isfinite(v))
        return 0;
    return int(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0)));
}
} // namespace

int CVor_SLTableView::recordSection(int col)
{
    // The dialog's record sections do not follow the table's columns: 3 and 4 share section 4,
    // column 9 is section 6, and columns without a section give 255.
    switch (col) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4: return 4;
    case 5: return 5;
    case 9: return 6;
    default: return 255;
    }
}

CWnd* CVor_SLTableView::editHost()
{
    CWnd* owner = GetParent();
    // Falls back from the grandparent window to the parent and then to the view itself, so the
    // result is not null.
    if (!owner)
        return this;
    CWnd* host = owner->GetParent();
    return host ? host : owner;
}

// ---- editors ----

bool CVor_SLTableView::initialText(int row, int col, CString& text, bool typed)
{
    auto* line = lineAt<CVor_SLTableLine>(row);
    if (!line)
        return false;
    if (line->isEleTypeLine()) {
        if (col < 1 && !typed)
            return false;
        text = line->getEleType();
        return true;
    }
    if (line->isElementLine()) {
        if (col < 1 && !typed)
            return false;
        // Columns up to 3 give the element's name and 5 onwards its count, in step with the col >=
        // 5 test in applyToLine; column 4 starts blank.
        if (col <= 3)
            text = line->getElement();
        else if (col == 4)
            text.Empty();
        else
            text.Format("%d", line->getEleNum());
        return true;
    }
    CVor_Armix* bar = line->getSteel();
    if (!bar)
        return false;
    switch (col) {
    case 1: text = bar->getSteelId(); return true;
    case 2: text = specText(*bar); return true;
    case 4:
        if (bar->isAutoLength())
            return false;
        text = lengthText(*bar);
        return true;
    case 5: text = countText(*bar); return true;
    case 9: text = bar->getRemark(); return true;
    default: return false;
    }
}

void CVor_SLTableView::openText(int row, int col, const CString& text, const CRect& rect, int height)
{
    if (Info_GetUserCustomTableEditMode()) {
        CWnd* host = editHost();
        // The rectangle is in this view's client coordinates. For another host it goes through
        // screen coordinates into that window's own, or the box would be shifted by the distance
        // between the two windows.
        CRect r = rect;
        if (host != this) {
            ClientToScreen(&r);
            host->ScreenToClient(&r);
        }
        openEditBox(host, r, row, col, text, height, kLineStyle);
        return;
    }
    // The running edit is ended and the retired dialog released before a new dialog is made, so
    // two edits do not overlap.
    endEdit();
    m_retiredDlg.reset();
    CRect r = rect;
    ClientToScreen(&r);
    auto* dlg = new CVor_TableEditDlg(this);
    // Until m_cellEditDlg takes the dialog over, it belongs to this function, so a failed Create
    // has to delete it here.
    if (!dlg->Create()) {
        delete dlg;
        return;
    }
    m_cellEditDlg = dlg;
    dlg->setRecordType(recordSection(col));
    dlg->beginEdit(r, kLineStyle, row, col, text, 1, 0);
    dlg->ShowWindow(SW_SHOW);
}

void CVor_SLTableView::EditCell(int row, int col, CPoint pt)
{
    auto* line = lineAt<CVor_SLTableLine>(row);
    if (!line)
        return;
    if (col == 0) {
        // Stays empty for a bar line, which has no entry among the two kind names.
        CString text;
        if (line->isElementLine())
            text = kElement;
        else if (line->isEleTypeLine())
            text = kEleType;
        openKindList(row, col, kindNames(), text);
        return;
    }
    CRect rect;
    int height = 0;
    CString text;
    // A shape variable has its own text and rectangle, found from the click point; a line without
    // a bar opens nothing.
    if (line->isSteelLine() && col == 3) {
        if (!line->getSteel() || !shapeVarEditor(line->getSteel(), pt, text, rect, height))
            return;
    } else if (!initialText(row, col, text, false) || !cellPlace(row, col, rect, height)) {
        return;
    }
    openText(row, col, text, rect, height);
}

void CVor_SLTableView::EditCurCell(char ch)
{
    if (!m_table)
        return;
    const int row = m_table->getCurRow(), col = m_table->getCurCol();
    if (row < 1 || col < 0)
        return;
    auto* line = lineAt<CVor_SLTableLine>(row);
    if (!line)
        return;
    // These are the bar columns that initialText has a text for. Column 3 is absent because its
    // variables need a click point.
    if (line->isSteelLine() && col != 1 && col != 2 && col != 4 && col != 5 && col != 9)
        return;
    CString text;
    CRect rect;
    int height = 0;
    if (!initialText(row, col, text, true) || !cellPlace(row, col, rect, height))
        return;
    // The typed character replaces the old text; initialText above served only to check that the
    // cell can be edited.
    openEditBox(this, rect, row, col, CString(ch, 1), height, kCellStyle, true);
}

int CVor_SLTableView::isCanEditVar(int row, int col, CPoint pt)
{
    auto* line = lineAt<CVor_SLTableLine>(row);
    if (!line || !line->isSteelLine())
        return 0;
    return canEditVarAt(line->getSteel(), col, pt);
}

// ---- keys and mouse ----

bool CVor_SLTableView::isSteelRow(int row)
{
    auto* line = lineAt<CVor_SLTableLine>(row);
    return line && line->isSteelLine();
}

void CVor_SLTableView::OnLButtonDblClk(UINT flags, CPoint point)
{
    endEdit();
    // On page 0, the cover, there are no cells to hit, so the double click goes straight to the
    // base view.
    if (m_table && m_table->getCurPage() > 0) {
        CPoint lp = point;
        DPtoLP(lp);
        int row = -1, col = -1;
        m_table->HitTest(lp, row, col);
        if (row == VOR_ROW_FIELD && col >= 0) {
            EditoutSideVar(row, col, point, editHost());
        } else if (row > 0 && m_table->haveContent(row) && col == 3) {
            auto* line = lineAt<CVor_SLTableLine>(row);
            if (line && line->isSteelLine())
                changeSteel(m_table->getSelectRow() > 0 ? m_table->getSelectRow() : row, 3);
        }
    }
    CVor_TableViewBase::OnLButtonDblClk(flags, point);
}

// ---- the end of an edit ----

bool CVor_SLTableView::applyToLine(int row, int col, const CString& t)
{
    auto* table = dynamic_cast<CVor_SLTable*>(m_table);
    auto* line = lineAt<CVor_SLTableLine>(row);
    if (!table || !line)
        return false;
    if (col == 0) {
        int kind = -1;
        if (t == kEleType)
            kind = VOR_SL_ELETYPE;
        else if (t == kElement)
            kind = VOR_SL_ELEMENT;
        // Any other text is refused, so this column cannot turn a heading into a bar line.
        if (kind < 0)
            return false;
        // An empty line or a heading changes its kind in place; a filled bar line is kept and a
        // new line is inserted.
        if (line->isNull() || !line->isSteelLine())
            line->setType(unsigned(kind));
        else
            table->InsertRow(kind);
        // Looked up again by row, because after InsertRow the row may hold a different line from
        // the one fetched above.
        if (CVor_TableBaseLine* now = m_table->getLine(row))
            now->setNull(0);
        return true;
    }
    if (line->isEleTypeLine()) {
        line->setEleType(t);
    } else if (line->isElementLine()) {
        // The count may be typed as a formula. Its value is cut to a whole number, so 2.5 is
        // stored as 2.
        if (col >= 5)
            line->setEleNum(wholePart(formulaString(t)));
        else
            line->setElement(t);
    } else {
        // Defaults come before the entered value, so that they cannot overwrite it.
        if (line->isNull())
            table->getDefualtValueFromPrvLine(line);
        CVor_Armix* bar = line->getSteel();
        if (!bar)
            return false;
        switch (col) {
        case 1: bar->setSteelId(t); break;
        case 2:
            // A refused value returns before the line is marked as filled.
            if (!applySpec(*bar, t))
                return false;
            break;
        case 3:
            if (!applyShapeVar(*bar, t))
                return false;
            break;
        case 4: applyLength(*bar, t); break;
        case 5: applyCount(*bar, t, true); break;
        case 9: bar->setRemark(t); break;
        default: break;
        }
    }
    line->setNull(0);
    return true;
}

// ---- imports ----

void CVor_SLTableView::importSteelFromSL()
{
    auto* table = dynamic_cast<CVor_SLTable*>(m_table);
    if (!table)
        return;
    // Reading into a scratch table keeps this one unchanged when the read is cancelled or fails.
    CVor_SLTable scratch;
    if (!readScratch(scratch, "钢筋用量明细表(*.ylb)|*.ylb||", "ylb"))
        return;
    if (unitOf(scratch, 3) != unitOf(*table, 3)) {
        AfxMessageBox("两个钢筋用量明细表钢筋形状单位不一致，无法导入！");
        return;
    }
    // Removes the empty lines at the end, so the imported lines follow the last filled one
    // directly.
    table->clearNullLineOfEnd();
    table->append(&scratch);
    repaint();
}

void CVor_SLTableView::importSteelFromSetUp()
{
    auto* table = dynamic_cast<CVor_SLTable*>(m_table);
    if (!table)
        return;
    CVor_SetupTable scratch;
    if (!readScratch(scratch, "钢筋配料单(*.pld)|*.pld||", "pld"))
        return;
    // Column 4 holds the shape in a bar list, column 3 in this table; different units are refused
    // because nothing here converts them.
    if (unitOf(scratch, 4) != unitOf(*table, 3)) {
        AfxMessageBox("钢筋配料单与钢筋用量明细表钢筋形状单位不一致，无法导入！");
        return;
    }
    table->import(scratch.transformSL(0));
    repaint();
}
