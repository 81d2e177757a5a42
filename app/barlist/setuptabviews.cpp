/*
 * Turns right clicks, window messages and command ids of four tab views into calls on their tables
 * and the bar list document. A right click makes a view build menu entries from its table's state,
 * and the shared host greys them, tracks the menu and routes the choice back through the same
 * command map that other callers use. Bar list commands look up the table when they run, change
 * it, then mark the document modified and repaint. Messages a view does not answer itself go on to
 * its base class. Dialogs run through replaceable static functions shared by all bar list views.
 */
#include "setuptabviews.h"

#include "inputdlgs.h"
#include "mainframe.h"
#include "optiondlgs.h"
#include "prompts.h"
#include "setupdoc.h"
#include "setuptable.h"

#include <QComboBox>
#include <QGuiApplication>

#include <algorithm>
#include <tuple>
#include <vector>

// --- shared --------------------------------------------------------------------------------------

void CVEXAContextMenuHost::runContextMenu(CView* view, const CVor_MenuEntries& entries, CPoint client)
{
    // A view without a table hands over an empty list, so no menu appears.
    if (entries.empty())
        return;
    CPoint screen = client;
    view->ClientToScreen(&screen);
    QWidget* owner = AfxGetMainWnd() ? static_cast<QWidget*>(AfxGetMainWnd()) : view->widget();
    // The items show what their route does: no handler, or a disabling update handler, greys them.
    CVor_MenuEntries shown = entries;
    // The flag is up here too, so update handlers asked during greying see the same
    // commandFromMenu() as the handler that runs later.
    m_fromMenu = true;
    Vor_GreyUnhandled(shown, view);
    m_fromMenu = false;
    const UINT chosen = Vor_TrackMenu(shown, QPoint(screen.x, screen.y), owner);
    // Zero means that the menu closed without a choice.
    if (!chosen)
        return;
    // The lookup uses the greyed copy, not the caller's entries, because only the copy knows which
    // items had no enabled route.
    const CVor_MenuEntry* item = Vor_FindMenuEntry(shown, chosen);
    if (item && item->greyed)
        return;
    m_fromMenu = true;
    Vor_RouteCommand(view, chosen);
    m_fromMenu = false;
}

void Vor_ShowZoomInBox(double scale)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main || !main->zoomBox())
        return;
    // The cast cuts the fraction instead of rounding: a scale of 0.756 shows as 75%.
    main->zoomBox()->setEditText(QStringLiteral("%1%").arg(int(scale * 100)));
}

void Vor_ShowPageInBox(int page)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!main || !main->pageBox())
        return;
    main->pageBox()->setEditText(QString::number(page));
}

namespace {
// The macros sign-extend each 16-bit half, so a point left of or above the client area stays
// negative: a low word of 0xFFFB gives x = -5.
CPoint pointOf(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}
}

// --- the bar list view ---------------------------------------------------------------------------

CVEXASetUpView::CVEXASetUpView()
{
    // No table is needed yet: the handlers hold only the view pointer and fetch the table each
    // time they run.
    registerCommands();
}

// Returns a reference to one static function, so assigning to it changes how the dialog runs for
// every view until it is assigned again.
std::function<int(CVEXATotalSetDlg&)>& CVEXASetUpView::summaryDialogRunner()
{
    static std::function<int(CVEXATotalSetDlg&)> run = [](CVEXATotalSetDlg& dlg) { return dlg.DoModal(); };
    return run;
}

std::function<int(CVEXAEDITNumDlg&)>& CVEXASetUpView::numberDialogRunner()
{
    static std::function<int(CVEXAEDITNumDlg&)> run = [](CVEXAEDITNumDlg& dlg) { return dlg.DoModal(); };
    return run;
}

std::function<bool()>& CVEXASetUpView::shiftHeld()
{
    static std::function<bool()> held = [] {
        // Asks for the keys held at this moment, not those recorded with the last event Qt
        // delivered, which may be older when the command comes from a menu.
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    };
    return held;
}

// Null when the view has no document or one of another class, so callers test the result.
CVEXASetUpDoc* CVEXASetUpView::setUpDoc() const
{
    return dynamic_cast<CVEXASetUpDoc*>(GetDocument());
}

