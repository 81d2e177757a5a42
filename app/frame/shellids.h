/*
 * Fixes the numbers that tie the shell's menus, toolbar, panes, timers and posted messages to
 * their handlers. It holds constants only. Some code uses the same numbers as literals or as
 * ranges, so an id cannot be changed or added by looking at this list alone.
 */
#pragma once
// Command, pane and timer ids of the shell.
#include "afxtypes.h"
#include "winmsg.h"

// Posted by the panes to their frame: repaint the current table view and carry the table's
// modified flag to the document; scroll the current row into view.
constexpr UINT WM_REFRESH_TABLEVIEW = WM_USER + 120;
constexpr UINT WM_SHOW_CURROW = WM_USER + 121;

// Table commands acting on the current table view.
constexpr UINT ID_FIND = 32980;
constexpr UINT ID_REPLACE = 32981;
constexpr UINT ID_TEXT_BIG = 32817;
constexpr UINT ID_TEXT_SMALL = 32818;
constexpr UINT ID_TEXT_COLOR = 33023;
// The three row heights are consecutive, 33010 to 33012.
constexpr UINT ID_ROW_HIGH1 = 33010;
constexpr UINT ID_ROW_HIGH2 = 33011;
constexpr UINT ID_ROW_HIGH3 = 33012;
constexpr UINT ID_ZOOM_OUT = 33772;
constexpr UINT ID_ZOOM_IN = 33771;
constexpr UINT ID_ZOOM_PAGE = 33776;
constexpr UINT ID_ZOOM_WINDOW = 33774;
constexpr UINT ID_PAGE_NEXT = 32794;
constexpr UINT ID_PAGE_PREV = 32793;
constexpr UINT ID_PAGE_FIRST = 32795;
constexpr UINT ID_PAGE_LAST = 32796;
constexpr UINT ID_PAGE_NEW = 32797;
constexpr UINT ID_PAGE_DELETE = 32798;
constexpr UINT ID_PAGE_COVER = 32785;
constexpr UINT ID_ROW_UP = 32810;
constexpr UINT ID_ROW_DOWN = 32811;
constexpr UINT ID_ROW_LOCK = 32819;
// The numbers from 32828 to 32853 are taken as one range by the table document for grades,
// diameters and other line attributes; a new id must stay out of it.
constexpr UINT ID_ROW_UNLOCK = 32820;
constexpr UINT ID_EXPORT = 32897;
// Boxes and pop-ups of the toolbar.
constexpr UINT ID_PAGE_BOX = 32917;
constexpr UINT ID_ZOOM_BOX = 33033;
constexpr UINT ID_ZOOM_BOX_OLD = 33777;
constexpr UINT ID_POPUP_TEXT = 33029;
constexpr UINT ID_POPUP_PANES = 33030;
constexpr UINT ID_POPUP_SETTINGS = 33031;
// Panes.
constexpr UINT ID_PANE_PROJECTS = 32791;
constexpr UINT ID_PANE_BAR = 32792;
constexpr UINT ID_PANE_TABLE = 33032;
constexpr UINT PANE_PROJECTS = 4000;
// Projects.
constexpr UINT ID_PROJECT_NEW = 32886;
constexpr UINT ID_PROJECT_OPEN = 32887;
constexpr UINT ID_SUMMARY_SELECT = 33781;
constexpr UINT ID_SUMMARY_FOLDER = 32966;
// Five consecutive ids, 32892 to 32896, of which the first and last are named. ID_EXPORT follows
// at 32897, so the range cannot grow upwards.
constexpr UINT ID_RECENT_PROJECT1 = 32892;
constexpr UINT ID_RECENT_PROJECT5 = 32896;
// Settings, templates, help.
constexpr UINT ID_AUTOSAVE_SETTINGS = 32916;
constexpr UINT ID_CHECK_UPDATE = 32911;
constexpr UINT ID_AUTO_UPDATE = 33820;
// Sits in a one-number gap: the grade commands of the table document use 32989 to 32997 and 32999
// to 33007.
constexpr UINT ID_LIBRARY_UPDATE = 32998;
constexpr UINT ID_BARLIST_TOOL = 32799;
constexpr UINT ID_STEEL_WEIGHT = 32781;
constexpr UINT ID_STEEL_WEISHU = 32782;
constexpr UINT ID_STEEL_LENCALC = 32783;
constexpr UINT ID_STEEL_WANZHE = 32784;
constexpr UINT ID_STEEL_JINGYAN = 32789;
constexpr UINT ID_GU_WANZHE = 33028;
constexpr UINT ID_GU_JINGYAN = 32938;
constexpr UINT ID_YUANCAI = 32965;
constexpr UINT ID_TABLE_BK_WHITE = 33789;
constexpr UINT ID_TABLE_BK_GREY = 33790;
constexpr UINT ID_USER_HABIT = 32943;
constexpr UINT ID_LIB_MANAGE = 32898;
constexpr UINT ID_STARTLIB_MANAGE = 32899;
// The table document registers the four template commands by their literal numbers, 32821 to 32823
// and 32913, so a change here must be made there as well.
constexpr UINT ID_TEMPLATE_SAVE = 32821;
constexpr UINT ID_TEMPLATE_LOAD = 32822;
constexpr UINT ID_TEMPLATE_DEFAULT = 32823;
constexpr UINT ID_TEMPLATE_CANCEL = 32913;
constexpr UINT ID_TUTORIAL = 33780;
constexpr UINT ID_RELEASE_NOTES = 33783;
constexpr UINT ID_WEB_HELP = 32909;
constexpr UINT ID_WEB_HOME = 32910;
// This and the next id have the values MFC gives to its standard commands for showing the toolbar
// and the status bar.
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
constexpr UINT ID_SELECT_ALL = 32801;
// Status panes.
constexpr UINT ID_INDICATOR_INFO = 59142;
// The numbers do not follow the order of declaration: the version pane's 59143 lies between the
// info and weight panes.
constexpr UINT ID_INDICATOR_WEIGHT = 59144;
constexpr UINT ID_INDICATOR_VERSION = 59143;
// Timers.
constexpr int TIMER_UPDATE_CHECK = 18960;
constexpr int TIMER_UPDATE_POLL = 18961;
// Messages.
constexpr UINT WM_FILE_SAVED = WM_USER + 200;
