#pragma once
// What the windows of the processing list and the quantity list share: a main window inside the
// MDI tab with the "钢筋规格" bar, the bar property pane 4001 docked at the right, the tabbed view
// of the document's tables in the middle and the auto-save timer; the frame keeps the table view
// that last reported an edit (WM_USER+42) and repaints it on WM_USER+120.
#include "docframes.h"
#include "tableview.h"
#include "tabviews.h"

#include <functional>
#include <memory>
#include <vector>

class QDockWidget;
class QMainWindow;
class QTimer;
class QToolBar;
class CSteelPropertiesPane;
class CVor_TableBase;
class CVor_TableViewBase;
class CVEXAListFrame;

// The tabbed view of a document: one table view per tab over the document's tables. The views are
// made by the kind's factory; each gets its table (read from the document at every paint, so a
// table the document replaced is picked up).
class CVEXAListMainView : public CView
{
public:
    CVEXAListMainView() = default;
    ~CVEXAListMainView() override;

    // Makes the window in the frame with the tab control and the views (tab order); false when one
    // of them cannot be made.
    BOOL createIn(CVEXAListFrame* frame, CDocument* doc);
    void OnDraw(CDC* dc) override;

    CVEXATabCtrl* tabCtrl() const { return m_tabs; }
    int tabCount() const { return int(m_views.size()); }
    CVor_TableViewBase* tabView(int tab) const;
    // The view of the selected tab; null without a tab control.
    CView* getActiveTabView() const;
    // Every tab view is given its document table.
    void syncTables();
    void detachDocument();
    void attachDocument(CDocument* doc);
    // The reaction to a changed tab.
    virtual void OnTabChanged() = 0;

protected:
    // The tab captions in tab order and the tab control's child id.
    virtual std::vector<const char16_t*> captions() const = 0;
    virtual UINT tabCtrlId() const { return 1026; }
    // The view of a tab, made by the kind's factory; beforePaint runs before each of its paints.
    virtual CVor_TableViewBase* newTabView(int tab, const std::function<void()>& beforePaint) = 0;
    // The document table of a tab; null without a document.
    virtual CVor_TableBase* tableOf(int tab) const = 0;
    // Runs before a tab view paints (default: the tables are handed over).
    virtual void beforePaint(int tab);
    CVEXAListFrame* frame() const { return m_frame; }
    // Focus on the view; with activate it becomes the frame's active view.
    void focus(CVor_TableViewBase* view, bool activate);

    CVEXATabCtrl* m_tabs = nullptr;
    CVEXAListFrame* m_frame = nullptr;
    std::vector<std::unique_ptr<CVor_TableViewBase>> m_views;
};

class CVEXAListFrame : public CVEXADocFrame
{
    Q_OBJECT
public:
    static constexpr UINT PANE_PROPERTY = 4001;
    static constexpr int kAutoSaveTimer = 1;

    explicit CVEXAListFrame(QWidget* parent = nullptr);
    ~CVEXAListFrame() override;

    // The bar, the pane and the timer; false when the bar cannot be made.
    bool OnCreate();
    // The tabbed view of the document inside the frame; false when it cannot be made.
    bool createMainView(CDocument* doc);

    CVEXAListMainView* mainView() const { return m_mainView.get(); }
    QMainWindow* inner() const { return m_inner; }
    QToolBar* gradeBar() const { return m_bar; }
    QDockWidget* pane() const { return m_dock; }
    QTimer* autoSaveTimer() const { return m_timer; }
    CVor_TableViewBase* currentTableView() const { return m_currentTableView; }

    // The view of the selected tab.
    CVor_TableViewBase* activeTableView() override;
    bool isPaneOpen() const;
    // The property pane shows the given page (1 bars, 2 table settings).
    bool isPropertyPaneOn(int page) const;
    void togglePropertyPane(int page);
    CSteelPropertiesPane* propertiesPane() const { return m_propPane.get(); }
    // A tab other than the first closes the pane; the first opens it again unless the user closed it.
    void showPaneForTab(bool show);

    LRESULT OnTableChanged(CVor_TableBase* table);
    LRESULT OnRefreshTableView();
    // Timer 1: a modified document is saved by the user's auto-save settings, whatever tab shows.
    void OnTimer(int id);
    void OnUpdateFrameTitle() override;

protected:
    virtual CVEXAListMainView* newMainView() = 0;
    // The document's main table (its first tab's).
    virtual CVor_TableBase* mainTable() const = 0;
    virtual void autoSaveDocument() = 0;
    void repaintActive();
    void closeEvent(QCloseEvent* event) override;

private:
    void onPaneShown();

    QMainWindow* m_inner = nullptr;
    QToolBar* m_bar = nullptr;
    QDockWidget* m_dock = nullptr;
    std::unique_ptr<CSteelPropertiesPane> m_propPane;
    bool m_paneCreated = false;
    bool m_paneWanted = true;
    CVor_TableViewBase* m_currentTableView = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<CVEXAListMainView> m_mainView;
};
