/*
 * A document frame wraps an inner main window whose central widget is a tab control with one table
 * view per tab, beside a tool bar and a dockable property pane. The document owns the data: views
 * get their table pointers through syncTables, which runs again before painting. Table notices
 * arrive as window messages; they refresh the pane and remember the active view, which the later
 * refresh message repaints. The pane's content is built only when the dock is first shown. Views
 * must be detached from the document before it goes away, which both closing and destruction take
 * care of.
 */
#include "listframe.h"

#include "barproppane.h"

#include "autosavedlg.h"
#include "paneview.h"
#include "shellids.h"
#include "tablebase.h"
#include "tableview.h"
#include "toolbarloader.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// --- The tabbed view ----------------------------------------------------------------------------

CVEXAListMainView::~CVEXAListMainView()
{
    // Clears the document pointers while the tab views in m_views still exist.
    detachDocument();
}

BOOL CVEXAListMainView::createIn(CVEXAListFrame* frame, CDocument* doc)
{
    const std::vector<const char16_t*> captions = this->captions();
    m_frame = frame;
    // This view's own window comes first because the tab control is its child, and the tab views
    // are in turn created inside the tab control.
    if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), frame->wnd(), 59648))
        return FALSE;
    SetDocument(doc);
    m_tabs = new CVEXATabCtrl(widget(), CVEXATabCtrl::tabStyle(1, 1, 0));
    m_tabs->setProperty("korvo_id", tabCtrlId());
    auto* lay = new QVBoxLayout(widget());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_tabs);

    const int count = int(captions.size());
    for (int tab = 0; tab < count; ++tab) {
        CVor_TableViewBase* v = newTabView(tab, [this, tab] { beforePaint(tab); });
        if (!v)
            return FALSE;
        // m_views takes ownership before Create is tried, so a view whose creation fails is still
        // released.
        m_views.emplace_back(v);
        // Child ids run up from 1234 by tab index: tab 0 gets 1234, tab 2 gets 1236.
        if (!v->Create(nullptr, CString(), WS_CHILD, CRect(0, 0, 0, 0), m_tabs->wnd(), UINT(1234 + tab)))
            return FALSE;
    }
    for (int tab = 0; tab < count; ++tab)
        m_tabs->InsertItem(tab, QString::fromUtf16(captions[size_t(tab)]), m_views[size_t(tab)]->widget());
    m_tabs->SetCurSel(0);
    // Connected after the first tab is selected, so OnTabChanged does not run on a half-built
    // view.
    QObject::connect(m_tabs, &CVEXATabCtrl::selChanged, m_tabs, [this](int) { OnTabChanged(); });
    attachDocument(doc);
    // Needs the document set just above; without one syncTables returns at once.
    syncTables();
    return TRUE;
}

void CVEXAListMainView::attachDocument(CDocument* doc)
{
    SetDocument(doc);
    for (auto& v : m_views)
        if (v)
            v->SetDocument(doc);
}

void CVEXAListMainView::detachDocument()
{
    for (auto& v : m_views)
        if (v)
            v->SetDocument(nullptr);
    SetDocument(nullptr);
}

CVor_TableViewBase* CVEXAListMainView::tabView(int tab) const
{
    // An index out of range, such as -1 for no selection, gives nullptr.
    return tab >= 0 && tab < tabCount() ? m_views[size_t(tab)].get() : nullptr;
}

CView* CVEXAListMainView::getActiveTabView() const
{
    if (!m_tabs)
        return nullptr;
    return tabView(m_tabs->GetCurSel());
}

void CVEXAListMainView::syncTables()
{
    // While detached the views keep the table pointers they have; nothing is looked up without a
    // document.
    if (!GetDocument())
        return;
    for (int tab = 0; tab < tabCount(); ++tab) {
        CVor_TableBase* t = tableOf(tab);
        // Comparing pointers first means setTable runs only when a tab's table object was
        // exchanged, not on each paint.
        if (m_views[size_t(tab)]->getTable() != t)
            m_views[size_t(tab)]->setTable(t);
    }
}

void CVEXAListMainView::beforePaint(int)
{
    syncTables();
}

void CVEXAListMainView::OnDraw(CDC*)
{
    // This view draws nothing of its own; it updates the table pointers and asks the first tab to
    // repaint.
    syncTables();
    if (!m_views.empty())
        m_views.front()->Invalidate();
}

void CVEXAListMainView::focus(CVor_TableViewBase* view, bool activate)
{
    if (!view)
        return;
    view->SetFocus();
    if (activate && m_frame)
        m_frame->SetActiveView(view);
}