// Null without a table, or when the current row holds no line of the bar list's own type. The line
// commands below rely on this as their first guard.
CVor_SetupTableLine* CVEXASetUpView::currentLine() const
{
    CVor_SetupTable* t = setupTable();
    return t ? dynamic_cast<CVor_SetupTableLine*>(t->getLine(t->getCurRow())) : nullptr;
}

// Reached from the WM_USER + 43 message in WindowProc; does nothing without a bar list document.
void CVEXASetUpView::autoSave()
{
    if (CVEXASetUpDoc* doc = setUpDoc())
        doc->autoSave();
}

// Last step of the commands that change a line or the cover directly. The edit is committed to the
// table first, then the document is flagged, and the repaint comes last so that it shows the
// committed state.
void CVEXASetUpView::contentChanged()
{
    if (CVor_SetupTable* t = setupTable())
        t->commitEdit();
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    repaint();
}

void CVEXASetUpView::registerCommands()
{
    // Wraps a table operation as a command handler. The function and the paint flag are captured
    // by copy, since the handler outlives this call. Without a table the command does nothing.
    auto onTable = [this](std::function<void(CVor_SetupTable*)> f, bool paint = true) {
        return [this, f, paint] {
            if (CVor_SetupTable* t = setupTable()) {
                {
                    // One command, one edit of the list: the step's commits gather into one.
                    CVor_TableBase::EditBatch batch(*t);
                    // The batch ends with the inner block, so its gathered commits are finished
                    // before isModified() is read below. Moving that test inside the block would
                    // read the flag too early.
                    f(t);
                }
                if (t->isModified())
                    if (CDocument* doc = GetDocument())
                        doc->SetModifiedFlag(TRUE);
                if (paint)
                    repaint();
            }
        };
    };
    ON_COMMAND(32806, [this] { insertSteelLine(); });
    ON_COMMAND(32808, [this] { insertTextLine(); });
    ON_COMMAND(32807, [this] { insertUnitLine(); });
    ON_COMMAND(32805, [this] { insertImageLine(); });
    ON_COMMAND(32915, [this] { insertElementLine(); });
    ON_COMMAND(32858, [this] { OnInsertRow(1, 0); });
    ON_COMMAND(ID_PASTE_GRAPHIC, [this] { OnPasteGraphic(); });
    ON_UPDATE_COMMAND_UI(ID_PASTE_GRAPHIC, [this](CCmdUI* ui) { ui->Enable(OnUpdatePasteGraphic()); });
    ON_COMMAND(32809, [this] { insertClipBoard(); });
    // The update rules run without a table as well, so the pointer is tested before it is asked.
    ON_UPDATE_COMMAND_UI(32809, [this](CCmdUI* ui) { ui->Enable(m_table && m_table->canPaste()); });
    ON_COMMAND(32816, [this] { OnSummaryOptions(); });
    ON_COMMAND(32815, [this] { checkTable(); });
    ON_COMMAND(32812, [this] { NumSteelAll(); });
    ON_COMMAND(32813, [this] { NumSteelAllNoSame(); });
    ON_COMMAND(32814, [this] { NumSteelOfNoNum(); });
    ON_COMMAND(32883, [this] { NumEleSteel(); });
    ON_COMMAND(32882, [this] { NumEleSteelGui(); });
    ON_COMMAND(32979, [this] { ClearNum(); });
    ON_COMMAND(32799, [this] { OnToggleAutoLength(); });
    ON_COMMAND(32800, [this] { OnClearStart(); });
    ON_COMMAND(32901, [this] { OnUnitFlag(32901); });
    ON_COMMAND(32902, [this] { OnUnitFlag(32902); });
    // Shift turns the argument from 0 to 1, which makes this command do the same as 32975. The key
    // is read when the command runs, not when it is registered.
    ON_COMMAND(32974, onTable([](CVor_SetupTable* t) { t->calSellineSteelGenshu(shiftHeld()() ? 1 : 0); }));
    ON_COMMAND(32975, onTable([](CVor_SetupTable* t) { t->calSellineSteelGenshu(1); }));
    ON_COMMAND(33786, onTable([](CVor_SetupTable* t) { t->calSelectLineSteelZhuGujin(); }));
    ON_COMMAND(33788, onTable([](CVor_SetupTable* t) { t->calSelectLineSteelWallZhuGujin(); }));
    ON_COMMAND(33784, onTable([](CVor_SetupTable* t) { t->calSellineSteelJieTouMaogu(); }));
    // OK changes the design parameters, which the lengths of the bars follow: a change of the list.
    ON_COMMAND(33785, onTable([](CVor_SetupTable* t) {
                   // Copies text, formula and value of each variable, so the snapshot taken before
                   // the dialog cannot follow the edits made in it.
                   const auto values = [t] {
                       std::vector<std::tuple<CString, CString, double>> out;
                       for (const CVor_Variable* v : t->getExVars())
                           out.emplace_back(v->m_text, v->m_formula, v->m_value);
                       return out;
                   };
                   const auto before = values();
                   // Cancel skips the comparison, and OK with nothing altered commits nothing, so
                   // neither adds an edit to the list. The values are compared exactly: any
                   // difference in a double counts as a change.
                   if (t->editExVar() == IDOK && values() != before)
                       t->commitEdit();
               }));
    ON_COMMAND(33777, onTable([](CVor_SetupTable* t) { t->CopyEleRow(); }));
    ON_COMMAND(33778, onTable([](CVor_SetupTable* t) { t->CutEleRow(); }));
    ON_COMMAND(33779, onTable([](CVor_SetupTable* t) { t->DeleteEleRow(); }));
    ON_COMMAND(32859, onTable([](CVor_SetupTable* t) { t->MergeRemark(); }));
    ON_COMMAND(32860, onTable([](CVor_SetupTable* t) { t->unMergeRemark(); }));
    ON_COMMAND(33782, onTable([](CVor_SetupTable* t) { t->repairMidConnect(); }));
    ON_COMMAND(32908, [this] { EditMidConnect(); });
    ON_COMMAND(32885, [this] { importFrom(); });
    ON_COMMAND(33791, [this] { OnTagCount(); });
    ON_COMMAND(32786, [this] { OnResetCover(); });
    ON_COMMAND(32787, [this] { OnExportCover(); });
    ON_COMMAND(32788, [this] { OnImportCover(); });

    // Enabling of the main frame's page and zoom commands while this view is active.
    auto enable = [](bool on) { return [on](CCmdUI* ui) { ui->Enable(on ? TRUE : FALSE); }; };
    // These ids stay enabled whatever the table's state, even with no table; their handlers do
    // their own checks.
    for (UINT id : {33771u, 33772u, 33776u, 33774u, 33033u, 32797u, 32805u, 32806u, 32807u, 32808u, 32812u, 32815u,
                    32816u, 33785u})
        ON_UPDATE_COMMAND_UI(id, enable(true));
    // On the page shown (a table not laid out yet shows its first page).
    auto pageRule = [this](std::function<bool(int, int, CVor_TableBase*)> rule) {
        // The table is tested before the rule is called, so a rule may use its table pointer
        // freely. Without a table the command is greyed.
        return [this, rule](CCmdUI* ui) {
            ui->Enable(m_table && rule(Vor_ShownPage(m_table->getCurPage(), m_table->getPages()), m_table->getPages(),
                                       m_table)
                           ? TRUE
                           : FALSE);
        };
    };
    ON_UPDATE_COMMAND_UI(32798, pageRule([](int, int pages, CVor_TableBase*) { return pages >= 2; }));
    // On page 2 of 3 both forward commands are enabled; on page 3 of 3 they are greyed.
    ON_UPDATE_COMMAND_UI(32794, pageRule([](int cur, int pages, CVor_TableBase*) { return cur < pages; }));
    ON_UPDATE_COMMAND_UI(32796, pageRule([](int cur, int pages, CVor_TableBase*) { return cur < pages; }));
    ON_UPDATE_COMMAND_UI(32795, pageRule([](int cur, int, CVor_TableBase*) { return cur >= 2; }));
    // The second half decides only for page 1: there the command is enabled just when
    // haveFengmian() holds. From page 2 on it is always enabled.
    ON_UPDATE_COMMAND_UI(32793, pageRule([](int cur, int, CVor_TableBase* t) {
                             return cur >= 2 || (cur >= 1 && t->haveFengmian());
                         }));
}

