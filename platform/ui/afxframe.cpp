/*
 * Keeps a tabbed main window and its document windows in step with the documents they show.
 * Whenever the current tab may have changed, onSubWindowActivated compares the child's menu
 * resource with the one on show, reloads the menu bar and shortcuts when they differ, and
 * refreshes the title and command states. Commands enter at the main frame and go down to the
 * current child before the frame's own handlers are tried. Shortcuts are read from the menu texts,
 * so a menu must be loaded before they are built. Closing asks the document or the application
 * first, and either may refuse.
 */
#include "afxframe.h"

#include "afxwin.h"
#include "codec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabBar>

// --- CMDIChildWnd --------------------------------------------------------------------------------

CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QWidget(parent)
{
}

CMDIChildWnd::~CMDIChildWnd()
{
    // closeEvent clears m_pDocument after it has left the document, so this branch serves frames
    // that are deleted without being closed.
    if (m_pDocument)
        m_pDocument->RemoveFrame(this);
}

void CMDIChildWnd::SetActiveView(CView* view)
{
    // The other overload clears m_pActiveView, so the pointer is stored after the call; the other
    // way round GetActiveView() would return null.
    SetActiveView(view ? view->widget() : nullptr, view);
    m_pActiveView = view;
}

void CMDIChildWnd::SetActiveView(QWidget* view, CCmdTarget* target)
{
    m_pActiveView = nullptr;
    m_view = view;
    // m_view is a QPointer and turns null when the widget is deleted. GetActiveViewTarget() then
    // returns null, so this raw pointer is not used once the view's window has gone.
    m_viewTarget = target;
    Vor_RequestCommandUpdate();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // Qt puts widgets of its own between the child and the main frame (the sub-window, the area),
    // so the whole parent chain is searched.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<CMDIFrameWnd*>(w))
            return f;
    return nullptr;
}

QMdiSubWindow* CMDIChildWnd::subWindow() const
{
    // The sub-window is the direct parent once AddChildFrame has made the tab; before that the
    // result is null.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

BOOL CMDIChildWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget* v = GetActiveViewTarget())
        if (v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // A CView already asks its own document, so this step matters for view targets that do not.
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
        // Cleared before the document may close itself, so that the destructor does not call
        // RemoveFrame a second time.
        m_pDocument = nullptr;
        // Other frames may still show the document, so it is closed with its last frame, and then
        // only when m_bAutoDelete is set.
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
    // The focus widget is asked before a shortcut of the frame takes a key.
    qApp->installEventFilter(this);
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
    // A tab opened while the frame was hidden may have no current tab in the area: the last one
    // used is the current one.
    if (!w) {
        const QList<QMdiSubWindow*> tabs = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!tabs.isEmpty())
            w = tabs.last();
    }
    // Null also when the sub-window holds a widget that is not a child frame, so callers have to
    // test the result.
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
    // Closing the tab deletes the sub-window and, as its child widget, the frame inside it;
    // pointers to the frame end there.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    pFrame->OnUpdateFrameTitle();
    if (bMakeVisible) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    // Called directly because Qt need not report an activation, for example when bMakeVisible is
    // FALSE. If the signal came as well, the second pass finds the same menu kind and does not
    // reload it.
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
    // m_nMenuShown starts as UINT(-1), so the first call loads a menu even for kind 0, when no
    // child is open. Tabs of the same kind share the menu as it stands.
    if (kind != m_nMenuShown) {
        m_nMenuShown = kind;
        menuBar()->clear();
        loadMenu(menuBar(), kind);
        // The order counts: the items must exist before the binder takes them, and the shortcuts
        // are collected from the items' texts and command ids.
        m_binder->bindWidget(menuBar());
        rebuildAccelerators();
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
    // Reached after SaveAllModified has agreed, so no document can stop the window from closing
    // past this point.
    if (app)
        app->CloseAllDocuments(FALSE);
    event->accept();
}

