#pragma once
// In-place editors laid over a table cell: a text box of one line or several (CVor_InPlaceedit on
// CVor_RemarkEdit) and a drop-down list (CVor_InPlaceList with its edit part CVor_ComboEdit). An
// editor is created visible with the focus, ends when it loses the focus, reports the result to its
// parent in WM_NOTIFY (code VOR_EDIT_END_CODE, a CVor_EditEndInfo), closes and deletes itself.
//
// A table stores a multi-line text with "|" between the lines; the boxes show "\r\n".
#include "afxwin.h"

constexpr UINT VOR_EDIT_END_CODE = UINT(-106);

// The end-of-edit record; the text is valid only during the notification, null when the edit was
// cancelled with Esc (the cell keeps its value).
struct CVor_EditEndInfo
{
    NMHDR hdr;
    unsigned kind = 0; // 1 text box, 5 list
    int row = 0;
    int col = 0;
    const char* text = nullptr;
    int textLen = 0;
    unsigned lastKey = 0; // the key that ended the edit (Enter, Tab, Esc), 0 when the focus left
};

// "\r\n", "\r", "\n" and "|" as line breaks, shown as "\r\n".
CString Vor_MultiLineDisplayForm(CString text);
// Line breaks stored as "|".
CString Vor_MultiLineStoredForm(CString text);

// An edit box that, with the multi-line flag, shows "|" as line breaks, starts a new line on a
// typed "|" or Alt+Enter, wants every key, and pastes text in display form.
class CVor_RemarkEdit : public CEdit
{
public:
    int m_multiLine = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVor_InPlaceedit : public CVor_RemarkEdit
{
public:
    // firstKey: 1 mouse, 9, 13, 32 to 40: whole text selected; 8: caret at the end and the last
    // character removed; any other key replaces the text.
    CVor_InPlaceedit(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int col, const CString& text,
                     UINT firstKey, int multiLine);
    // Ends the edit: reports to the parent and closes the box (once).
    void endEdit();
    int getRow() const { return m_row; }
    int getCol() const { return m_col; }
    const CRect& getRect() const { return m_rect; }

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    void onChar(UINT ch);
    void fitHeightToFont();
    int m_row;
    int m_col;
    CString m_initial;
    UINT m_lastKey = 0;
    CRect m_rect;
    bool m_ended = false;
};

class CVor_InPlaceList;

class CVor_ComboEdit : public CEdit
{
public:
    explicit CVor_ComboEdit(CVor_InPlaceList* list) : m_list(list) {}

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVor_InPlaceList* m_list;
};

class CVor_InPlaceList : public CComboBox
{
public:
    // The rectangle is lengthened by four list lines and widened to the widest item.
    CVor_InPlaceList(CWnd* parent, CRect& rect, DWORD style, UINT id, int row, int col, const CStringArray& items,
                     const CString& text, UINT firstKey);
    void endEdit();
    int getRow() const { return m_row; }
    int getCol() const { return m_col; }
    CVor_ComboEdit* editPart() { return &m_edit; }

protected:
    friend class CVor_ComboEdit;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    // Focus went to the window: ends the edit when it is outside the list.
    void focusLeft(QWidget* to);

private:
    CVor_ComboEdit m_edit;
    int m_listLines = 4;
    CString m_initial;
    int m_row;
    int m_col;
    UINT m_lastKey = 0;
    bool m_ended = false;
};
