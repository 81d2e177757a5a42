/*
 * Hosts the window around a bar list document: it loads the command bars, fills the two docked
 * panes when they first show, ties commands to the document's tables and saves the bar list on a
 * timer. The constructor binds messages and commands, OnCreate adds bars, panes and timer, and
 * createMainView puts the tabbed view in the middle. An edited table reaches OnTableEdited as a
 * window message, which waits for the event loop and then hands the table to the panes through
 * attachTable. The sort commands write rules into the main table and rebuild the sorted list
 * through the tabbed view.
 */
#include "setupframe.h"

#include "sortsetdlg.h"

#include "autosavedlg.h"
#include "barproppane.h"
#include "codec.h"
#include "paneview.h"
#include "pdfexport.h"
#include "prompts.h"
#include "contents.h"
#include "derived/jinhuotable.h"
#include "derived/sorttabrix.h"
#include "derived/youhuatable.h"
#include "process/liaopaitable.h"
#include "quantity/sltable.h"
#include "setupdoc.h"
#include "setuptable.h"
#include "setupview.h"
#include "shellids.h"
#include "structurepane.h"
#include "tabviews.h"
#include "toolbarloader.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr UINT ID_SORT_GRADE1 = 32947, ID_SORT_GRADE2 = 32948, ID_SORT_GRADE3 = 32949, ID_SORT_GRADE4 = 32950,
               ID_SORT_GRADEL = 32959, ID_SORT_GRADEN = 32960;
constexpr UINT ID_SORT_GU = 32956, ID_SORT_GUAI = 32958, ID_SORT_ZHI = 32957;
constexpr UINT ID_SORT_MERGE = 32940;
constexpr UINT ID_SORT_SETTINGS = 32951;
constexpr UINT ID_SUMMARY_SETTINGS = 32939;
constexpr UINT ID_TABLE_YUANCAI = 32952;
constexpr UINT ID_TIHUO_HEADER = 32953;
constexpr UINT ID_EXPORT_EXCEL = 33026;
constexpr UINT ID_EXPORT_PDF = 33025;
constexpr UINT ID_GRADEBAR_CLOSE = 33008;
constexpr UINT ID_GRADEBAR_SHOW = 33009;

// Paired by position with kBarIds, so both arrays have to be reordered together.
const char16_t* const kBarTitles[CVEXASetUpFrame::kBarCount] = {
    u"钢筋规格", u"插入行", u"钢筋弯钩设置", u"连接类型", u"钢筋大样", u"汇总设置", u"计算工具", u"钢筋级别"};

// The result indexes m_docks, m_paneCreated and m_paneWanted alike: 4001 gives 0, 4003 gives 1.
// Other ids give -1, which callers must test before indexing.
int paneIndex(UINT id)
{
    return id == CVEXASetUpFrame::PANE_PROPERTY ? 0 : id == CVEXASetUpFrame::PANE_TABLENODE ? 1 : -1;
}

// Without an application object the default is returned, so the caller's default decides the
// behaviour then.
int profileInt(const char* entry, int def)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt("settings", entry, def)) : def;
}
}

// The position counts as much as the id: OnCreate places the bars by index (0, then 1 to 5, then 6
// and 7), so a new order here also changes where they dock.
const UINT CVEXASetUpFrame::kBarIds[kBarCount] = {IDR_TB_GRADE,   IDR_TB_INSERT,  IDR_TB_HOOK,  IDR_TB_CONNECT,
                                                  IDR_TB_SHAPE,   IDR_TB_SUMMARY, IDR_TB_TOOLS, IDR_TB_MOREGRADE};

// Hands out a reference to one function-local object, so assigning to it changes the export choice
// for every bar list window. A menu closed without a choice yields a null action, which matches
// neither entry and becomes 0.
std::function<UINT()>& CVEXASetUpFrame::exportMenuRunner()
{
    static std::function<UINT()> run = [] {
        QMenu menu;
        QAction* excel = menu.addAction(QStringLiteral("Excel..."));
        QAction* pdf = menu.addAction(QStringLiteral("PDF..."));
        QAction* chosen = menu.exec(QCursor::pos());
        return chosen == excel ? ID_EXPORT_EXCEL : chosen == pdf ? ID_EXPORT_PDF : 0u;
    };
    return run;
}