// Takes a fresh snapshot of the table for each menu. Fields for a bar or a unit are filled only
// when the current line is of that kind; otherwise they keep the defaults of the state structure.
CVor_MenuEntries CVEXASetUpView::contextMenu()
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return {};
    CVor_SetupMenuState s;
    s.curPage = t->getCurPage();
    s.pages = t->getPages();
    s.curCol = t->getCurCol();
    if (CVor_SetupTableLine* line = currentLine()) {
        s.lineKind = int(line->getType());
        // steel() is asked only after isSteelLine(), and ex() below only after isUnitLine(); the
        // other handlers keep the same rule.
        if (line->isSteelLine())
            s.autoLength = line->steel().isAutoLength() != 0;
        if (line->isUnitLine()) {
            s.mergeUnit = line->ex().mergeUnitNames != 0;
            s.sameInUnits = line->ex().sameBarsInUnits != 0;
        }
    }
    // Row 0 does not count as a selected row.
    s.rowSelected = t->getSelectRow() > 0;
    s.canPaste = t->canPaste() != 0;
    s.canPasteGraphic = t->canPasteGraphic() != 0;
    s.canUndo = t->CanUndo() != 0;
    s.canRedo = t->CanRedo() != 0;
    s.contiguous = t->isContinueSelect() != 0;
    return Vor_SetupViewMenu(s);
}

