// The bar list document's line-attribute commands: grade, diameter, kind, scaled bars, hooks, end
// connections, start sketches, mirroring and the automatic cutting length of the selected lines.
#include "setupdoc.h"

#include "afxwin.h"
#include "setuptable.h"
#include "shapepicker.h"
#include "tableview.h"

#include <QGuiApplication>

namespace {
// One hook shared by all bar list documents; while it is empty, chosenEnds asks the keyboard.
CVEXASetUpDoc::Modifiers g_modifiers;

// Preset start sketches: main id, sub id.
constexpr struct
{
    UINT command;
    int main, sub;
} kStarts[] = {
    {32856, 101, 1}, {32857, 101, 2}, {32858, 101, 3}, {32859, 101, 4},
    {32860, 101, 5}, {32861, 101, 6}, {32862, 102, 1}, {32863, 102, 2},
};
}

// Hands back the former hook so that a caller can put it back later.
CVEXASetUpDoc::Modifiers CVEXASetUpDoc::setModifiers(Modifiers modifiers)
{
    Modifiers old = std::move(g_modifiers);
    g_modifiers = std::move(modifiers);
    return old;
}

void CVEXASetUpDoc::chosenEnds(bool& left, bool& right) const
{
    left = right = true;
    if (GetViews().empty())
        return;
    // Asks for the keys held at this moment, not those of the last event Qt processed.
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
    // The grades of the second grade bar, each by its id: their span also holds ids of other
    // menus (32998, the shape library update of the help menu).
    int grade = 0;
    // Of the span only 32989 to 33007 and 33027 are tried, and each must also be known to
    // Vor_GradeOfCommand. The grade found here is dropped; OnMoreGrade looks it up again from the
    // id captured by value.
    for (UINT id = 32989; id <= 33027; ++id)
        if ((id <= 33007 || id == 33027) && Vor_GradeOfCommand(id, grade))
            ON_COMMAND(id, [this, id] { OnMoreGrade(id); });
    ON_COMMAND_RANGE(32903, 32907, [this](UINT id) { OnHookStyle(id); });
    ON_COMMAND_RANGE(32928, 32937, [this](UINT id) { OnConnectStyle(id); });
    // The range reaches one id past the presets in kStarts: 32864 opens the shape picker.
    ON_COMMAND_RANGE(32856, 32864, [this](UINT id) { OnSteelStart(id); });
    ON_COMMAND(32971, [this] { OnMirrorHor(); });
    ON_COMMAND(32970, [this] { OnMirrorVer(); });
    ON_COMMAND(32972, [this] { OnAutoCalLength(); });
    ON_UPDATE_COMMAND_UI(32928, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_UPDATE_COMMAND_UI(32904, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CVor_LineSelection CVEXASetUpDoc::selection() const
{
    return CVor_LineSelection(*setupTable);
}

void CVEXASetUpDoc::OnMoreGrade(UINT id)
{
    int grade = 0;
    if (Vor_GradeOfCommand(id, grade))
        selection().setSelLineGrade(grade);
    tableEdited();
}

// 32903 only sets the hook flags of the chosen ends to 0 and leaves angle and direction alone.
// 32904 to 32906 set flag, angle and direction together, with direction 8 on the left and 16 on
// the right.
void CVEXASetUpDoc::OnHookStyle(UINT id)
{
    bool left, right;
    chosenEnds(left, right);
    if (id == 32903) {
        if (left)
            selection().setSelLineHookLeft(0);
        if (right)
            selection().setSelLineHookRight(0);
    } else if (id >= 32904 && id <= 32906) {
        const int angle = id == 32904 ? 4 : id == 32905 ? 2 : 1;
        if (left) {
            selection().setSelLineHookLeft(1);
            selection().setSelLineHookLeftAng(angle);
            selection().setSelLineHookLeftDirect(8);
        }
        if (right) {
            selection().setSelLineHookRight(1);
            selection().setSelLineHookRightAng(angle);
            selection().setSelLineHookRightDirect(16);
        }
    } else if (id == 32907) {
        // Both ends give 0, the left alone 1 and the right alone 2. chosenEnds does not answer
        // with neither end, so 2 does mean the right one.
        selection().setSelLineHookDirectFan(left && right ? 0 : left ? 1 : 2);
    }
    tableEdited();
}

void CVEXASetUpDoc::OnConnectStyle(UINT id)
{
    bool left, right;
    chosenEnds(left, right);
    int style = 0;
    // The style lookup comes first, so the toggle for 32937 is reached only when the lookup does
    // not claim that id.
    if (Vor_ConnectionOfCommand(id, style)) {
        if (left)
            selection().setSelLineConnect_Style_Left(unsigned(style));
        if (right)
            selection().setSelLineConnect_Style_Right(unsigned(style));
    } else if (id == 32937) {
        // Each end is turned on where the selection has it off everywhere, else off.
        const int l = selection().isSameConnect_SiKou_LeftOfSelLine();
        // Both answers are taken before either end is written, so setting the left end cannot
        // influence the decision for the right.
        const int r = selection().isSameConnect_SiKou_RightOfSelLine();
        if (left)
            selection().setSelLineConnect_SiKou_Left(l == 0 ? 1 : 0);
        if (right)
            selection().setSelLineConnect_SiKou_Right(r == 0 ? 1 : 0);
    }
    tableEdited();
}

void CVEXASetUpDoc::OnSteelStart(UINT id)
{
    for (const auto& s : kStarts)
        if (s.command == id)
            setupTable->setSelLineSteelStart(CSteelRecordId(s.main, s.sub));
    // This id is not in kStarts, so the loop above did nothing for it. Without a picker, or with a
    // result other than 1, the lines keep their start sketch, though tableEdited still runs.
    if (id == 32864) {
        CSteelRecordId picked;
        CVor_ShapePicker* picker = Kurvel_GetShapePicker();
        if (picker && picker->pickStart(&picked) == 1)
            setupTable->setSelLineSteelStart(picked);
    }
    tableEdited();
}

// Shared ending of the two mirror commands, used in place of tableEdited. It also moves the
// current column to 4 before the views are refreshed.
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
    selection().setSelLineModelMirrorHor();
    mirrored();
}

void CVEXASetUpDoc::OnMirrorVer()
{
    selection().setSelLineModelMirrorVer();
    mirrored();
}

// Toggles the automatic length of the selected lines. Only the answer 1 turns it off; any other
// answer, such as one for a mixed selection, turns it on for all of them.
void CVEXASetUpDoc::OnAutoCalLength()
{
    if (selection().isSameAutoCalOfLine() == 1) {
        selection().setSelLineAutoCal(0);
        setupTable->setCurCol(5);
        const std::vector<CView*>& views = GetViews();
        // With the automatic length off, the first view opens its editor on column 5 of the
        // current row. Nothing opens when there is no view or the first one is not a table view.
        if (!views.empty())
            if (auto* view = dynamic_cast<CVor_TableViewBase*>(views.front()))
                view->EditCell(setupTable->getCurRow(), 5, CPoint(0, 0));
    } else {
        selection().setSelLineAutoCal(1);
    }
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}
