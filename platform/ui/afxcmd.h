#pragma once
// Commands as the framework knows them: a command is a number (the ids of the menus and toolbars);
// a target handles it or hands it on along a route (active view, its document, the child frame,
// the main frame, the application); the enabling, check and text of a menu item or button come
// from an update handler found along the same route.
//
//   class CMyDoc : public CDocument {
//   public:
//       CMyDoc() {
//           ON_COMMAND(ID_FILE_SAVE, [this] { OnFileSave(); });
//           ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, [this](CCmdUI* ui) { ui->Enable(IsModified()); });
//       }
//   };
//
// QActions carry their command id (Vor_SetCommandId); a CCmdBinder connects the actions of menus
// and toolbars to the root of the route: a triggered action is routed as a command, and the
// update handlers run when a menu is about to show and, coalesced into one pass, after focus,
// selection and document changes (Vor_RequestCommandUpdate).
#include "afxobject.h"
#include "afxtypes.h"
#include "CString.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class CCmdTarget;

// Codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Answers of OnCmdMsg's probe: which target would handle a command (pHandlerInfo).
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
};

// What an update handler sets on a menu item or button.
class CCmdUI
{
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    QAction* m_pAction = nullptr; // the item, when there is one
    QWidget* m_pOther = nullptr;  // a widget standing for the item (a status pane, a combo box)
    // Set by the route when a handler called Enable; tells DoUpdate not to fall back.
    BOOL m_bEnableChanged = FALSE;
    // An update handler that wants the route to go on sets this.
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // The state last set (also read by tests and by items without a QAction).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bCheckChanged = FALSE;
    CString m_strText;
    BOOL m_bTextChanged = FALSE;

    // Runs the update route of pTarget for this item. Without an update handler the item is
    // enabled when some target of the route has a command handler for it, and disabled otherwise
    // (when bDisableIfNoHndler). Answers TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler = TRUE);
};

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // The route. nCode CN_COMMAND runs the command (pExtra unused); CN_UPDATE_COMMAND_UI runs the
    // update handler with pExtra the CCmdUI*. With pHandlerInfo set nothing runs: the answer says
    // whether a handler exists and pHandlerInfo->pTarget names its target. The base looks only at
    // this target's own handlers; derived targets hand on to the next ones.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Routes a command from its root; TRUE when some target handled it.
    BOOL ExecuteCommand(UINT nID) { return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }

    // Expires when this target is destroyed: whoever keeps a pointer to the target beyond its own
    // say over it checks this first.
    std::weak_ptr<const void> lifetime() const { return m_life.token; }

protected:
    // This target's own handlers (the framework's message map).
    void ON_COMMAND(UINT nID, std::function<void()> handler);
    void ON_COMMAND_RANGE(UINT nFirst, UINT nLast, std::function<void(UINT)> handler);
    void ON_UPDATE_COMMAND_UI(UINT nID, std::function<void(CCmdUI*)> handler);
    void ON_UPDATE_COMMAND_UI_RANGE(UINT nFirst, UINT nLast, std::function<void(CCmdUI*)> handler);
    // Dispatches to the own handlers only.
    BOOL DispatchOwn(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

private:
    struct Entry
    {
        UINT first;
        UINT last;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI*)> update;
    };
    std::vector<Entry> m_map;
    // A copy of a target is another target: it never shares the original's lifetime.
    struct Life
    {
        std::shared_ptr<const int> token = std::make_shared<const int>(0);
        Life() = default;
        Life(const Life&) {}
        Life& operator=(const Life&) { return *this; }
    } m_life;
};

// The command id an action carries (0: none).
void Vor_SetCommandId(QAction* action, UINT nID);
UINT Vor_CommandId(const QAction* action);
// A new action with its text and command id, owned by parent.
QAction* Vor_NewCommandAction(QObject* parent, const QString& text, UINT nID);

// Asks every command binder for one update pass of its bars, after the current event.
void Vor_RequestCommandUpdate();

// Connects bars to the root of a route. Actions with a command id run their command through the
// root when triggered; menus update their items before they show; the bars added with
// addUpdateWidget (toolbars, status panes) are updated in the coalesced passes.
class CCmdBinder : public QObject
{
    Q_OBJECT
public:
    explicit CCmdBinder(CCmdTarget* root, QObject* parent = nullptr);
    ~CCmdBinder() override;

    // The root of the route; null once the root is gone (a document window's bars route through
    // the main window, which may close first).
    CCmdTarget* root() const { return m_rootLife.expired() ? nullptr : m_root; }
    void setRoot(CCmdTarget* root);

    // A menu (and its sub-menus, now and later): items run through the root and update on show.
    void bindMenu(QMenu* menu);
    // A bar whose actions (and their menus) are updated in every pass and run through the root.
    void bindWidget(QWidget* bar);
    // An item without a QAction: the update route of nID is run in every pass and the result
    // handed to the function.
    void bindUpdate(UINT nID, std::function<void(CCmdUI&)> apply);

    // Runs the update route of one action now.
    void updateAction(QAction* action);
    // One pass over every bound bar and item now.
    void updateAll();
    // One pass after the current event; repeated requests before it make one pass.
    void requestUpdate();
    int passCount() const { return m_passes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectAction(QAction* action);
    // Whether input in the widget's window concerns these bars.
    bool servesWindowOf(QWidget* widget) const;
    void onTriggered();

    CCmdTarget* m_root = nullptr;
    std::weak_ptr<const void> m_rootLife;
    std::vector<QPointer<QWidget>> m_widgets;
    std::vector<std::pair<UINT, std::function<void(CCmdUI&)>>> m_items;
    bool m_pending = false;
    int m_passes = 0;
};
