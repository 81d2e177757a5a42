#pragma once
// What the shape editor's property grid shows of a record, how an edited row goes back into the
// record, the check before a record is accepted, and the editor's toolbar icon sizes. No widgets:
// the rows are plain descriptions that the window's grid shows.
#include "modelrecord.h"

#include <functional>
#include <utility>
#include <vector>

// Row ids of the editor's grid.
enum
{
    VOR_GRID_OUTDIM = 101,
    VOR_GRID_SIDE = 200,   // + side index
    VOR_GRID_HOOK1 = 301,  // 302 angle, 303 direction
    VOR_GRID_HOOK2 = 401,  // 402, 403
    VOR_GRID_MID = 500,    // + 10 j + f: f 1 counted, 2 type, 3 count, 4 thread
    VOR_GRID_GROUP = 505,
    VOR_GRID_KIND = 601,
    VOR_GRID_VAR = 700,    // + variable index
    VOR_GRID_MIDCOUNT = 5000,
    // Categories and the children of variable, segment and joint rows (parent id x 10 + k).
    VOR_GRID_CAT_VARS = 9001,
    VOR_GRID_CAT_SIDES,
    VOR_GRID_CAT_HOOKS,
    VOR_GRID_CAT_GROUP,
    VOR_GRID_CAT_KIND,
    VOR_GRID_MIDCAT = 9100, // + j
    VOR_GRID_CHILD = 100000
};
inline int Kurvel_GridChildId(int parentId, int k)
{
    return VOR_GRID_CHILD + parentId * 10 + k;
}

// What an edited row id stands for.
struct CVor_GridTarget
{
    enum Kind
    {
        None,
        OutDim,
        Side,
        Hook,       // end 1 or 2 in index, field 1 present, 2 angle, 3 direction
        Group,
        MidCount,
        Mid,        // index j, field f
        CalcKind,
        Variable
    };
    Kind kind = None;
    int index = 0;
    int field = 0;
};
CVor_GridTarget Kurvel_DecodeGridId(int id);

struct CVor_GridRow
{
    enum Kind
    {
        Category,
        Text,
        Combo,
        Check
    };
    int id = 0;
    int parentId = 0;
    Kind kind = Text;
    CString caption;
    CString value;
    std::vector<std::pair<CString, int>> choices;
    int choice = 0;
    bool checked = false;
    CString tooltip;
    bool hidden = false;
    bool readOnly = false;
    bool editable = true;  // false: a summary its children edit
    bool bound = false;    // a child whose edits are its parent's
    bool expanded = false;
};

// The rows for a record, in order; a parent comes before its children.
std::vector<CVor_GridRow> Kurvel_ShapeGridRows(CVor_ModelRecord* record);

// Summary values of the segment, joint and variable rows.
CString Kurvel_SegmentSummary(const CString& length, const CString& angle);
CString Kurvel_JointSummary(int type, const CString& count);
// The joint type names of a joint row ("非连接端" .. "反丝套筒") and their one-character forms.
CString Kurvel_JointTypeName(int type);
CString Kurvel_JointTypeShort(int type);

// What a committed edit asks of the window.
struct CVor_GridEffect
{
    bool rebuild = false;
    bool repaint = false;
    std::vector<std::pair<int, bool>> hide; // row id, hidden
};
// Applies the edited row id to the record, reading the rows' current values through the accessors
// (text of text rows, value of combo rows, state of check rows). Ids of sides, variables or mid
// connections that no longer exist change nothing.
CVor_GridEffect Kurvel_ApplyGridEdit(CVor_ModelRecord* record, int id, const std::function<CString(int)>& text,
                                     const std::function<int(int)>& choice, const std::function<bool(int)>& checked);

// The checks and corrections of OK: every side's length, angle and joint count formula, then every
// variable from index 1 on that is shown (spaces trimmed; an empty numeric one becomes editable);
// 0 with the checker's warning in message at the first refusal. When all pass and the shape has
// joint marks, its mid connections become one counted connection per joint mark.
int Kurvel_AcceptRecord(CVor_ModelRecord* record, CString& message);

// Toolbar icons: 24 pixels scaled by the screen's dpi, the nearest of 24, 30, 32, 36, 42, 48, 54,
// 60 (the smaller on a tie); answers its position 0..7 and sets size.
int Kurvel_IconSizeIndex(int dpi, int* size = nullptr);
int Kurvel_NearestIconSize(int pixels);
// The icon strip of a toolbar (2006 manager, 2026 drawing, 2032 properties) at a dpi.
int Kurvel_IconStripId(int toolbar, int dpi);
