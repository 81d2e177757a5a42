#pragma once
// CMainFrame: the program's main window. A menu bar that follows the active document's kind, the
// toolbar "工具栏", a status bar with the weight of the selected lines and the version, the tabbed
// documents, and the project pane 4000 on the left. Commands that act on the current table land here
// when the active view did not take them; the frame calls the view's handlers or sends it its
// private messages.
#include "activetable.h"
#include "afxframe.h"
#include "paneview.h"
#include "projectview.h"
#include "update/updatecheck.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QDockWidget;
class QLabel;
class QTimer;
class QToolBar;
class QToolButton;
class QUrl;
class CVEXADocFrame;
class CVor_LibraryUpdate;
class CVor_TableViewBase;


class CMainFrame : public CMDIFrameWnd
{
    Q_OBJECT
public:
    // The property of a widget that lists the keys it handles itself (QVariantList of QKeySequence).
    static constexpr const char* kOwnKeysProperty = "korvoOwnKeys";

    CMainFrame();
    ~CMainFrame() override;

    // Builds bars, panes and timers; FALSE when a bar cannot be made.
    BOOL OnCreate();

    // The table view the frame's commands act on (through the active document frame), or null.
    CVor_TableViewBase* getActiveTableView() const;
    // The same behind the interface the commands use (tests put their own tables behind it).
    CVor_ActiveTable* activeTable() const;

    // Opens a project by folder for the start page: 0 when the folder does not exist.
    int openRecentProjectPath(const CString& path);
    // Starts an update check: interactive for the menu command and the start page, automatic for
    // the check 5 s after start.
    virtual void startUpdateCheck(BOOL interactive);
    // For tests: the hooks that frames created afterwards give their update checker (the clock,
    // the job, the dialog, ...); null restores the program's own.
    static void setUpdateCheckHooks(std::function<CVor_UpdateChecker::Hooks()> make);

    // Parts for tests and for the modules that come later.
    QToolBar* toolBar() const { return m_toolBar; }
    QComboBox* zoomBox() const { return m_zoomBox; }
    QComboBox* pageBox() const { return m_pageBox; }
    QLabel* weightPane() const { return m_weightPane; }
    QLabel* versionPane() const { return m_versionPane; }
    QDockWidget* projectPane() const { return m_projectDock; }
    CVEXAProjectView* projectView() { return m_projectView; }
    CVor_UpdateChecker* updateChecker() const { return m_updateChecker; }
    CVor_LibraryUpdate* libraryUpdate() const { return m_libraryUpdate; }
    // The command ids of the toolbar from left to right; 0 for a separator.
    std::vector<UINT> toolBarIds() const;
    QAction* toolAction(UINT id) const;

    // The page box and the zoom box when executed (Enter or a chosen entry).
    void OnPageBox();
    void OnZoomBox();
    // Puts the current table's zoom into the zoom box unless the user is typing there.
    void showCurrentZoom();
    // A document was saved under a new name (WM_USER+200).
    LRESULT OnFileSaved()
    {
        m_projectView->onFileSaved();
        emit fileSaved();
        return 0;
    }
    // Saves the layout of bars and panes in the profile.
    void saveBarState();

    // Settings, library, default-template and help commands (settingcommands.cpp).
    // The help documents in data/help/ and the two web pages the help menu opens.
    static const char* const kHelpFile;
    static const char* const kTutorialFile;
    static const char* const kReleaseNotesFile;
    static const char* const kWebHelpUrl;
    static const char* const kWebHomeUrl;
    // For tests: what opens a document or a web page instead of the desktop; null restores it.
    static void setOpenUrlHook(std::function<bool(const QUrl&)> hook);
    // Invalidates the document area and every window in it and repaints the visible ones at once.
    void repaintAllViews();

signals:
    // A document was saved under a new name: the project pane re-reads its tree.
    void fileSaved();

protected:
    void loadMenu(QMenuBar* bar, UINT nIDResource) override;
    // A table view keeps its own keys and an editor open over it every key; a widget may list the
    // keys it handles itself in its property kOwnKeysProperty (a list of QKeySequence).
    bool keyTakenBy(QWidget* focus, const QKeyEvent& key) const override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createStatusBar();
    void createToolBar();
    void createPanes();
    void registerCommands();
    void registerSettingCommands();
    QAction* addTool(UINT id, const QString& caption, const QString& glyph, const QColor& color);
    QToolButton* addPopup(UINT id, const QString& caption, const std::vector<UINT>& items);
    void onRecentProject(UINT id);
    void tableCommand(UINT id);
    void pasteCommand();
    void onUpdatePageBox(CCmdUI* ui);

    QToolBar* m_toolBar = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QComboBox* m_pageBox = nullptr;
    // The table and zoom the zoom box last showed.
    const void* m_zoomShownFor = nullptr;
    double m_zoomShown = 0;
    QLabel* m_infoPane = nullptr;
    QLabel* m_weightPane = nullptr;
    QLabel* m_versionPane = nullptr;
    QDockWidget* m_projectDock = nullptr;
    QPointer<CVEXAProjectView> m_projectView;
    CVor_UpdateChecker* m_updateChecker = nullptr;
    CVor_LibraryUpdate* m_libraryUpdate = nullptr;
    bool m_pagePending = false;
    bool m_zoomPending = false;
    std::map<UINT, QAction*> m_actions;
};

// The tool icons: a glyph on a rounded tile, drawn for the toolbar.
QIcon Vor_ToolIcon(const QString& glyph, const QColor& color, int size = 24);
