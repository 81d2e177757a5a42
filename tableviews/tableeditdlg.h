#pragma once
// The floating cell edit dialog (dialog 4011, "表格编辑对话框"): an edit box laid over the cell and
// under it the texts entered before in the same kind of field (remembered entries), to pick from or
// delete. The result goes to the view's EndCellEdit, or EndFengmianEdit on the cover page, and is
// remembered in the dialog's section.
#include "inplaceedit.h"

class CVor_TableEditDlg;
class CVor_TableViewBase;

class CVor_TableDlgEdit : public CVor_RemarkEdit
{
public:
    explicit CVor_TableDlgEdit(CVor_TableEditDlg* dlg) : m_dlg(dlg) {}
    CString m_initial;
    UINT m_lastKey = 0;

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVor_TableEditDlg* m_dlg;
};

class CVor_TableEditDlg : public CDialog
{
public:
    enum
    {
        IDD = 4011,
        IDC_EDIT = 4036,
        IDC_LIST = 4056,
        IDC_DELETE = 4073
    };
    explicit CVor_TableEditDlg(CWnd* view);
    ~CVor_TableEditDlg() override;

    // The modeless dialog, hidden; the main window is its parent.
    BOOL Create(CWnd* parent = nullptr);
    void setRecordType(int section) { m_section = section; }
    int getRecordType() const { return m_section; }
    // Starts an edit: the cell rectangle in screen coordinates (the dialog moves over it when it has
    // a size), the style (not used), the cell, its text, the first key and the multi-line flag.
    void beginEdit(const CRect& cell, DWORD style, int row, int col, const CString& text, UINT firstKey,
                   int multiLine);
    // Ends the edit: hands the text to the view unless cancelled, remembers it, closes the window.
    void endEdit();

    CVor_TableDlgEdit& edit() { return m_edit; }
    CListBox& list() { return m_list; }
    CButton& deleteButton() { return m_delete; }
    int getRow() const { return m_row; }
    int getCol() const { return m_col; }

    // From the edit box.
    void onEditChar(UINT ch);
    void onEditKeyDown(UINT key);
    void onFocusLeft(QWidget* to);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void takeEntry(int index);
    bool isInside(QWidget* w) const;

    CListBox m_list;
    CVor_TableDlgEdit m_edit;
    CButton m_delete;
    CString m_text;
    int m_listIndex = -1;
    int m_row = 0;
    int m_col = 0;
    CString m_initial;
    UINT m_lastKey = 0;
    CRect m_cellRect;
    CWnd* m_view;
    int m_section = 1;
    bool m_ended = false;
    QMetaObject::Connection m_focusWatch;
};
