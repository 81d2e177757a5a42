/*
 * Turns menu commands and right clicks on four kinds of list view into calls on the tables behind
 * them. The detail view edits its own table and then flags the document through edited(). The
 * summary, joint summary and sorted views ask host() afresh at each command or menu for the main
 * table, since the sort rules live there and not in the sheet on show. Their commands change those
 * rules first, then re-sort or rebuild where needed, report the change through rulesChanged() and
 * finally repaint. Context menus are built from a snapshot of the table's state, and the right
 * click then still travels on to the base window procedure.
 */
#include "quantityviews.h"

#include "derived/sorttabrix.h"
#include "export/exportcommon.h"
#include "folders.h"
#include "prompts.h"
#include "quantity/sltable.h"
#include "safesave.h"
#include "setupdoc.h"
#include "setuptable.h"

#include <QDateTime>

namespace {
// The macros sign-extend each 16-bit half, so a point left of or above the client area stays
// negative; LOWORD and HIWORD would turn -5 into 65531.
CPoint pointOf(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// The table of the tab that is showing goes to a workbook.
void exportShownTable(CVor_TableViewBase* view)
{
    if (CVor_TableBase* t = view->getTable())
        t->exportExcel();
}

// The main table's rules are stored with the list: changing them changes the document.
// The order is stored with the list: a change of it moves the list's revision (without an undo
// step), so that the summaries, which it orders, are built again.
void rulesChanged(CView* view, CVor_TableBase* list)
{
    // List and document are tested separately, because a view can outlive its document and then
    // holds a null one; the list's revision still moves in that case.
    if (list)
        list->markStoredChange();
    if (CDocument* doc = view->GetDocument())
        doc->SetModifiedFlag(TRUE);
}
}

// --- the quantity detail table -------------------------------------------------------------------

CVEXASLView::CVEXASLView()
{
    // Wraps a table operation as a command handler. The operation is captured by value because the
    // handler outlives this constructor, and the table is looked up when the command runs, so a
    // table set or removed later is respected. Without a quantity table nothing happens, not even
    // a repaint.
    auto onList = [this](std::function<void(CVor_SLTable*)> f) {
        return [this, f] {
            if (CVor_SLTable* t = slTable()) {
                f(t);
                edited();
            }
        };
    };
    // Registered without onList because it has to check the current line first and calls edited()
    // itself, after committing the change.
    ON_COMMAND(32799, [this] { OnToggleAutoLength(); });
    ON_COMMAND(32806, onList([](CVor_SLTable* t) { t->InsertRow(); }));
    ON_COMMAND(32874, onList([](CVor_SLTable* t) { t->InsertEleRow(CString()); }));
    ON_COMMAND(32873, onList([](CVor_SLTable* t) { t->InsertEleTypeRow(CString()); }));
    ON_COMMAND(32809, onList([](CVor_SLTable* t) { t->InsertClip(); }));
    ON_COMMAND(32880, onList([](CVor_SLTable* t) { t->numSteel(1, 0); }));
    ON_COMMAND(32881, onList([](CVor_SLTable* t) { t->numSteel(1, 1); }));
    // The ids do not run in step with the arguments here: 32883 passes (0, 0) and 32882 passes (0,
    // 1), the reverse of the ascending pair 32880 and 32881 above.
    ON_COMMAND(32883, onList([](CVor_SLTable* t) { t->numSteel(0, 0); }));
    ON_COMMAND(32882, onList([](CVor_SLTable* t) { t->numSteel(0, 1); }));
    ON_COMMAND(32979, onList([](CVor_SLTable* t) { t->clearNum(); }));
    ON_COMMAND(32885, [this] { importSteelFromSetUp(); });
    ON_COMMAND(32877, [this] { importSteelFromSL(); });
    // Export works on whatever table the view holds and skips edited(), so it neither flags the
    // document nor repaints.
    ON_COMMAND(32897, [this] {
        if (m_table)
            m_table->exportExcel();
    });
    ON_COMMAND(32815, [this] { checkTable(); });
}

CString CVEXASLView::reportPath()
{
    // The name is fixed, so a later report takes the place of the earlier one.
    return Vor_UserDataPath() + "/钢筋用量表检查报告.html";
}

// The page is put together in one string: head first, then whatever CheckData() appends, then the
// closing tags. A result of 1 means the list passed; the string is then dropped and no file is
// touched.
void CVEXASLView::checkTable()
{
    CVor_SLTable* table = slTable();
    if (!table)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    CString html;
    // The string is later written byte for byte, so the charset named in the META tag has to match
    // the encoding of these literals and of the text CheckData() adds.
    html.Format("<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\n"
                "<TITLE>钢筋用量表数据检查</TITLE>\n</HEAD>\n<BODY>\n"
                "<P align=center><B><FONT size=8 color=blue>检查报告</FONT></B></P>\n"
                "<P><B><I><FONT size=2 color=#0033FF>检查时间：%d-%d-%d %d:%d</FONT></I></B></P>\n",
                now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute());
    if (table->CheckData(html) == 1) {
        AfxMessageBox("表单检查通过！", MB_ICONINFORMATION);
        return;
    }
    html += "\n</BODY>\n</HTML>";
    const CString path = reportPath();
    Vor_CreateDirectory(Vor_UserDataPath());
    CString error;
    // A failed write shows the path and the reason and returns before the report is opened, so
    // that a report from an earlier check is not taken for the new one.
    if (!Vor_SafeSave(path, [&](CFile& f) { f.Write(html.GetString(), UINT(html.GetLength())); }, &error)) {
        CString message;
        message.Format("无法写入检查报告：%s\n%s", path.GetString(), error.GetString());
        AfxMessageBox(message, MB_ICONERROR);
        return;
    }
    Vor_OpenExportedFile(path);
}

// Null both when the view has no table and when the table is of another kind, so callers test the
// result before use.
CVor_SLTable* CVEXASLView::slTable() const
{
    return dynamic_cast<CVor_SLTable*>(m_table);
}

// Called after a command has run. The document is flagged when the table itself reports a change,
// so an operation that did nothing leaves a clean document clean; the repaint happens either way.
void CVEXASLView::edited()
{
    if (m_table && m_table->isModified())
        if (CDocument* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    repaint();
}

void CVEXASLView::OnToggleAutoLength()
{
    // The null cases are folded into one test: no table gives a null line, and a line that is not
    // a steel line or carries no bar ends the command too.
    CVor_SLTable* t = slTable();
    CVor_TableBaseLine* line = t ? t->getLine(t->getCurRow()) : nullptr;
    if (!line || !line->isSteelLine() || !line->getSteel())
        return;
    CVor_Armix* bar = line->getSteel();
    bar->setAutoLength(bar->isAutoLength() ? 0 : 1);
    // The commit comes before edited(), which reads the table's modified flag and must see the
    // state after the change.
    t->commitEdit();
    edited();
}

// Copies the table's state into a plain structure from which Vor_SLViewMenu() decides the entries.
// With no quantity table the menu is empty.
CVor_MenuEntries CVEXASLView::contextMenu()
{
    CVor_SLTable* t = slTable();
    if (!t)
        return {};
    CVor_SLMenuState s;
    s.curPage = t->getCurPage();
    s.pages = t->getPages();
    s.curCol = t->getCurCol();
    // On any other kind of line steelLine and autoLength keep their initial values.
    if (CVor_TableBaseLine* line = t->getLine(t->getCurRow()); line && line->isSteelLine()) {
        s.steelLine = true;
        s.autoLength = line->getSteel() && line->getSteel()->isAutoLength();
    }
    // Rows count as selected from 1 upwards; 0 or a negative number means that no row is selected.
    s.rowSelected = t->getSelectRow() >= 1;
    s.viewCanPaste = canPaste() != 0;
    s.tableCanPaste = t->canPaste() != 0;
    s.canUndo = t->CanUndo() != 0;
    s.canRedo = t->CanRedo() != 0;
    s.contiguous = t->isContinueSelect() != 0;
    s.mergeSpecs = t->getSortRules().m_guibing != 0;
    return Vor_SLViewMenu(s);
}

LRESULT CVEXASLView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RBUTTONUP:
        if (m_table)
            runContextMenu(this, contextMenu(), pointOf(lParam));
        break;
    // Answered here with 0 and not passed to the base class, even when there is no table, unlike
    // the right click above, which goes on to it.
    case WM_USER + 5:
        if (m_table)
            Vor_ShowZoomInBox(m_table->getScale());
        return 0;
    default: break;
    }
    return CVEXAPaintedView<CVor_SLTableView>::WindowProc(message, wParam, lParam);
}

