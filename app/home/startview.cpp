/*
 * Runs the start view, which moves from an empty starting page to the home page or to the legacy
 * one. OnInitialUpdate creates the host and arms the start limit; the host's signals then lead to
 * OnHomeReady or OnHomeFallback. Commands from the home page enter at OnHomeMessage and links of
 * the legacy page at OnAppCmd, and both end in the same hooks. Each pushHomeState replaces the
 * stored recent lists and their revision together, so a page command can be matched to the lists
 * it was chosen from.
 */
#include "startview.h"

#include "afxframe.h"
#include "codec.h"
#include "folders.h"
#include "homehost.h"
#include "homemessages.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "shellids.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

CVor_StartHooks& storedHooks()
{
    static CVor_StartHooks hooks;
    return hooks;
}

// Empty slots are kept here; pushHomeState drops them. A null list gives an empty result.
std::vector<CString> slotsOf(const CRecentFileList* list)
{
    std::vector<CString> out;
    if (list)
        for (int i = 0; i < list->GetSize(); ++i)
            out.push_back((*list)[i]);
    return out;
}

// The hooks a view works with: the test's where set, the program's otherwise.
CVor_StartHooks effectiveHooks()
{
    // Works on a copy, so the defaults filled in below never reach the stored hooks and a later
    // call fills them in afresh.
    CVor_StartHooks h = storedHooks();
    if (!h.makeHost)
        h.makeHost = [] { return static_cast<CVor_HomeHost*>(new CHomeWebView); };
    if (h.startLimitMs <= 0)
        h.startLimitMs = 20000;
    if (!h.command)
        h.command = [](UINT id) {
            // The main frame's command route is preferred; the application object takes the
            // command only when there is no main window.
            if (CMDIFrameWnd* main = AfxGetMainWnd())
                main->ExecuteCommand(id);
            else if (CWinApp* app = AfxGetApp())
                app->ExecuteCommand(id);
        };
    if (!h.openFile)
        h.openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // Nothing is put between the two parts, so the separator has to come from the end of the
    // first.
    if (h.videoFolder.isEmpty())
        h.videoFolder = Vor_ToQString(GetVEXAFilePath()) + QStringLiteral("data/tutorials");
    if (!h.recentSheets)
        h.recentSheets = [] {
            CWinApp* app = AfxGetApp();
            return slotsOf(app ? app->m_pRecentFileList : nullptr);
        };
    if (!h.recentProjects)
        h.recentProjects = [] {
            CMykorvoApp* app = CMykorvoApp::instance();
            return slotsOf(app ? app->getRecentProjectList() : nullptr);
        };
    if (!h.openSheet)
        h.openSheet = [](const CString& path) {
            if (CWinApp* app = AfxGetApp())
                app->OpenDocumentFile(path);
        };
    if (!h.openProject)
        h.openProject = [](const CString& path) {
            if (CMykorvoApp* app = CMykorvoApp::instance())
                if (CMainFrame* frame = app->mainFrame())
                    frame->openRecentProjectPath(path);
        };
    return h;
}

// Clears the busy flag however the command ends.
struct BusyGuard
{
    // The destructor writes false, not the earlier value, so guards on one flag must not be
    // nested. OnHomeMessage keeps to this by returning early while the flag is set.
    explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    bool& m_flag;
};

} // namespace

void Vor_SetStartHooks(const CVor_StartHooks& hooks)
{
    storedHooks() = hooks;
}

void Vor_ResetStartHooks()
{
    storedHooks() = CVor_StartHooks();
}

void playTutorialVideo(QWidget* owner, uint32_t number)
{
    Q_UNUSED(owner);
    const QString name = tutorialVideoFileName(number);
    if (name.isEmpty())
        return;
    // The hooks are read again at each call, so this uses the ones stored now, not the copy a view
    // took when it was constructed.
    const CVor_StartHooks hooks = effectiveHooks();
    const QString path = QDir(hooks.videoFolder).filePath(name);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        Vor_MessageBox("未找到离线教程视频。请重新安装包含教程的柯沃算料表安装包。", "视频教程",
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!hooks.openFile(info.absoluteFilePath()))
        Vor_MessageBox("无法打开视频。请检查系统是否设置了 MP4 默认播放器。", "视频教程", MB_OK | MB_ICONINFORMATION);
}

