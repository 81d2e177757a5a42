/*
 * Connects the bar tag view's commands to the list behind the tags and to the tag sheet. The
 * constructor binds handlers from the layout and mode tables, a right-button release builds the
 * menu from the present settings, and a chosen command comes back through OnCmdMsg. The handlers
 * change the setting, have a bar list's document rebuild its tags where needed, and repaint. A
 * processing list, once set, takes the place of the document's bar list, and these handlers then
 * ask for no rebuild.
 */
#include "tagview.h"

#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "setupdoc.h"
#include "setuptable.h"

namespace {
bool menuOnly(UINT id)
{
    return id == 32909 || id == 32910 || id == 32911 || id == 32913;
}
}

CVEXALiaoPaiView::CVEXALiaoPaiView()
{
    // Each table row is bound as a range of one id, so a single handler receives the id and looks
    // its row up again.
    for (const CVor_TagLayout& l : Vor_TagLayouts())
        ON_COMMAND_RANGE(l.command, l.command, [this](UINT id) { OnLayout(id); });
    for (const auto& m : Vor_TagModes())
        ON_COMMAND_RANGE(m.first, m.first, [this](UINT id) { OnMode(id); });
    ON_COMMAND(32911, [this] { OnOption(32911); });
    ON_COMMAND(32913, [this] { OnOption(32913); });
    for (UINT id : {32941u, 32942u, 32954u, 32955u, 33021u})
        ON_COMMAND_RANGE(id, id, [this](UINT c) { OnOrder(c); });
}

void CVEXALiaoPaiView::setProcessList(CVor_ProcessTable* list)
{
    m_process = list;
    setTagSource(list);
}

CVor_LiaoPaiTable* CVEXALiaoPaiView::sheet() const
{
    return dynamic_cast<CVor_LiaoPaiTable*>(m_table);
}

// Null while a processing list is set, whatever the document is; the handlers tell the two kinds
// of list apart by this.
CVor_SetupTable* CVEXALiaoPaiView::barList() const
{
    if (m_process)
        return nullptr;
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(GetDocument());
    return doc ? doc->setupTable : nullptr;
}

void CVEXALiaoPaiView::rebuildBarListTags()
{
    if (auto* doc = dynamic_cast<CVEXASetUpDoc*>(GetDocument()))
        doc->doLiaoPaiTable();
}

void CVEXALiaoPaiView::settingChanged()
{
    // The list's file keeps the layout and the mode, so a change is a change of the document.
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
}

CVor_MenuEntries CVEXALiaoPaiView::contextMenu()
{
    CVor_LiaoPaiTable* s = sheet();
    if (!s)
        return {};
    CVor_TagMenuState st;
    st.curPage = s->getCurPage();
    st.pages = s->getPages();
    st.layout = s->getLiaoPaiDerect();
    st.diaOrder = s->getRules().m_sortDN;
    st.lenOrder = s->getRules().m_sortLen;
    if (m_process) {
        st.mode = m_process->getLiaopaiType();
        // Merge and split are not read from a processing list: both are passed as true, and
        // OnOption changes neither there.
        st.merge = st.split = true;
    } else if (CVor_SetupTable* t = barList()) {
        st.mode = t->getLiaopaiType();
        st.merge = t->getLiaoPaiGuibing() != 0;
        st.split = t->getLiaoPaiEleChaifen() != 0;
    }
    return Vor_TagViewMenu(st);
}

void CVEXALiaoPaiView::OnLayout(UINT command)
{
    CVor_LiaoPaiTable* s = sheet();
    if (!s)
        return;
    for (const CVor_TagLayout& l : Vor_TagLayouts()) {
        if (l.command != command)
            continue;
        if (m_process) {
            m_process->setLiaoPaiDirect(l.code);
        } else if (CVor_SetupTable* t = barList()) {
            t->setLiaoPaiDirect(l.code);
            rebuildBarListTags();
        }
        // Codes above 1 go to the list alone: with code 2 the sheet keeps its direction but still
        // takes the row's perPage.
        if (l.code <= 1)
            s->setLiaoPaiDerect(l.code);
        s->setRowNum(l.perPage);
        settingChanged();
    }
    repaint();
}

void CVEXALiaoPaiView::OnMode(UINT command)
{
    for (const auto& [id, mode] : Vor_TagModes()) {
        if (id != command)
            continue;
        if (m_process) {
            m_process->setLiaoPaiType(mode);
        } else if (CVor_SetupTable* t = barList()) {
            t->setLiaoPaiType(mode);
            rebuildBarListTags();
        }
        settingChanged();
    }
    repaint();
}

void CVEXALiaoPaiView::OnOption(UINT command)
{
    if (CVor_SetupTable* t = barList()) {
        // A nonzero option becomes 0 and 0 becomes 1. The else branch serves 32913, the other id
        // bound to this handler.
        if (command == 32911)
            t->setLiaoPaiGuibing(t->getLiaoPaiGuibing() ? 0 : 1);
        else
            t->setLiaoPaiEleChaifen(t->getLiaoPaiEleChaifen() ? 0 : 1);
        rebuildBarListTags();
    }
    repaint();
}

void CVEXALiaoPaiView::OnOrder(UINT command)
{
    CVor_LiaoPaiTable* s = sheet();
    // A processing list generates its tags in list order: the order entries change nothing there.
    if (s && barList()) {
        switch (command) {
        case 32941: s->sortUp(); break;
        case 32942: s->sortDown(); break;
        case 32954: s->sortLong(); break;
        case 32955: s->sortShot(); break;
        default: s->sortNone(); break;
        }
        // 33021 has the document generate the tags again, while the four sorts reorder the tags
        // already in the sheet.
        if (command == 33021) {
            rebuildBarListTags();
        } else {
            s->sortSteel();
            s->refreshCurPage();
        }
        settingChanged();
    }
    repaint();
}

BOOL CVEXALiaoPaiView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A menu-only id from elsewhere skips the view's own handlers; without a document it counts as
    // not handled.
    if (menuOnly(nID) && !commandFromMenu()) {
        CDocument* doc = GetDocument();
        return doc && doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return CVEXAPaintedView<CVor_LiaoPaiView>::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CVEXALiaoPaiView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class gets the message too, whether or not a menu was run.
    if (message == WM_RBUTTONUP && m_table)
        runContextMenu(this, contextMenu(), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return CVEXAPaintedView<CVor_LiaoPaiView>::WindowProc(message, wParam, lParam);
}
