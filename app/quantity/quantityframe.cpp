/*
 * Connects a quantity list's document to its four tabs and its sort commands. Choosing a tab
 * brings the data behind it up to date before the view is paged, focused and repainted: the
 * summaries go through the document's refreshSheet, the sorted list through a rebuild that is
 * skipped unless the quantity table says it is due. Sort commands first write the rules held by
 * the quantity table and then rebuild, because the build starts from that same table. View and
 * frame reach the document through slDoc, which gives null for another document type; the sort
 * handlers then do nothing.
 */
#include "quantityframe.h"

#include "derived/sorttabrix.h"
#include "prompts.h"
#include "quantity/sltable.h"
#include "quantitydoc.h"
#include "quantityviews.h"
#include "slview.h"
#include "sortsetdlg.h"
#include "tableview.h"

const char16_t* const CVEXA_SLMainView::kCaptions[TabCount] = {u"钢筋用量明细表", u"钢筋用量汇总表", u"钢筋连接类型汇总表",
                                                               u"钢筋规格排序表"};

namespace {
constexpr UINT ID_SORT_GRADE1 = 32947, ID_SORT_GRADE2 = 32948, ID_SORT_GRADE3 = 32949, ID_SORT_GRADE4 = 32950,
               ID_SORT_GRADEL = 32959, ID_SORT_GRADEN = 32960;
// The ids do not follow the bit order: bindCommands pairs 32956 with 1, 32958 with 2 and 32957
// with 4, so a bit cannot be worked out from its id.
constexpr UINT ID_SORT_GU = 32956, ID_SORT_GUAI = 32958, ID_SORT_ZHI = 32957;
constexpr UINT ID_SORT_MERGE = 32940;
constexpr UINT ID_SUMMARY_SETTINGS = 32939;
constexpr UINT ID_SORT_SETTINGS = 32951;

// Returns the concrete type so that exporting and withHost can be chained on it; withHost then
// returns the base view.
template <class View>
View* painted(const std::function<void()>& beforePaint)
{
    auto* v = new View;
    v->beforePaint = beforePaint;
    return v;
}

// The sheets of a quantity list export the tab that is showing.
template <class View>
View* exporting(View* v)
{
    v->exportsItself();
    return v;
}

// The shared sheet views find the quantity table and the sorted list through their document.
template <class View>
CVor_TableViewBase* withHost(View* v)
{
    // The finder is stored in the view it captures, so v is valid whenever the view calls it. The
    // document is looked up on each call, so the view may be made before it has one; without a
    // quantity document the host keeps its defaults.
    v->hostFinder = [v] {
        CVEXASheetHost h;
        if (auto* doc = dynamic_cast<CVEXASLDoc*>(v->GetDocument())) {
            h.kind = CVEXASheetHost::Quantity;
            h.mainTable = doc->slTable;
            h.sortList = doc->sortTable;
        }
        return h;
    };
    return v;
}
}

CVor_TableViewBase* Vor_NewQuantityTabView(int tab, const std::function<void()>& beforePaint)
{
    switch (tab) {
    case CVEXA_SLMainView::TabDetail:
        return painted<CVEXASLView>(beforePaint);
    case CVEXA_SLMainView::TabSummary:
        return withHost(exporting(painted<CVEXASLSummaryView>(beforePaint)));
    case CVEXA_SLMainView::TabJoint:
        return withHost(exporting(painted<CVEXASLSummaryJTView>(beforePaint)));
    case CVEXA_SLMainView::TabSort:
        return withHost(exporting(painted<CVEXASortTableView>(beforePaint)));
    default:
        return nullptr;
    }
}

// --- The tabbed view ----------------------------------------------------------------------------

std::function<BOOL(CVEXASLDoc*)>& CVEXA_SLMainView::sortRunner()
{
    static std::function<BOOL(CVEXASLDoc*)> run = [](CVEXASLDoc* doc) -> BOOL {
        return doc->regenerateSortList() ? TRUE : FALSE;
    };
    return run;
}

std::vector<const char16_t*> CVEXA_SLMainView::captions() const
{
    // The braces pick the vector's range constructor, since a pointer into the array is not itself
    // a caption: the result holds the TabCount entries from kCaptions[0] on.
    return {kCaptions, kCaptions + TabCount};
}

CVor_TableViewBase* CVEXA_SLMainView::newTabView(int tab, const std::function<void()>& beforePaint)
{
    return Vor_NewQuantityTabView(tab, beforePaint);
}

