#pragma once
// The start page: the document window the program opens when it starts without a file. Its view
// first tries the home page (CVor_HomeHost); when that cannot start, fails later, or is not ready
// within the start limit, the legacy page (a QTextBrowser on START.html from the resources)
// replaces it for good. Both pages offer new and open bar list, new and open project, the quick
// tutorial and five tutorial videos; the home page also lists the recent files and projects, sent
// to it as a home state under a revision that the page's commands must name.
#include "afxcmd.h"
#include "CString.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CVor_HomeHost;
class QStackedWidget;
class QTextBrowser;

// What the start view reaches outside itself; tests replace parts, the rest keep the program's.
struct CVor_StartHooks
{
    // The home page host (the program's: CHomeWebView).
    std::function<CVor_HomeHost*()> makeHost;
    // The home page's start limit.
    int startLimitMs = 20000;
    // Runs a command of the program (new bar list 57600, open 57601, new project 32886, open
    // project 32887, quick tutorial 33780, update check 32911); the program's goes through the main
    // frame's command route.
    std::function<void(UINT)> command;
    // Opens a file with the desktop's program for it; false when nothing could open it.
    std::function<bool(const QString& path)> openFile;
    // The folder of the tutorial videos (the program's: data/tutorials beside the program).
    QString videoFolder;
    // The slots of the recent-file and recent-project lists, empty slots included.
    std::function<std::vector<CString>()> recentSheets;
    std::function<std::vector<CString>()> recentProjects;
    // Opens a recent bar list or project.
    std::function<void(const CString&)> openSheet;
    std::function<void(const CString&)> openProject;
};

// For tests: the hooks of start views made afterwards (what is left empty keeps the program's).
void Vor_SetStartHooks(const CVor_StartHooks& hooks);
void Vor_ResetStartHooks();

// Plays tutorial video number (0 to 4) or says why not.
void playTutorialVideo(QWidget* owner, uint32_t number);

class CVEXAStartView : public QWidget, public CCmdTarget
{
    Q_OBJECT
public:
    explicit CVEXAStartView(CMDIChildWnd* frame, QWidget* parent = nullptr);
    ~CVEXAStartView() override;

    enum Page
    {
        Starting,
        HomePage,
        LegacyPage
    };

    // Starts the home page, or shows the legacy page at once.
    void OnInitialUpdate();
    // One start-page command: "1" to "6", or "home:video:" and a digit.
    void OnAppCmd(const QString& text);
    void OnHomeReady();
    void OnHomeFallback();
    // A page command: its type and its packed revision and index.
    long OnHomeMessage(uint type, uint packed);
    // Builds and sends the home state when the home page is ready.
    void pushHomeState();
    // The view became the active one of the program (or stopped being it).
    void OnActivateView(bool activate);

    Page page() const { return m_page; }
    CVor_HomeHost* host() const { return m_host; }
    QTextBrowser* legacyPage() const { return m_legacy; }
    QWidget* homeArea() const { return m_homeArea; }
    uint32_t homeRevision() const { return m_homeRevision; }
    const std::vector<CString>& recentSheets() const { return m_recentSheets; }
    const std::vector<CString>& recentProjects() const { return m_recentProjects; }
    bool busy() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void onStartLimit();
    void showLegacyPage();
    bool isActiveView() const;

    CMDIChildWnd* m_frame;
    CVor_StartHooks m_hooks;
    QStackedWidget* m_stack;
    QWidget* m_starting;
    QWidget* m_homeArea;
    QTextBrowser* m_legacy;
    QTimer m_startTimer;
    Page m_page = Starting;
    bool m_active = false;

    CVor_HomeHost* m_host = nullptr;
    std::vector<CString> m_recentSheets;
    std::vector<CString> m_recentProjects;
    uint32_t m_homeRevision = 0;
    bool m_busy = false;
};

// The view of the start document inside its frame; its initial update follows once the frame is
// in place.
CVEXAStartView* Vor_CreateStartView(CDocument* doc, CMDIChildWnd* frame);
