#include "afxframe.h"

#include "afxwin.h"
#include "codec.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>

// --- CMDIChildWnd --------------------------------------------------------------------------------

CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QWidget(parent)
{
}

CMDIChildWnd::~CMDIChildWnd()
{
    if (m_pDocument)
        m_pDocument->RemoveFrame(this);
}

void CMDIChildWnd::SetActiveView(CView* view)
{
    SetActiveView(view ? view->widget() : nullptr, view);
    m_pActiveView = view;
}

void CMDIChildWnd::SetActiveView(QWidget* view, CCmdTarget* target)
{
    m_pActiveView = nullptr;
    m_view = view;
    m_viewTarget = target;
    Vor_RequestCommandUpdate();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<CMDIFrameWnd*>(w))
            return f;
    return nullptr;
}

QMdiSubWindow* CMDIChildWnd::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget* v = GetActiveViewTarget())
        if (v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return DispatchOwn(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIChildWnd::OnUpdateFrameTitle()
{
    if (!m_pDocument)
        return;
    QString title = Vor_ToQString(m_pDocument->GetTitle());
    if (m_pDocument->IsModified())
        title += QLatin1Char('*');
    setWindowTitle(title);
    if (QMdiSubWindow* sub = subWindow())
        sub->setWindowTitle(title);
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    if (m_pDocument && !m_pDocument->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    event->accept();
    CDocument* doc = m_pDocument;
    if (doc) {
        doc->RemoveFrame(this);
        m_pDocument = nullptr;
        if (doc->GetFrames().empty() && doc->m_bAutoDelete)
            doc->OnCloseDocument();
    }
    Vor_RequestCommandUpdate();
}

// --- CMDIFrameWnd --------------------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);
    m_binder = new CCmdBinder(this, this);
    // A document's modified state may live in its data, which changes without telling the frame:
    // every update pass brings the windows' titles (with their '*') up to date.
    m_binder->bindUpdate(0, [this](CCmdUI&) {
        for (CMDIChildWnd* f : childFrames())
            f->OnUpdateFrameTitle();
    });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMDIFrameWnd::onSubWindowActivated);
    if (CWinApp* app = AfxGetApp())
        if (!app->m_pMainWnd)
            app->m_pMainWnd = this;
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The tabs go with the base window; their activations no longer concern this frame.
    disconnect(m_mdi, nullptr, this, nullptr);
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    // The current tab counts even while the main window itself is not the active window.
    QMdiSubWindow* w = m_mdi->currentSubWindow();
    if (!w)
        w = m_mdi->activeSubWindow();
    return w ? qobject_cast<CMDIChildWnd*>(w->widget()) : nullptr;
}

QList<CMDIChildWnd*> CMDIFrameWnd::childFrames() const
{
    QList<CMDIChildWnd*> out;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (auto* f = qobject_cast<CMDIChildWnd*>(w->widget()))
            out.append(f);
    return out;
}

QMdiSubWindow* CMDIFrameWnd::AddChildFrame(CMDIChildWnd* pFrame, BOOL bMakeVisible)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(pFrame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    pFrame->OnUpdateFrameTitle();
    if (bMakeVisible) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    onSubWindowActivated(sub);
    return sub;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* pFrame)
{
    if (pFrame && pFrame->subWindow())
        m_mdi->setActiveSubWindow(pFrame->subWindow());
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (DispatchOwn(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    QString title;
    if (CWinApp* app = AfxGetApp())
        title = Vor_ToQString(app->m_pszAppName);
    if (CMDIChildWnd* child = MDIGetActive())
        if (CDocument* doc = child->GetActiveDocument())
            title += QStringLiteral(" - ") + Vor_ToQString(doc->GetTitle());
    setWindowTitle(title);
}

void CMDIFrameWnd::loadMenu(QMenuBar*, UINT)
{
}

void CMDIFrameWnd::onSubWindowActivated(QMdiSubWindow*)
{
    CMDIChildWnd* child = MDIGetActive();
    const UINT kind = child ? child->m_nIDResource : 0;
    if (kind != m_nMenuShown) {
        m_nMenuShown = kind;
        menuBar()->clear();
        loadMenu(menuBar(), kind);
        m_binder->bindWidget(menuBar());
    }
    OnUpdateFrameTitle();
    emit activeChildChanged(child);
    m_binder->requestUpdate();
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    CWinApp* app = AfxGetApp();
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app)
        app->CloseAllDocuments(FALSE);
    event->accept();
}
