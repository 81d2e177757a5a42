/*
 * Puts the document's eight tables on eight tabs and rebuilds a sheet when its tab is chosen.
 * createIn makes the views and connects the tab control, after which OnTabChanged drives the work:
 * it asks the document to refresh the sheet, gives the views their tables through syncTables,
 * activates the view and sends the frame a table notice. The tables belong to the document and may
 * be replaced, so the views compare pointers before painting. The Tab value is the shared index of
 * tabs, views, captions and tables.
 */
#include "setupframe.h"

#include "codec.h"
#include "jinhuoview.h"
#include "liaopaiview.h"
#include "prompts.h"
#include "contents.h"
#include "derived/jinhuotable.h"
#include "derived/sorttabrix.h"
#include "derived/youhuatable.h"
#include "process/liaopaitable.h"
#include "quantity/sltable.h"
#include "setupdoc.h"
#include "setupview.h"
#include "setuptabviews.h"
#include "tagview.h"
#include "quantityviews.h"
#include "tableview.h"
#include "tabviews.h"

#include <QVBoxLayout>

// --- The bar list window ------------------------------------------------------------------------

const char16_t* const CVEXA_SetUpMainView::kCaptions[TabCount] = {
    u"钢筋配料单", u"规格排序", u"用量汇总", u"接头汇总", u"原材进货", u"钢筋料牌", u"优化断料", u"目录"};

CVEXA_SetUpMainView::CVEXA_SetUpMainView() = default;

// Detaches while the views in m_views still exist; they are destroyed after this body.
CVEXA_SetUpMainView::~CVEXA_SetUpMainView()
{
    detachDocument();
}

// The returned reference is to one shared function object, so replacing it affects every window. A
// FALSE result makes regenerateSortList report a failure unless the job was cancelled.
std::function<BOOL(CVEXASetUpDoc*)>& CVEXA_SetUpMainView::sortRunner()
{
    // The document builds the sorted list from a copy of the bar list under the progress dialog.
    static std::function<BOOL(CVEXASetUpDoc*)> run = [](CVEXASetUpDoc* doc) -> BOOL {
        return doc->regenerateSortList() ? TRUE : FALSE;
    };
    return run;
}

// The document is set on this window early, but the tab views join it only at the end, once they
// have all been created. FALSE is returned as soon as one window fails, before the tabs are
// filled.
BOOL CVEXA_SetUpMainView::createIn(CVEXASetUpFrame* frame, CVEXASetUpDoc* doc)
{
    m_frame = frame;
    if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), frame->wnd(), 59648))
        return FALSE;
    SetDocument(doc);
    m_tabs = new CVEXATabCtrl(widget(), CVEXATabCtrl::tabStyle(1, 1, 0));
    m_tabs->setProperty("korvo_id", 1026u);
    auto* lay = new QVBoxLayout(widget());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_tabs);

    // The views in the order they are made: bar list, summary, joint summary, sorted list,
    // purchase list, bar tags, cutting plan, contents.
    auto hook = [this](auto* v) {
        // Each view checks its table just before it paints, so a table the document has replaced
        // is not drawn from the old pointer.
        v->beforePaint = [this] { syncTables(); };
        return v;
    };
    m_views[TabSetup].reset(hook(new CVEXASetUpView));
    // The shared sheet views reach the bar list and its sorted list through the window.
    auto barListHost = [this] {
        CVEXASheetHost h;
        if (CVEXASetUpDoc* d = setUpDoc()) {
            h.kind = CVEXASheetHost::BarList;
            h.mainTable = d->setupTable;
            h.sortList = d->sortTable;
            h.barListDoc = d;
            h.regenerateSortList = [this] { regenerateSortList(); };
        }
        return h;
    };
    auto* summary = hook(new CVEXASLSummaryView);
    auto* joint = hook(new CVEXASLSummaryJTView);
    auto* sorted = hook(new CVEXASortTableView);
    summary->hostFinder = joint->hostFinder = sorted->hostFinder = barListHost;
    m_views[TabSummary].reset(summary);
    m_views[TabJoint].reset(joint);
    m_views[TabSort].reset(sorted);
    m_views[TabJinHuo].reset(hook(new CVEXASteelJinHuoView));
    m_views[TabLiaoPai].reset(hook(new CVEXALiaoPaiView));
    m_views[TabDuanLiao].reset(hook(new CVEXADuanLiaoView));
    m_views[TabContents].reset(hook(new CVEXATableContentsView));
    const int createOrder[TabCount] = {TabSetup,   TabSummary, TabJoint,    TabSort,
                                       TabJinHuo, TabLiaoPai, TabDuanLiao, TabContents};
    UINT id = 1235;
    // The bar list view gets 1234 and does not use up the counter, so the others run on from 1235:
    // summary 1235, joint 1236, sorted list 1237, up to 1241 for the contents.
    for (int tab : createOrder) {
        const bool first = tab == TabSetup;
        if (!m_views[tab]->Create(nullptr, first ? CString("配料单VIEW") : CString(), WS_CHILD, CRect(0, 0, 0, 0),
                                  m_tabs->wnd(), first ? 1234 : id++))
            return FALSE;
    }
    // Inserted in enum order, not creation order, so that GetCurSel() can be used directly as a
    // Tab value.
    for (int tab = 0; tab < TabCount; ++tab)
        m_tabs->InsertItem(tab, QString::fromUtf16(kCaptions[tab]), m_views[tab]->widget());
    m_tabs->SetCurSel(0);
    // Connected after the first selection, so selecting tab 0 above does not run OnTabChanged
    // before the views have their document.
    QObject::connect(m_tabs, &CVEXATabCtrl::selChanged, m_tabs, [this](int) { OnTabChanged(); });
    attachDocument(doc);
    syncTables();
    return TRUE;
}

