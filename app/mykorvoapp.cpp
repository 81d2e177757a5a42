#include "mykorvoapp.h"

#include "aboutdlg.h"
#include "agentbridge.h"
#include "appnames.h"
#include "codec.h"
#include "docframes.h"
#include "folders.h"
#include "mainframe.h"
#include "printsetup.h"
#include "prompts.h"
#include "setupbridge.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "shellfiletypes.h"
#include "shellids.h"
#include "startview.h"
#include "processdoc.h"
#include "processframe.h"
#include "quantitydoc.h"
#include "quantityframe.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

const char* const kTemplateSection = "模板";
const char* const kTemplateBarList = "配料单";
const char* const kTemplateProcessList = "加工单";
const char* const kTemplateQuantity = "算量单";

namespace {
CString gbk(const char16_t* s)
{
    return Vor_FromQString(QString::fromUtf16(s));
}
}

CMykorvoApp::CMykorvoApp() : CWinApp(nullptr)
{
    m_pszAppName = gbk(KORVO_APP_TITLE);
    m_pszProfileName = m_pszAppName;
    m_pszExeName = gbk(KORVO_INSTANCE_NAME);
    // The profile is the same file from the start: read or cleared before InitInstance, it is the
    // one the program then reads.
    SetRegistryKey(gbk(KORVO_REGISTRY_KEY));
    Vor_SetPromptCaption(m_pszAppName);
    ON_COMMAND(ID_APP_ABOUT, [this] { OnAppAbout(); });
    ON_COMMAND(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    ON_COMMAND(ID_APP_EXIT, [this] {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
}

CMykorvoApp::~CMykorvoApp()
{
    if (m_bridgeHost) {
        stopAgentBridge();
        setAgentBridgeHost(nullptr);
    }
    CloseAllDocuments(TRUE);
    delete m_frame;
    m_frame = nullptr;
    delete recentProjects;
}

CMykorvoApp* CMykorvoApp::instance()
{
    return dynamic_cast<CMykorvoApp*>(AfxGetApp());
}

void CMykorvoApp::registerTemplates()
{
    // The bar list: its document, its window with bars and panes, and the tabbed view.
    setUpTemplate = new CDocTemplate(
        129, gbk(u"\n翻样任务\n翻样任务\n钢筋配料单 (*.pld)\n.pld\nvexa.pld\n柯沃配料单文件"),
        [] { return static_cast<CDocument*>(new CVEXASetUpDoc); },
        []() -> CMDIChildWnd* {
            auto* f = new CVEXASetUpFrame;
            if (!f->OnCreate()) {
                delete f;
                return nullptr;
            }
            return f;
        },
        [](CDocument* doc, CMDIChildWnd* frame) {
            if (auto* f = dynamic_cast<CVEXASetUpFrame*>(frame))
                f->createMainView(dynamic_cast<CVEXASetUpDoc*>(doc));
        });
    // The processing list and the quantity list: their documents, windows and tabbed views.
    auto listFrame = [](auto* f) -> CMDIChildWnd* {
        if (!f->OnCreate()) {
            delete f;
            return nullptr;
        }
        return f;
    };
    auto listView = [](CDocument* doc, CMDIChildWnd* frame) {
        if (auto* f = dynamic_cast<CVEXAListFrame*>(frame))
            f->createMainView(doc);
    };
    processTemplate = new CDocTemplate(
        131, gbk(u"\n加工任务\n加工任务\n钢筋加工单 (*.jgd)\n.jgd\nvexa.jgd\n柯沃加工单文件"),
        [] { return static_cast<CDocument*>(new CVEXAProcessDoc); },
        [listFrame] { return listFrame(new CVEXAProcessFrame); }, listView);
    slTemplate = new CDocTemplate(
        132, gbk(u"\n汇总对量\n汇总对量\n钢筋用量表 (*.ylb)\n.ylb\nvexa.ylb\n柯沃用量表文件"),
        [] { return static_cast<CDocument*>(new CVEXASLDoc); },
        [listFrame] { return listFrame(new CVEXASLFrame); }, listView);
    startTemplate = new CDocTemplate(
        128, gbk(u"柯沃算料表\n开始"), [] { return new CVEXAStartDoc; },
        [] { return static_cast<CMDIChildWnd*>(new CChildFrame); },
        [](CDocument* doc, CMDIChildWnd* frame) { Vor_CreateStartView(doc, frame); });
    AddDocTemplate(setUpTemplate);
    AddDocTemplate(processTemplate);
    AddDocTemplate(slTemplate);
    AddDocTemplate(startTemplate);
}

// The program speaks Chinese, and so do Qt's own dialogs (the buttons of message boxes, file,
// print and page dialogs), from Qt's translations installed with the system.
static void installQtChinese()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translations are not installed; Qt's own dialogs stay in English.");
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = true;
}

BOOL CMykorvoApp::InitInstance(const QStringList& files)
{
    installQtChinese();
    LoadStdProfileSettings(4);
    registerTemplates();

    m_frame = new CMainFrame;
    m_pMainWnd = m_frame;
    if (!m_frame->OnCreate()) {
        delete m_frame;
        m_frame = nullptr;
        m_pMainWnd = nullptr;
        return FALSE;
    }
    m_frame->setWindowTitle(korvoAppTitle());

    if (files.isEmpty()) {
        // The start page; start-up goes on without it when it cannot be made.
        if (CDocument* start = startTemplate->OpenDocumentFile(nullptr))
            start->SetTitle("开始");
    } else {
        bool any = false;
        for (const QString& f : files)
            if (OpenDocumentFile(Vor_FromQString(QFileInfo(f).absoluteFilePath())))
                any = true;
        if (!any)
            return FALSE;
    }
    m_frame->showMaximized();
    m_frame->OnUpdateFrameTitle();

    // The desktop learns the program's file types and icons, in the user's own folders.
    Vor_RegisterKorvoFileTypes();

    // The agent bridge works on the open bar lists.
    m_bridgeHost = std::make_unique<CVEXABridgeHost>(*this);
    setAgentBridgeHost(m_bridgeHost.get());
    startAgentBridge();

    recentProjects = new CRecentFileList(0, "Recent Project List", "Project%d", 10, 30);
    recentProjects->ReadList();
    return TRUE;
}

int CMykorvoApp::ExitInstance()
{
    stopAgentBridge();
    if (recentProjects)
        recentProjects->WriteList();
    return CWinApp::ExitInstance();
}

void CMykorvoApp::openFromShell(const QStringList& files)
{
    for (const QString& f : files)
        OpenDocumentFile(Vor_FromQString(f));
    if (m_frame) {
        if (m_frame->isMinimized())
            m_frame->showMaximized();
        m_frame->raise();
        m_frame->activateWindow();
        // A modal dialog open in the program comes to the front too.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }
}

void CMykorvoApp::addRecentProject(LPCTSTR folder)
{
    if (!recentProjects)
        return;
    recentProjects->Add(folder);
    recentProjects->WriteList();
}

CString CMykorvoApp::getAppDataFolder()
{
    return Vor_UserDataPath();
}

void CMykorvoApp::OnFileNew()
{
    // Always a bar list: no chooser of document kinds.
    if (setUpTemplate)
        setUpTemplate->OpenDocumentFile(nullptr);
}

void CMykorvoApp::OnAppAbout()
{
    CAboutDlg dlg(m_frame);
    dlg.DoModal();
}

std::function<int(QDialog&)>& CMykorvoApp::printSetupRunner()
{
    static std::function<int(QDialog&)> run = [](QDialog& dlg) { return dlg.exec(); };
    return run;
}

void CMykorvoApp::OnFilePrintSetup()
{
    QPrinter* printer = Vor_SetupPrinter();
    // Qt's page set-up works on a system printer only; without one the print dialog chooses the
    // printer (the PDF file printer) and its paper.
    std::unique_ptr<QDialog> dlg;
    if (printer->outputFormat() == QPrinter::NativeFormat) {
        dlg = std::make_unique<QPageSetupDialog>(printer, m_frame);
    } else {
        auto* choose = new QPrintDialog(printer, m_frame);
        choose->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        dlg.reset(choose);
    }
    dlg->setWindowTitle(QStringLiteral("打印设置"));
    printSetupRunner()(*dlg);
}
