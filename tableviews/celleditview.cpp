/*
 * Shared editing for table views: it turns keys and mouse messages into edits, opens an in-place
 * box or list over a cell, and writes the finished text into a bar. When an in-place control ends,
 * its notification passes through WindowProc, OnEndEdit, EndCellEdit and applyEdit, which hands
 * table lines to applyToLine and then calls editApplied to commit and repaint. The text helpers
 * come in pairs, one formatting a bar's value for editing and one parsing the result. A shape
 * variable is remembered in m_curEditVar between opening its editor and applying its text.
 */
#include "celleditview.h"

#include "afxdoc.h"
#include "armix.h"
#include "formula.h"
#include "inplaceedit.h"
#include "prompts.h"
#include "SetrixInfo.h"
#include "shapepicker.h"
#include "steelgrade.h"
#include "tableeditdlg.h"
#include "variable.h"

#include <QComboBox>

#include <cmath>


namespace {
// The whole part of a value, 0 for what is no number, clamped to the int range.
int wholePart(double v)
{
    // Infinity and NaN must be caught before the cast, as converting them, or a value beyond the
    // int range, is undefined. Within range the cast cuts towards zero: 3.9 gives 3.
    if (!std::isfinite(v))
        return 0;
    return int(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0)));
}
} // namespace

// Gives the cell's rectangle and text height in device units, as a child window needs them. It
// returns false, with the outputs untouched, when there is no table, form or cell.
bool CVor_CellEditViewBase::cellPlace(int row, int col, CRect& rect, int& height)
{
    CVor_Form* form = m_table ? m_table->getForm() : nullptr;
    CVor_Cell* cell = form ? form->GetCell(row, col) : nullptr;
    if (!cell)
        return false;
    rect = cell->getRect();
    LPtoDP(rect);
    // The conversion can swap top and bottom when the mapping mode's y axis points upwards.
    rect.NormalizeRect();
    height = form->GetCellTxtHigh(row, col);
    LPtoDP(height);
    return true;
}

void CVor_CellEditViewBase::openEditBox(CWnd* parent, const CRect& rect, int row, int col, const CString& text,
                                        int height, DWORD style, bool caretAtEnd)
{
    // Any edit still open is ended first, since m_inPlaceEdit can hold one box at a time.
    endEdit();
    auto* edit = new CVor_InPlaceedit(parent, rect, style, kEditId, row, col, text, 1, 0);
    if (!edit->GetSafeHwnd())
        return;
    m_inPlaceEdit = edit;
    // The font object is reused from one edit to the next, so the old handle has to go before
    // CreateFont attaches a new one.
    m_editFont.DeleteObject();
    m_editFont.CreateFont(height, 0, 0, 0, 600, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, FF_ROMAN | VARIABLE_PITCH, "Times New Roman");
    edit->SendMessage(WM_SETFONT, WPARAM(&m_editFont), TRUE);
    // With the caret at the end, typing continues the given text; with everything selected, the
    // first key replaces it.
    if (caretAtEnd)
        edit->SetSel(text.GetLength(), text.GetLength());
    else
        edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET);
    edit->SetFocus();
}

void CVor_CellEditViewBase::openKindList(int row, int col, const CStringArray& names, const CString& text)
{
    CRect rect;
    int height = 0;
    if (!cellPlace(row, col, rect, height))
        return;
    endEdit();
    auto* list = new CVor_InPlaceList(this, rect, CBS_DROPDOWNLIST, kListId, row, col, names, text, 0);
    if (!list->GetSafeHwnd())
        return;
    m_inPlaceList = list;
    list->SetFont(GetFont());
    list->SetFocus();
    // The list drops down at once, which saves the user a second click.
    if (auto* box = qobject_cast<QComboBox*>(list->widget()))
        box->showPopup();
}

