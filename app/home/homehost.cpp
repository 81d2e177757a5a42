/*
 * Shows one local HTML page in an embedded browser view laid over an owner widget, and carries
 * short commands from it and JSON state to it. Without the WebEngine build switch the same methods
 * are stubs and start answers false. With it, Vor_PrepareHomePage must run before the application
 * object exists, then start builds profile, view, page and channel and begins the load. A finished
 * load leads to homeReady, a failure to homeFallback, both queued. The helpers share one State
 * through weak pointers, so callbacks arriving after close find nothing live to act on.
 */
#include "homehost.h"

#include "homelog.h"
#include "homemessages.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QWidget>

#ifdef KORVO_HOME_WEBENGINE
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebChannel>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>
#endif

// Answers the raw bytes only when the whole resource was read and decodes as UTF-8. Every failure
// gives an empty array, which start takes as a reason not to go on.
QByteArray loadHomePageResource(const QString& resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = f.size();
    // The largest accepted size is 2097151 bytes; a file of 2097152 is refused before anything is
    // read.
    if (size < 1 || size > 0x1FFFFF)
        return QByteArray();
    const QByteArray bytes = f.readAll();
    if (bytes.size() != size)
        return QByteArray();
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is converted to a QString, so this line must come
    // before hasError although the text itself is not used.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return QByteArray();
    return bytes;
}

#ifndef KORVO_HOME_WEBENGINE

struct CHomeWebView::State
{
};

bool Vor_HomeWebEngineBuilt()
{
    return false;
}

void Vor_PrepareHomePage() {}

CHomeWebView::CHomeWebView(QObject* parent) : CVor_HomeHost(parent) {}
CHomeWebView::~CHomeWebView() = default;

// Logs the same stage and code as a WebEngine build that finds no engine, so both cases look alike
// to the caller.
bool CHomeWebView::start(QWidget*)
{
    writeHomeHostLog("start", kHomeOk, true);
    writeHomeHostLog("webengine-unavailable", kHomeNotFound);
    return false;
}

void CHomeWebView::close() {}
bool CHomeWebView::isReady() const
{
    return false;
}
void CHomeWebView::setVisible(bool) {}
void CHomeWebView::resize() {}
void CHomeWebView::focus() {}
void CHomeWebView::postJson(const QString&) {}
void CHomeWebView::onInitTimeout() {}
QObject* CHomeWebView::page() const
{
    return nullptr;
}
void CHomeWebView::fail(const char*, uint32_t) {}

#else // KORVO_HOME_WEBENGINE

namespace {

const QUrl& homeUrl()
{
    static const QUrl url(QString::fromLatin1(kHomePageUrl));
    return url;
}

// The fragment is ignored, so the home address followed by "#a" still matches, while an added
// query makes it a different page.
bool isHomePage(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment) == homeUrl();
}

// Chromium refuses to run as the superuser with its sandbox on, and ends the whole process when
// asked to: the home page is then not started.
bool sandboxRefusesUs()
{
    if (::geteuid() != 0)
        return false;
    // Any one of three signs that the sandbox is already off lets the superuser through: this
    // variable with a non-empty value, the switch inside the flags variable, or the switch as an
    // argument of its own.
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox")))
        return false;
    return !QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

// Needs both the registered scheme and an executable helper process. An unregistered scheme comes
// back with an empty name, so skipping Vor_PrepareHomePage ends here as an unavailable engine.
bool engineInstalled()
{
    if (QWebEngineUrlScheme::schemeByName(kHomeScheme).name().isEmpty())
        return false;
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    return QFileInfo(process).isExecutable();
}

} // namespace

// Everything belonging to one start. m_state holds the lasting reference; helpers lock their weak
// pointer for each call and must also test live(), since a locked state may already be closed.
struct CHomeWebView::State
{
    QPointer<QWidget> owner;
    bool closed = false;
    bool ready = false;
    // With navigationStarted this tracks the first load: true/false before it, true/true once the
    // page accepts it, false/true when it has ended, well or badly.
    bool awaitingNavigation = true;
    bool navigationStarted = false;
    // The visibility last asked for, kept here until the page is ready and it can be applied.
    bool visible = true;
    // Emptied once the page is ready; from then on the scheme handler refuses every request.
    QByteArray html;
    QWebEngineProfile* profile = nullptr;
    QPointer<QWebEngineView> view;
    QWebEnginePage* page = nullptr;
    QObject* channelHost = nullptr;