// --- The frame ----------------------------------------------------------------------------------

CVEXAListFrame::CVEXAListFrame(QWidget* parent) : CVEXADocFrame(parent)
{
    m_inner = new QMainWindow(this);
    // QMainWindow makes itself a top-level window even when it has a parent; the plain widget flag
    // embeds it in this frame.
    m_inner->setWindowFlags(Qt::Widget);
    m_inner->setObjectName(QStringLiteral("listFrameInner"));
    m_inner->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_inner);

    wnd()->OnMessage(VOR_WM_TABLENOTICE, [this](WPARAM, LPARAM l) -> LRESULT {
        // The commands are updated for every notice, even one with a null table, which
        // OnTableChanged answers with 0.
        Vor_RequestCommandUpdate();
        return OnTableChanged(reinterpret_cast<CVor_TableBase*>(l));
    });
    wnd()->OnMessage(WM_REFRESH_TABLEVIEW, [this](WPARAM, LPARAM) { return OnRefreshTableView(); });

    // The pane toggles: the property pane on its bar page (32792) or table page (33032); the
    // command of the page already shown closes it.
    const std::pair<UINT, int> toggles[] = {{ID_PANE_BAR, 1}, {ID_PANE_TABLE, 2}};
    for (const auto& [cmd, p] : toggles) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const int page = p;
        ON_COMMAND(cmd, [this, page] {
            togglePropertyPane(page);
            Vor_RequestCommandUpdate();
        });
        ON_UPDATE_COMMAND_UI(cmd, [this, page](CCmdUI* ui) { ui->SetCheck(isPropertyPaneOn(page) ? 1 : 0); });
    }
}

bool CVEXAListFrame::isPropertyPaneOn(int page) const
{
    // The pane object is missing until the dock was first shown, so it is tested before its page
    // is read.
    return m_propPane && isPaneOpen() && m_propPane->m_nPage == page;
}

void CVEXAListFrame::togglePropertyPane(int page)
{
    if (!m_dock)
        return;
    // With page 1 showing, asking for page 1 closes the pane, while asking for page 2 keeps it
    // open and switches. m_paneWanted records the choice for showPaneForTab.
    const bool open = !isPropertyPaneOn(page);
    m_paneWanted = open;
    m_dock->setVisible(open);
    if (!open)
        return;
    m_dock->raise();
    // Makes sure m_propPane exists before it is used below, whether or not the dock's visibility
    // signal has already created it.
    onPaneShown();
    m_propPane->m_pTable = mainTable();
    m_propPane->refresh(page);
}

CVEXAListFrame::~CVEXAListFrame()
{
    if (m_mainView)
        m_mainView->detachDocument();
    m_currentTableView = nullptr;
}

bool CVEXAListFrame::OnCreate()
{
    CMDIFrameWnd* main = AfxGetMainWnd();
    // Tool bar commands go to the main window when there is one, otherwise to this frame.
    auto* binder = new CCmdBinder(main ? static_cast<CCmdTarget*>(main) : this, this);
    m_bar = new QToolBar(QStringLiteral("钢筋规格"), m_inner);
    m_bar->setObjectName(QStringLiteral("toolbar%1").arg(IDR_TB_GRADE));
    if (!loadFrameToolBar(m_bar, IDR_TB_GRADE, Vor_ToolBarNormalImage(IDR_TB_GRADE),
                          Vor_ToolBarLargeImage(IDR_TB_GRADE), Vor_ScreenDpiX())) {
        // On this failure neither dock nor timer is created, which is why other methods test
        // m_dock before using it.
        delete m_bar;
        m_bar = nullptr;
        return false;
    }
    binder->bindWidget(m_bar);
    m_inner->addToolBar(Qt::RightToolBarArea, m_bar);

    m_dock = new QDockWidget(QStringLiteral("属性"), m_inner);
    m_dock->setObjectName(QStringLiteral("pane%1").arg(PANE_PROPERTY));
    m_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_dock->setMinimumWidth(210);
    // Connected before the dock is shown, so the first showing already builds the pane. Later
    // showings refresh the current page, as edits made while it was hidden were not passed on.
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible)
            return;
        onPaneShown();
        m_propPane->m_pTable = mainTable();
        m_propPane->refresh(m_propPane->m_nPage);
    });
    m_inner->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    m_dock->show();

    m_currentTableView = nullptr;
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("autoSaveTimer"));
    // The stored value is in minutes: 5 becomes 300000 ms. The timer runs even when automatic
    // saving is off, because OnTimer reads that setting at each timeout.
    m_timer->setInterval(CVEXAAutoSaveDlg::storedInterval() * 60000);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kAutoSaveTimer); });
    m_timer->start();
    return true;
}

