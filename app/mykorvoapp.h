#pragma once
// CMykorvoApp: the application object. It registers the four document templates, creates the
// main frame, opens the files of the command line (or the start page), keeps the recent-project
// list and the current project folder, and handles New, Open, Print setup and About.
#include "afxdoc.h"

#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class CVEXABridgeHost;
class QDialog;

// The profile names of the default templates (section "模板").
extern const char* const kTemplateSection;     // "模板"
extern const char* const kTemplateBarList;     // "配料单"
extern const char* const kTemplateProcessList; // "加工单"
extern const char* const kTemplateQuantity;    // "算量单"

class CMykorvoApp : public CWinApp
{
public:
    CMykorvoApp();
    ~CMykorvoApp() override;

    static CMykorvoApp* instance();

    // Start-up with the program's arguments (files to open); FALSE ends the program.
    BOOL InitInstance(const QStringList& files);
    int ExitInstance() override;

    // Opens files sent by a later start and brings the window to the front.
    void openFromShell(const QStringList& files);

    void addRecentProject(LPCTSTR folder);
    CRecentFileList* getRecentProjectList() const { return recentProjects; }
    // The per-user data folder, made when missing.
    static CString getAppDataFolder();

    void OnFileNew() override;
    void OnAppAbout();
    // Printer set-up (57606): the page set-up dialog over the printer the print dialogs start from
    // (the print dialog's printer and paper choice when the system has no printer of its own).
    void OnFilePrintSetup();
    // How the set-up dialog runs; tests answer it.
    static std::function<int(QDialog&)>& printSetupRunner();

    CMainFrame* mainFrame() const { return m_frame; }

    CDocTemplate* setUpTemplate = nullptr;
    CDocTemplate* processTemplate = nullptr;
    CDocTemplate* slTemplate = nullptr;
    CDocTemplate* startTemplate = nullptr;
    CString currentProjectPath;
    CRecentFileList* recentProjects = nullptr;

private:
    void registerTemplates();

    CMainFrame* m_frame = nullptr;
    std::unique_ptr<CVEXABridgeHost> m_bridgeHost;
};
