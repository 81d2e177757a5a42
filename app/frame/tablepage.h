#pragma once
// The table page and the cover page of the property pane: the settings of the attached table
// (margins, orientation, rows, columns, titles, language, page summary) or of its cover page (print
// flag and cover lines) as rows of a property grid. Every committed edit goes straight into the
// table's fields and marks the table modified with both derived tables out of date; the pane then
// asks its frame to repaint the table (WM_USER+120). The pages are the pane's page 2 from the start.
//
// Item ids, all inside 1001 to 2999 so the pane can tell these pages' edits from the bar page's:
//   1001 to 1117  table settings (titles 1001-1007, default member count 1008, page summary
//                 1009-1013, language 1015, show title 1016, margins 1101-1106, orientation 1111,
//                 rows 1112-1117)
//   1500 + k      column k's title, 1530 + k its width (k < 30), 1590 the auto-adjusted column,
//   1600 + k      column k's unit (k < 30); the unit ids sit apart from 1590
//   1901 - 1906   the categories of the table page
//   2000          the print-cover flag, 1990 its category
//   2001 + 10 j to 2004 + 10 j  text, alignment, text size and row height of cover line j (j < 100),
//   2005 + 10 j   the category of cover line j
class CVor_PropertyGrid;
class CVor_TableBase;

namespace VorTablePage
{
enum : int
{
    ID_TITLE_FIRST = 1001, // title line 1 to 7: 1001 to 1007
    ID_DEFAULT_MEMBERS = 1008,
    ID_SUMMARY_SHOW = 1009,
    ID_SUMMARY_ROWS = 1010,
    ID_SUMMARY_WEIGHT = 1011,
    ID_SUMMARY_LENGTH = 1012,
    ID_SUMMARY_JOINT = 1013,
    ID_LANGUAGE = 1015,
    ID_SHOW_TITLE = 1016,
    ID_MARGIN_LEFT = 1101,
    ID_MARGIN_RIGHT = 1102,
    ID_MARGIN_TOP = 1103,
    ID_MARGIN_BOTTOM = 1104,
    ID_GUTTER = 1105,
    ID_GUTTER_POS = 1106,
    ID_ORIENTATION = 1111,
    ID_ROW_MODE = 1112,
    ID_ROW_HEIGHT = 1113,
    ID_ROWS_PER_PAGE = 1114,
    ID_HEADER_BACK = 1115,
    ID_TEXT_HEIGHT = 1116,
    ID_SKETCH_TEXT = 1117,
    ID_COL_TITLE = 1500,
    ID_COL_WIDTH = 1530,
    ID_AUTO_COLUMN = 1590,
    ID_COL_UNIT = 1600,
    MAX_COLUMNS = 30,
    CAT_MARGINS = 1901,
    CAT_ORIENTATION = 1902,
    CAT_ROWS = 1903,
    CAT_COLUMNS = 1904,
    CAT_TABLE = 1905,
    CAT_SUMMARY = 1906,
    CAT_PRINT = 1990,
    ID_PRINT_COVER = 2000,
    ID_COVER_BASE = 2000, // line j: 2001 + 10 j text, + 2 alignment, + 3 size, + 4 row height, + 5 category
    MAX_COVER_LINES = 100,
    FIRST_ID = 1001,
    LAST_ID = 2999
};

// Builds the page that fits the table's current page: the cover page on page 0, else the table
// page. The grid is emptied first; categories the user collapsed stay collapsed.
void build(CVor_PropertyGrid& grid, CVor_TableBase& table);
void buildTablePage(CVor_PropertyGrid& grid, CVor_TableBase& table);
void buildCoverPage(CVor_PropertyGrid& grid, CVor_TableBase& table);

// Whether an id belongs to these pages.
inline bool ownsId(int id)
{
    return id >= FIRST_ID && id <= LAST_ID;
}

// The action of a committed edit of item `id`: writes the grid's value into the table, marks the
// table modified (both derived tables out of date) and updates the rows that depend on it (the auto
// column's width, hidden rows; choosing another auto column rebuilds the page). False for an id
// that is not one of these pages' or names a column or cover line the table does not have; then
// nothing changes.
bool onItemChanged(CVor_PropertyGrid& grid, CVor_TableBase& table, int id);
} // namespace VorTablePage