void CVEXAListFrame::onPaneShown()
{
    // Reached from both the visibility signal and the toggle command; only the first call builds
    // the pane.
    if (m_paneCreated)
        return;
    m_paneCreated = true;
    m_propPane = std::make_unique<CSteelPropertiesPane>();
    m_propPane->m_pNotifyWnd = wnd();
    m_propPane->m_pTable = mainTable();
    m_dock->setWidget(m_propPane->createPane(m_dock));
    m_propPane->show();
}

bool CVEXAListFrame::createMainView(CDocument* doc)
{
    m_mainView.reset(newMainView());
    if (!m_mainView || !m_mainView->createIn(this, doc))
        return false;
    m_inner->setCentralWidget(m_mainView->widget());
    // The first tab becomes the frame's active view, matching the selection made in createIn.
    SetActiveView(m_mainView->tabView(0));
    return true;
}

CVor_TableViewBase* CVEXAListFrame::activeTableView()
{
    if (m_mainView)
        if (auto* v = dynamic_cast<CVor_TableViewBase*>(m_mainView->getActiveTabView()))
            return v;
    // Used before the main view exists, or when its current tab yields no table view.
    return CVEXADocFrame::activeTableView();
}

bool CVEXAListFrame::isPaneOpen() const
{
    // isHidden is true only for a dock that was itself hidden, so an open pane still counts as
    // open while the whole frame is not visible.
    return m_dock && !m_dock->isHidden();
}

void CVEXAListFrame::showPaneForTab(bool show)
{
    if (!m_dock)
        return;
    // Hiding for a tab leaves m_paneWanted alone, so the pane returns with the next tab that shows
    // it, unless the user had closed it by command.
    if (show && m_paneWanted) {
        m_dock->show();
        m_dock->raise();
    } else if (!show && isPaneOpen()) {
        m_dock->hide();
    }
}

LRESULT CVEXAListFrame::OnTableChanged(CVor_TableBase* table)
{
    if (!table)
        return 0;
    // Remembered for OnRefreshTableView, which repaints this view; before the first notice there
    // is none to repaint.
    m_currentTableView = activeTableView();
    // The pane follows the list's selection and values after every edit it is told of.
    if (m_propPane && isPaneOpen()) {
        m_propPane->m_pTable = mainTable();
        m_propPane->refresh(0);
    }
    return 1;
}

LRESULT CVEXAListFrame::OnRefreshTableView()
{
    if (m_currentTableView)
        m_currentTableView->Invalidate();
    CDocument* doc = GetActiveDocument();
    CVor_TableBase* table = mainTable();
    // The flag is only raised here; an unmodified table does not clear it, since the document may
    // have other changes.
    if (doc && table && table->isModified())
        doc->SetModifiedFlag(TRUE);
    return 0;
}

void CVEXAListFrame::OnTimer(int id)
{
    if (id != kAutoSaveTimer)
        return;
    CWinApp* app = AfxGetApp();
    // A missing setting reads as 1, so automatic saving is on by default.
    if (app && app->GetProfileInt("settings", "autoSave", 1) == 0)
        return;
    CDocument* doc = GetActiveDocument();
    // A busy document may be having its tables rebuilt by a worker. This turn is skipped and the
    // next timeout tries again.
    if (activeTableView() && doc && !doc->IsBusy())
        autoSaveDocument();
}

void CVEXAListFrame::OnUpdateFrameTitle()
{
    // The base class sets the window title first, because the pane caption is built from it.
    CVEXADocFrame::OnUpdateFrameTitle();
    if (m_dock)
        m_dock->setWindowTitle(QStringLiteral("属性 - ") + windowTitle());
}

void CVEXAListFrame::repaintActive()
{
    if (CVor_TableViewBase* v = activeTableView())
        v->Invalidate();
}

void CVEXAListFrame::closeEvent(QCloseEvent* event)
{
    // Fetched before detaching, because it is needed again if the close is refused. The views let
    // go first, as an accepted close may destroy the document; a refused one, such as a cancelled
    // save prompt, attaches them again.
    CDocument* doc = GetActiveDocument();
    if (m_mainView)
        m_mainView->detachDocument();
    CVEXADocFrame::closeEvent(event);
    if (!event->isAccepted() && m_mainView && doc)
        m_mainView->attachDocument(doc);
}