CVEXASetUpFrame::CVEXASetUpFrame(QWidget* parent) : CVEXADocFrame(parent)
{
    m_inner = new QMainWindow(this);
    // A main window is a window of its own unless told otherwise.
    m_inner->setWindowFlags(Qt::Widget);
    m_inner->setObjectName(QStringLiteral("setUpFrameInner"));
    m_inner->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_inner);

    // The edited table travels as a raw pointer in LPARAM. Command states are requested again even
    // when that pointer is null.
    wnd()->OnMessage(VOR_WM_TABLENOTICE, [this](WPARAM, LPARAM l) -> LRESULT {
        Vor_RequestCommandUpdate();
        return OnTableEdited(reinterpret_cast<CVor_TableBase*>(l));
    });
    wnd()->OnMessage(WM_REFRESH_TABLEVIEW, [this](WPARAM, LPARAM) { return OnRefreshTableView(); });
    wnd()->OnMessage(WM_SHOW_CURROW, [this](WPARAM, LPARAM) { return OnShowCurrentRow(); });
    bindCommands();
}

// The views leave the document while they still exist. m_currentTableView points at a view it does
// not own, so it is cleared before the members are destroyed; m_mainView, declared last, goes
// first.
CVEXASetUpFrame::~CVEXASetUpFrame()
{
    if (m_mainView)
        m_mainView->detachDocument();
    m_currentTableView = nullptr;
}

// Stops with false at the first bar that fails to load. Panes and timer are made after the bars,
// so in that case neither exists and m_docks and m_timer stay null.
bool CVEXASetUpFrame::OnCreate()
{
    CMDIFrameWnd* main = AfxGetMainWnd();
    // Bar commands go to the main window when there is one, else to this frame.
    auto* binder = new CCmdBinder(main ? static_cast<CCmdTarget*>(main) : this, this);
    const int dpi = Vor_ScreenDpiX();
    for (int i = 0; i < kBarCount; ++i) {
        const UINT id = kBarIds[i];
        auto* bar = new QToolBar(QString::fromUtf16(kBarTitles[i]), m_inner);
        // The id keeps the object name distinct for each bar; Qt identifies tool bars by that name
        // when it saves or restores a window layout.
        bar->setObjectName(QStringLiteral("toolbar%1").arg(id));
        if (!loadFrameToolBar(bar, id, Vor_ToolBarNormalImage(id), Vor_ToolBarLargeImage(id), dpi)) {
            delete bar;
            return false;
        }
        m_bars[i] = bar;
        binder->bindWidget(bar);
    }
    // "钢筋规格" on a row of its own at the right, the bars from "插入行" to "汇总设置" one after
    // another in the next row, "计算工具" where bars go by default, "钢筋级别" at the left, hidden.
    m_inner->addToolBar(Qt::RightToolBarArea, m_bars[0]);
    m_inner->addToolBarBreak(Qt::RightToolBarArea);
    for (int i = 1; i <= 5; ++i)
        m_inner->addToolBar(Qt::RightToolBarArea, m_bars[i]);
    m_inner->addToolBar(Qt::TopToolBarArea, m_bars[6]);
    m_inner->addToolBar(Qt::LeftToolBarArea, m_bars[7]);
    // Stays hidden until ID_GRADEBAR_SHOW; ID_GRADEBAR_CLOSE hides it again.
    m_bars[7]->hide();

    createPanes();
    m_currentTableView = nullptr;
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("autoSaveTimer"));
    // The stored value counts minutes and QTimer takes milliseconds: 10 becomes 600000.
    m_timer->setInterval(CVEXAAutoSaveDlg::storedInterval() * 60000);
    // The timer runs even when auto-save is switched off. OnTimer reads the setting on each tick,
    // so a change takes effect without restarting the timer.
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kAutoSaveTimer); });
    m_timer->start();
    return true;
}