// Prepares an edit of the shape variable under the point: its text, device rectangle and text
// height. m_curEditVar is set even when the result is false, and becomes null where no variable is
// hit, so applyShapeVar cannot write to one left from an earlier click.
bool CVor_CellEditViewBase::shapeVarEditor(CVor_Armix* bar, CPoint pt, CString& text, CRect& rect, int& height)
{
    CVor_Variable* var = bar->getSelectVar(pt);
    m_curEditVar = var;
    if (!var || var->m_varType < VOR_VAR_EDITABLE)
        return false;
    // A text variable shows its formula. A number gets one decimal, and a multi-value bar shows
    // both ends, as in "100.0~250.0", the form that applyShapeVar splits at the tilde.
    if (var->m_varType == VOR_VAR_TEXT)
        text = var->m_formula;
    else if (bar->isMultiVal())
        text.Format("%.1f~%.1f", var->m_value, var->m_valueE);
    else
        text.Format("%.1f", var->m_value);
    if (!bar->LocateVarRect(var, rect))
        return false;
    LPtoDP(rect);
    rect.NormalizeRect();
    const double scale = bar->getScale();
    // The text height is divided by the bar's drawing scale: height 50 at scale 2 gives 25. A
    // scale of zero or less leaves it as it is.
    height = scale > 0 ? int(var->m_txtHigh / scale) : var->m_txtHigh;
    LPtoDP(height);
    AdjustEditRectForText(rect, text, height);
    return true;
}

// Tests for an editable variable without touching m_curEditVar, so it can be asked while an edit
// is pending.
int CVor_CellEditViewBase::canEditVarAt(CVor_Armix* bar, int col, CPoint pt)
{
    if (!bar || col != 3)
        return 0;
    const CVor_Variable* var = bar->getSelectVar(pt);
    return (var && var->m_varType >= VOR_VAR_EDITABLE) ? 1 : 0;
}

// ---- bar texts ----

CString CVor_CellEditViewBase::specText(const CVor_Armix& bar)
{
    return Steel_EditSpecText(bar.getGrade(), bar.getDN());
}

CString CVor_CellEditViewBase::countText(const CVor_Armix& bar)
{
    CString s;
    // A multi-value bar reads group count, slash, number, as in "2/10"; applyCount takes the same
    // order apart.
    if (bar.isMultiVal())
        s.Format("%d/%d", bar.getMultiGroup(), bar.getNum());
    else
        s.Format("%d", bar.getNum());
    return s;
}

CString CVor_CellEditViewBase::lengthText(const CVor_Armix& bar)
{
    CString s;
    s.Format("%.1f", double(bar.m_length));
    return s;
}

// Empty text is refused silently, while text that Steel_ApplyInput rejects is reported to the
// user. Either way the caller gets false.
bool CVor_CellEditViewBase::applySpec(CVor_Armix& bar, const CString& text)
{
    if (text.IsEmpty())
        return false;
    if (!Steel_ApplyInput(text, bar, 0)) {
        AfxMessageBox(Steel_BadInputMessage(text), MB_ICONERROR);
        return false;
    }
    return true;
}

