#pragma once
// What the main frame's table commands need of the current table view. The document frames answer
// it for the view of their selected tab (CVEXADocFrame::activeTable); null when the active view is
// no table view (the start page, an empty frame, a tab without a table).
#include "afxtypes.h"

// The page a table shows: a table without a current page (not laid out yet) is drawn from its
// first page.
inline int Vor_ShownPage(int curPage, int pages)
{
    return curPage >= 0 ? curPage : (pages > 0 ? 1 : 0);
}

class CVor_ActiveTable
{
public:
    virtual ~CVor_ActiveTable() = default;

    // Enabling rules.
    virtual bool canCopy() = 0;
    virtual bool canPaste() = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    // 1 for the bar-list view.
    virtual int getViewType() = 0;
    // The table shows its cover (current page 0).
    virtual bool showsCover() = 0;
    virtual bool hasTable() = 0;

    // The view's handlers.
    virtual void OnDeleteRow() = 0;
    virtual void OnCopy() = 0;
    virtual void OnCutRow() = 0;
    virtual void OnPaste() = 0;
    virtual void OnUndo() = 0;
    virtual void OnRedo() = 0;
    virtual void SearchAndReplace(int mode) = 0;
    // Selects every line of the page (Edit > select all).
    virtual void OnSelectAllLineOfPage() {}
    virtual void doTextbig() = 0;
    virtual void doTextsmall() = 0;
    virtual void setSelLineTextColor(COLORREF color) = 0;
    virtual void setSelLineHighNum(int rows) = 0;
    virtual void repaint() = 0;
    // The view's private messages (WM_USER+n).
    virtual LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
    virtual void PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;

    // Pages and zoom. The current page is the one shown: a table not laid out yet shows its first
    // page.
    virtual int getPages() = 0;
    virtual int getCurPage() = 0;
    // The table has a cover page before page 1.
    virtual bool hasCoverPage() { return false; }
    // The zoom factor (1.0 is the page fitted to the view).
    virtual double getScale() { return 1.0; }
    virtual void pageTo(int page) = 0;
    virtual void ZoomScale(double factor) = 0;
    // The weight of the selected lines.
    virtual double getsellineWeight() = 0;
    // Shows or hides the view's floating editing dialog.
    virtual void showDlg(int show) = 0;
};
