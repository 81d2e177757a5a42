/*
 * Routes command ids to registered handlers and keeps menus and bars in step with what those
 * handlers report. A CCmdTarget holds a map of id ranges, which DispatchOwn searches for both
 * running and updating a command. A CCmdBinder listens to actions that carry an id: a trigger
 * first refreshes the action, then executes the command on the root target. Key, mouse and focus
 * events merely request an update; one queued pass then sends a CCmdUI through the target for each
 * bound item. The command observer and the list of live binders are shared by the whole program.
 */
#include "afxcmd.h"
#include "cmdobserver.h"

#include "codec.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
// A static inside the function is built on first use, so code that runs during static
// initialisation can already call this.
CVor_CommandObserver& commandObserver()
{
    static CVor_CommandObserver observer;
    return observer;
}
}

bool Vor_CommandMayRun(CCmdTarget* target, UINT nID)
{
    return !commandObserver() || commandObserver()(target, nID);
}

CVor_CommandObserver Vor_SetCommandObserver(CVor_CommandObserver observer)
{
    // The former observer is handed back so that a caller can put it in place again afterwards.
    CVor_CommandObserver old = std::move(commandObserver());
    commandObserver() = std::move(observer);
    return old;
}

// --- CCmdUI ------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // Tells DoUpdate that the state has been decided, so it does not apply its own default.
    m_bEnableChanged = TRUE;
    if (m_pAction)
        m_pAction->setEnabled(bOn);
    if (m_pOther)
        m_pOther->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
    if (m_pAction) {
        // An action shows no check mark until it is checkable. setChecked does not emit triggered,
        // so updating the mark does not run the command.
        if (!m_pAction->isCheckable())
            m_pAction->setCheckable(true);
        m_pAction->setChecked(nCheck != 0);
    }
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    m_strText = lpszText;
    m_bTextChanged = TRUE;
    if (m_pAction)
        m_pAction->setText(Vor_ToQString(m_strText));
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || m_nID == 0)
        return FALSE;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // With no update handler and no call of Enable, the item follows whether a command handler
    // exists. Passing info makes DispatchOwn report that handler instead of running it. A handler
    // that called Enable and then let routing continue keeps its decision.
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

// --- CCmdTarget --------------------------------------------------------------------------------

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::ON_COMMAND(UINT nID, std::function<void()> handler)
{
    // A single id is stored as a range of one, and the wrapper drops the id that range handlers
    // receive.
    m_map.push_back({nID, nID, [h = std::move(handler)](UINT) { h(); }, nullptr});
}

void CCmdTarget::ON_COMMAND_RANGE(UINT nFirst, UINT nLast, std::function<void(UINT)> handler)
{
    m_map.push_back({nFirst, nLast, std::move(handler), nullptr});
}

void CCmdTarget::ON_UPDATE_COMMAND_UI(UINT nID, std::function<void(CCmdUI*)> handler)
{
    m_map.push_back({nID, nID, nullptr, std::move(handler)});
}

void CCmdTarget::ON_UPDATE_COMMAND_UI_RANGE(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> handler)
{
    m_map.push_back({nFirst, nLast, nullptr, std::move(handler)});
}

BOOL CCmdTarget::DispatchOwn(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Entries are tried in the order they were added, and the first one that covers the id and has
    // a handler of the wanted kind decides. An entry of the other kind is passed over, so the
    // command and update handlers of one id can be registered separately.
    for (const Entry& e : m_map) {
        if (nID < e.first || nID > e.last)
            continue;
        if (nCode == CN_COMMAND && e.command) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            // A refusal answers TRUE: the command counts as handled and is not offered further.
            // The probe above returns before this, so the observer is not asked when a handler is
            // merely looked for.
            if (commandObserver() && !commandObserver()(this, nID))
                return TRUE;
            // The handler may change the map (or end the target); run a copy.
            auto fn = e.command;
            fn(nID);
            return TRUE;
        }
        if (nCode == CN_UPDATE_COMMAND_UI && e.update) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            auto* ui = static_cast<CCmdUI*>(pExtra);
            if (!ui)
                return FALSE;
            ui->m_bContinueRouting = FALSE;
            auto fn = e.update;
            fn(ui);
            // A handler that sets m_bContinueRouting makes the answer FALSE, as if this target had
            // none; later entries of this map are not tried.
            return !ui->m_bContinueRouting;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return DispatchOwn(nID, nCode, pExtra, pHandlerInfo);
}

// --- Command ids on actions ----------------------------------------------------------------------

namespace {
const char* const kIdProperty = "korvoCommandId";

// The binders alive, for Vor_RequestCommandUpdate.
std::vector<CCmdBinder*>& binders()
{
    static std::vector<CCmdBinder*> all;
    return all;
}
}

void Vor_SetCommandId(QAction* action, UINT nID)
{
    if (action)
        action->setProperty(kIdProperty, nID);
}

UINT Vor_CommandId(const QAction* action)
{
    if (!action)
        return 0;
    const QVariant v = action->property(kIdProperty);
    // 0 means no command, and the binder skips such actions.
    return v.isValid() ? v.toUInt() : 0;
}