// Writes the edited text into the variable chosen by shapeVarEditor and returns false if there is
// none. Numbers go into the variable as well as into the bar's values under the variable's name.
bool CVor_CellEditViewBase::applyShapeVar(CVor_Armix& bar, const CString& text)
{
    CVor_Variable* var = m_curEditVar;
    if (!var)
        return false;
    if (var->m_varType == VOR_VAR_TEXT) {
        var->m_formula = text;
    } else {
        const int f = bar.isGuJin() ? 1 : 0;
        // The input is evaluated by the bar, cut to a whole number and passed through
        // Info_GetSteelDataEnd, which is told whether the bar is a stirrup.
        auto rounded = [&](const CString& t) { return Info_GetSteelDataEnd(wholePart(bar.calVarValue(t, 0)), f, 0); };
        const int tilde = text.Find('~');
        const CString name = var->m_text;
        if (tilde < 0) {
            // A single value on a multi-value bar sets the start and the end value of the bar
            // alike.
            const int v = rounded(text);
            var->m_value = v;
            bar.setVarValue(name, double(v));
            bar.setVarValueE(name, double(v));
        } else {
            const CString a = text.Left(tilde), b = text.Mid(tilde + 1);
            const int v = rounded(a);
            var->m_value = v;
            bar.setVarValue(name, double(v));
            if (bar.isMultiVal()) {
                // Nothing after the tilde, as in "100~", changes the start and keeps the end as it
                // was.
                if (!b.IsEmpty()) {
                    const int e = rounded(b);
                    var->m_valueE = e;
                    bar.setVarValueE(name, double(e));
                }
            } else {
                const double e = bar.calVarValue(a, 0);
                var->m_valueE = e;
                bar.setVarValueE(name, e);
            }
        }
    }
    bar.syncSpecificationVariables();
    return true;
}

void CVor_CellEditViewBase::applyLength(CVor_Armix& bar, const CString& text)
{
    bar.m_length = float(formulaString(text));
}

// Parses "number" or "group/number". Adding 0.7 before the cut rounds up from a fraction of about
// 0.3: 3.2 becomes 3 and 3.4 becomes 4. The group count gets this rounding if groupRounds is set
// and is cut otherwise, so 2.9 gives 3 or 2.
void CVor_CellEditViewBase::applyCount(CVor_Armix& bar, const CString& text, bool groupRounds)
{
    const int slash = text.Find('/');
    if (slash < 0) {
        bar.setNum(wholePart(formulaString(text) + 0.7));
        return;
    }
    bar.setNum(wholePart(formulaString(text.Mid(slash + 1)) + 0.7));
    const double group = formulaString(text.Left(slash));
    bar.setMultiGroup(wholePart(groupRounds ? group + 0.7 : group));
}

// ---- shape pick and the end of an edit ----

void CVor_CellEditViewBase::changeSteel(int row, int)
{
    if (!m_table)
        return;
    CVor_Armix* bar = m_table->getSteel(row);
    if (!bar)
        return;
    CSteelRecordId id(-1, -1);
    // Leaving the picker without a choice ends here, before the bar is touched or anything is
    // committed.
    if (!Kurvel_PickRowShape(&id, 0))
        return;
    bar->setRecordId(id);
    if (CVor_TableBaseLine* line = m_table->getLine(row))
        line->setNull(0);
    editApplied();
}

// The common end of a successful change. It uses m_table without a test, so a caller has to check
// it first, as changeSteel and applyEdit do.
void CVor_CellEditViewBase::editApplied()
{
    m_table->commitEdit();
    repaint();
    m_inPlaceEdit = nullptr;
    notice();
    setModify(1);
}

// A column past the end of m_units gives -1000. There is no lower check, so col must not be
// negative.
int CVor_CellEditViewBase::unitOf(const CVor_TableBase& table, int col)
{
    return col < table.m_units.GetSize() ? table.m_units[col] : -1000;
}

// Asks for a file and reads it into the caller's table. Cancelling returns false without a
// message; an exception or any result other than 1 counts as a failed read and is reported.
bool CVor_CellEditViewBase::readScratch(CVor_TableBase& scratch, const char* filter, const char* ext)
{
    CString initial("*.");
    initial += ext;
    const CString path = Vor_OpenFileDialog(filter, ext, initial);
    if (path.IsEmpty())
        return false;
    int read = 0;
    try {
        read = scratch.OpenFile(path);
    } catch (...) {
        read = 0;
    }
    if (read != 1) {
        CString message;
        message.Format("无法读取文件：%s", path.GetString());
        AfxMessageBox(message, MB_ICONERROR);
        return false;
    }
    return true;
}

// ---- keys, mouse and the end of an edit ----