// Makes the two docks empty. Their contents come from onPaneShown, called by the visibility
// handler, so a pane that is never looked at is never built.
void CVEXASetUpFrame::createPanes()
{
    // The order has to match paneIndex, since the loop index becomes the m_docks index.
    const struct
    {
        UINT id;
        const char16_t* title;
    } panes[2] = {{PANE_PROPERTY, u"属性"}, {PANE_TABLENODE, u"表格结构视图"}};
    for (int i = 0; i < 2; ++i) {
        auto* dock = new QDockWidget(QString::fromUtf16(panes[i].title), m_inner);
        dock->setObjectName(QStringLiteral("pane%1").arg(panes[i].id));
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        dock->setMinimumWidth(210);
        m_docks[i] = dock;
        const UINT id = panes[i].id;
        // For tabbed docks Qt emits this signal when a tab is selected or left as well as on show
        // and hide, so the handler runs many times and each step has to bear repetition.
        connect(dock, &QDockWidget::visibilityChanged, this, [this, id](bool visible) {
            if (!visible)
                return;
            onPaneShown(id);
            // The document may have replaced its bar list while the pane was out of sight, so the
            // pointers are renewed before the refresh below reads them.
            followDocumentTable();
            if (id == PANE_PROPERTY && m_propPane)
                m_propPane->refresh(m_propPane->m_nPage);
            // attachTable sets the flag when the table changed behind a hidden tree. On the very
            // first show it is still false, because it is set only once the pane exists, so the
            // tree onPaneShown has just built is not built twice.
            if (id == PANE_TABLENODE && m_nodeDirty && m_nodePane) {
                m_nodeDirty = false;
                m_nodePane->rebuildTableTree();
            }
        });
    }
    m_inner->addDockWidget(Qt::RightDockWidgetArea, m_docks[0]);
    m_inner->addDockWidget(Qt::RightDockWidgetArea, m_docks[1]);
    // Both docks must already be in the area before they can share a tab group. The raise
    // afterwards puts the property pane in front.
    m_inner->tabifyDockWidget(m_docks[0], m_docks[1]);
    m_docks[0]->show();
    m_docks[0]->raise();
}

// Builds the contents of a pane once. The created flag is set before any widget is made, so a
// visibility signal raised during the building finds the work already claimed.
void CVEXASetUpFrame::onPaneShown(UINT id)
{
    const int i = paneIndex(id);
    if (i < 0 || m_paneCreated[i])
        return;
    m_paneCreated[i] = true;
    if (id == PANE_PROPERTY) {
        m_propPane = std::make_unique<CSteelPropertiesPane>();
        m_propPane->m_pNotifyWnd = wnd();
        // With no document yet the pane starts without a table from here; followDocumentTable or
        // attachTable supplies it later.
        if (CVEXASetUpDoc* doc = setUpDoc())
            m_propPane->m_pTable = doc->setupTable;
        m_docks[0]->setWidget(m_propPane->createPane(m_docks[0]));
        m_propPane->show();
    } else {
        m_nodePane = std::make_unique<CVEXATableNodePane>();
        if (CVEXASetUpDoc* doc = setUpDoc()) {
            m_nodePane->setTable(doc->setupTable);
            m_nodePane->setFrame(wnd());
        }
        m_docks[1]->setWidget(m_nodePane->createPane(m_docks[1]));
        m_nodePane->show();
        m_nodePane->rebuildTableTree();
    }
}

// The view must be created before its widget can become the central one, and its tabs must exist
// before the bar list view can be made the active view.
bool CVEXASetUpFrame::createMainView(CVEXASetUpDoc* doc)
{
    m_mainView = std::make_unique<CVEXA_SetUpMainView>();
    if (!m_mainView->createIn(this, doc))
        return false;
    m_inner->setCentralWidget(m_mainView->widget());
    SetActiveView(m_mainView->tabView(CVEXA_SetUpMainView::TabSetup));
    return true;
}

// Null for an unknown id, and also for a known one while OnCreate has not made the bar yet; the
// command handlers test for both.
QToolBar* CVEXASetUpFrame::bar(UINT toolBarId) const
{
    for (int i = 0; i < kBarCount; ++i)
        if (kBarIds[i] == toolBarId)
            return m_bars[i];
    return nullptr;
}

QDockWidget* CVEXASetUpFrame::pane(UINT id) const
{
    const int i = paneIndex(id);
    return i < 0 ? nullptr : m_docks[i];
}

// Null when there is no active document or when it is of another type, hence the test in the
// callers.
CVEXASetUpDoc* CVEXASetUpFrame::setUpDoc() const
{
    return dynamic_cast<CVEXASetUpDoc*>(GetActiveDocument());
}

// Asks the selected tab first, so the answer follows the tab control and not the frame's active
// view. The base class answers only when there is no main view or no table view in it.
CVor_TableViewBase* CVEXASetUpFrame::activeTableView()
{
    if (m_mainView)
        if (auto* v = dynamic_cast<CVor_TableViewBase*>(m_mainView->getActiveTabView()))
            return v;
    return CVEXADocFrame::activeTableView();
}