CVEXASLDoc* CVEXA_SLMainView::slDoc() const
{
    return dynamic_cast<CVEXASLDoc*>(GetDocument());
}

CVor_TableBase* CVEXA_SLMainView::tableOf(int tab) const
{
    CVEXASLDoc* doc = slDoc();
    if (!doc)
        return nullptr;
    switch (tab) {
    case TabDetail:
        return doc->slTable;
    case TabSummary:
        return doc->summaryTable;
    case TabJoint:
        return doc->jointTable;
    case TabSort:
        return doc->sortTable;
    default:
        return nullptr;
    }
}

int CVEXA_SLMainView::regenerateSortList()
{
    CVEXASLDoc* doc = slDoc();
    if (!doc)
        return 0;
    const BOOL ok = sortRunner()(doc);
    if (m_frame)
        if (CVor_TableViewBase* v = m_frame->activeTableView())
            v->Invalidate();
    // A cancel also comes back as not ok, but the user asked for it, so it shows no message. Both
    // cases answer 0.
    if (!ok && !doc->jobCancelled())
        AfxMessageBox("转换失败，请重试。", MB_OK | MB_ICONERROR);
    return ok ? 1 : 0;
}

void CVEXA_SLMainView::OnTabChanged()
{
    if (!m_tabs)
        return;
    const int d = m_tabs->GetCurSel();
    // A selection below 0 is treated like tab 0 here; tabs from 1 on pass false.
    if (m_frame)
        m_frame->showPaneForTab(d <= 0);
    CVEXASLDoc* doc = slDoc();
    // Moves a table only when its current page is below 0, so a tab already on a page stays there.
    auto toFirstPage = [](CVor_TableViewBase* view) {
        if (CVor_TableBase* t = view ? view->getTable() : nullptr)
            if (t->getCurPage() < 0)
                t->firstPage();
    };
    syncTables();
    switch (d) {
    case TabDetail:
        break;
    case TabSummary:
        if (doc)
            doc->refreshSheet(CVEXASLDoc::SheetSummary);
        break;
    case TabJoint:
        if (doc)
            doc->refreshSheet(CVEXASLDoc::SheetJoint);
        break;
    case TabSort:
        // The flag drops to 0 only after a finished build. After a failure or a cancel it is not
        // cleared here, so choosing the tab again can retry.
        if (doc && doc->slTable->isCanSortSteel())
            if (regenerateSortList())
                doc->slTable->setSortSteel(0);
        break;
    default:
        return;
    }
    CVor_TableViewBase* v = tabView(d);
    toFirstPage(v);
    focus(v, true);
    if (v)
        v->Invalidate();
}

// --- The frame ----------------------------------------------------------------------------------

std::function<int(CVEXASTeelGuigeSortDlg&)>& CVEXASLFrame::sortDialogRunner()
{
    return CVEXASTeelGuigeSortDlg::runner();
}

CVEXASLFrame::CVEXASLFrame(QWidget* parent) : CVEXAListFrame(parent)
{
    bindCommands();
}

CVEXASLDoc* CVEXASLFrame::slDoc() const
{
    return dynamic_cast<CVEXASLDoc*>(GetActiveDocument());
}

CVor_TableBase* CVEXASLFrame::mainTable() const
{
    CVEXASLDoc* doc = slDoc();
    return doc ? doc->slTable : nullptr;
}

void CVEXASLFrame::autoSaveDocument()
{
    if (CVEXASLDoc* doc = slDoc())
        doc->autoSave();
}

// Rebuilds only while a tab's view is active: such a view sits two parent levels below the main
// view, hence the double GetParent. Otherwise the rules stay changed without a rebuild. Unlike
// OnTabChanged, this does not clear the out-of-date flag afterwards.
void CVEXASLFrame::regenerateSortThroughView()
{
    CVor_TableViewBase* active = activeTableView();
    if (slView() && active && active->GetParent() && active->GetParent()->GetParent() == slView())
        slView()->regenerateSortList();
}