QAction* Vor_NewCommandAction(QObject* parent, const QString& text, UINT nID)
{
    auto* a = new QAction(text, parent);
    Vor_SetCommandId(a, nID);
    return a;
}

void Vor_RequestCommandUpdate()
{
    for (CCmdBinder* b : binders())
        b->requestUpdate();
}

// --- CCmdBinder ----------------------------------------------------------------------------------

CCmdBinder::CCmdBinder(CCmdTarget* root, QObject* parent) : QObject(parent)
{
    setRoot(root);
    // The destructor takes the binder out of this list again, so Vor_RequestCommandUpdate meets
    // live binders only.
    binders().push_back(this);
    // A change of focus may change the current view and with it what the commands act on.
    if (qApp) {
        connect(qApp, &QApplication::focusChanged, this, [this] { requestUpdate(); });
        // What a key or a click did (a page turned, a line selected) shows on the bars after it.
        qApp->installEventFilter(this);
    }
}

void CCmdBinder::setRoot(CCmdTarget* root)
{
    m_root = root;
    // The raw pointer does not show whether the target still exists, so a weak pointer to its
    // lifetime is kept beside it, without prolonging that life.
    m_rootLife = root ? root->lifetime() : std::weak_ptr<const void>();
}

bool CCmdBinder::servesWindowOf(QWidget* widget) const
{
    // The window of the bars and the windows it owns (its floating panes, its dialogs); a frame
    // left without a window serves only itself.
    auto* owner = qobject_cast<QWidget*>(parent());
    if (!widget || !owner)
        return false;
    const QWidget* own = owner->window();
    // Climbs from window to owning window: a dialog opened from a floating pane leads to the pane,
    // then to the frame, where it matches. A window without a parent ends the search.
    for (QWidget* w = widget->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == own)
            return true;
    return false;
}

bool CCmdBinder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // The filter sits on the application and sees events of all its windows before they are
        // delivered. The request is merely queued, so the pass can show what the event changed.
        if (servesWindowOf(qobject_cast<QWidget*>(watched)))
            requestUpdate();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

CCmdBinder::~CCmdBinder()
{
    auto& all = binders();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CCmdBinder::connectAction(QAction* action)
{
    if (!action || action->property("korvoBound").toBool())
        return;
    // The mark prevents a second connection, which would run the command twice per click;
    // updateAll and aboutToShow come here repeatedly. It is set before the submenu is entered.
    action->setProperty("korvoBound", true);
    connect(action, &QAction::triggered, this, &CCmdBinder::onTriggered);
    if (QMenu* sub = action->menu())
        bindMenu(sub);
}

void CCmdBinder::onTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    const UINT id = Vor_CommandId(action);
    CCmdTarget* target = root();
    if (!id || !target)
        return;
    // A command run from a menu or button is refused when its item shows disabled.
    updateAction(action);
    if (!action->isEnabled())
        return;
    target->ExecuteCommand(id);
    requestUpdate();
}

void CCmdBinder::bindMenu(QMenu* menu)
{
    if (!menu || menu->property("korvoMenuBound").toBool())
        return;
    menu->setProperty("korvoMenuBound", true);
    for (QAction* a : menu->actions())
        connectAction(a);
    // Actions added since the last showing are connected here, and the states are fresh without
    // waiting for the queued pass.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions()) {
            connectAction(a);
            updateAction(a);
        }
    });
}

void CCmdBinder::bindWidget(QWidget* bar)
{
    if (!bar)
        return;
    m_widgets.emplace_back(bar);
    for (QAction* a : bar->actions())
        connectAction(a);
}

void CCmdBinder::bindUpdate(UINT nID, std::function<void(CCmdUI&)> apply)
{
    m_items.emplace_back(nID, std::move(apply));
}

void CCmdBinder::updateAction(QAction* action)
{
    const UINT id = Vor_CommandId(action);
    CCmdTarget* target = root();
    if (!id || !target)
        return;
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_pAction = action;
    ui.DoUpdate(target, TRUE);
}

void CCmdBinder::updateAll()
{
    // Cleared before the handlers run, so that a request made by one of them queues another pass.
    m_pending = false;
    ++m_passes;
    if (!root())
        return;
    for (const QPointer<QWidget>& w : m_widgets) {
        if (!w)
            continue;
        for (QAction* a : w->actions()) {
            connectAction(a);
            updateAction(a);
            if (QMenu* sub = a->menu())
                for (QAction* s : sub->actions())
                    updateAction(s);
        }
    }
    for (auto& item : m_items) {
        CCmdUI ui;
        ui.m_nID = item.first;
        // Asked again for each item, since a handler run for the one before may have ended the
        // target.
        CCmdTarget* target = root();
        if (!target)
            return;
        ui.DoUpdate(target, TRUE);
        item.second(ui);
    }
}

void CCmdBinder::requestUpdate()
{
    if (m_pending)
        return;
    m_pending = true;
    // Requests made before the timer fires share one pass. If updateAll was called directly in the
    // meantime, the flag is already clear and the timer does nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            updateAll();
    });
}