// The active view is tried first. If it is something else, the bar list view still counts as long
// as its tab is the selected one.
CVor_SetupView2* CVEXASetUpFrame::getActiveSetUpView()
{
    if (auto* v = dynamic_cast<CVor_SetupView2*>(GetActiveView()))
        return v;
    if (m_mainView && m_mainView->tabCtrl() && m_mainView->tabCtrl()->GetCurSel() == CVEXA_SetUpMainView::TabSetup)
        return m_mainView->setupView();
    return nullptr;
}

// Gives both panes a new table. A closed property pane only takes the pointer, because the
// visibility handler refreshes it on its next show; the tree likewise puts its rebuild off through
// m_nodeDirty.
void CVEXASetUpFrame::attachTable(CVor_TableBase* table)
{
    if (m_propPane) {
        m_propPane->m_pTable = table;
        if (isPaneOpen(PANE_PROPERTY))
            m_propPane->refresh(0);
    }
    if (!m_nodePane)
        return;
    m_nodePane->setTable(table);
    m_nodePane->setFrame(wnd());
    // A tree nobody sees is rebuilt when its pane shows again.
    if (m_nodePane->isVisible())
        m_nodePane->rebuildTableTree();
    else
        m_nodeDirty = true;
}

// isHidden tells whether the dock itself was hidden, not whether it can be seen: a dock shown
// inside a window that is not on screen counts as open.
bool CVEXASetUpFrame::isPaneOpen(UINT id) const
{
    QDockWidget* d = pane(id);
    return d && !d->isHidden();
}

bool CVEXASetUpFrame::isPropertyPaneOn(int page) const
{
    return m_propPane && isPaneOpen(PANE_PROPERTY) && m_propPane->m_nPage == page;
}

// Only moves the pointers; nothing is redrawn. Without a document the panes keep what they had.
void CVEXASetUpFrame::followDocumentTable()
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc)
        return;
    if (m_propPane)
        m_propPane->m_pTable = doc->setupTable;
    if (m_nodePane)
        m_nodePane->setTable(doc->setupTable);
}

// Acts on both docks together and records the choice in m_paneWanted, which showPaneForTab
// consults when the bar list tab comes back. Does nothing until the property pane has been built
// and has a table.
void CVEXASetUpFrame::togglePropertyPane(int page)
{
    followDocumentTable();
    if (!m_propPane || !m_propPane->m_pTable)
        return;
    if (!isPropertyPaneOn(page)) {
        m_paneWanted[0] = m_paneWanted[1] = true;
        if (!isPaneOpen(PANE_TABLENODE))
            m_docks[1]->show();
        // The dock is shown and raised before the refresh, so the requested page is drawn last,
        // over the page the visibility handler may have refreshed.
        m_docks[0]->show();
        m_docks[0]->raise();
        m_propPane->refresh(page);
    } else {
        m_paneWanted[0] = m_paneWanted[1] = false;
        m_docks[0]->hide();
        m_docks[1]->hide();
    }
}

void CVEXASetUpFrame::showPaneForTab(UINT id, bool show)
{
    const int i = paneIndex(id);
    if (i < 0)
        return;
    // Hiding for another tab leaves m_paneWanted alone, which is what lets the pane return. If the
    // user closed it with the toggle command, the flag is false and the bar list tab does not
    // reopen it.
    if (show && m_paneWanted[i]) {
        m_docks[i]->show();
        if (id == PANE_PROPERTY)
            m_docks[i]->raise();
    } else if (!show && isPaneOpen(id)) {
        m_docks[i]->hide();
    }
}

// Records the view at once but updates the panes later. Notices for tables A, A and B within one
// event start a single timer, and when it fires attachTable runs once, with B, the last one
// stored.
LRESULT CVEXASetUpFrame::OnTableEdited(CVor_TableBase* table)
{
    if (!table)
        return 0;
    m_currentTableView = activeTableView();
    // The panes follow once after the current event, however many notices it sent.
    m_editedTable = table;
    if (!m_refreshPending) {
        m_refreshPending = true;
        // Passing this as context makes Qt drop the call if the frame is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            CVor_TableBase* t = m_editedTable;
            // Both fields are reset before attachTable, so a notice sent while the panes update
            // schedules a new round instead of being lost.
            m_editedTable = nullptr;
            // The table may have been deleted since the notice, so its address is checked against
            // the document before it is used.
            if (t && isDocumentTable(t))
                attachTable(t);
        });
    }
    return 1;
}

