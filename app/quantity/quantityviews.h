#pragma once
// The views of the quantity list and of the sheets a list of bars gives: the quantity detail table
// ("钢筋用量明细表"), the summary, the joint summary and the sorted specification list. The last
// three serve the quantity list and the bar list; they reach the list's main table and sorted list
// through the host their tabbed view gives them.
#include "setuptabviews.h"
#include "slview.h"

#include <functional>

class CVEXASetUpDoc;
class CVor_SLTable;
class CVor_SortTabrix;

// What the shared sheet views work with: the kind of list, its main table (the quantity table or
// the bar list) and its sorted list; the bar list also gives its document and the regeneration of
// its sorted list under the progress dialog.
struct CVEXASheetHost
{
    enum Kind
    {
        None,
        Quantity,
        BarList
    };
    Kind kind = None;
    CVor_TableBase* mainTable = nullptr;
    CVor_SortTabrix* sortList = nullptr;
    CVEXASetUpDoc* barListDoc = nullptr;
    std::function<void()> regenerateSortList;
};

class CVEXASheetHostUser
{
public:
    virtual ~CVEXASheetHostUser() = default;
    std::function<CVEXASheetHost()> hostFinder;

protected:
    CVEXASheetHost host() const { return hostFinder ? hostFinder() : CVEXASheetHost(); }
};

class CVEXASLView : public CVEXAPaintedView<CVor_SLTableView>, public CVEXAContextMenuHost
{
public:
    CVEXASLView();
    CVor_SLTable* slTable() const;
    CVor_MenuEntries contextMenu();
    void OnToggleAutoLength();
    // 32815: the check report of the list ("钢筋用量表检查报告.html" in the user's data folder), or
    // "表单检查通过！" when nothing was found.
    void checkTable();
    static CString reportPath();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void edited();
};

class CVEXASLSummaryView : public CVEXAPaintedView<CVor_TableViewBase>,
                           public CVEXAContextMenuHost,
                           public CVEXASheetHostUser
{
public:
    CVEXASLSummaryView();
    CVor_MenuEntries contextMenu();
    void OnCommand(UINT command);
    // A quantity list's sheet exports itself (32897); a bar list's frame exports for it.
    void exportsItself();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVEXASLSummaryJTView : public CVEXAPaintedView<CVor_TableViewBase>,
                             public CVEXAContextMenuHost,
                             public CVEXASheetHostUser
{
public:
    CVor_MenuEntries contextMenu();
    void exportsItself();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVEXASortTableView : public CVEXAPaintedView<CVor_TableViewBase>,
                           public CVEXAContextMenuHost,
                           public CVEXASheetHostUser
{
public:
    CVEXASortTableView();
    CVor_MenuEntries contextMenu();
    void OnCommand(UINT command);
    void exportsItself();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