void CVEXASetUpView::OnContextMenu(CPoint client)
{
    if (!m_table)
        return;
    runContextMenu(this, contextMenu(), client);
}

LRESULT CVEXASetUpView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RBUTTONUP: {
        const CPoint point = pointOf(lParam);
        OnContextMenu(point);
        // Leaves the switch instead of returning, so the base class still gets the button release
        // once the menu has closed.
        break;
    }
    case WM_KEYDOWN:
        // F2 is used up here and never reaches the base class; other keys do.
        if (wParam == VK_F2) {
            OnSummaryOptions();
            return 0;
        }
        break;
    // The zoom and page messages are answered with 0 even without a table; the boxes then keep
    // their text.
    case WM_USER + 5:
        if (m_table)
            Vor_ShowZoomInBox(m_table->getScale());
        return 0;
    case WM_USER + 17:
        if (m_table)
            Vor_ShowPageInBox(Vor_ShownPage(m_table->getCurPage(), m_table->getPages()));
        return 0;
    case WM_USER + 43: autoSave(); return 0;
    default: break;
    }
    return CVEXAPaintedView<CVor_SetupView2>::WindowProc(message, wParam, lParam);
}

// The dialog object lives until OnAmount() has read the answers from it. Anything but IDOK leaves
// the list as it was.
void CVEXASetUpView::OnSummaryOptions()
{
    CVEXATotalSetDlg dlg(widget());
    if (summaryDialogRunner()(dlg) == IDOK)
        OnAmount(dlg);
}

void CVEXASetUpView::OnToggleAutoLength()
{
    CVor_SetupTableLine* line = currentLine();
    if (!line || !line->isSteelLine())
        return;
    // Writes 0 or 1 whatever nonzero value was set before.
    line->steel().setAutoLength(line->steel().isAutoLength() ? 0 : 1);
    contentChanged();
}

void CVEXASetUpView::OnClearStart()
{
    CVor_SetupTableLine* line = currentLine();
    if (!line || !line->isSteelLine())
        return;
    // The null record id detaches the line from the record its start referred to; the line itself
    // stays.
    line->steel().m_startRef.setRecordId(CSteelRecordId::Null());
    contentChanged();
}

void CVEXASetUpView::OnUnitFlag(UINT id)
{
    CVor_SetupTableLine* line = currentLine();
    if (!line || !line->isUnitLine())
        return;
    // Id 32901 selects mergeUnitNames and any other id selects sameBarsInUnits. The reference lets
    // one toggle serve both flags.
    int& flag = id == 32901 ? line->ex().mergeUnitNames : line->ex().sameBarsInUnits;
    flag = flag ? 0 : 1;
    contentChanged();
}