    // The owner pointer clears itself when the widget is destroyed, so this turns false even if
    // close was not called.
    bool live() const { return !closed && owner; }
};

namespace {

// Serves the page, and nothing else, while the first load is awaited.
class HomeSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    HomeSchemeHandler(std::weak_ptr<CHomeWebView::State> state, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_state(std::move(state))
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        auto s = m_state.lock();
        if (!s || !s->live() || s->html.isEmpty() || job->requestMethod() != "GET" ||
            job->requestUrl().adjusted(QUrl::RemoveFragment) != homeUrl()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The buffer belongs to the job and so lasts as long as the reply is read. It holds its
        // own reference to the bytes, so clearing html later does not disturb it.
        auto* buffer = new QBuffer(job);
        buffer->setData(s->html);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", buffer);
    }

private:
    std::weak_ptr<CHomeWebView::State> m_state;
};

// The page's only way to the program: postMessage(text), and the home state back.
class HomeChannelHost : public QObject
{
    Q_OBJECT
public:
    HomeChannelHost(CHomeWebView* host, std::weak_ptr<CHomeWebView::State> state, QObject* parent)
        : QObject(parent), m_host(host), m_state(std::move(state))
    {
    }

    // Called by page script. A message is dropped silently unless the page is ready, still at the
    // home address, and sent a real string that parses; other types are not converted.
    Q_INVOKABLE void postMessage(const QVariant& message)
    {
        auto s = m_state.lock();
        if (!s || !s->live() || !s->ready || !s->page || !isHomePage(s->page->url()))
            return;
        if (message.typeId() != QMetaType::QString)
            return;
        const QString text = message.toString();
        // At most 63 UTF-16 units are passed to the parser.
        if (text.size() >= 64)
            return;
        uint32_t type = 0, index = 0, revision = 0;
        if (!parseHomeMessage(text, type, index, revision))
            return;
        const uint packed = packHomeMessage(revision, index);
        QPointer<CHomeWebView> host = m_host;
        // Queued so that this call returns first: a receiver that closes the host deletes this
        // object too. Only the low 16 bits of the type are passed on, so 0x12345 would arrive as
        // 0x2345.
        QMetaObject::invokeMethod(
            m_host, [host, type, packed] { if (host) emit host->homeCommand(type & 0xFFFFu, packed); },
            Qt::QueuedConnection);
    }

signals:
    void homeState(const QString& json);

private:
    QPointer<CHomeWebView> m_host;
    std::weak_ptr<CHomeWebView::State> m_state;
};

// A page that turns down permission, full screen, protocol handler and file system requests, and
// stays at the home address.
class HomePage : public QWebEnginePage
{
public:
    HomePage(std::weak_ptr<CHomeWebView::State> state, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_state(std::move(state))
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    }

protected:
    // The bare home address passes once, for the first load, and sets navigationStarted; a second
    // request for it is blocked. The same address with a fragment passes whenever the state is
    // live, so in-page links work. The frame argument is ignored, so subframes obey the same rule.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        auto s = m_state.lock();
        if (s && s->live() && !url.isEmpty()) {
            const bool pending = s->awaitingNavigation && !s->navigationStarted;
            if (isHomePage(url) && (url.hasFragment() || (pending && url == homeUrl()))) {
                if (pending)
                    s->navigationStarted = true;
                return true;
            }
        }
        writeHomeHostLog("navigation-blocked", kHomeAccessDenied);
        return false;
    }

    // No window is ever opened for the page.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    std::weak_ptr<CHomeWebView::State> m_state;
};

} // namespace

bool Vor_HomeWebEngineBuilt()
{
    return true;
}