// Compares addresses only and never looks into the given table, so a pointer to a deleted table
// can be passed. A table added to the document needs an entry here, or its notices never reach the
// panes.
bool CVEXASetUpFrame::isDocumentTable(CVor_TableBase* table) const
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc)
        return false;
    for (CVor_TableBase* t : {static_cast<CVor_TableBase*>(doc->setupTable), static_cast<CVor_TableBase*>(doc->sortTable),
                              static_cast<CVor_TableBase*>(doc->summaryTable), static_cast<CVor_TableBase*>(doc->jointTable),
                              static_cast<CVor_TableBase*>(doc->jinHuoTable), static_cast<CVor_TableBase*>(doc->liaoPaiTable),
                              static_cast<CVor_TableBase*>(doc->duanLiaoTable), static_cast<CVor_TableBase*>(doc->contentsTable)})
        if (t == table)
            return true;
    return false;
}

// Repaints the view that last reported an edit, which need not be the one on the selected tab.
LRESULT CVEXASetUpFrame::OnRefreshTableView()
{
    if (m_currentTableView)
        m_currentTableView->Invalidate();
    // The document's modified state is the bar list's; the title shows it.
    OnUpdateFrameTitle();
    return 0;
}

LRESULT CVEXASetUpFrame::OnShowCurrentRow()
{
    if (m_currentTableView)
        m_currentTableView->setCurRowVisible();
    return 0;
}

void CVEXASetUpFrame::OnTimer(int id)
{
    if (id != kAutoSaveTimer)
        return;
    // A missing entry reads as 1, so auto-save is on until it is switched off.
    if (profileInt("autoSave", 1) == 0)
        return;
    // Whatever tab is showing, the bar list is saved; never while a job works on it.
    if (activeTableView())
        if (CVEXASetUpDoc* doc = setUpDoc(); doc && !doc->IsBusy())
            doc->autoSave();
}

void CVEXASetUpFrame::OnUpdateFrameTitle()
{
    // The base class goes first because the dock caption below is made from windowTitle(). The
    // docks are null until OnCreate has run.
    CVEXADocFrame::OnUpdateFrameTitle();
    if (m_docks[0])
        m_docks[0]->setWindowTitle(QStringLiteral("属性 - ") + windowTitle());
}

// Runs the initial update on the first show that finds a main view. A show before createMainView
// leaves the flag false, so a later one still does it.
void CVEXASetUpFrame::showEvent(QShowEvent* event)
{
    CVEXADocFrame::showEvent(event);
    if (!m_initialUpdated && m_mainView) {
        m_initialUpdated = true;
        m_mainView->OnInitialUpdate();
    }
}

void CVEXASetUpFrame::closeEvent(QCloseEvent* event)
{
    // The views leave the document before it may go; they join it again when the window stays.
    CDocument* doc = GetActiveDocument();
    if (m_mainView)
        m_mainView->detachDocument();
    CVEXADocFrame::closeEvent(event);
    // A refused close keeps the window, so the views are joined to the document pointer taken
    // before they were detached.
    if (!event->isAccepted() && m_mainView && doc)
        m_mainView->attachDocument(doc);
}

void CVEXASetUpFrame::repaintActive()
{
    if (CView* v = GetActiveView())
        v->Invalidate();
}

// Rebuilds only when the active view lies in this window's tabs: the parent of a tab view is the
// tab control, whose parent is the main view. Otherwise the changed rules just stay in the table.
void CVEXASetUpFrame::regenerateSortThroughView()
{
    CVor_TableViewBase* active = activeTableView();
    if (m_mainView && active && active->GetParent() && active->GetParent()->GetParent() == m_mainView.get())
        m_mainView->regenerateSortList();
}