// Also used by the frame to undo a detach when a close was refused. Slots without a view are
// skipped.
void CVEXA_SetUpMainView::attachDocument(CDocument* doc)
{
    const int joinOrder[TabCount] = {TabSetup,  TabSort,    TabSummary,  TabJoint,
                                     TabJinHuo, TabLiaoPai, TabDuanLiao, TabContents};
    SetDocument(doc);
    for (int tab : joinOrder)
        if (m_views[tab])
            m_views[tab]->SetDocument(doc);
}

// May run several times for one window, from closeEvent, the frame's destructor and this class's
// destructor, so it only sets null and tolerates empty slots.
void CVEXA_SetUpMainView::detachDocument()
{
    for (auto& v : m_views)
        if (v)
            v->SetDocument(nullptr);
    SetDocument(nullptr);
}

CVEXASetUpDoc* CVEXA_SetUpMainView::setUpDoc() const
{
    return dynamic_cast<CVEXASetUpDoc*>(GetDocument());
}

CVEXASetUpFrame* CVEXA_SetUpMainView::frame() const
{
    return m_frame;
}

// An index outside the tabs, such as -1 for no selection, gives null.
CVor_TableViewBase* CVEXA_SetUpMainView::tabView(int tab) const
{
    return tab >= 0 && tab < TabCount ? m_views[tab].get() : nullptr;
}

// The cast is unchecked: the TabSetup slot has to hold a view of this type.
CVor_SetupView2* CVEXA_SetUpMainView::setupView() const
{
    return static_cast<CVor_SetupView2*>(m_views[TabSetup].get());
}

CView* CVEXA_SetUpMainView::getActiveTabView() const
{
    if (!m_tabs)
        return nullptr;
    return tabView(m_tabs->GetCurSel());
}

// The table array must follow the Tab order. setTable is called only where the pointer differs,
// which keeps this cheap enough to run before each paint.
void CVEXA_SetUpMainView::syncTables()
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc || !m_views[TabSetup])
        return;
    CVor_TableBase* tables[TabCount] = {doc->setupTable, doc->sortTable,    doc->summaryTable,  doc->jointTable,
                                        doc->jinHuoTable, doc->liaoPaiTable, doc->duanLiaoTable, doc->contentsTable};
    for (int tab = 0; tab < TabCount; ++tab)
        if (m_views[tab]->getTable() != tables[tab])
            m_views[tab]->setTable(tables[tab]);
}

void CVEXA_SetUpMainView::OnInitialUpdate()
{
    syncTables();
    if (CVEXASetUpDoc* doc = setUpDoc())
        if (m_frame)
            m_frame->attachTable(doc->setupTable);
}

void CVEXA_SetUpMainView::OnDraw(CDC*)
{
    // The tab control covers the window; the tables are handed over and the bar list repainted.
    syncTables();
    if (m_views[TabSetup])
        m_views[TabSetup]->Invalidate();
}

