#include "browser/WebEnginePage.h"

#include "browser/BrowserScripts.h"
#include "browser/FrameLook.h"
#include "core/Log.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

namespace {
constexpr QSize kParkingSize(1280, 900);
// A full-page grab waits this long for the resized page to draw.
constexpr int kResizeSettleMs = 400;
// How long a grab waits for a frame of a window that does not draw.
constexpr int kFrameWaitMs = 1000;
// How long a grab waits in all for the page's content to be drawn and grabbed.
constexpr int kContentWaitMs = 10000;
// How often a grab asks a page that has not drawn yet.
constexpr int kPaintPollMs = 50;
enum LoadStatus { started = 0, stopped = 1, succeeded = 2, failed = 3 };
} // namespace

QQuickWindow* WebEnginePage::parkingWindow()
{
    static QPointer<QQuickWindow> window;
    if (!window) {
        window = new QQuickWindow;
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                         | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        window->setTitle(QStringLiteral("Velmo browser tabs"));
        window->setGeometry(QRect(QPoint(-30000, -30000), kParkingSize));
        window->show();
    }
    return window;
}

WebEnginePage::WebEnginePage(QQmlEngine& engine, QQuickWebEngineProfile* profile, QObject* popupRequest)
    : m_contentWaitMs(kContentWaitMs)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Browser/BrowserWebView.qml")));
    QVariantMap initial{{QStringLiteral("profile"), QVariant::fromValue(profile)},
                        {QStringLiteral("width"), kParkingSize.width()},
                        {QStringLiteral("height"), kParkingSize.height()}};
    if (component.isReady())
        m_view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(initial));
    if (!m_view) {
        logError(browser) << QStringLiteral("tab: web view could not be made: ") + component.errorString();
        return;
    }
    park();
    // A view that goes first (its engine torn down) answers nothing any more.
    connect(m_view, &QObject::destroyed, this, &WebEnginePage::failPending);
    connect(m_view, SIGNAL(loadReport(int,QString)), this, SLOT(onLoadReport(int,QString)));
    connect(m_view, SIGNAL(scriptDone(int,QVariant)), this, SLOT(onScriptDone(int,QVariant)));
    connect(m_view, SIGNAL(windowRequested(QVariant)), this, SLOT(onWindowRequested(QVariant)));
    connect(m_view, SIGNAL(windowCloseRequested()), this, SIGNAL(closeRequested()));
    // The channel lives in the application world only (see the view), so only
    // the overlay script can post to it.
    m_overlayChannel = new OverlayChannel(this);
    connect(m_overlayChannel, &OverlayChannel::posted, this, &BrowserPage::overlayMessage);
    QMetaObject::invokeMethod(m_view, "registerOverlayChannel", Q_ARG(QVariant, QVariant::fromValue<QObject*>(m_overlayChannel)));
    // The popup's page is the one the opener's script holds: the request opens in this view.
    if (popupRequest) {
        QObject* target = m_view.data();
        QMetaObject::invokeMethod(popupRequest, "openIn", QGenericArgument("QQuickWebEngineView*", &target));
    }
}

WebEnginePage::~WebEnginePage()
{
    failPending();
    if (m_view)
        disconnect(m_view, &QObject::destroyed, this, &WebEnginePage::failPending);
    delete m_view.data();
}

void WebEnginePage::failPending()
{
    const auto scripts = std::exchange(m_scripts, {});
    for (const ScriptDone& done : scripts)
        done(PageOutcome::failure(QStringLiteral("The tab was closed")));
    const auto grabs = std::exchange(m_grabs, {});
    for (const PendingGrab& grab : grabs)
        grab.done(QImage());
}

void WebEnginePage::park()
{
    if (!m_view)
        return;
    QQuickWindow* window = parkingWindow();
    m_view->setParentItem(window->contentItem());
    m_view->setPosition(QPointF(0, 0));
    m_view->setSize(kParkingSize);
}

void WebEnginePage::load(const QUrl& url)
{
    if (m_view)
        m_view->setProperty("url", url);
}

void WebEnginePage::stop()
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "stop");
}

void WebEnginePage::runScript(const QString& script, ScriptDone done)
{
    if (!m_view)
        return done(PageOutcome::failure(BrowserError{BrowserErrorKind::webViewNotReady, {}}.description()));
    const int sequence = m_nextScript++;
    m_scripts.insert(sequence, std::move(done));
    QMetaObject::invokeMethod(m_view, "runScript", Q_ARG(QVariant, sequence),
                              Q_ARG(QVariant, browserscripts::evaluationWrapper(script)));
}

void WebEnginePage::runOverlayScript(const QString& script, ScriptDone done)
{
    if (!m_view)
        return done(PageOutcome::failure(BrowserError{BrowserErrorKind::webViewNotReady, {}}.description()));
    const int sequence = m_nextScript++;
    m_scripts.insert(sequence, std::move(done));
    QMetaObject::invokeMethod(m_view, "runOverlayScript", Q_ARG(QVariant, sequence), Q_ARG(QVariant, script));
}

void WebEnginePage::onScriptDone(int sequence, const QVariant& outcome)
{
    ScriptDone done = m_scripts.take(sequence);
    if (!done)
        return;
    const QVariantMap map = outcome.userType() == qMetaTypeId<QJSValue>()
        ? outcome.value<QJSValue>().toVariant().toMap() : outcome.toMap();
    if (map.value(QStringLiteral("ok")).toBool())
        done(PageOutcome::success(map.value(QStringLiteral("value")).toString()));
    else
        done(PageOutcome::failure(map.value(QStringLiteral("error"), QStringLiteral("JavaScript evaluation failed")).toString()));
}