CVEXAStartView::CVEXAStartView(CMDIChildWnd* frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_hooks(effectiveHooks())
{
    setFocusPolicy(Qt::StrongFocus);
    m_stack = new QStackedWidget(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_stack);

    m_starting = new QWidget(m_stack);
    m_homeArea = new QWidget(m_stack);
    m_homeArea->installEventFilter(this);
    m_legacy = new QTextBrowser(m_stack);
    // Stops the browser from following links itself; a click only raises anchorClicked, and the
    // handler below decides what happens.
    m_legacy->setOpenLinks(false);
    m_legacy->setOpenExternalLinks(false);
    m_legacy->setFrameShape(QFrame::NoFrame);
    m_legacy->document()->setDocumentMargin(24);
    connect(m_legacy, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString target = url.toString();
        // The prefix matches in any letter case and the rest is the command: "app:3" calls
        // OnAppCmd with "3".
        if (target.left(4).compare(QLatin1String("app:"), Qt::CaseInsensitive) == 0) {
            OnAppCmd(target.mid(4));
            return;
        }
        // A link within the page moves to its anchor; nothing leads anywhere else.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            m_legacy->scrollToAnchor(url.fragment());
    });
    m_stack->addWidget(m_starting);
    m_stack->addWidget(m_homeArea);
    m_stack->addWidget(m_legacy);
    m_stack->setCurrentWidget(m_starting);

    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &CVEXAStartView::onStartLimit);
}

CVEXAStartView::~CVEXAStartView()
{
    m_startTimer.stop();
    // The host is deleted here, while m_homeArea still exists; Qt deletes the child widgets only
    // after this body has run.
    if (m_host) {
        m_host->close();
        delete m_host;
        m_host = nullptr;
    }
}

bool CVEXAStartView::isActiveView() const
{
    CMDIFrameWnd* main = m_frame ? m_frame->GetMDIFrame() : nullptr;
    // A view without a frame or main window counts as active, so it can still show and focus its
    // page.
    return !main || main->MDIGetActive() == m_frame;
}

void CVEXAStartView::OnInitialUpdate()
{
    // The host is kept after a fallback too, so a second call never starts another one.
    if (m_host)
        return;
    if (CMDIFrameWnd* main = m_frame ? m_frame->GetMDIFrame() : nullptr)
        connect(main, &CMDIFrameWnd::activeChildChanged, this, [this](CMDIChildWnd* child) {
            const bool now = child == m_frame;
            // The signal also comes when other windows change places; only a real change for this
            // view is passed on.
            if (now != m_active) {
                m_active = now;
                OnActivateView(now);
            }
        });
    m_active = isActiveView();

    m_host = m_hooks.makeHost();
    connect(m_host, &CVor_HomeHost::homeReady, this, &CVEXAStartView::OnHomeReady);
    connect(m_host, &CVor_HomeHost::homeFallback, this, &CVEXAStartView::OnHomeFallback);
    connect(m_host, &CVor_HomeHost::homeCommand, this, &CVEXAStartView::OnHomeMessage);
    // The limit is armed only when the start is under way. On an immediate refusal there is
    // nothing to wait for.
    if (m_host->start(m_homeArea))
        m_startTimer.start(m_hooks.startLimitMs);
    else
        showLegacyPage();
}

void CVEXAStartView::onStartLimit()
{
    // homeReady arrives through the event loop, so the limit can run out when the page is ready
    // but OnHomeReady has not yet stopped the timer. The page is then kept.
    if (m_host && m_host->isReady())
        return;
    if (m_host)
        m_host->onInitTimeout();
    // This closes the host a second time after onInitTimeout, which close() allows.
    OnHomeFallback();
}

void CVEXAStartView::showLegacyPage()
{
    m_page = LegacyPage;
    // The source is set once, so a repeated fallback does not load the page again.
    if (m_legacy->source().isEmpty())
        m_legacy->setSource(QUrl(QStringLiteral("qrc:/home/START.html")));
    m_stack->setCurrentWidget(m_legacy);
}

void CVEXAStartView::OnHomeFallback()
{
    m_startTimer.stop();
    // The host is closed but not deleted. It then reports not ready, which makes later page
    // commands and state pushes return early.
    if (m_host)
        m_host->close();
    showLegacyPage();
}

void CVEXAStartView::OnHomeReady()
{
    m_startTimer.stop();
    // The signal is delivered late, so the host may have been closed since it was sent.
    if (!m_host || !m_host->isReady())
        return;
    m_page = HomePage;
    m_stack->setCurrentWidget(m_homeArea);
    // A page that becomes ready in a background window stays hidden and does not take the keyboard
    // focus.
    const bool shown = isActiveView() && isVisible();
    m_host->setVisible(shown);
    m_host->resize();
    pushHomeState();
    if (shown)
        m_host->focus();
}

void CVEXAStartView::OnActivateView(bool activate)
{
    if (!m_host)
        return;
    // Passed on even before the page is ready, because the host remembers the wanted visibility.
    m_host->setVisible(activate);
    if (activate && m_host->isReady()) {
        // The recent lists may have changed while another window was active, so they are sent
        // again.
        pushHomeState();
        m_host->focus();
    }
}

