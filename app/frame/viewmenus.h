#pragma once
// The context menus of the tab views. Each menu is built by a plain function from the state of the
// view it opens on (page, current line, selection, clipboard, sort settings) and answers the
// entries: command ids, texts, ticks, greying, separators and submenus. The views read their state,
// build the entries and show them as a QMenu; the chosen command then travels the normal command
// route (main frame, active view, document).
#include "afxtypes.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;
class CView;

struct CVor_MenuEntry
{
    enum Kind
    {
        Item,
        Separator,
        Submenu
    };
    Kind kind = Item;
    UINT id = 0;
    QString text;
    bool checked = false;
    bool greyed = false;
    std::vector<CVor_MenuEntry> children;

    static CVor_MenuEntry item(UINT id, const char16_t* text, bool checked = false, bool greyed = false);
    static CVor_MenuEntry separator();
    static CVor_MenuEntry submenu(const char16_t* text, std::vector<CVor_MenuEntry> children);
};
using CVor_MenuEntries = std::vector<CVor_MenuEntry>;

// The ids of the entries in order, submenus flattened after their own place; separators are 0.
std::vector<UINT> Vor_MenuIds(const CVor_MenuEntries& entries);
// The entry of a command id anywhere in the menu, or null.
const CVor_MenuEntry* Vor_FindMenuEntry(const CVor_MenuEntries& entries, UINT id);
// The submenu of that text, or null.
const CVor_MenuEntry* Vor_FindSubmenu(const CVor_MenuEntries& entries, const QString& text);

// Page turning of every view: previous and first above page 1, next and last below the last page.
void Vor_AddPageEntries(CVor_MenuEntries& entries, int curPage, int pages);

// ---- the bar list window -----------------------------------------------------------------------

struct CVor_SetupMenuState
{
    int curPage = 1; // 0: the cover page
    int pages = 1;
    // Kind of the line in the current row (VOR_LINE_...), -1 for none.
    int lineKind = -1;
    int curCol = -1;
    bool autoLength = false;  // the bar line's bar computes its length
    bool mergeUnit = false;   // the unit line's "合并注写"
    bool sameInUnits = false; // the unit line's "各单元钢筋相同"
    bool rowSelected = false;
    bool canPaste = false;
    bool canPasteGraphic = false;
    bool canUndo = false;
    bool canRedo = false;
    bool contiguous = false;
};
CVor_MenuEntries Vor_SetupViewMenu(const CVor_SetupMenuState& s);
CVor_MenuEntries Vor_JinHuoViewMenu(int curPage, int pages);
CVor_MenuEntries Vor_DuanLiaoViewMenu(int curPage, int pages);
CVor_MenuEntries Vor_ContentsViewMenu(int curPage, int pages);

// ---- the processing list -----------------------------------------------------------------------

struct CVor_ProcessMenuState
{
    int curPage = 1;
    int pages = 1;
    int curCol = -1;
    bool steelLine = false;
    bool autoLength = false;
    bool viewCanPaste = false;
    bool tableCanPaste = false;
    bool canUndo = false;
    bool canRedo = false;
    bool contiguous = false;
};
CVor_MenuEntries Vor_ProcessViewMenu(const CVor_ProcessMenuState& s);
// The sheet's menu: its sort order (0, 1, 2 and above) and totals flags (1, 2, 4) of the list.
CVor_MenuEntries Vor_ProcessListViewMenu(int curPage, int pages, unsigned order, unsigned flags);

// ---- the bar tag sheet -------------------------------------------------------------------------

struct CVor_TagMenuState
{
    int curPage = 1;
    int pages = 1;
    unsigned layout = 3;   // the sheet's layout code
    unsigned diaOrder = 2; // the sheet's diameter and length orders
    unsigned lenOrder = 2;
    unsigned mode = 0; // the generation mode of the list
    bool merge = false;
    bool split = false;
};
CVor_MenuEntries Vor_TagViewMenu(const CVor_TagMenuState& s);

// Tag layout codes: command, code, tags per page.
struct CVor_TagLayout
{
    UINT command;
    unsigned code;
    int perPage;
};
const std::vector<CVor_TagLayout>& Vor_TagLayouts();
// Generation modes: command and mode.
const std::vector<std::pair<UINT, unsigned>>& Vor_TagModes();

// ---- the quantity list and the sheets shared with the bar list -----------------------------------

struct CVor_SLMenuState
{
    int curPage = 1;
    int pages = 1;
    int curCol = -1;
    bool steelLine = false;
    bool autoLength = false;
    bool rowSelected = false;
    bool viewCanPaste = false;
    bool tableCanPaste = false;
    bool canUndo = false;
    bool canRedo = false;
    bool contiguous = false;
    bool mergeSpecs = false; // the list's "钢筋规格排序归并"
};
CVor_MenuEntries Vor_SLViewMenu(const CVor_SLMenuState& s);
// The summary's menu with the main table's diameter order.
CVor_MenuEntries Vor_SLSummaryMenu(int curPage, int pages, unsigned diaOrder);
// The joint summary's menu; a quantity list also offers its summary settings.
CVor_MenuEntries Vor_SLJointMenu(int curPage, int pages, bool quantityList);

struct CVor_SortMenuState
{
    int curPage = 1;
    int pages = 1;
    bool merge = false;
    int guibingShow = 2;
    unsigned gradeMask = 63;
    unsigned kindMask = 7;
    bool zheShu = false;
    unsigned diaOrder = 0; // of the main table
    unsigned lenOrder = 3;
    bool showZero = true;
};
CVor_MenuEntries Vor_SortViewMenu(const CVor_SortMenuState& s);

// ---- showing a menu ----------------------------------------------------------------------------

// A QMenu of the entries (actions carrying the command ids, ticks and greying).
QMenu* Vor_CreateMenu(const CVor_MenuEntries& entries, QWidget* parent);
// Shows the entries at the screen point and answers the chosen command id (0 for none).
UINT Vor_TrackMenu(const CVor_MenuEntries& entries, QPoint screenPoint, QWidget* owner);
// How a menu is shown; tests replace it to read the entries and choose one. Null restores exec.
using CVor_MenuRunner = std::function<UINT(const CVor_MenuEntries&, QMenu&, QPoint)>;
CVor_MenuRunner Vor_SetMenuRunner(CVor_MenuRunner runner);
// Greys every item whose command the update route disables or no handler on the route takes
// (submenus included); the route is the one Vor_RouteCommand sends the chosen command along.
void Vor_GreyUnhandled(CVor_MenuEntries& entries, CView* view);
// Sends a chosen command along the route: the main frame (active view, document, frames) when
// there is one and it handles it, else the view and its document.
void Vor_RouteCommand(CView* view, UINT id);