// Qt requires both the scheme registration and the context sharing attribute to be set before the
// application object is constructed.
void Vor_PrepareHomePage()
{
    QWebEngineUrlScheme scheme(kHomeScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

CHomeWebView::CHomeWebView(QObject* parent) : CVor_HomeHost(parent) {}

CHomeWebView::~CHomeWebView()
{
    close();
}

// False means nothing was started and m_state is empty. True means only that loading is under way
// or that a failure will be reported by homeFallback, so the caller must wait for a signal.
bool CHomeWebView::start(QWidget* owner)
{
    // A restart first drops the earlier view and profile, so two profiles never use the same
    // storage folder from here.
    close();
    writeHomeHostLog("start", kHomeOk, true);
    const HomeDataFolder folder = homeDataDirectory();
    // A refusal is only logged; whether to stop is decided further down by the path being empty.
    if (folder.refused)
        writeHomeHostLog("home-data-refused", kHomeAccessDenied);
    if (!engineInstalled() || sandboxRefusesUs()) {
        writeHomeHostLog("webengine-unavailable", kHomeNotFound);
        return false;
    }
    auto s = std::make_shared<State>();
    s->owner = owner;
    s->html = loadHomePageResource(m_resource);
    if (s->html.isEmpty()) {
        writeHomeHostLog("html-resource", kHomeFail);
        return false;
    }
    if (folder.path.isEmpty()) {
        writeHomeHostLog("profile-directory", kHomeFail);
        return false;
    }
    const QString profileDir = QDir(folder.path).filePath(QStringLiteral("HomeWebView2"));
    if (!QDir().mkpath(profileDir)) {
        writeHomeHostLog("profile-create", kHomeAccessDenied);
        return false;
    }
    // Set only after all early exits. From here on fail and close can find the state.
    m_state = s;
    std::weak_ptr<State> weak = s;

    // The browser's profile: the page's storage in the home data folder, no disk cache.
    s->profile = new QWebEngineProfile(QStringLiteral("HomeWebView2"));
    s->profile->setPersistentStoragePath(profileDir);
    s->profile->setCachePath(profileDir);
    s->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    s->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The profile does not take ownership by installing the handler, so the handler is made its
    // child to be deleted with it.
    s->profile->installUrlSchemeHandler(kHomeScheme, new HomeSchemeHandler(weak, s->profile));
    writeHomeHostLog("environment-ready", kHomeOk);

    s->view = new QWebEngineView(owner);
    s->view->setContextMenuPolicy(Qt::NoContextMenu);
    s->view->setAcceptDrops(false);
    // Hidden until the load succeeds, so a half-loaded page is not seen.
    s->view->hide();
    // The page is a child of the view, whereas the profile has no parent and is deleted by close.
    s->page = new HomePage(weak, s->profile, s->view);
    QWebEngineSettings* settings = s->page->settings();
    // Scripts must stay on because the channel works through them; the settings after this one are
    // all switched off.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->view->setPage(s->page);

    // The page speaks through one object of the web channel; the channel's script is given to the
    // page by the browser, not loaded by it.
    auto* channel = new QWebChannel(s->page);
    auto* channelHost = new HomeChannelHost(this, weak, channel);
    s->channelHost = channelHost;
    // Page script finds the object under this name, so it must change together with the page.
    channel->registerObject(QStringLiteral("host"), channelHost);
    s->page->setWebChannel(channel);
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelJs.open(QIODevice::ReadOnly)) {
        // The state exists by now, so the failure goes out as homeFallback and start still answers
        // true; the caller gets one report, not two.
        fail("message-handler", kHomeFail);
        return true;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(QString::fromUtf8(channelJs.readAll()));
    // The channel script must be defined before the page's own scripts run, and in the main world,
    // as other worlds are invisible to them.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    s->page->scripts().insert(script);

    // Handles the end of the first load only; later loads, such as jumps to a fragment, leave at
    // the first test.
    connect(s->page, &QWebEnginePage::loadingChanged, this, [this, weak](const QWebEngineLoadingInfo& info) {
        auto st = weak.lock();
        if (!st || !st->live() || !st->awaitingNavigation || !st->navigationStarted || !isHomePage(info.url()))
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        // Cleared before the outcome is examined, so success and failure alike are handled once.
        st->awaitingNavigation = false;
        if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
            // An error code of 0 is replaced by kHomeFail.
            fail("navigation-web-error", info.errorCode() ? uint32_t(info.errorCode()) : kHomeFail);
            return;
        }
        if (!isHomePage(st->page->url())) {
            fail("unexpected-page-source", kHomeAccessDenied);
            return;
        }
        writeHomeHostLog("page-ready", kHomeOk);
        st->ready = true;
        st->html.clear();
        if (st->view)
            st->view->setVisible(st->visible);
        QPointer<CHomeWebView> self = this;
        // Queued so that a receiver may close or restart the host without deleting the page inside
        // its own signal.
        QMetaObject::invokeMethod(this, [self] { if (self) emit self->homeReady(); }, Qt::QueuedConnection);
    });
    connect(s->page, &QWebEnginePage::renderProcessTerminated, this,
            [this, weak](QWebEnginePage::RenderProcessTerminationStatus, int) {
                if (!weak.lock())
                    return;
                fail("browser-process-exited", kHomeFail);
            });
    writeHomeHostLog("controller-ready", kHomeOk);
    resize();
    // Comes last: the scheme handler, channel, script and connections must be in place before the
    // first request.
    s->page->load(homeUrl());
    return true;
}

// Marks the page unusable and hides it but deletes nothing, because it may run inside a signal of
// the page. The state stays until close.
void CHomeWebView::fail(const char* stage, uint32_t code)
{
    writeHomeHostLog(stage, code);
    auto s = m_state;
    if (!s)
        return;
    s->ready = false;
    if (s->view)
        s->view->hide();
    if (s->live()) {
        QPointer<CHomeWebView> self = this;
        QMetaObject::invokeMethod(this, [self] { if (self) emit self->homeFallback(); }, Qt::QueuedConnection);
    }
}

void CHomeWebView::close()
{
    // The state is taken out of the member first, so a call that comes back in during the
    // deletions, such as fail, finds none. Calling close again does nothing.
    std::shared_ptr<State> s = std::move(m_state);
    m_state.reset();
    if (!s)
        return;
    s->closed = true;
    s->ready = false;
    s->owner = nullptr;
    s->page = nullptr;
    s->channelHost = nullptr;
    // The page goes with its view, and the profile after them.
    delete s->view.data();
    delete s->profile;
    s->profile = nullptr;
}

bool CHomeWebView::isReady() const
{
    return m_state && m_state->live() && m_state->ready;
}

// Before the page is ready the wish is only stored; the loading handler applies it.
void CHomeWebView::setVisible(bool visible)
{
    if (!m_state)
        return;
    m_state->visible = visible;
    if (isReady() && m_state->view)
        m_state->view->setVisible(visible);
}

// Needs a live state but not a ready page, so start can size the hidden view. rect() is in the
// owner's own coordinates: an 800 by 600 owner at (100, 50) gives a view at (0, 0) of 800 by 600.
void CHomeWebView::resize()
{
    if (m_state && m_state->live() && m_state->view)
        m_state->view->setGeometry(m_state->owner->rect());
}

void CHomeWebView::focus()
{
    if (isReady() && m_state->view)
        m_state->view->setFocus(Qt::OtherFocusReason);
}

// JSON sent before the page is ready is dropped, not kept, so the first state should follow
// homeReady.
void CHomeWebView::postJson(const QString& json)
{
    if (isReady() && m_state->channelHost)
        emit static_cast<HomeChannelHost*>(m_state->channelHost)->homeState(json);
}

// A ready page is left alone. Otherwise everything is torn down, also after an earlier fail, and
// unlike fail this emits no homeFallback.
void CHomeWebView::onInitTimeout()
{
    if (m_state && !isReady()) {
        writeHomeHostLog("initialization-timeout", kHomeTimeout);
        close();
    }
}

// Null before start and after close, and the object is deleted by close, so callers should not
// keep the pointer.
QObject* CHomeWebView::page() const
{
    return m_state ? m_state->page : nullptr;
}

#include "homehost.moc"

#endif // KORVO_HOME_WEBENGINE