// --- Accelerators --------------------------------------------------------------------------------

QKeySequence Vor_MenuTextShortcut(const QString& text)
{
    // The last tab counts. A text such as "Top\tCtrl + ↑" gives "Ctrl + ↑", then "Ctrl+Up" once
    // the arrow is replaced and the spaces are removed.
    const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
    if (tab < 0)
        return QKeySequence();
    QString key = text.mid(tab + 1).trimmed();
    if (key.isEmpty())
        return QKeySequence();
    key.replace(QStringLiteral(u"↑"), QStringLiteral("Up"));
    key.replace(QStringLiteral(u"↓"), QStringLiteral("Down"));
    // Qt's portable key names are PgUp and PgDown; with the long names the sequence would not be
    // recognised.
    key.replace(QStringLiteral("PageUp"), QStringLiteral("PgUp"));
    key.replace(QStringLiteral("PageDown"), QStringLiteral("PgDown"));
    key.remove(QLatin1Char(' '));
    return QKeySequence::fromString(key, QKeySequence::PortableText);
}

namespace {
void collectAccelerators(const QList<QAction*>& actions, std::vector<CMDIFrameWnd::Accelerator>& out)
{
    for (QAction* a : actions) {
        // An item that opens a submenu has no key of its own here; its entries are collected in
        // its place, so the order is that of reading the menu from top to bottom.
        if (QMenu* sub = a->menu()) {
            collectAccelerators(sub->actions(), out);
            continue;
        }
        const UINT id = Vor_CommandId(a);
        const QKeySequence key = Vor_MenuTextShortcut(a->text());
        if (!id || key.isEmpty())
            continue;
        // The first item showing a key keeps it.
        bool taken = false;
        for (const auto& acc : out)
            taken = taken || acc.key == key;
        if (!taken)
            out.push_back({key, id});
    }
}
}

void CMDIFrameWnd::rebuildAccelerators()
{
    // The old shortcuts must go first: two QShortcut objects with one key in the same window are
    // ambiguous to Qt, and neither would emit activated.
    for (QObject* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    m_accelerators.clear();
    collectAccelerators(menuBar()->actions(), m_accelerators);
    for (const Accelerator& acc : m_accelerators) {
        auto* s = new QShortcut(acc.key, this);
        s->setContext(Qt::WindowShortcut);
        s->setAutoRepeat(true);
        const UINT id = acc.id;
        connect(s, &QShortcut::activated, this, [this, id] { runAccelerator(id); });
        m_shortcuts.push_back(s);
    }
}

BOOL CMDIFrameWnd::runAccelerator(UINT nID)
{
    // The state the item would show now, not the one of the last update pass.
    CCmdUI ui;
    ui.m_nID = nID;
    ui.DoUpdate(this, TRUE);
    if (!ui.m_bEnabled)
        return FALSE;
    ExecuteCommand(nID);
    m_binder->requestUpdate();
    return TRUE;
}

bool CMDIFrameWnd::keyTakenBy(QWidget*, const QKeyEvent&) const
{
    return false;
}

bool CMDIFrameWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of all its objects, so the cheap type
    // test comes first. Qt sends ShortcutOverride to the focus widget before it looks for a
    // matching shortcut.
    if (event->type() != QEvent::ShortcutOverride || m_accelerators.empty())
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence seq(key->keyCombination());
    bool ours = false;
    for (const Accelerator& acc : m_accelerators)
        ours = ours || acc.key == seq;
    if (!ours)
        return false;
    // Only the frame's own windows and its floating panes; the shortcuts never reach a dialog.
    QWidget* top = w->window();
    if (top != this && !(top->parentWidget() && top->parentWidget()->window() == this))
        return false;
    if (keyTakenBy(w, *key)) {
        // An accepted override makes Qt deliver the key as an ordinary key press instead of
        // starting the shortcut. Returning true keeps the widget from judging the override again.
        key->accept();
        return true;
    }
    return false;
}