// Copies the rules into the dialog and back only on IDOK, so a cancel leaves them untouched and
// skips the rebuild.
void CVEXASetUpFrame::OnSortSettings()
{
    CVEXASetUpDoc* doc = setUpDoc();
    if (!doc)
        return;
    CVor_SortRules& rules = doc->setupTable->m_rules;
    CVEXASTeelGuigeSortDlg dlg(AfxGetMainWnd());
    dlg.grade1 = rules.isSortGrade1();
    dlg.grade2 = rules.isSortGrade2();
    dlg.grade3 = rules.isSortGrade3();
    dlg.grade4 = rules.isSortGrade4();
    dlg.gradeL = rules.isSortGradeL();
    dlg.gradeN = rules.isSortGradeN();
    dlg.grade5 = rules.isSortGrade5();
    dlg.stateGu = rules.isStateGu();
    dlg.stateGuai = rules.isStateGuai();
    dlg.stateZhi = rules.isStateZhi();
    dlg.diameterOrder = int(rules.m_sortDN);
    dlg.lengthOrder = int(rules.m_sortLen);
    dlg.dnStateStyle = int(rules.getDNstateStyle());
    dlg.guigeDN = rules.getGuigeDN();
    if (CVEXASTeelGuigeSortDlg::runner()(dlg) != IDOK)
        return;
    // One bit per grade: grade1, grade3 and gradeN ticked give 1 + 4 + 32 = 37. The grade commands
    // in bindCommands use the same bits.
    rules.setSortGrade((dlg.grade1 ? 1u : 0u) | (dlg.grade2 ? 2u : 0u) | (dlg.grade3 ? 4u : 0u) | (dlg.grade4 ? 8u : 0u)
                       | (dlg.gradeL ? 16u : 0u) | (dlg.gradeN ? 32u : 0u) | (dlg.grade5 ? 64u : 0u));
    // Same scheme for the states: stateGu and stateZhi give 1 + 4 = 5.
    rules.setState((dlg.stateGu ? 1u : 0u) | (dlg.stateGuai ? 2u : 0u) | (dlg.stateZhi ? 4u : 0u));
    rules.m_sortDN = unsigned(dlg.diameterOrder);
    rules.m_sortLen = unsigned(dlg.lengthOrder);
    rules.setDNstateStyle(unsigned(dlg.dnStateStyle));
    rules.setGuigeDN(dlg.guigeDN);
    regenerateSortThroughView();
    repaintActive();
}