void CVEXASLFrame::bindCommands()
{
    const std::pair<UINT, unsigned> grades[] = {{ID_SORT_GRADE1, 1}, {ID_SORT_GRADE2, 2},  {ID_SORT_GRADE3, 4},
                                                {ID_SORT_GRADE4, 8}, {ID_SORT_GRADEL, 16}, {ID_SORT_GRADEN, 32}};
    for (const auto& [cmd, bit] : grades) {
        // Copied out of the structured binding, which a lambda cannot capture before C++20.
        const unsigned mask = bit;
        // L and N build at once on the calling thread, with no progress dialog and whichever view
        // is active; the four numbered grades go through the tab view.
        const bool direct = cmd == ID_SORT_GRADEL || cmd == ID_SORT_GRADEN;
        ON_COMMAND(cmd, [this, mask, direct] {
            CVEXASLDoc* doc = slDoc();
            if (!doc)
                return;
            doc->slTable->getSortRules().setSortGrade(mask);
            if (direct)
                doc->doSortSteel();
            else
                regenerateSortThroughView();
            repaintActive();
        });
    }
    const std::pair<UINT, unsigned> states[] = {{ID_SORT_GU, 1}, {ID_SORT_GUAI, 2}, {ID_SORT_ZHI, 4}};
    for (const auto& [cmd, bit] : states) {
        const unsigned mask = bit;
        const bool tabbed = cmd == ID_SORT_GU;
        ON_COMMAND(cmd, [this, mask, tabbed] {
            CVEXASLDoc* doc = slDoc();
            if (!doc)
                return;
            doc->slTable->getSortRules().setState(mask);
            regenerateSortThroughView();
            repaintActive();
            if (tabbed && slView())
                slView()->Invalidate();
        });
    }
    ON_COMMAND(ID_SORT_MERGE, [this] {
        CVEXASLDoc* doc = slDoc();
        if (!doc)
            return;
        int& merge = doc->slTable->getSortRules().m_guibing;
        merge = merge ? 0 : 1;
        // The merge flag is stored with the list.
        doc->SetModifiedFlag(TRUE);
        regenerateSortThroughView();
        if (slView())
            slView()->Invalidate();
    });
    ON_UPDATE_COMMAND_UI(ID_SORT_MERGE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_COMMAND(ID_SUMMARY_SETTINGS, [this] {
        CVEXASLDoc* doc = slDoc();
        if (!doc)
            return;
        // A cancel leaves the modified state alone; the repaint follows either way.
        if (doc->slTable->setSumray() == IDOK)
            doc->SetModifiedFlag(TRUE);
        repaintActive();
    });
    ON_UPDATE_COMMAND_UI(ID_SUMMARY_SETTINGS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_COMMAND(ID_SORT_SETTINGS, [this] { OnSortSettings(); });
}

void CVEXASLFrame::OnSortSettings()
{
    CVEXASLDoc* doc = slDoc();
    if (!doc)
        return;
    CVor_SortRules& rules = doc->slTable->getSortRules();
    CVEXASTeelGuigeSortDlg dlg(AfxGetMainWnd());
    dlg.grade1 = rules.isSortGrade1();
    dlg.grade2 = rules.isSortGrade2();
    dlg.grade3 = rules.isSortGrade3();
    dlg.grade4 = rules.isSortGrade4();
    dlg.gradeL = rules.isSortGradeL();
    dlg.gradeN = rules.isSortGradeN();
    dlg.stateGu = rules.isStateGu();
    dlg.stateGuai = rules.isStateGuai();
    dlg.stateZhi = rules.isStateZhi();
    dlg.diameterOrder = int(rules.m_sortDN);
    dlg.lengthOrder = int(rules.m_sortLen);
    // The dialog works on copies, so leaving here keeps the rules as they were.
    if (sortDialogRunner()(dlg) != IDOK)
        return;
    // Packs the same bits the single commands use. Grades 1 and 3 with N give 1 | 4 | 32 = 37;
    // guai and zhi give 2 | 4 = 6.
    const unsigned grades = (dlg.grade1 ? 1u : 0u) | (dlg.grade2 ? 2u : 0u) | (dlg.grade3 ? 4u : 0u) |
                            (dlg.grade4 ? 8u : 0u) | (dlg.gradeL ? 16u : 0u) | (dlg.gradeN ? 32u : 0u);
    const unsigned state = (dlg.stateGu ? 1u : 0u) | (dlg.stateGuai ? 2u : 0u) | (dlg.stateZhi ? 4u : 0u);
    // Compared before the assignments below, which would make both sides equal. Only the two
    // orders count here: changed grades or states rebuild the list without marking the document
    // modified.
    const bool storedChanged = rules.m_sortDN != unsigned(dlg.diameterOrder) || rules.m_sortLen != unsigned(dlg.lengthOrder);
    rules.setSortGrade(grades);
    rules.m_sortDN = unsigned(dlg.diameterOrder);
    rules.m_sortLen = unsigned(dlg.lengthOrder);
    rules.setState(state);
    if (storedChanged)
        doc->SetModifiedFlag(TRUE);
    regenerateSortThroughView();
    repaintActive();
}
