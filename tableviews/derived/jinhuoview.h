#pragma once
// The view of the purchase list: the table view, in which a double-click on a header or footer
// field edits it in place. The list keeps no undo history.
#include "tableview.h"

class CVor_SteelJinHuoView : public CVor_TableViewBase
{
public:
    CVor_SteelJinHuoView() = default;

    void OnLButtonDblClk(UINT flags, CPoint point);
    // The end of an edit: a header or footer text field takes the trimmed text.
    void EndCellEdit(int row, int col, CString text) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void editEnded(int row, const CString& text);
};
