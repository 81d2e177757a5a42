// The bar list document's line-attribute commands: grade, diameter, kind, scaled bars, hooks, end
// connections, start sketches, mirroring and the automatic cutting length of the selected lines.
#include "setupdoc.h"

#include "afxwin.h"
#include "setuptable.h"
#include "shapepicker.h"
#include "tableview.h"

#include <QGuiApplication>

namespace {
// Empty until setModifiers installs a source; while it is empty, chosenEnds asks the keyboard
// itself.
CVEXASetUpDoc::Modifiers g_modifiers;

// One row of a command table: the command id and the value that lookUp hands to the list's setters
// for it.
struct Code
{
    UINT command;
    int value;
};

// Grades of the two grade bars.
constexpr Code kGrades[] = {
    {32829, 1},  {32830, 2},  {32831, 3},  {32828, 4},  {32832, 32}, {32853, 53}, {33035, 55},
    {33036, 56}, {32995, 11}, {32992, 23}, {32993, 33}, {32994, 42}, {33027, 54}, {32996, 21},
    {32997, 31}, {32999, 41}, {32991, 12}, {32990, 14}, {32989, 10}, {33007, 51}, {33006, 13},
    {33005, 15}, {33004, 16}, {33003, 17}, {33002, 18}, {33000, 19}, {33001, 20},
};
// Diameters in mm.
constexpr Code kDiameters[] = {
    {32848, 6},  {32849, 8},  {32847, 10}, {32833, 12}, {32834, 14}, {32835, 16},
    {32836, 18}, {32837, 20}, {32838, 22}, {32839, 25}, {32840, 28}, {32841, 30},
    {32842, 32}, {32843, 36}, {32844, 38}, {32845, 40}, {32846, 50},
};
// End connection styles.
constexpr Code kConnections[] = {
    {32936, 0}, {32928, 1}, {32929, 2}, {32930, 3}, {32932, 4}, {32931, 5}, {32933, 6}, {32935, 7}, {32934, 8},
};
// Preset start sketches: main id, sub id.
constexpr struct
{
    UINT command;
    int main, sub;
} kStarts[] = {
    {32856, 101, 1}, {32857, 101, 2}, {32858, 101, 3}, {32859, 101, 4},
    {32860, 101, 5}, {32861, 101, 6}, {32862, 102, 1}, {32863, 102, 2},
};

// Searches the table from the top. On a miss it returns false and leaves value as the caller set
// it, so callers can try one table after another with the same variable.
template <size_t N>
bool lookUp(const Code (&table)[N], UINT command, int& value)
{
    for (const Code& c : table)
        if (c.command == command) {
            value = c.value;
            return true;
        }
    return false;
}
}

// Returns the source that was in force, so a caller can put it back later. Passing an empty
// function returns to the real keyboard.
CVEXASetUpDoc::Modifiers CVEXASetUpDoc::setModifiers(Modifiers modifiers)
{
    Modifiers old = std::move(g_modifiers);
    g_modifiers = std::move(modifiers);
    return old;
}

// Decides which bar ends a hook or connection command applies to. Ctrl alone gives the left end,
// Shift alone the right; both keys or neither give both ends. At least one of the two results is
// therefore always true, which OnHookStyle relies on.
void CVEXASetUpDoc::chosenEnds(bool& left, bool& right) const
{
    left = right = true;
    if (GetViews().empty())
        return;
    // Polls the keys as they are now; QGuiApplication::keyboardModifiers would give the state of
    // the last event received.
    const Qt::KeyboardModifiers m = g_modifiers ? g_modifiers() : QGuiApplication::queryKeyboardModifiers();
    const bool ctrl = m & Qt::ControlModifier;
    const bool shift = m & Qt::ShiftModifier;
    if (ctrl || shift) {
        left = ctrl;
        right = shift;
    }
}

