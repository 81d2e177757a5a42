#pragma once
// The current table view as the main frame's commands see it: a base table view of the tables
// library behind the frame's interface.
#include "activetable.h"

class CVor_TableViewBase;

class CVEXATableTarget : public CVor_ActiveTable
{
public:
    CVor_TableViewBase* view = nullptr;

    bool canCopy() override;
    bool canPaste() override;
    bool canUndo() override;
    bool canRedo() override;
    int getViewType() override;
    bool showsCover() override;
    bool hasTable() override;
    void OnDeleteRow() override;
    void OnCopy() override;
    void OnSelectAllLineOfPage() override;
    void OnCutRow() override;
    void OnPaste() override;
    void OnUndo() override;
    void OnRedo() override;
    void SearchAndReplace(int mode) override;
    void doTextbig() override;
    void doTextsmall() override;
    void setSelLineTextColor(COLORREF color) override;
    void setSelLineHighNum(int rows) override;
    void repaint() override;
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int getPages() override;
    int getCurPage() override;
    bool hasCoverPage() override;
    double getScale() override;
    void pageTo(int page) override;
    void ZoomScale(double factor) override;
    double getsellineWeight() override;
    void showDlg(int show) override;
};