// Runs from the constructor, before bars, panes or document exist. The handlers therefore capture
// this and look up what they need when the command arrives, testing for null.
void CVEXASetUpFrame::bindCommands()
{
    // Panes: the property pane on its bar page (32792) or table page (33032).
    const std::pair<UINT, int> toggles[] = {{ID_PANE_BAR, 1}, {ID_PANE_TABLE, 2}};
    for (const auto& [cmd, p] : toggles) {
        // Copied to a plain variable because a structured binding cannot be captured by a lambda
        // before C++20.
        const int page = p;
        ON_COMMAND(cmd, [this, page] {
            togglePropertyPane(page);
            Vor_RequestCommandUpdate();
        });
        ON_UPDATE_COMMAND_UI(cmd, [this, page](CCmdUI* ui) {
            ui->Enable(m_propPane && m_propPane->m_pTable);
            ui->SetCheck(isPropertyPaneOn(page) ? 1 : 0);
        });
    }
    // The further grades.
    ON_COMMAND(ID_GRADEBAR_CLOSE, [this] {
        if (QToolBar* b = bar(IDR_TB_MOREGRADE))
            b->hide();
    });
    ON_COMMAND(ID_GRADEBAR_SHOW, [this] {
        if (QToolBar* b = bar(IDR_TB_MOREGRADE))
            if (b->isHidden())
                b->show();
    });
    // Sorted list: one grade, one bar kind, the merge flag.
    const std::pair<UINT, unsigned> grades[] = {{ID_SORT_GRADE1, 1}, {ID_SORT_GRADE2, 2},  {ID_SORT_GRADE3, 4},
                                                {ID_SORT_GRADE4, 8}, {ID_SORT_GRADEL, 16}, {ID_SORT_GRADEN, 32}};
    // A command passes a single bit, such as 4 for ID_SORT_GRADE3, while the settings dialog can
    // combine several.
    for (const auto& [cmd, bit] : grades) {
        const unsigned mask = bit;
        ON_COMMAND(cmd, [this, mask] {
            if (CVEXASetUpDoc* doc = setUpDoc()) {
                doc->setupTable->m_rules.setSortGrade(mask);
                regenerateSortThroughView();
                repaintActive();
            }
        });
    }
    const std::pair<UINT, unsigned> states[] = {{ID_SORT_GU, 1}, {ID_SORT_GUAI, 2}, {ID_SORT_ZHI, 4}};
    for (const auto& [cmd, bit] : states) {
        const unsigned mask = bit;
        ON_COMMAND(cmd, [this, mask] {
            if (CVEXASetUpDoc* doc = setUpDoc()) {
                doc->setupTable->m_rules.setState(mask);
                regenerateSortThroughView();
                repaintActive();
            }
        });
    }
    ON_COMMAND(ID_SORT_SETTINGS, [this] { OnSortSettings(); });
    ON_COMMAND(ID_SORT_MERGE, [this] {
        if (CVEXASetUpDoc* doc = setUpDoc()) {
            // A reference into the rules, so the flip is stored directly; any nonzero value turns
            // to 0.
            int& merge = doc->setupTable->m_rules.m_guibing;
            merge = merge ? 0 : 1;
            regenerateSortThroughView();
            repaintActive();
        }
    });
    ON_UPDATE_COMMAND_UI(ID_SORT_MERGE, [this](CCmdUI* ui) {
        CVEXASetUpDoc* doc = setUpDoc();
        ui->Enable(doc != nullptr);
        ui->SetCheck(doc && doc->setupTable->m_rules.m_guibing ? 1 : 0);
    });
    // Summary settings, then the sheet of the active tab again.
    ON_COMMAND(ID_SUMMARY_SETTINGS, [this] {
        CVEXASetUpDoc* doc = setUpDoc();
        if (!doc)
            return;
        doc->setupTable->setSumray();
        CVor_TableViewBase* active = activeTableView();
        // Compares view addresses. On a tab not listed below nothing is rebuilt here, and only the
        // title and the repaint follow.
        auto is = [&](int tab) { return m_mainView && active && active == m_mainView->tabView(tab); };
        if (is(CVEXA_SetUpMainView::TabSort))
            regenerateSortThroughView();
        else if (is(CVEXA_SetUpMainView::TabSummary))
            doc->doSummarySTeel();
        else if (is(CVEXA_SetUpMainView::TabJinHuo))
            doc->doJinHuo();
        else if (is(CVEXA_SetUpMainView::TabJoint))
            doc->doSummaryJT();
        // OK changed the rules (the list committed it); a cancel changed nothing.
        OnUpdateFrameTitle();
        repaintActive();
    });
    ON_COMMAND(ID_TABLE_YUANCAI, [this] {
        if (CVEXASetUpDoc* doc = setUpDoc()) {
            // OK marks the list modified; a cancel changes nothing.
            doc->setupTable->setYuanCai();
            OnUpdateFrameTitle();
            repaintActive();
        }
    });
    ON_UPDATE_COMMAND_UI(ID_TABLE_YUANCAI, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_COMMAND(ID_TIHUO_HEADER, [this] {
        if (CVEXASetUpDoc* doc = setUpDoc()) {
            doc->editTiHuoHeader();
            repaintActive();
        }
    });
    // Export of the bar list.
    auto exportTo = [this](UINT cmd) {
        // Both the view and the table are needed: off the bar list tab the view is null and
        // nothing is exported.
        CVor_SetupView2* v = getActiveSetUpView();
        CVEXASetUpDoc* doc = setUpDoc();
        if (!v || !doc || !doc->setupTable)
            return;
        // The edit in progress is ended before the export reads the table.
        v->endEdit();
        if (cmd == ID_EXPORT_EXCEL)
            doc->setupTable->exportExcel();
        else
            NativeExportTablePdf(doc->setupTable);
        v->Invalidate();
    };
    for (UINT cmd : {ID_EXPORT_EXCEL, ID_EXPORT_PDF}) {
        ON_COMMAND(cmd, [exportTo, cmd] { exportTo(cmd); });
        ON_UPDATE_COMMAND_UI(cmd, [this](CCmdUI* ui) {
            CVEXASetUpDoc* doc = setUpDoc();
            ui->Enable(getActiveSetUpView() && doc && doc->setupTable);
        });
    }
    ON_COMMAND(ID_EXPORT, [this, exportTo] {
        CVEXASetUpDoc* doc = setUpDoc();
        if (!doc || !doc->setupTable)
            return;
        if (getActiveSetUpView()) {
            const UINT chosen = exportMenuRunner()();
            // Filters out 0 from a dismissed menu; exportTo treats whatever is not Excel as PDF.
            if (chosen == ID_EXPORT_EXCEL || chosen == ID_EXPORT_PDF)
                exportTo(chosen);
            return;
        }
        // Another tab: the bar list itself goes to Excel.
        doc->setupTable->exportExcel();
    });
}