// --- the summary ---------------------------------------------------------------------------------

CVEXASLSummaryView::CVEXASLSummaryView()
{
    // A range with equal ends is used for each id because a range handler receives the id, so one
    // OnCommand() can serve them all.
    for (UINT id : {32941u, 32942u, 33018u, 33020u})
        ON_COMMAND_RANGE(id, id, [this](UINT c) { OnCommand(c); });
    // The summaries of chosen members or keywords are the bar list's.
    for (UINT id : {33018u, 33020u})
        ON_UPDATE_COMMAND_UI(id, [this](CCmdUI* ui) { ui->Enable(host().kind == CVEXASheetHost::BarList); });
}

// The constructor leaves 32897 unregistered, so this has to be called for a view that should
// export. The table is fetched when the command arrives, which means that the one then showing is
// exported.
void CVEXASLSummaryView::exportsItself()
{
    ON_COMMAND(32897, [this] { exportShownTable(this); });
}

void CVEXASLSummaryJTView::exportsItself()
{
    ON_COMMAND(32897, [this] { exportShownTable(this); });
}

void CVEXASortTableView::exportsItself()
{
    ON_COMMAND(32897, [this] { exportShownTable(this); });
}

CVor_MenuEntries CVEXASLSummaryView::contextMenu()
{
    if (!m_table)
        return {};
    const CVEXASheetHost h = host();
    // The order marked in the menu is the main table's, as the summary follows it; 0 stands in
    // when there is no host or no main table.
    const unsigned d = h.kind != CVEXASheetHost::None && h.mainTable ? h.mainTable->getSortOrder() : 0;
    return Vor_SLSummaryMenu(m_table->getCurPage(), m_table->getPages(), d);
}