void CVEXASetUpDoc::registerLineCommands()
{
    // This span has no gaps: the grades of the first bar, the diameters, and 32850 to 32852, which
    // OnLineAttribute handles by id.
    ON_COMMAND_RANGE(32828, 32853, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND_RANGE(33035, 33036, [this](UINT id) { OnLineAttribute(id); });
    // The grades of the second grade bar, each by its id: their span also holds ids of other
    // menus (32998, the shape library update of the help menu).
    for (const Code& c : kGrades)
        if ((c.command >= 32989 && c.command <= 33007) || c.command == 33027)
            ON_COMMAND(c.command, [this, id = c.command] { OnMoreGrade(id); });
    ON_COMMAND_RANGE(32903, 32907, [this](UINT id) { OnHookStyle(id); });
    // The last id of this range and of the start range below, 32937 and 32864, are in no table;
    // their handlers treat them separately.
    ON_COMMAND_RANGE(32928, 32937, [this](UINT id) { OnConnectStyle(id); });
    ON_COMMAND_RANGE(32856, 32864, [this](UINT id) { OnSteelStart(id); });
    ON_COMMAND(32971, [this] { OnMirrorHor(); });
    ON_COMMAND(32970, [this] { OnMirrorVer(); });
    ON_COMMAND(32972, [this] { OnAutoCalLength(); });
    ON_UPDATE_COMMAND_UI(32928, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_UPDATE_COMMAND_UI(32904, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

// Common end of the attribute commands. The document is marked only when the list reports a
// change, but the views are repainted in either case. Marking also raises m_sheetStamp, so the
// derived sheets are built again when next refreshed.
void CVEXASetUpDoc::afterTableEdit()
{
    if (setupTable->isModified())
        SetModifiedFlag(TRUE);
    UpdateAllViews();
}

// Tries the grades, then the diameters, then the single ids. The id sets do not overlap, so the
// order of the tests does not matter. 32852 carries no value of its own: it sets the opposite of
// what the selection reports.
void CVEXASetUpDoc::OnLineAttribute(UINT id)
{
    int value = 0;
    if (lookUp(kGrades, id, value))
        setupTable->setSelLineGrade(value);
    else if (lookUp(kDiameters, id, value))
        setupTable->setSelLineDN(float(value));
    else if (id == 32850 || id == 32851)
        setupTable->setSelLineSteelType(id == 32851 ? 1 : 0);
    else if (id == 32852)
        setupTable->setSelLineMultVar(!setupTable->isSameMultVarOfSelLine());
    afterTableEdit();
}

void CVEXASetUpDoc::OnMoreGrade(UINT id)
{
    int value = 0;
    if (lookUp(kGrades, id, value))
        setupTable->setSelLineGrade(value);
    afterTableEdit();
}

// Applies a hook command to the chosen ends. For example, 32905 with Ctrl held sets the left hook
// to 1, its angle code to 2 and its direction to 8, and leaves the right end alone. 32903 only
// sets the hook to 0; angle and direction keep their values.
void CVEXASetUpDoc::OnHookStyle(UINT id)
{
    bool left, right;
    chosenEnds(left, right);
    if (id == 32903) {
        if (left)
            setupTable->setSelLineHookLeft(0);
        if (right)
            setupTable->setSelLineHookRight(0);
    } else if (id >= 32904 && id <= 32906) {
        const int angle = id == 32904 ? 4 : id == 32905 ? 2 : 1;
        if (left) {
            setupTable->setSelLineHookLeft(1);
            setupTable->setSelLineHookLeftAng(angle);
            setupTable->setSelLineHookLeftDirect(8);
        }
        if (right) {
            setupTable->setSelLineHookRight(1);
            setupTable->setSelLineHookRightAng(angle);
            setupTable->setSelLineHookRightDirect(16);
        }
    } else if (id == 32907) {
        // One value covers both ends: 0 for both, 1 for left only, 2 for right only.
        setupTable->setSelLineHookDirectFan(left && right ? 0 : left ? 1 : 2);
    }
    afterTableEdit();
}

void CVEXASetUpDoc::OnConnectStyle(UINT id)
{
    bool left, right;
    chosenEnds(left, right);
    int style = 0;
    if (lookUp(kConnections, id, style)) {
        if (left)
            setupTable->setSelLineConnect_Style_Left(unsigned(style));
        if (right)
            setupTable->setSelLineConnect_Style_Right(unsigned(style));
    } else if (id == 32937) {
        // Each end is turned on where the selection has it off everywhere, else off.
        const int l = setupTable->isSameConnect_SiKou_LeftOfSelLine();
        // Both states are read before either end is written, so changing the left end cannot
        // influence the decision for the right.
        const int r = setupTable->isSameConnect_SiKou_RightOfSelLine();
        if (left)
            setupTable->setSelLineConnect_SiKou_Left(l == 0 ? 1 : 0);
        if (right)
            setupTable->setSelLineConnect_SiKou_Right(r == 0 ? 1 : 0);
    }
    afterTableEdit();
}

// A preset id is found in kStarts; 32864 is not there and asks the shape picker instead. Without a
// picker, or when it returns anything but 1, the selection keeps its start sketch.
void CVEXASetUpDoc::OnSteelStart(UINT id)
{
    for (const auto& s : kStarts)
        if (s.command == id)
            setupTable->setSelLineSteelStart(CSteelRecordId(s.main, s.sub));
    if (id == 32864) {
        CSteelRecordId picked;
        CVor_ShapePicker* picker = Kurvel_GetShapePicker();
        if (picker && picker->pickStart(&picked) == 1)
            setupTable->setSelLineSteelStart(picked);
    }
    afterTableEdit();
}

// Common end of both mirror commands. Unlike afterTableEdit, it marks the document without asking
// the list whether it changed.
void CVEXASetUpDoc::mirrored()
{
    // The mirror commands record no undo step.
    setupTable->commitEdit(false);
    setupTable->setCurCol(4);
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}

void CVEXASetUpDoc::OnMirrorHor()
{
    setupTable->setSelLineModelMirrorHor();
    mirrored();
}

void CVEXASetUpDoc::OnMirrorVer()
{
    setupTable->setSelLineModelMirrorVer();
    mirrored();
}

// Switches automatic length off only when the query returns 1; any other answer switches it on.
// After switching off, the cell in column 5 of the current row is opened in the first view, if
// that is a table view, so a length can be typed.
void CVEXASetUpDoc::OnAutoCalLength()
{
    if (setupTable->isSameAutoCalOfLine() == 1) {
        setupTable->setSelLineAutoCal(0);
        setupTable->setCurCol(5);
        const std::vector<CView*>& views = GetViews();
        if (!views.empty())
            if (auto* view = dynamic_cast<CVor_TableViewBase*>(views.front()))
                view->EditCell(setupTable->getCurRow(), 5, CPoint(0, 0));
    } else {
        setupTable->setSelLineAutoCal(1);
    }
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}