LRESULT CVor_CellEditViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDBLCLK:
        // GET_X_LPARAM and GET_Y_LPARAM keep the sign, which matters for points left of or above
        // the client area.
        OnLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CHAR: OnChar(UINT(wParam), 0, 0); return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), 0, 0); return 0;
    case WM_NOTIFY: {
        const auto* info = reinterpret_cast<const CVor_EditEndInfo*>(lParam);
        // Other notifications, and those from other controls, go on to the base class.
        if (info && info->hdr.code == VOR_EDIT_END_CODE && (info->hdr.idFrom == kEditId || info->hdr.idFrom == kListId))
            return OnEndEdit(info);
        break;
    }
    default: break;
    }
    return CVor_TableViewBase::WindowProc(message, wParam, lParam);
}

void CVor_CellEditViewBase::OnChar(UINT ch, UINT, UINT)
{
    if (!m_table)
        return;
    // Printable ASCII starts an edit with that character; control characters such as Tab, Enter
    // and Escape fall outside the range.
    if (ch >= 32 && ch <= 126)
        EditCurCell(char(ch));
    Default();
}

void CVor_CellEditViewBase::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_table)
        return;
    // Tab is used up here, whereas Enter and Space also reach the base class below.
    if (key == VK_TAB) {
        m_table->SelectNextCol();
        repaint();
        return;
    }
    if (key == VK_RETURN) {
        EditCell(m_table->getCurRow(), m_table->getCurCol(), CPoint(0, 0));
    } else if (key == VK_SPACE) {
        const int row = m_table->getCurRow();
        if (m_table->getLine(row)) {
            // On a bar's row, Space in column 3 opens the shape picker.
            if (isSteelRow(row) && m_table->getCurCol() == 3)
                changeSteel(row, 3);
            repaint();
        }
    }
    CVor_TableViewBase::OnKeyDown(key, repeat, flags);
}

void CVor_CellEditViewBase::OnLButtonDown(UINT flags, CPoint point)
{
    CVor_TableViewBase::OnLButtonDown(flags, point);
    if (m_table)
        notice();
}

// Receives the end of an in-place box or list. A null text means there is nothing to apply.
LRESULT CVor_CellEditViewBase::OnEndEdit(const CVor_EditEndInfo* info)
{
    if (!m_table)
        return 0;
    // The handle is compared so that a late message from an earlier box does not clear the pointer
    // to a newer one. Clearing comes before the text is applied, so the code that follows does not
    // see the finished control as open.
    if (m_inPlaceEdit && info->hdr.hwndFrom == m_inPlaceEdit->GetSafeHwnd())
        m_inPlaceEdit = nullptr;
    if (m_inPlaceList && info->hdr.hwndFrom == m_inPlaceList->GetSafeHwnd())
        m_inPlaceList = nullptr;
    if (!info->text)
        return 0;
    EndCellEdit(info->row, info->col, CString(info->text, info->textLen));
    return 0;
}

void CVor_CellEditViewBase::EndCellEdit(int row, int col, CString text)
{
    if (m_cellEditDlg) {
        // The dialog is handing over its text: it is deleted later, not forgotten.
        m_retiredDlg.reset(m_cellEditDlg);
        m_cellEditDlg = nullptr;
    }
    applyEdit(row, col, text);
}

// Rows above 0 are table lines and go to applyToLine; VOR_ROW_FIELD takes the text into the
// selected text variable. If applyToLine refuses the text, the return comes before editApplied, so
// nothing is committed or marked modified.
bool CVor_CellEditViewBase::applyEdit(int row, int col, const CString& text)
{
    if (!m_table)
        return false;
    if (row > 0) {
        if (!applyToLine(row, col, text))
            return false;
    } else if (row == VOR_ROW_FIELD) {
        if (m_curEditVar && m_curEditVar->m_varType == VOR_VAR_TEXT)
            m_curEditVar->m_formula = text;
    }
    editApplied();
    return true;
}