// Sort commands change the main table and move its revision but do not rebuild the summary here.
// The two picking commands fill the summary directly from the bars chosen.
void CVEXASLSummaryView::OnCommand(UINT command)
{
    const CVEXASheetHost h = host();
    if (h.kind != CVEXASheetHost::None && h.mainTable) {
        // Stays null for a quantity list, which makes both picking commands do nothing there even
        // if one arrives while its menu entry is disabled.
        auto* barList = h.kind == CVEXASheetHost::BarList ? dynamic_cast<CVor_SetupTable*>(h.mainTable) : nullptr;
        auto* summary = dynamic_cast<CVor_SLSumaryTable*>(m_table);
        switch (command) {
        case 32941:
            h.mainTable->sortUp();
            rulesChanged(this, h.mainTable);
            break;
        case 32942:
            h.mainTable->sortDown();
            rulesChanged(this, h.mainTable);
            break;
        case 33018:
            // The selection must succeed before the summary is touched; when it returns false the
            // present summary stays. Mode 1 goes with picked members, mode 6 with keywords, and
            // the sorted view uses the same two numbers.
            if (barList && summary && barList->selectEleHuizong()) {
                barList->SummarySTeel(summary, 1);
                // The summary of the picked members is not the tab's own: the tab builds its
                // summary again when next chosen.
                if (h.barListDoc)
                    h.barListDoc->forgetSheets();
            }
            break;
        case 33020:
            if (barList && summary && barList->selectKeyWordHuizong()) {
                barList->SummarySTeel(summary, 6);
                if (h.barListDoc)
                    h.barListDoc->forgetSheets();
            }
            break;
        default: break;
        }
    }
    repaint();
}

LRESULT CVEXASLSummaryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    return CVEXAPaintedView<CVor_TableViewBase>::WindowProc(message, wParam, lParam);
}

// --- the joint summary ---------------------------------------------------------------------------

CVor_MenuEntries CVEXASLSummaryJTView::contextMenu()
{
    if (!m_table)
        return {};
    // The last argument is true for a quantity list and false for a bar list or a view without a
    // host.
    return Vor_SLJointMenu(m_table->getCurPage(), m_table->getPages(), host().kind == CVEXASheetHost::Quantity);
}

LRESULT CVEXASLSummaryJTView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    return CVEXAPaintedView<CVor_TableViewBase>::WindowProc(message, wParam, lParam);
}

// --- the sorted list -----------------------------------------------------------------------------

CVEXASortTableView::CVEXASortTableView()
{
    // An id added here needs its own case in OnCommand(): the default branch skips the sort, but
    // the code after the switch would still report the main table's rules as changed.
    for (UINT id : {32941u, 32942u, 32954u, 32955u, 32961u, 32964u, 33024u, 33013u, 33014u, 33015u, 33016u, 33017u,
                    33019u})
        ON_COMMAND_RANGE(id, id, [this](UINT c) { OnCommand(c); });
    // The sorted lists of chosen members or keywords are the bar list's.
    for (UINT id : {33017u, 33019u})
        ON_UPDATE_COMMAND_UI(id, [this](CCmdUI* ui) { ui->Enable(host().kind == CVEXASheetHost::BarList); });
}

