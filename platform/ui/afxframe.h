#pragma once
// Frames of the multiple-document interface: the main frame is a QMainWindow around a tabbed
// QMdiArea; each document window is a child frame (a widget inside a QMdiSubWindow) that holds the
// document's views. The command route runs: the active view of the active child frame, its
// document, the child frame, the main frame, the application.
#include "afxcmd.h"
#include "afxdoc.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenuBar;

class CMDIChildWnd : public QWidget, public CCmdTarget
{
    Q_OBJECT
public:
    explicit CMDIChildWnd(QWidget* parent = nullptr);
    ~CMDIChildWnd() override;

    CDocument* GetActiveDocument() const { return m_pDocument; }
    void SetDocument(CDocument* pDoc) { m_pDocument = pDoc; }
    // The view that commands reach first: a widget of the frame and its command target.
    void SetActiveView(QWidget* view, CCmdTarget* target);
    // A view of the framework: its window, and the view as first command target.
    void SetActiveView(CView* view);
    CView* GetActiveView() const { return m_pActiveView; }
    QWidget* GetActiveViewWidget() const { return m_view; }
    CCmdTarget* GetActiveViewTarget() const { return m_view ? m_viewTarget : nullptr; }
    // The main frame that holds it.
    CMDIFrameWnd* GetMDIFrame() const;
    QMdiSubWindow* subWindow() const;

    // The menu resource of the frame's kind (the template's id).
    UINT m_nIDResource = 0;

    // Active view, document, then own handlers.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The window title: the document's title.
    virtual void OnUpdateFrameTitle();

protected:
    // The document decides whether its last frame may close (save changes?).
    void closeEvent(QCloseEvent* event) override;

private:
    CDocument* m_pDocument = nullptr;
    QPointer<QWidget> m_view;
    CCmdTarget* m_viewTarget = nullptr;
    CView* m_pActiveView = nullptr;
};

class CMDIFrameWnd : public QMainWindow, public CCmdTarget
{
    Q_OBJECT
public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);
    ~CMDIFrameWnd() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    // The active child frame (the current tab), or null.
    CMDIChildWnd* MDIGetActive() const;
    QList<CMDIChildWnd*> childFrames() const;
    // Puts a child frame into a new tab and makes it current.
    QMdiSubWindow* AddChildFrame(CMDIChildWnd* pFrame, BOOL bMakeVisible = TRUE);
    void MDIActivate(CMDIChildWnd* pFrame);

    // Active child frame (view, document, frame), own handlers, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The binder of the frame's bars; update passes run through it.
    CCmdBinder* binder() const { return m_binder; }

    // The frame title: application title, then " - " and the active document's title.
    void OnUpdateFrameTitle();

    // The keyboard shortcuts of the frame, made from its menu bar: every item whose text names a
    // key after a tab ("保存文件(&S)\tCtrl+S") gets that key. A key runs its item's command
    // through the route when the update route leaves the command enabled, whichever window of the
    // frame has the focus, but never when the focus widget takes the key itself (keyTakenBy).
    struct Accelerator
    {
        QKeySequence key;
        UINT id;
    };
    const std::vector<Accelerator>& accelerators() const { return m_accelerators; }
    // Makes the shortcuts again from the menu bar as it is now.
    void rebuildAccelerators();
    // Runs an accelerator's command as the key does; FALSE when the command is disabled.
    BOOL runAccelerator(UINT nID);

signals:
    void activeChildChanged(CMDIChildWnd* pFrame);

protected:
    // The menu bar of a kind of frame (0: none active); called when the active kind changes.
    virtual void loadMenu(QMenuBar* bar, UINT nIDResource);
    // Asks every modified document; closes them all when the user agrees.
    void closeEvent(QCloseEvent* event) override;
    void onSubWindowActivated(QMdiSubWindow* w);
    // Whether the focus widget keeps a key that is also a shortcut of the frame (a view's own
    // keys, an open in-place editor); the base keeps none. Dialogs are other windows: the frame's
    // shortcuts never reach them.
    virtual bool keyTakenBy(QWidget* focus, const QKeyEvent& key) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QMdiArea* m_mdi;
    CCmdBinder* m_binder;
    UINT m_nMenuShown = UINT(-1);

private:
    std::vector<Accelerator> m_accelerators;
    std::vector<QObject*> m_shortcuts;
};

// The key a menu item's text shows after its tab ("Ctrl+S", "Del", "PageUp", "Ctrl+↑"); empty
// when it shows none.
QKeySequence Vor_MenuTextShortcut(const QString& text);
