#pragma once
// Two views of tables the user does not edit cell by cell: the bar tag sheet (CVor_LiaoPaiView,
// view type 4) and the processing sheet (CVor_ProcessTableListView, view type 0). Everything they
// do comes from the base table view; the program's views derive from them and add their commands.
#include "tableview.h"

class CVor_ProcessTable;

class CVor_LiaoPaiView : public CVor_TableViewBase
{
public:
    CVor_LiaoPaiView() = default;
    int getViewType() override { return 4; }
    // Draws the tag sheet; with a source list, the sheet is first rebuilt from it when the list
    // changed since the last build.
    void OnDraw(CDC* dc) override;
    // The base view's selection (a click on a card makes it current); no notice to the frame.
    void OnLButtonDown(UINT flags, CPoint point) { CVor_TableViewBase::OnLButtonDown(flags, point); }
    // The processing list whose tags the sheet shows (not owned; null: the sheet is shown as it is).
    void setTagSource(CVor_ProcessTable* list);

private:
    CVor_ProcessTable* m_source = nullptr;
    unsigned long long m_seen = ~0ull;
};

class CVor_ProcessTableListView : public CVor_TableViewBase
{
public:
    CVor_ProcessTableListView() = default;
    void OnDraw(CDC* dc) override { CVor_TableViewBase::OnDraw(dc); }
    void OnLButtonDown(UINT flags, CPoint point) { CVor_TableViewBase::OnLButtonDown(flags, point); }
};