void WebEnginePage::onLoadReport(int status, const QString& error)
{
    switch (status) {
    case started: emit navigationStarted(); break;
    case succeeded: emit navigationFinished(); break;
    case stopped: emit navigationFailed(QStringLiteral("The navigation was cancelled")); break;
    case failed: emit navigationFailed(error.isEmpty() ? QStringLiteral("The page could not be loaded") : error); break;
    }
}

void WebEnginePage::onWindowRequested(const QVariant& value)
{
    auto* request = qobject_cast<QWebEngineNewWindowRequest*>(value.value<QObject*>());
    if (!request)
        return;
    const bool linkToNewTab = request->isUserInitiated()
        && (request->destination() == QWebEngineNewWindowRequest::InNewTab
            || request->destination() == QWebEngineNewWindowRequest::InNewBackgroundTab);
    if (linkToNewTab)
        emit newTabRequested(request->requestedUrl());
    else
        emit popupRequested(request);
}

void WebEnginePage::grab(const QSize& pageSize, GrabDone done)
{
    if (!m_view || !m_view->window())
        return done(QImage());
    const int grab = m_nextGrab++;
    const QSize shown = m_view->size().toSize();
    const bool resize = pageSize.isValid() && pageSize != shown;
    m_grabs.insert(grab, PendingGrab{std::move(done), resize ? shown : QSize()});
    // However the page and its window behave, the grab ends within the wait.
    QTimer::singleShot(m_contentWaitMs, this, [this, grab] {
        finishGrab(grab, m_grabs.contains(grab) ? m_grabs.value(grab).oneColour : QImage());
    });
    if (!resize)
        return grabWhenDrawn(grab);
    m_view->setSize(pageSize);
    QTimer::singleShot(kResizeSettleMs, this, [this, grab] { grabWhenDrawn(grab); });
}

// A page reports its first contentful paint once a frame with its content is
// on the screen, that is, in the view's scene; a frame grabbed before it shows
// the empty view or the page's background alone. A page that never draws
// content fails the grab at the content wait.
void WebEnginePage::grabWhenDrawn(int grab)
{
    if (!m_grabs.contains(grab))
        return;
    if (!m_view)
        return finishGrab(grab, QImage());
    runOverlayScript(browserscripts::paintedScript(), [this, grab](const PageOutcome& painted) {
        if (!m_grabs.contains(grab))
            return;
        if (painted.ok() && painted.value.toInt() > 0)
            return afterNextFrame([this, grab] { grabNow(grab); });
        QTimer::singleShot(kPaintPollMs, this, [this, grab] { grabWhenDrawn(grab); });
    });
}

void WebEnginePage::afterNextFrame(std::function<void()> then)
{
    QQuickWindow* window = m_view ? m_view->window() : nullptr;
    if (!window)
        return then();
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    const auto once = [pending] {
        if (auto run = std::exchange(*pending, nullptr))
            run();
    };
    connect(window, &QQuickWindow::frameSwapped, this, once, Qt::SingleShotConnection);
    QTimer::singleShot(kFrameWaitMs, this, once);
    window->update();
}

void WebEnginePage::grabNow(int grab)
{
    if (!m_grabs.contains(grab))
        return;
    QSharedPointer<QQuickItemGrabResult> result = m_view ? m_view->grabToImage() : nullptr;
    if (!result)
        return finishGrab(grab, QImage());
    connect(result.data(), &QQuickItemGrabResult::ready, this, [this, grab, result] { grabbed(grab, result->image()); });
}

// A page that has drawn content yet grabs as one colour is not on the view's
// scene yet: a view just moved to another window or size shows nothing until
// the engine sends it a frame, which a loaded machine can take a while to do.
// A grab with see-through pixels shows an older frame drawn at a smaller size
// (the compact bar's sliver), which covers only part of the view: the engine
// draws every frame opaque. Either is taken again at the next frame, up to the
// content wait; only a one-colour frame is kept to answer with then.
void WebEnginePage::grabbed(int grab, const QImage& image)
{
    if (!m_grabs.contains(grab))
        return;
    if (image.isNull())
        return finishGrab(grab, image);
    const FrameLook look = frameLookOf(image);
    if (look == FrameLook::content)
        return finishGrab(grab, image);
    if (look == FrameLook::oneColour)
        m_grabs[grab].oneColour = image;
    QTimer::singleShot(kPaintPollMs, this, [this, grab] { afterNextFrame([this, grab] { grabNow(grab); }); });
}

void WebEnginePage::finishGrab(int grab, const QImage& image)
{
    if (!m_grabs.contains(grab))
        return;
    const PendingGrab finished = m_grabs.take(grab);
    if (m_view && finished.restoreSize.isValid())
        m_view->setSize(finished.restoreSize);
    finished.done(image);
}

QUrl WebEnginePage::url() const
{
    return m_view ? m_view->property("url").toUrl() : QUrl();
}

bool WebEnginePage::canGoBack() const
{
    return m_view && m_view->property("canGoBack").toBool();
}

void WebEnginePage::goBack()
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "goBack");
}

QString WebEnginePage::title() const
{
    return m_view ? m_view->property("title").toString() : QString();
}

} // namespace velmo
