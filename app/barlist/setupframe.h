#pragma once
// The window of a bar list document: a main window inside the MDI tab with the eight command bars
// of the bar list, the two panes (bar properties, table structure) tabbed together at the right,
// the tabbed view of the document's tables in the middle and the auto-save timer. It keeps the
// table view that last reported an edit, so the panes and their repaint requests reach it.
#include "docframes.h"
#include "tabviews.h"

#include <QPointer>

#include <functional>
#include <memory>

class QDockWidget;
class QMainWindow;
class QTimer;
class QToolBar;
class CPaneView;
class CSteelPropertiesPane;
class CVEXASetUpDoc;
class CVEXATableNodePane;
class CVEXA_SetUpMainView;
class CVor_TableBase;
class CVor_TableViewBase;
class CVor_SetupView2;

class CVEXASetUpDoc;
class CVEXASetUpFrame;
class CVor_TableBase;
class CVor_TableViewBase;
class CVor_SetupView2;

// The window of a bar list document: one table view per tab over the document's tables, the bar
// list first, then the sheets made from it. Choosing a tab regenerates its sheet (the sorted list
// and the cutting plan only when the bar list marked them out of date), shows the frame's panes
// on the bar list tab only, and makes the tab's view the frame's active view.
class CVEXA_SetUpMainView : public CView
{
public:
    enum Tab
    {
        TabSetup,
        TabSort,
        TabSummary,
        TabJoint,
        TabJinHuo,
        TabLiaoPai,
        TabDuanLiao,
        TabContents,
        TabCount
    };
    static const char16_t* const kCaptions[TabCount];

    CVEXA_SetUpMainView();
    ~CVEXA_SetUpMainView() override;

    // Makes the window in the frame with the tab control and the eight views; false when one of
    // them cannot be made.
    BOOL createIn(CVEXASetUpFrame* frame, CVEXASetUpDoc* doc);
    // The bar list view gets the main table and the frame is given it.
    void OnInitialUpdate();
    void OnDraw(CDC* dc) override;

    CVEXATabCtrl* tabCtrl() const { return m_tabs; }
    CVor_TableViewBase* tabView(int tab) const;
    CVor_SetupView2* setupView() const;
    // The view of the selected tab; null without a tab control.
    CView* getActiveTabView() const;
    // The sorted list rebuilt under the progress dialog; 1 done, 0 failed or no bar list.
    int regenerateSortList();
    // The cutting plan rebuilt by the document; its result.
    int regenerateCuttingPlan();
    // The reaction to a changed tab.
    void OnTabChanged();
    // Every tab view is given its document table (picked up again when the document replaced it).
    void syncTables();
    // The views leave the document (the window is closing) or join it again.
    void detachDocument();
    void attachDocument(CDocument* doc);

    // How the sorted list is rebuilt: the progress dialog by default; tests make it fail.
    static std::function<BOOL(CVEXASetUpDoc*)>& sortRunner();

private:
    CVEXASetUpDoc* setUpDoc() const;
    CVEXASetUpFrame* frame() const;
    void activate(CVor_TableViewBase* view, bool notice);

    CVEXATabCtrl* m_tabs = nullptr;
    CVEXASetUpFrame* m_frame = nullptr;
    std::unique_ptr<CVor_TableViewBase> m_views[TabCount];
};

class CVEXASetUpFrame : public CVEXADocFrame
{
    Q_OBJECT
public:
    static constexpr UINT PANE_PROPERTY = 4001;
    static constexpr UINT PANE_TABLENODE = 4003;
    static constexpr int kAutoSaveTimer = 1;
    // The bars in the order they are made.
    static constexpr int kBarCount = 8;
    static const UINT kBarIds[kBarCount];

    explicit CVEXASetUpFrame(QWidget* parent = nullptr);
    ~CVEXASetUpFrame() override;

    // Bars, panes and the timer; false when a bar cannot be made.
    bool OnCreate();
    // The tabbed view of the document inside the frame; false when it cannot be made.
    bool createMainView(CVEXASetUpDoc* doc);

    CVEXA_SetUpMainView* mainView() const { return m_mainView.get(); }
    QMainWindow* inner() const { return m_inner; }
    QToolBar* bar(UINT toolBarId) const;
    QDockWidget* pane(UINT id) const;
    CVEXATableNodePane* tableNodePane() const { return m_nodePane.get(); }
    // The bar property pane (made when pane 4001 first shows; null before).
    CSteelPropertiesPane* propertiesPane() const { return m_propPane.get(); }
    // Commands 32792 (page 1) and 33032 (page 2): pane 4001 closed or on another page opens on
    // the page (with pane 4003); open on that page closes both.
    void togglePropertyPane(int page);
    bool isPropertyPaneOn(int page) const;
    CVor_TableViewBase* currentTableView() const { return m_currentTableView; }
    QTimer* autoSaveTimer() const { return m_timer; }

    // The view of the selected tab.
    CVor_TableViewBase* activeTableView() override;
    // The bar list view when the bar list tab is active, else null.
    CVor_SetupView2* getActiveSetUpView();
    // The panes follow the table: given, refreshed, the tree rebuilt.
    void attachTable(CVor_TableBase* table);
    // A tab other than the bar list closes the pane; the bar list tab opens it again when the user
    // has not closed it.
    void showPaneForTab(UINT id, bool show);
    bool isPaneOpen(UINT id) const;

    // The handlers of the frame's messages.
    LRESULT OnTableEdited(CVor_TableBase* table);
    LRESULT OnRefreshTableView();
    LRESULT OnShowCurrentRow();
    void OnTimer(int id);
    void OnUpdateFrameTitle() override;

    // The export choice of the export button on the bar list tab (33026, 33025 or 0); tests answer it.
    static std::function<UINT()>& exportMenuRunner();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The panes show the document's bar list, which a file opened into the document replaces.
    void followDocumentTable();
    CVEXASetUpDoc* setUpDoc() const;
    bool isDocumentTable(CVor_TableBase* table) const;
    void regenerateSortThroughView();
    // 32951: the sort settings dialog over every rule of the sorted list.
    void OnSortSettings();
    void repaintActive();
    void createPanes();
    void onPaneShown(UINT id);
    void bindCommands();

    QMainWindow* m_inner = nullptr;
    QToolBar* m_bars[kBarCount] = {};
    QDockWidget* m_docks[2] = {};
    std::unique_ptr<CSteelPropertiesPane> m_propPane;
    std::unique_ptr<CVEXATableNodePane> m_nodePane;
    bool m_paneCreated[2] = {false, false};
    bool m_paneWanted[2] = {true, true};
    bool m_initialUpdated = false;
    bool m_nodeDirty = false;
    bool m_refreshPending = false;
    CVor_TableBase* m_editedTable = nullptr;
    CVor_TableViewBase* m_currentTableView = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<CVEXA_SetUpMainView> m_mainView;
};
