#include "commandroutes.h"

#include <cstring>
#include <string>

namespace {
bool covers(const char* places, const char* place)
{
    const std::string p = place;
    const bool menu = p.size() > 5 && p.compare(p.size() - 5, 5, ":menu") == 0;
    std::string list = places;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string token = list.substr(at, end - at);
        at = end + 1;
        if (token.empty())
            continue;
        if (token == "*" || (token == "*:menu" && menu))
            return true;
        // "setup:menu": the context menus of every tab of a kind.
        if (token.size() > 5 && token.compare(token.size() - 5, 5, ":menu") == 0 && token.find('/') == std::string::npos) {
            const std::string kind = token.substr(0, token.size() - 5);
            if (menu && p.compare(0, kind.size(), kind) == 0 && p.size() > kind.size() && p[kind.size()] == '/')
                return true;
            continue;
        }
        if (p.compare(0, token.size(), token) != 0)
            continue;
        // A kind or a tab covers its menus too; a token ends at a separator of the place.
        if (p.size() == token.size() || p[token.size()] == '/' || p[token.size()] == ':')
            return true;
    }
    return false;
}
}

const char* Vor_CommandRouteOwner(const char* place, UINT id)
{
    const char* owner = nullptr;
    for (const CVor_CommandRoute& r : Vor_CommandRoutes()) {
        bool has = false;
        for (UINT i : r.ids)
            has = has || i == id;
        if (has && covers(r.places, place))
            owner = r.owner;
    }
    return owner;
}

const std::vector<CVor_CommandRoute>& Vor_CommandRoutes()
{
    // clang-format off
    static const std::vector<CVor_CommandRoute> routes = {
        // The bar list's line commands of its bars: only its own tab inserts lines.
        {"*", "-", {32805, 32806, 32808, 32915, 32974, 33784, 33785, 33786, 33787, 33788}},
        // New, open, printer set-up, about, exit: the application.
        {"*", "app", {57600, 57601, 57606, 57664, 57665}},
        // Save, close, templates and the line attributes of the grade, hook, connection and shape bars.
        {"*", "doc", {32821, 32822, 32823, 32828, 32829, 32831, 32833, 32834, 32835, 32836, 32837, 32838, 32839, 32840, 32841, 32842, 32843, 32844, 32845, 32846, 32847, 32848, 32849, 32850, 32851, 32852, 32853, 32903, 32904, 32905, 32906, 32907, 32913, 32928, 32929, 32930, 32931, 32932, 32933, 32934, 32935, 32936, 32937, 32970, 32971, 32972, 32989, 32990, 32991, 32992, 32993, 32994, 32995, 32996, 32997, 32999, 33000, 33001, 33002, 33003, 33004, 33005, 33006, 33007, 33027, 33035, 33036, 57602, 57603, 57604}},
        // Panes, the grade bars, the sorted list's settings, export and summary settings of the window.
        {"*", "frame", {32792, 32897, 32939, 32940, 32947, 32948, 32949, 32950, 32951, 32952, 32953, 32956, 32957, 32958, 32959, 32960, 33008, 33009, 33025, 33026, 33032}},
        // Settings, help, projects, zoom, pages, rows, clipboard, undo and redo: the main frame on the
        // table view of the tab that shows.
        {"*", "main", {32781, 32782, 32783, 32784, 32785, 32789, 32791, 32793, 32794, 32795, 32796, 32797, 32798, 32801, 32810, 32811, 32817, 32818, 32819, 32820, 32886, 32887, 32898, 32899, 32909, 32910, 32911, 32916, 32917, 32938, 32943, 32965, 32980, 32981, 32998, 33010, 33011, 33012, 33023, 33028, 33029, 33030, 33031, 33033, 33771, 33772, 33774, 33776, 33780, 33783, 33789, 33790, 33820, 57632, 57634, 57635, 57637, 57643, 57644, 57670, 59392, 59393}},
        // The tab views' own commands, printing and the preview.
        {"*", "view", {32807, 32812, 32813, 32814, 32815, 32858, 32859, 32860, 32871, 32872, 32873, 32874, 32875, 32876, 32877, 32878, 32879, 32880, 32881, 32882, 32883, 32885, 32888, 32908, 32918, 32941, 32942, 32944, 32945, 32946, 32954, 32955, 32961, 32964, 32976, 32977, 32979, 32982, 32983, 32984, 33013, 33014, 33015, 33016, 33017, 33018, 33019, 33020, 33021, 33024, 33782, 33990, 57607, 57609}},
        // Exceptions by place.
        {"setup/0", "view", {32805, 32806, 32808, 32915, 32974, 33784, 33785, 33786, 33788}},
        {"process/0", "view", {32897}},
        {"process/1", "-", {32897}},
        {"process/2", "-", {32897}},
        {"quantity", "view", {32897}},
        {"process", "-", {33009}},
        {"quantity", "-", {33009}},
        // Ids the context menus give their own meaning (the tag sheet's generation and options, the
        // processing sheet's original order) or that only the view of the menu takes.
        {"setup:menu", "view", {32805, 32806, 32808, 32909, 32910, 32911, 32913, 32915}},
        {"process:menu", "view", {32806, 32897, 32909, 32910, 32911, 32913, 32943}},
        {"quantity:menu", "view", {32806, 32897}},
    };
    // clang-format on
    return routes;
}
