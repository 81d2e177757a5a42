#pragma once
// The view in which the detailed processing list is edited cell by cell (view type 3): the editor of
// each line kind and column, typing and keys, the shape pick, the data check report and the imports
// of other processing lists (".jgd") and of bar lists (".pld").
#include "celleditview.h"

struct CVor_EditEndInfo;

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
    // The end of an edit in the edit dialog (header fields): handled as an in-place edit.
    void EndCellEdit(int row, int col, CString text) override;
    int getViewType() override { return 3; }

    // Opens the editor of the current cell with the typed character as its text.
    void EditCurCell(char ch);
    // Writes the problems of the list into the check report and opens it, or says that the list
    // passed.
    void checkTable();
    void importSteelFromProcess();
    void importSteelFromSetUp();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnEndEdit(const CVor_EditEndInfo* info);

    // "工程行", "所在层行", "构件类型", "构件编号": the kinds 4, 3, 2 and 1.
    static const CStringArray& rowKindNames();
    // The check report file (in the per-user data folder).
    static CString reportPath();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The text an editor opens with for the cell; false when no editor opens there.
    bool initialText(int row, int col, CPoint pt, CString& text, bool typed);
    // Applies the edited text; false when it was refused or nothing was there.
    bool applyEdit(int row, int col, const CString& text);
    bool applyToLine(int row, int col, const CString& text);
};