void CVEXASetUpView::OnTagCount()
{
    CVor_SetupTableLine* line = currentLine();
    if (!line || !line->isSteelLine())
        return;
    CVEXAEDITNumDlg dlg(widget());
    dlg.m_strPrompt = "输入此钢筋需要生成的料牌数量";
    // The box opens with the line's present count, so OK without typing stores the same number
    // again, and contentChanged() still runs.
    dlg.m_nValue = int(line->steel().getLiaopaiNum());
    if (numberDialogRunner()(dlg) != IDOK)
        return;
    line->steel().setLiaopaiNum(unsigned(dlg.m_nValue));
    contentChanged();
}

void CVEXASetUpView::OnResetCover()
{
    if (!m_table)
        return;
    m_table->resetTableCover();
    contentChanged();
}

namespace {
// A path with a '.' after its first character.
bool hasExtension(const CString& path)
{
    // The search starts at index 1, so an empty path and ".fmt" are refused, while "a.fmt" finds
    // its dot at index 1 and passes.
    return path.GetLength() > 1 && path.Find('.', 1) >= 1;
}
// Description and pattern are separated by a bar, and the double bar ends the list, as MFC file
// dialogs expect.
const char* const kCoverFilter = "表格封面模板(*.fmt)|*.fmt||";
}

void CVEXASetUpView::OnExportCover()
{
    if (!m_table)
        return;
    const CString path = Vor_SaveFileDialog(kCoverFilter, "fmt", getCoverTemplateFolder() + "/");
    // Writing the template does not touch the list, so no modified flag is set.
    if (hasExtension(path))
        m_table->saveTableCoverToFile(path);
}

void CVEXASetUpView::OnImportCover()
{
    if (!m_table)
        return;
    const CString path = Vor_OpenFileDialog(kCoverFilter, "fmt", getCoverTemplateFolder() + "/");
    // Both flags are set only after a successful load; a refused path or a failed load leaves them
    // alone.
    if (hasExtension(path) && m_table->loadTableCoverfromFile(path)) {
        m_table->setModified(1);
        if (CDocument* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    }
}

// --- the purchase list, the cutting plan and the contents ----------------------------------------

CVor_MenuEntries CVEXASteelJinHuoView::contextMenu()
{
    return m_table ? Vor_JinHuoViewMenu(m_table->getCurPage(), m_table->getPages()) : CVor_MenuEntries();
}

LRESULT CVEXASteelJinHuoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    if (message == WM_LBUTTONDBLCLK && m_table)
        if (auto* doc = dynamic_cast<CVEXASetUpDoc*>(GetDocument())) {
            CPoint lp = pointOf(lParam);
            // The mouse point is in device units and is converted to logical ones before the hit
            // test, so scrolling and zoom are accounted for.
            DPtoLP(lp);
            // Starting at -1 makes a column that the hit test leaves unset fail the check below.
            int row = -1, col = -1;
            m_table->HitTest(lp, row, col);
            // Only a double click on a column of the field row opens the header editor. The base
            // class receives the double click afterwards in either case.
            if (row == VOR_ROW_FIELD && col >= 0)
                doc->editTiHuoHeader();
        }
    return CVEXAPaintedView<CVor_SteelJinHuoView>::WindowProc(message, wParam, lParam);
}

CVEXADuanLiaoView::CVEXADuanLiaoView()
{
    // The table is only a condition here: the document does the work. The repaint runs even when
    // there is no table or no bar list document.
    ON_COMMAND(32918, [this] {
        if (m_table)
            if (auto* doc = dynamic_cast<CVEXASetUpDoc*>(GetDocument()))
                doc->doDuanLiaoTable();
        repaint();
    });
}

CVor_MenuEntries CVEXADuanLiaoView::contextMenu()
{
    return m_table ? Vor_DuanLiaoViewMenu(m_table->getCurPage(), m_table->getPages()) : CVor_MenuEntries();
}

LRESULT CVEXADuanLiaoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message goes on to the base class after the menu has closed, as in the other views.
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    return CVEXAPaintedView<CVor_TableViewBase>::WindowProc(message, wParam, lParam);
}

CVor_MenuEntries CVEXATableContentsView::contextMenu()
{
    // The contents menu depends on the page position alone, read anew for each click.
    return m_table ? Vor_ContentsViewMenu(m_table->getCurPage(), m_table->getPages()) : CVor_MenuEntries();
}

LRESULT CVEXATableContentsView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    return CVEXAPaintedView<CVor_TableViewBase>::WindowProc(message, wParam, lParam);
}
