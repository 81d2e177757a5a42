#pragma once
// The home page host: an embedded browser in the start view that shows one page of our own,
// served from the program's resources under the scheme "korvo-home". It admits nothing but the
// page's first load and its own fragment links, hands the page's short command texts to the view
// and the view's home state to the page, logs every start-up stage to home-host.log, and gives up
// (the view then shows the legacy page) on any failure or when the page's process ends.
//
// The view talks to a CVor_HomeHost; the program's is CHomeWebView, over Qt WebEngine when the
// program is built with it. Without it, start() refuses at once and the legacy page shows.
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

class CVor_HomeHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CVor_HomeHost() override = default;

    // Starts the page inside owner (the view's area for it). True: it is on its way (the caller arms
    // its start limit); false: it gave up at once.
    virtual bool start(QWidget* owner) = 0;
    // Ends the host; safe at any time and more than once.
    virtual void close() = 0;
    // Started, not closed, owner alive and the page ready.
    virtual bool isReady() const = 0;
    // The wanted visibility of the page, applied now when ready, else when it becomes ready.
    virtual void setVisible(bool visible) = 0;
    // Fits the page to its owner.
    virtual void resize() = 0;
    // Moves the keyboard focus into the page when ready.
    virtual void focus() = 0;
    // Sends the home state to the page when ready.
    virtual void postJson(const QString& json) = 0;
    // The view's start limit passed: logs "initialization-timeout" and closes, unless ready.
    virtual void onInitTimeout() = 0;

signals:
    // Each is delivered later through the event loop, never from inside the call that caused it.
    void homeReady();
    void homeCommand(uint type, uint packed);
    void homeFallback();
};

// The address of the page.
inline const char* kHomeScheme = "korvo-home";
inline const char* kHomePageUrl = "korvo-home:home";

// True when the program is built with the embedded browser.
bool Vor_HomeWebEngineBuilt();
// Before the application object: registers the page's scheme and what the browser engine needs.
void Vor_PrepareHomePage();
// The page from the program's resources: 1 byte to 2 MiB - 1 of valid UTF-8, else empty.
QByteArray loadHomePageResource(const QString& resource = QStringLiteral(":/home/home.html"));

class CHomeWebView : public CVor_HomeHost
{
    Q_OBJECT
public:
    explicit CHomeWebView(QObject* parent = nullptr);
    ~CHomeWebView() override;

    bool start(QWidget* owner) override;
    void close() override;
    bool isReady() const override;
    void setVisible(bool visible) override;
    void resize() override;
    void focus() override;
    void postJson(const QString& json) override;
    void onInitTimeout() override;

    // For tests: the browser's page (a QWebEnginePage) while started, else null.
    QObject* page() const;
    // For tests: the page resource start() loads.
    void setPageResource(const QString& resource) { m_resource = resource; }

    struct State;

private:
    void fail(const char* stage, uint32_t code);

    std::shared_ptr<State> m_state;
    QString m_resource = QStringLiteral(":/home/home.html");
};
