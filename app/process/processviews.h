#pragma once
// The two table tabs of a processing list: the detailed list ("加工明细单"), edited cell by cell,
// and the merged processing sheet ("加工汇总单"). The sheet is made from the detailed list and is
// rebuilt before a paint only when the list, its sort order or its totals flags changed since the
// last build.
#include "liaopaiview.h"
#include "processeditview.h"
#include "setuptabviews.h"

class CVor_ProcessTable;
class CVor_ProcessListTable;

class CVEXAProcessView : public CVEXAPaintedView<CVor_ProcessTableEditView>, public CVEXAContextMenuHost
{
public:
    CVEXAProcessView();

    CVor_ProcessTable* processTable() const;
    // The menu for the list's state now; empty without a table or a selected row.
    CVor_MenuEntries contextMenu();
    void OnToggleAutoLength();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void edited();
};

class CVEXAProcessListView : public CVEXAPaintedView<CVor_ProcessTableListView>, public CVEXAContextMenuHost
{
public:
    CVEXAProcessListView();

    // The detailed list the sheet (the view's table) is made from; not owned.
    void setDetailList(CVor_ProcessTable* list);
    CVor_ProcessTable* detailList() const { return m_detail; }
    CVor_ProcessListTable* sheet() const;

    // Rebuilds the sheet when what it was made from changed; true when it was rebuilt.
    bool refreshSheet();
    int rebuildCount() const { return m_rebuilds; }

    void OnDraw(CDC* dc) override;
    CVor_MenuEntries contextMenu();
    void OnSortCommand(UINT command);

    // 32943 sorts here only when chosen from this view's menu; from the main menu it keeps its
    // own meaning.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Key
    {
        const void* list = nullptr;
        const void* sheet = nullptr;
        unsigned long long changes = 0;
        unsigned order = 0;
        unsigned flags = 0;
        bool operator==(const Key& o) const
        {
            return list == o.list && sheet == o.sheet && changes == o.changes && order == o.order && flags == o.flags;
        }
    };
    CVor_ProcessTable* m_detail = nullptr;
    Key m_built;
    bool m_hasBuilt = false;
    int m_rebuilds = 0;
};
