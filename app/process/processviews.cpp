/*
 * Turns menu commands into changes of the detailed list and draws the merged sheet that is derived
 * from it. In the first view, edits go to the table and then through edited, which passes the
 * modified state to the document and repaints. The second view sends its sort commands to the
 * detailed list rather than to the sheet. Its repaint then reaches OnDraw, where refreshSheet
 * compares a key of the list's state with that of the last build and rebuilds on a difference.
 */
#include "processviews.h"

#include "process/processtable.h"

#include <stdexcept>

// --- the detailed list ---------------------------------------------------------------------------

CVEXAProcessView::CVEXAProcessView()
{
    // Wraps a table operation as a command handler. The table is looked up when the command runs,
    // not when it is bound, so the handlers can be registered before the view has a table; without
    // one the command does nothing.
    auto onList = [this](std::function<void(CVor_ProcessTable*)> f) {
        return [this, f] {
            if (CVor_ProcessTable* t = processTable()) {
                f(t);
                edited();
            }
        };
    };
    ON_COMMAND(32799, [this] { OnToggleAutoLength(); });
    ON_COMMAND(32806, onList([](CVor_ProcessTable* t) { t->InsertRow(); }));
    ON_COMMAND(32874, onList([](CVor_ProcessTable* t) { t->InsertEleRow(CString()); }));
    ON_COMMAND(32873, onList([](CVor_ProcessTable* t) { t->InsertEleTypeRow(CString()); }));
    ON_COMMAND(32872, onList([](CVor_ProcessTable* t) { t->InsertStoryRow(CString()); }));
    ON_COMMAND(32871, onList([](CVor_ProcessTable* t) { t->InsertProjectRow(CString()); }));
    ON_COMMAND(32809, onList([](CVor_ProcessTable* t) { t->InsertClip(); }));
    ON_COMMAND(32815, [this] { checkTable(); });
    ON_COMMAND(32885, [this] { importSteelFromSetUp(); });
    ON_COMMAND(32877, [this] { importSteelFromProcess(); });
    // Not wrapped in onList: exporting needs no modified flag and no repaint.
    ON_COMMAND(32897, [this] {
        if (m_table)
            m_table->exportExcel();
    });
    ON_UPDATE_COMMAND_UI(33033, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CVor_ProcessTable* CVEXAProcessView::processTable() const
{
    return dynamic_cast<CVor_ProcessTable*>(m_table);
}

void CVEXAProcessView::edited()
{
    // The document is marked only if the table reports a modification, so an insert that changed
    // nothing leaves it as it was; the repaint happens either way.
    if (m_table && m_table->isModified())
        if (CDocument* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    repaint();
}

void CVEXAProcessView::OnToggleAutoLength()
{
    CVor_ProcessTable* t = processTable();
    CVor_TableBaseLine* line = t ? t->getLine(t->getCurRow()) : nullptr;
    // Rows of other kinds, and steel rows without a bar, leave the list untouched.
    if (!line || !line->isSteelLine() || !line->getSteel())
        return;
    CVor_Armix* bar = line->getSteel();
    bar->setAutoLength(bar->isAutoLength() ? 0 : 1);
    // The cut length shown and stored changes with the flag: the list is modified and the sheet
    // made from it is out of date.
    t->noteChange();
    t->commitEdit();
    edited();
}

CVor_MenuEntries CVEXAProcessView::contextMenu()
{
    CVor_ProcessTable* t = processTable();
    // Selected rows count from 1 here, so anything lower means no selection and gives an empty
    // menu.
    if (!t || t->getSelectRow() < 1)
        return {};
    CVor_ProcessMenuState s;
    s.curPage = t->getCurPage();
    s.pages = t->getPages();
    s.curCol = t->getCurCol();
    // For a row that is not steel, both fields keep their defaults.
    if (CVor_TableBaseLine* line = t->getLine(t->getCurRow()); line && line->isSteelLine()) {
        s.steelLine = true;
        s.autoLength = line->getSteel() && line->getSteel()->isAutoLength();
    }
    s.viewCanPaste = canPaste() != 0;
    s.tableCanPaste = t->canPaste() != 0;
    s.canUndo = t->CanUndo() != 0;
    s.canRedo = t->CanRedo() != 0;
    s.contiguous = t->isContinueSelect() != 0;
    return Vor_ProcessViewMenu(s);
}

LRESULT CVEXAProcessView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RBUTTONUP:
        if (m_table) {
            // An empty menu ends the message here; after a menu was run, it still goes on to the
            // base class.
            const CVor_MenuEntries menu = contextMenu();
            if (menu.empty())
                return 0;
            runContextMenu(this, menu, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        }
        break;
    case WM_USER + 5:
        if (m_table)
            Vor_ShowZoomInBox(m_table->getScale());
        return 0;
    default: break;
    }
    return CVEXAPaintedView<CVor_ProcessTableEditView>::WindowProc(message, wParam, lParam);
}

// --- the processing sheet ------------------------------------------------------------------------

CVEXAProcessListView::CVEXAProcessListView()
{
    // Six commands, each bound as a range of one id, share a handler that tells them apart by the
    // id it receives.
    for (UINT id = 32941; id <= 32946; ++id)
        ON_COMMAND_RANGE(id, id, [this](UINT c) { OnSortCommand(c); });
}

void CVEXAProcessListView::setDetailList(CVor_ProcessTable* list)
{
    m_detail = list;
    // Forces the next refreshSheet to build, even if the new list's address and counters happen to
    // equal the stored key.
    m_hasBuilt = false;
}

CVor_ProcessListTable* CVEXAProcessListView::sheet() const
{
    return dynamic_cast<CVor_ProcessListTable*>(m_table);
}

bool CVEXAProcessListView::refreshSheet()
{
    CVor_ProcessListTable* s = sheet();
    if (!m_detail || !s || !GetDocument())
        return false;
    // The key holds both pointers besides the counters, so swapping either table also counts as a
    // change, even at equal change counts.
    Key now;
    now.list = m_detail;
    now.sheet = s;
    now.changes = m_detail->changeCount();
    now.order = m_detail->getSortOrder();
    now.flags = m_detail->getStateFlags();
    if (m_hasBuilt && now == m_built)
        return false;
    // Stored before the build, so a list rejected with invalid_argument is not tried again on each
    // paint, but only once something in the key changes.
    m_built = now;
    m_hasBuilt = true;
    ++m_rebuilds;
    try {
        m_detail->toListSheet(s);
    } catch (const std::invalid_argument&) {
        // A list without its unit columns has no sheet to show.
        s->clearnAllLineOnly();
    }
    // A sheet with no page yet opens on its first; otherwise the reader stays on the current page,
    // which is laid out again from the new lines.
    if (s->getCurPage() < 1)
        s->firstPage();
    else
        s->refreshCurPage();
    return true;
}

void CVEXAProcessListView::OnDraw(CDC* dc)
{
    // Must precede the base class's drawing, which would otherwise show the previous build.
    refreshSheet();
    CVor_ProcessTableListView::OnDraw(dc);
}

CVor_MenuEntries CVEXAProcessListView::contextMenu()
{
    if (!m_table)
        return {};
    const unsigned order = m_detail ? m_detail->getSortOrder() : 0;
    const unsigned flags = m_detail ? m_detail->getStateFlags() : 0;
    return Vor_ProcessListViewMenu(m_table->getCurPage(), m_table->getPages(), order, flags);
}

void CVEXAProcessListView::OnSortCommand(UINT command)
{
    if (CVor_ProcessTable* t = m_detail) {
        switch (command) {
        case 32941: t->sortUp(); break;
        case 32942: t->sortDown(); break;
        case 32943: t->sortNo(); break;
        default:
            t->sortDown();
            // These three commands sort down first and then flip one bit: 32944 flips 1, 32945
            // flips 2 and 32946 flips 4. With flags 5, command 32945 gives 7, and choosing it
            // again gives 5.
            t->setStateFlags(t->getStateFlags() ^ (command == 32944 ? 1u : command == 32945 ? 2u : 4u));
            break;
        }
        // The list's file keeps the order and the flags.
        if (CDocument* doc = GetDocument())
            doc->SetModifiedFlag(TRUE);
    }
    // The sheet is not touched here: the paint finds the new order or flags in the key and
    // rebuilds.
    repaint();
}

BOOL CVEXAProcessListView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Going straight to the document bypasses the handler bound in the constructor. Without a
    // document the command is reported as unhandled.
    if (nID == 32943 && !commandFromMenu()) {
        CDocument* doc = GetDocument();
        return doc && doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return CVEXAPaintedView<CVor_ProcessTableListView>::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CVEXAProcessListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CVEXAPaintedView<CVor_ProcessTableListView>::WindowProc(message, wParam, lParam);
}
