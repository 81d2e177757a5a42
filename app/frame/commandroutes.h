#pragma once
// Which handler each command of a window reaches: the items of the main frame's menus and toolbar,
// of the document windows' bars and of the tab views' context menus, by place. A place is a
// document kind and tab ("setup/0" the bar list tab, "setup/5" its tags, "process/2" the processing
// list's tags, "quantity/3" the quantity list's sorted list), with ":menu" for the context menu of
// that tab's view. The owner is the part the handler's target plays on the route: "view" (the tab's
// view, the active view), "doc", "frame" (the document window), "main", "app", or "-" for no
// handler, where the item shows disabled. The route test walks every place and item against it.
#include "afxtypes.h"

#include <vector>

struct CVor_CommandRoute
{
    // Places the rule covers, separated by spaces: "*" every place, "*:menu" every context menu,
    // a kind ("setup") all its tabs and their menus, "setup:menu" the context menus of all its
    // tabs, "setup/5" one tab's bars and menu, "setup/5:menu" its context menu only.
    const char* places;
    const char* owner;
    std::vector<UINT> ids;
};

// The rules in order: a later rule that covers a place and id wins over an earlier one.
const std::vector<CVor_CommandRoute>& Vor_CommandRoutes();
// The owner the rules name for a command at a place, or null when no rule covers it.
const char* Vor_CommandRouteOwner(const char* place, UINT id);
