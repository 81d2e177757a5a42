#pragma once
// The tab views of the bar list window that are its own: the bar list view, the purchase list, the
// cutting plan and the contents. They add to the table views their context menus, the bar list's
// commands (line insertion, numbering, calculators, cover files, member rows, remarks, tag counts),
// the enabling of page and zoom commands, the zoom and page boxes of the main frame and the timed
// save hook. The editing itself stays in the table views and the tables.
#include "jinhuoview.h"
#include "setupview.h"
#include "tabviews.h"
#include "viewmenus.h"

#include <functional>

class CVEXASetUpDoc;
class CVEXATotalSetDlg;
class CVEXAEDITNumDlg;

// Shows a view's context menu at a client point and sends the chosen command along the route; the
// view knows while it runs that the command came from its own menu.
class CVEXAContextMenuHost
{
public:
    virtual ~CVEXAContextMenuHost() = default;
    // True while a command chosen from this view's own menu is being routed.
    bool commandFromMenu() const { return m_fromMenu; }

protected:
    void runContextMenu(CView* view, const CVor_MenuEntries& entries, CPoint client);

private:
    bool m_fromMenu = false;
};

// The main frame's zoom box shows the zoom factor as a whole percentage ("%d%%").
void Vor_ShowZoomInBox(double scale);
// The main frame's page box shows the page ("%d").
void Vor_ShowPageInBox(int page);

class CVEXASetUpView : public CVEXAPaintedView<CVor_SetupView2>, public CVEXAContextMenuHost
{
public:
    CVEXASetUpView();

    // The menu for the table's state now.
    CVor_MenuEntries contextMenu();
    void OnContextMenu(CPoint client);
    void autoSave() override;

    // Commands with more than one step.
    void OnSummaryOptions();
    void OnToggleAutoLength();
    void OnClearStart();
    void OnUnitFlag(UINT id);
    void OnTagCount();
    void OnResetCover();
    void OnExportCover();
    void OnImportCover();

    // How dialog 213 (summary options) and dialog 324 (integer input) run; tests answer them.
    static std::function<int(CVEXATotalSetDlg&)>& summaryDialogRunner();
    static std::function<int(CVEXAEDITNumDlg&)>& numberDialogRunner();
    // Whether Shift is held for the stirrup-count command (the keyboard's state by default).
    static std::function<bool()>& shiftHeld();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVEXASetUpDoc* setUpDoc() const;
    CVor_SetupTableLine* currentLine() const;
    void registerCommands();
    void contentChanged();
};

class CVEXASteelJinHuoView : public CVEXAPaintedView<CVor_SteelJinHuoView>, public CVEXAContextMenuHost
{
public:
    CVEXASteelJinHuoView() = default;
    CVor_MenuEntries contextMenu();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVEXADuanLiaoView : public CVEXAPaintedView<CVor_TableViewBase>, public CVEXAContextMenuHost
{
public:
    CVEXADuanLiaoView();
    CVor_MenuEntries contextMenu();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CVEXATableContentsView : public CVEXAPaintedView<CVor_TableViewBase>, public CVEXAContextMenuHost
{
public:
    CVEXATableContentsView() = default;
    CVor_MenuEntries contextMenu();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
