#pragma once
// The view in which the detailed processing list is edited cell by cell (view type 3): the editor of
// each line kind and column, typing and keys, the shape pick, the data check report and the imports
// of other processing lists (".jgd") and of bar lists (".pld").
#include "celleditview.h"

class CVor_ProcessTableEditView : public CVor_CellEditViewBase
{
public:
    CVor_ProcessTableEditView();

    void OnDraw(CDC* dc) override { CVor_TableViewBase::OnDraw(dc); }
    void EditCell(int row, int col, CPoint pt) override;
    int isCanEditVar(int row, int col, CPoint pt) override;
    void EditoutSideVar(int row, int field, CPoint pt, CWnd* parent) override
    {
        CVor_TableViewBase::EditoutSideVar(row, field, pt, parent);
    }
    int getViewType() override { return 3; }

    void EditCurCell(char ch) override;
    // Writes the problems of the list into the check report and opens it, or says that the list
    // passed.
    void checkTable();
    void importSteelFromProcess();
    void importSteelFromSetUp();

    void OnLButtonDblClk(UINT flags, CPoint point) override;

    // "工程行", "所在层行", "构件类型", "构件编号": the kinds 4, 3, 2 and 1.
    static const CStringArray& rowKindNames();
    // The check report file (in the per-user data folder).
    static CString reportPath();

private:
    // The text an editor opens with for the cell; false when no editor opens there.
    bool initialText(int row, int col, CPoint pt, CString& text, bool typed);
    bool isSteelRow(int row) override;
    bool applyToLine(int row, int col, const CString& text) override;
};