// SendMessage returns only after the frame has handled the notice. OnTabChanged passes true just
// for the sorted list, whose case returns before the common notice at the end.
void CVEXA_SetUpMainView::activate(CVor_TableViewBase* view, bool notice)
{
    view->SetFocus();
    if (m_frame) {
        m_frame->SetActiveView(view);
        if (notice)
            m_frame->wnd()->SendMessage(VOR_WM_TABLENOTICE, 0, LPARAM(view->getTable()));
    }
}

int CVEXA_SetUpMainView::regenerateSortList()
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc)
        return 0;
    const BOOL ok = sortRunner()(doc);
    // The active view is repainted after a failure too, before the message box opens.
    if (m_frame)
        if (CView* v = m_frame->GetActiveView())
            v->Invalidate();
    // A job the user cancelled is no error, so it ends without a message but still returns 0.
    if (!ok && !doc->jobCancelled())
        AfxMessageBox("转换失败，请重试。", MB_OK | MB_ICONERROR);
    return ok ? 1 : 0;
}

int CVEXA_SetUpMainView::regenerateCuttingPlan()
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc)
        return 0;
    const int result = doc->doDuanLiaoTable() ? 1 : 0;
    if (m_frame)
        if (CView* v = m_frame->GetActiveView())
            v->Invalidate();
    return result;
}

// With no selection (-1) the panes are treated as on the bar list tab, the search dialog closes,
// and the switch leaves through its default before v, then null, is used.
void CVEXA_SetUpMainView::OnTabChanged()
{
    if (!m_tabs)
        return;
    const int d = m_tabs->GetCurSel();
    syncTables();
    if (m_frame) {
        m_frame->showPaneForTab(CVEXASetUpFrame::PANE_TABLENODE, d <= 0);
        m_frame->showPaneForTab(CVEXASetUpFrame::PANE_PROPERTY, d <= 0);
    }
    if (d != 0)
        setupView()->closeSearchDlg();
    CVEXASetUpDoc* doc = setUpDoc();
    CVor_TableViewBase* v = tabView(d);
    // A negative current page means no page is selected yet; a page the user had reached is kept.
    auto toFirstPage = [](CVor_TableViewBase* view) {
        if (CVor_TableBase* t = view->getTable())
            if (t->getCurPage() < 0)
                t->firstPage();
    };
    switch (d) {
    case TabSetup:
        activate(v, false);
        break;
    case TabSort:
        v->SetFocus();
        if (doc && doc->setupTable->isCanSortSteel()) {
            // The out-of-date mark is cleared only after success, so a failed or cancelled rebuild
            // is tried again the next time the tab is chosen.
            if (regenerateSortList())
                doc->setupTable->setSortSteel(0);
        }
        // The rebuild may have given the document a new sorted table, so the view takes it over
        // before toFirstPage and the notice read it from the view.
        syncTables();
        toFirstPage(v);
        activate(v, true);
        v->Invalidate();
        return;
    case TabSummary:
        // Unlike the sorted list, this sheet is refreshed on each visit, with no mark checked
        // here.
        if (doc)
            doc->refreshSheet(CVEXASetUpDoc::SheetSummary);
        syncTables();
        toFirstPage(v);
        activate(v, false);
        break;
    case TabJoint:
        if (doc)
            doc->refreshSheet(CVEXASetUpDoc::SheetJoint);
        syncTables();
        toFirstPage(v);
        activate(v, false);
        break;
    case TabJinHuo:
        if (doc)
            doc->refreshSheet(CVEXASetUpDoc::SheetJinHuo);
        activate(v, false);
        break;
    case TabLiaoPai:
        if (doc)
            doc->refreshSheet(CVEXASetUpDoc::SheetTags);
        activate(v, false);
        break;
    case TabDuanLiao:
        if (doc && doc->setupTable->isCanYouhuaSteel()) {
            // Same rule as for sorting: the mark survives a failed plan.
            if (regenerateCuttingPlan())
                doc->setupTable->setYouhuaSteel(0);
        }
        activate(v, false);
        break;
    case TabContents:
        if (doc)
            doc->refreshSheet(CVEXASetUpDoc::SheetContents);
        activate(v, false);
        break;
    default:
        return;
    }
    // Comes before the notice so that the message carries the table the document holds now; the
    // frame ignores one that isDocumentTable does not find.
    syncTables();
    if (m_frame)
        m_frame->wnd()->SendMessage(VOR_WM_TABLENOTICE, 0, LPARAM(v->getTable()));
    v->Invalidate();
}
