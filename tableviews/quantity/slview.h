#pragma once
// The view in which the quantity list is edited cell by cell (view type 2), the twin of the
// processing list's editing view. A text opens in an in-place box or, by the user's edit mode, in
// the edit dialog with its remembered entries; other quantity lists (".ylb") and bar lists (".pld")
// are imported.
#include "celleditview.h"

class CVor_SLTableView : public CVor_CellEditViewBase
{
public:
    CVor_SLTableView() = default;

    void OnDraw(CDC* dc) override { CVor_TableViewBase::OnDraw(dc); }
    void EditCell(int row, int col, CPoint pt) override;
    int isCanEditVar(int row, int col, CPoint pt) override;
    void EditoutSideVar(int row, int field, CPoint pt, CWnd* parent) override
    {
        CVor_TableViewBase::EditoutSideVar(row, field, pt, parent);
    }
    int getViewType() override { return 2; }

    void EditCurCell(char ch) override;
    void importSteelFromSL();
    void importSteelFromSetUp();

    void OnLButtonDblClk(UINT flags, CPoint point) override;

    // The remembered-entry section of the edit dialog for a column (255: none).
    static int recordSection(int col);
    // The window that holds the in-place box of a text: the parent of the view's owner.
    CWnd* editHost();

private:
    bool initialText(int row, int col, CString& text, bool typed);
    bool isSteelRow(int row) override;
    bool applyToLine(int row, int col, const CString& text) override;
    void openText(int row, int col, const CString& text, const CRect& rect, int height);
};