CVor_MenuEntries CVEXASortTableView::contextMenu()
{
    auto* sorted = dynamic_cast<CVor_SortTabrix*>(m_table);
    if (!sorted)
        return {};
    const CVEXASheetHost h = host();
    CVor_SortMenuState s;
    s.curPage = sorted->getCurPage();
    s.pages = sorted->getPages();
    // Merging, grade, kind and zero-count marks come from the sorted list's own rules, while the
    // diameter and length orders below come from the main table, or are 0 when none is known.
    const CVor_SortRules& r = sorted->m_rules;
    s.merge = r.m_guibing != 0;
    s.guibingShow = r.m_guibingShow;
    s.gradeMask = r.m_sortGrade;
    s.kindMask = r.m_state;
    s.zheShu = r.m_sortZheShu != 0;
    s.showZero = r.m_showZeroNum != 0;
    const bool known = h.kind != CVEXASheetHost::None && h.mainTable;
    s.diaOrder = known ? h.mainTable->getSortOrder() : 0;
    s.lenOrder = known ? h.mainTable->getSortOrderLen() : 0;
    return Vor_SortViewMenu(s);
}

// Each case changes rules and sets two flags; the shared tail then sorts, refreshes the page,
// reports the change and repaints, in that order. For 33015 on a bar list: guibingShow2 on the
// main table, SortSteel(sorted, 0), sortSteel(), refreshCurPage(), rulesChanged(), repaint().
void CVEXASortTableView::OnCommand(UINT command)
{
    const CVEXASheetHost h = host();
    CVor_TableBase* main = h.mainTable;
    // The host's sorted list has priority; the table on show is used when the host gives none.
    CVor_SortTabrix* sorted = h.sortList ? h.sortList : dynamic_cast<CVor_SortTabrix*>(m_table);
    if (h.kind == CVEXASheetHost::None || !main || !sorted) {
        repaint();
        return;
    }
    const bool barList = h.kind == CVEXASheetHost::BarList;
    auto* setup = barList ? dynamic_cast<CVor_SetupTable*>(main) : nullptr;
    bool refresh = false;
    bool resort = true;
    // Applies one rule change to the main table and the sorted list, so that the two sets of rules
    // stay in step.
    auto both = [&](void (CVor_TableBase::*op)()) {
        (main->*op)();
        (sorted->*op)();
    };
    switch (command) {
    case 32941: both(&CVor_TableBase::sortUp); refresh = true; break;
    case 32942: both(&CVor_TableBase::sortDown); refresh = barList; break;
    case 32954: both(&CVor_TableBase::sortLong); refresh = true; break;
    case 32955: both(&CVor_TableBase::sortShot); refresh = barList; break;
    case 32961:
        // For a bar list the rule is set on the main table and the sorted list is then
        // regenerated, so the sort in the tail is left out. The callback is tested because calling
        // an empty std::function throws.
        if (barList) {
            main->sortLenNone();
            if (h.regenerateSortList)
                h.regenerateSortList();
            resort = false;
            refresh = true;
        } else {
            both(&CVor_TableBase::sortLenNone);
        }
        break;
    case 32964: both(&CVor_TableBase::showZeroNum); break;
    case 33024: sorted->sortZheshu(); refresh = barList; break;
    case 33013: both(&CVor_TableBase::guibingShow0); refresh = true; break;
    case 33014:
    case 33015:
    case 33016: {
        void (CVor_TableBase::*op)() = command == 33014   ? &CVor_TableBase::guibingShow1
                                       : command == 33015 ? &CVor_TableBase::guibingShow2
                                                          : &CVor_TableBase::guibingShow3;
        // With a bar list the rule goes to the main table alone and the sorted list is filled
        // again from it; with a quantity list both tables take the rule and the existing bars are
        // sorted again.
        if (setup) {
            (main->*op)();
            setup->SortSteel(sorted, 0);
        } else {
            both(op);
        }
        refresh = true;
        break;
    }
    case 33017:
    case 33019:
        // Sorting is switched off until a selection has succeeded, so a cancelled one ends in
        // nothing but a repaint.
        resort = false;
        if (setup && (command == 33017 ? setup->selectEleHuizong() : setup->selectKeyWordHuizong())) {
            setup->SortSteel(sorted, command == 33017 ? 1 : 6);
            resort = refresh = true;
        }
        break;
    default: resort = false; break;
    }
    if (resort)
        sorted->sortSteel();
    if (refresh)
        sorted->refreshCurPage();
    // These three commands leave the main table's rules alone: two pick bars and 33024 acts on the
    // sorted list, so they must not mark the document as changed.
    if (command != 33017 && command != 33019 && command != 33024)
        rulesChanged(this, main);
    repaint();
}

LRESULT CVEXASortTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), pointOf(lParam));
    return CVEXAPaintedView<CVor_TableViewBase>::WindowProc(message, wParam, lParam);
}