void CVEXAStartView::pushHomeState()
{
    if (!m_host || !m_host->isReady())
        return;
    // Every push takes a new revision, so recent-entry commands based on an earlier state no
    // longer match.
    m_homeRevision = nextHomeRevision(m_homeRevision);
    auto collect = [](const std::function<std::vector<CString>()>& source, std::vector<CString>& into,
                      QStringList& texts) {
        into.clear();
        texts.clear();
        if (!source)
            return;
        for (const CString& path : source()) {
            if (int(into.size()) >= kHomeRecentLimit)
                break;
            if (path.IsEmpty())
                continue;
            // Both lists grow together, so the index sent to the page is the position in the
            // stored list. Slots "", "a", "b" give "a" index 0 and "b" index 1, and empty slots do
            // not count towards the limit.
            into.push_back(path);
            texts.push_back(Vor_ToQString(path));
        }
    };
    QStringList sheets, projects;
    collect(m_hooks.recentSheets, m_recentSheets, sheets);
    collect(m_hooks.recentProjects, m_recentProjects, projects);
    m_host->postJson(buildHomeState(m_homeRevision, sheets, projects));
}

long CVEXAStartView::OnHomeMessage(uint type, uint packed)
{
    // An opened dialog can run its own event loop and deliver further page commands; while the
    // busy flag is set they are dropped, not queued.
    if (!m_host || !m_host->isReady() || m_busy)
        return 0;
    // Undoes packHomeMessage: 0x00050002 is revision 5, index 2.
    const uint32_t revision = packed >> 16;
    const uint32_t index = packed & 0xFFFFu;
    switch (type) {
    case kHomeReady:
        pushHomeState();
        break;
    case kHomeVideo: {
        BusyGuard busy(m_busy);
        playTutorialVideo(this, index);
        break;
    }
    case kHomeRecentSheet:
    case kHomeRecentProject: {
        if (revision != m_homeRevision) {
            // The page showed older lists: it gets the current ones for its next command.
            pushHomeState();
            break;
        }
        const bool sheet = type == kHomeRecentSheet;
        const std::vector<CString>& list = sheet ? m_recentSheets : m_recentProjects;
        if (index >= list.size())
            break;
        // A copy is needed because opening the entry can change the active window, and the
        // resulting pushHomeState clears the list.
        const CString path = list[index];
        const QFileInfo info(Vor_ToQString(path));
        // A sheet must not be a folder and a project must be one, so a single comparison rejects
        // the wrong kind for both.
        if (!info.exists() || info.isDir() == sheet) {
            AfxMessageBox("最近记录对应的文件或工程目录已移动或不存在，请使用“打开”重新选择。", MB_OK | MB_ICONINFORMATION);
            break;
        }
        BusyGuard busy(m_busy);
        if (sheet)
            m_hooks.openSheet(path);
        else
            m_hooks.openProject(path);
        break;
    }
    case kHomeNewSheet:
    case kHomeOpenSheet:
    case kHomeNewProject:
    case kHomeOpenProject:
    case kHomeTutorial:
    case kHomeCheckUpdate: {
        BusyGuard busy(m_busy);
        // Types 1 to 6 are the same numbers OnAppCmd expects as text, so kHomeNewProject goes on
        // as "3".
        OnAppCmd(QString::number(type));
        break;
    }
    default:
        break;
    }
    return 0;
}

void CVEXAStartView::OnAppCmd(const QString& text)
{
    if (!text.startsWith(QLatin1String("home:video:"))) {
        static const UINT commands[] = {ID_FILE_NEW,  ID_FILE_OPEN, ID_PROJECT_NEW,
                                        ID_PROJECT_OPEN, ID_TUTORIAL, ID_CHECK_UPDATE};
        // The text is the table position plus one: "3" selects commands[2], ID_PROJECT_NEW. The
        // order must therefore follow HomeMessageType from kHomeNewSheet on. Other texts do
        // nothing.
        for (int i = 0; i < 6; ++i)
            if (text == QString::number(i + 1)) {
                m_hooks.command(commands[i]);
                return;
            }
        return;
    }
    uint32_t type = 0, index = 0, revision = 0;
    // The parser checks that the digit names an existing video; a text it refuses is ignored.
    if (parseHomeMessage(text, type, index, revision) && type == kHomeVideo)
        playTutorialVideo(this, index);
}

bool CVEXAStartView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches: the event still goes on to the home area.
    if (watched == m_homeArea && event->type() == QEvent::Resize && m_host)
        m_host->resize();
    return QWidget::eventFilter(watched, event);
}

void CVEXAStartView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus given to the view moves to the page in use. While the start is still pending, the view
    // keeps it.
    if (m_host && m_host->isReady())
        m_host->focus();
    else if (m_page == LegacyPage)
        m_legacy->setFocus();
}

CVEXAStartView* Vor_CreateStartView(CDocument* doc, CMDIChildWnd* frame)
{
    Q_UNUSED(doc);
    auto* view = new CVEXAStartView(frame, frame);
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view);
    frame->SetActiveView(view, view);
    // Queued, so it runs from the event loop after the caller has finished placing the frame. Qt
    // drops the call if the view is deleted first.
    QMetaObject::invokeMethod(view, &CVEXAStartView::OnInitialUpdate, Qt::QueuedConnection);
    return view;
}
