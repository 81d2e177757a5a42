/*
 * Opens header and footer fields for editing on a double-click and takes their text back. The
 * double-click ends an open edit, hit-tests the point and has the inherited EditoutSideVar open
 * the editor; the end notice that comes back is turned into a call of editEnded by WindowProc, the
 * same step EndCellEdit uses.
 */
#include "jinhuoview.h"

#include "inplaceedit.h"
#include "variable.h"


LRESULT CVor_SteelJinHuoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK) {
        OnLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    if (message == WM_NOTIFY) {
        const auto* info = reinterpret_cast<const CVor_EditEndInfo*>(lParam);
        if (info && info->hdr.code == VOR_EDIT_END_CODE && info->hdr.idFrom == VOR_FIELD_EDIT_ID && m_table) {
            // The box closes itself after this notice, so the view drops its pointer first.
            if (m_inPlaceEdit && info->hdr.hwndFrom == m_inPlaceEdit->GetSafeHwnd())
                m_inPlaceEdit = nullptr;
            // On page 0 the base class gets the notice. Elsewhere a null text means Escape, and
            // nothing is applied.
            if (m_table->getCurPage() != 0) {
                if (info->text)
                    editEnded(info->row, CString(info->text, info->textLen));
                return 0;
            }
        }
    }
    return CVor_TableViewBase::WindowProc(message, wParam, lParam);
}

void CVor_SteelJinHuoView::OnLButtonDblClk(UINT flags, CPoint point)
{
    endEdit();
    if (m_table) {
        CPoint lp = point;
        // HitTest takes logical coordinates, while EditoutSideVar gets the unconverted point.
        DPtoLP(lp);
        int row = -1, col = -1;
        m_table->HitTest(lp, row, col);
        if (row == VOR_ROW_FIELD && col >= 0)
            EditoutSideVar(VOR_ROW_FIELD, col, point, this);
    }
    CVor_TableViewBase::OnLButtonDblClk(flags, point);
}

void CVor_SteelJinHuoView::EndCellEdit(int row, int, CString text)
{
    if (m_table)
        editEnded(row, text);
}

void CVor_SteelJinHuoView::editEnded(int row, const CString& edited)
{
    CString text = edited;
    text.Trim();
    if (row == VOR_ROW_FIELD && m_curEditVar && m_curEditVar->m_varType == VOR_VAR_TEXT)
        m_curEditVar->m_formula = text;
    m_table->AddUndo();
    m_table->linesChanged(0);
    m_inPlaceEdit = nullptr;
    repaint();
    notice();
    setModify(1);
}
