#pragma once
// What the two cell-editing views of bar lists share (the detailed processing list and the
// quantity list): opening the in-place edit box and the row-kind list over a cell, the shape
// variable under a point, the bar texts and their parsing, the shape pick of a row, and the
// steps after an applied edit.
#include "tableview.h"

class CVor_Armix;
class CVor_Variable;
struct CVor_EditEndInfo;

class CVor_CellEditViewBase : public CVor_TableViewBase
{
public:
    // Picks a shape for the bar of the row: an OK with a shape gives the bar the shape, makes the
    // row's line non-empty and records the edit; a cancel changes nothing.
    void changeSteel(int row, int col);

    // The end of an edit in the edit dialog or box: the text is applied to the row's line or to
    // the header field being edited.
    void EndCellEdit(int row, int col, CString text) override;
    // Opens the editor of the current cell with the typed character as its text.
    virtual void EditCurCell(char ch) = 0;

    void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point) = 0;
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnEndEdit(const CVor_EditEndInfo* info);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // True when the row holds a bar.
    virtual bool isSteelRow(int row) = 0;
    // Applies the edited text to the row's line; false when it was refused or nothing was there.
    virtual bool applyToLine(int row, int col, const CString& text) = 0;
    // Applies the edited text to the line or the header field; false when nothing changed.
    bool applyEdit(int row, int col, const CString& text);

    // Control ids of the editors.
    static constexpr UINT kEditId = 8221;
    static constexpr UINT kListId = 1001;
    // Styles of the edit box: over a cell (Enter ends it through the box) and one line.
    static constexpr DWORD kCellStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_MULTILINE |
                                        ES_AUTOHSCROLL | ES_WANTRETURN;
    static constexpr DWORD kLineStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL;

    // The cell's rectangle and text height in client pixels; false when the cell is not drawn.
    bool cellPlace(int row, int col, CRect& rect, int& height);
    // Ends an open edit and opens the box over the rectangle (client pixels of `parent`). With
    // caretAtEnd the text is not selected.
    void openEditBox(CWnd* parent, const CRect& rect, int row, int col, const CString& text, int height, DWORD style,
                     bool caretAtEnd = false);
    void openKindList(int row, int col, const CStringArray& names, const CString& text);
    // The shape variable of the bar under the point becomes the current edit variable; true with
    // the box's text, rectangle and height when it can be edited.
    bool shapeVarEditor(CVor_Armix* bar, CPoint pt, CString& text, CRect& rect, int& height);
    int canEditVarAt(CVor_Armix* bar, int col, CPoint pt);

    // The bar texts of the editors.
    static CString specText(const CVor_Armix& bar);
    static CString countText(const CVor_Armix& bar);
    static CString lengthText(const CVor_Armix& bar);
    // The bar edits shared by both lists; false when the text is refused (nothing changed).
    static bool applySpec(CVor_Armix& bar, const CString& text);
    bool applyShapeVar(CVor_Armix& bar, const CString& text);
    static void applyLength(CVor_Armix& bar, const CString& text);
    // Count "n" or "per group / count"; the counts round by adding 0.7, the bars per group too
    // when groupRounds.
    static void applyCount(CVor_Armix& bar, const CString& text, bool groupRounds);

    // After an applied edit: an undo snapshot, the modified flag, a repaint, the notice to the
    // frame and the document's modified flag.
    void editApplied();
    // Opens a file of the filter into the scratch table; false when none was chosen or it could not
    // be read (then said).
    bool readScratch(CVor_TableBase& scratch, const char* filter, const char* ext);
    // The column's unit code, or a value no unit has when the table has fewer columns.
    static int unitOf(const CVor_TableBase& table, int col);
    // The row's line as the view's line type.
    template <class L>
    L* lineAt(int row)
    {
        return m_table ? dynamic_cast<L*>(m_table->getLine(row)) : nullptr;
    }
};
