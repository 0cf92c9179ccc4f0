#include "shell/zen/ZenPlayer.h"

#include "core/Log.h"
#include "shell/zen/ZenScripts.h"
#include "core/ZenVideo.h"
#include "platform/SharedGraphicsContext.h"

#include <QTimer>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

void ZenMessageHandler::postMessage(const QVariant& body)
{
    // Anything but text is ignored, as the page is not ours.
    if (body.typeId() == QMetaType::QString)
        emit received(body.toString());
}

ZenPlayer::ZenPlayer(Kind kind, ZenSite site, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_site(std::move(site))
    , m_profile(SharedGraphicsContext::newWebProfile<QQuickWebEngineProfile>(this))
    , m_handler(new ZenMessageHandler(this))
{
    // Its own profile with no storage; nothing the page asks to save is kept.
    m_profile->setOffTheRecord(true);
    m_profile->setHttpUserAgent(zenUserAgent(m_profile->httpUserAgent()));
    // Handed on one turn later, as the page's own call is still on the stack.
    connect(m_handler, &ZenMessageHandler::received, this, [this](const QString& text) {
        QTimer::singleShot(0, this, [this, text] { handleMessage(text); });
    });
}

ZenPlayer::~ZenPlayer() = default;

QObject* ZenPlayer::profileObject() const { return m_profile; }

QString ZenPlayer::handlerName() const
{
    return QLatin1String(m_kind == Kind::video ? ZenScripts::kVideoHandler : ZenScripts::kAudioHandler);
}

void ZenPlayer::loadVideo(const ZenVideo& video)
{
    m_url = watchURL(video, m_site.watchBase);
    logInfo(zen) << QStringLiteral("webView: loading zen video: ") << m_url.toString();
    setAdShowing(false);
    setFailureText({});
    m_signInReported = false;
    emit loadRequested(m_url);
}

void ZenPlayer::loadPlaylist(const QUrl& address)
{
    m_url = address;
    logInfo(zen) << QStringLiteral("audioWebView: loading zen audio playlist: ") << address.toString();
    m_signInReported = false;
    emit loadRequested(m_url);
}

void ZenPlayer::applyMute(bool muted)
{
    m_isMuted = muted;
    emit evaluateRequested(ZenScripts::muteScript(muted));
}

void ZenPlayer::evaluate(const QString& script) { emit evaluateRequested(script); }

bool ZenPlayer::allowsNavigation(const QUrl& url, bool isMainFrame)
{
    const bool allowed = m_site.allowsNavigation(url, isMainFrame);
    if (!allowed)
        logInfo(zen) << QStringLiteral("webView: navigation refused: ") << url.toDisplayString(QUrl::RemoveQuery);
    if (!allowed && isMainFrame && !m_signInReported && m_site.isSignInUrl(url)) {
        m_signInReported = true;
        logInfo(zen) << QStringLiteral("webView: the video site asks to sign in");
        // Handed on one turn later, as the engine's navigation call is still on the stack.
        QTimer::singleShot(0, this, &ZenPlayer::signInRequested);
    }
    return allowed;
}

QString ZenPlayer::pageLoaded(const QUrl& url)
{
    const bool video = m_kind == Kind::video;
    logInfo(zen) << (video ? QStringLiteral("webView: page loaded: ") : QStringLiteral("audioWebView: audio page loaded: "))
                 << (url.isEmpty() ? QStringLiteral("nil") : url.toString());
    // The same host rule as navigation: a page elsewhere gets nothing.
    if (!m_site.isCatalogueUrl(url))
        return {};
    return video ? ZenScripts::videoScript(m_isMuted) : ZenScripts::audioScript(m_isMuted);
}

void ZenPlayer::navigationFailed(const QString& description, int errorCode)
{
    logError(zen) << (m_kind == Kind::video ? QStringLiteral("webView: navigation failed: ")
                                            : QStringLiteral("audioWebView: audio navigation failed: "))
                  << description;
    constexpr int kAborted = -3;
    if (errorCode == kAborted || description.contains(QLatin1String("ERR_ABORTED")))
        return;
    // The window stays black over a page that failed: it says so.
    setFailureText(QStringLiteral("The video could not be loaded (%1). Check the connection, then start zen mode again.")
                       .arg(description));
}

void ZenPlayer::setFailureText(const QString& text)
{
    if (m_failureText == text)
        return;
    m_failureText = text;
    emit failureTextChanged();
}

void ZenPlayer::handleMessage(const QString& text)
{
    if (m_kind == Kind::audio) {
        if (text == QLatin1String("playing")) {
            logInfo(zen) << QStringLiteral("audioWebView: audio is playing");
            emit ready();
        }
        return;
    }
    if (text == QLatin1String("playing")) {
        logInfo(zen) << QStringLiteral("webView: video is playing — ready to reveal");
        emit ready();
    } else if (text == QLatin1String("ad_start")) {
        logInfo(zen) << QStringLiteral("webView: ad started");
        setAdShowing(true);
    } else if (text == QLatin1String("ad_end")) {
        logInfo(zen) << QStringLiteral("webView: ad ended");
        setAdShowing(false);
    } else {
        logDebug(zen) << QStringLiteral("webView: zen message: ") << text.left(kLoggedMessageLength);
    }
}

void ZenPlayer::setAdShowing(bool showing)
{
    if (m_isAdShowing == showing)
        return;
    m_isAdShowing = showing;
    emit isAdShowingChanged();
}

} // namespace velmo
