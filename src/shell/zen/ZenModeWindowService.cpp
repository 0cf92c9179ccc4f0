#include "shell/zen/ZenModeWindowService.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "platform/X11WindowHints.h"
#include "shell/zen/ZenPlayer.h"
#include "shell/zen/ZenScripts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace velmo {

ZenModeWindowService::ZenModeWindowService(QQmlEngine* engine, SettingsStore* settings, ZenSite site, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_settings(settings)
    , m_site(std::move(site))
{
    connect(&NotificationHub::shared(), &NotificationHub::zenVideoDidChange, this,
        &ZenModeWindowService::handleVideoChange, Qt::QueuedConnection);
}

ZenModeWindowService::~ZenModeWindowService()
{
    removeEscapeMonitor();
    delete m_window.data();
}

void ZenModeWindowService::activate()
{
    logInfo(zen) << QStringLiteral("window: activating zen mode");
    if (m_window) {
        resumeVideo();
    } else {
        buildWindow();
        setCover(true, false);
    }
    showWindow();
    installEscapeMonitor();
    startAudio();
    setActive(true);
}

void ZenModeWindowService::buildWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !m_engine)
        return;
    m_videoPlayer = new ZenPlayer(ZenPlayer::Kind::video, m_site, this);
    m_audioPlayer = new ZenPlayer(ZenPlayer::Kind::audio, m_site, this);
    connect(m_audioPlayer, &ZenPlayer::ready, this, [] { logInfo(zen) << QStringLiteral("window: zen audio is playing"); });
    connect(m_videoPlayer, &ZenPlayer::ready, this, &ZenModeWindowService::revealVideo);
    connect(m_videoPlayer, &ZenPlayer::isAdShowingChanged, this, &ZenModeWindowService::followAdState);
    // However the page came into view, one that fails is covered by the
    // words saying why, never left showing the engine's own error page.
    connect(m_videoPlayer, &ZenPlayer::failureTextChanged, this, [this] {
        if (m_videoPlayer && !m_videoPlayer->failureText().isEmpty())
            setCover(true, false);
    });
    for (ZenPlayer* player : {m_videoPlayer.data(), m_audioPlayer.data()})
        connect(player, &ZenPlayer::signInRequested, this, &ZenModeWindowService::requestLogin);

    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Zen/ZenWindow.qml")));
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("service"), QVariant::fromValue(this)},
            {QStringLiteral("videoPlayer"), QVariant::fromValue(m_videoPlayer.data())},
            {QStringLiteral("audioPlayer"), QVariant::fromValue(m_audioPlayer.data())}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        logError(zen) << QStringLiteral("window: zen window could not be made: ") << component.errorString();
        delete made;
        return;
    }
    // Behind the panels (they stay on top), never taking a click or the focus.
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
        | Qt::WindowDoesNotAcceptFocus);
    window->setProperty("_q_showWithoutActivating", true);
    window->setColor(Qt::black);
    window->setGeometry(screen->geometry());
    m_window = window;

    m_currentVideo = selectedVideo(*m_settings);
    m_videoPlayer->loadVideo(*m_currentVideo);
    logInfo(zen) << QStringLiteral("window: zen mode window created with overlay and audio");
}

void ZenModeWindowService::showWindow()
{
    if (!m_window)
        return;
    m_window->show();
    X11WindowHints::makeSticky(m_window->winId());
    X11WindowHints::skipTaskbarAndPager(m_window->winId());
}

void ZenModeWindowService::hideWindow()
{
    if (m_window)
        m_window->hide();
}

void ZenModeWindowService::revealVideo()
{
    if (m_isVideoRevealed || !m_window)
        return;
    logInfo(zen) << QStringLiteral("window: video playing — fading out overlay");
    if (m_isAudioMuted && m_videoPlayer)
        m_videoPlayer->applyMute(true);
    setCover(false, true);
}

void ZenModeWindowService::deactivate()
{
    if (!m_isActive)
        return;
    logInfo(zen) << QStringLiteral("window: deactivating zen mode");
    if (m_videoPlayer)
        m_videoPlayer->evaluate(ZenScripts::pauseScript());
    hideWindow();
    removeEscapeMonitor();
    if (m_audioPlayer)
        m_audioPlayer->evaluate(ZenScripts::pauseScript());
    setActive(false);
}

void ZenModeWindowService::toggleAudioMute()
{
    m_isAudioMuted = !m_isAudioMuted;
    for (ZenPlayer* player : {m_videoPlayer.data(), m_audioPlayer.data()}) {
        if (player)
            player->applyMute(m_isAudioMuted);
    }
    logInfo(zen) << QStringLiteral("window: zen audio ") << (m_isAudioMuted ? "muted" : "unmuted");
}

// The video is paused too, so nothing plays while the app is hidden.
void ZenModeWindowService::pauseForHide()
{
    m_wasActiveBeforeHide = m_isActive;
    if (!m_isActive)
        return;
    hideWindow();
    removeEscapeMonitor();
    for (ZenPlayer* player : {m_videoPlayer.data(), m_audioPlayer.data()}) {
        if (player)
            player->evaluate(ZenScripts::pauseScript());
    }
    setActive(false);
}

void ZenModeWindowService::resumeAfterShow()
{
    if (!m_wasActiveBeforeHide)
        return;
    // The mute state goes first, so the restarted video never plays a moment aloud.
    for (ZenPlayer* player : {m_videoPlayer.data(), m_audioPlayer.data()}) {
        if (player)
            player->applyMute(m_isAudioMuted);
    }
    resumeVideo();
    if (m_audioPlayer)
        m_audioPlayer->evaluate(ZenScripts::playScript());
    showWindow();
    installEscapeMonitor();
    setActive(true);
    m_wasActiveBeforeHide = false;
}

// The video paused by the last deactivation goes on, uncovered at once; one
// that never loaded (offline) is loaded again behind the cover, which says
// why until it plays, rather than uncover the engine's own error page.
void ZenModeWindowService::resumeVideo()
{
    if (m_videoPlayer && m_currentVideo && !m_videoPlayer->failureText().isEmpty()) {
        setCover(true, false);
        m_videoPlayer->loadVideo(*m_currentVideo);
        return;
    }
    setCover(false, false);
    if (m_videoPlayer)
        m_videoPlayer->evaluate(ZenScripts::playScript());
}

void ZenModeWindowService::shutdown()
{
    deactivate();
    removeEscapeMonitor();
    if (m_window) {
        m_window->close();
        delete m_window.data();
    }
    delete m_videoPlayer.data();
    delete m_audioPlayer.data();
}

void ZenModeWindowService::handleVideoChange()
{
    const ZenVideo video = selectedVideo(*m_settings);
    if (m_currentVideo && *m_currentVideo == video)
        return;
    logInfo(zen) << QStringLiteral("window: zen video changed to: ") << video.title;
    m_currentVideo = video;
    setCover(true, false);
    if (m_videoPlayer)
        m_videoPlayer->loadVideo(video);
    if (m_isActive) {
        if (m_audioPlayer)
            m_audioPlayer->evaluate(ZenScripts::pauseScript());
        startAudio();
    }
}

void ZenModeWindowService::startAudio()
{
    if (!m_currentVideo || !m_currentVideo->playlistURL || !m_audioPlayer)
        return;
    const QUrl address(*m_currentVideo->playlistURL, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return;
    logInfo(zen) << QStringLiteral("window: starting zen audio for: ") << m_currentVideo->title;
    m_audioPlayer->loadPlaylist(address);
}

void ZenModeWindowService::installEscapeMonitor()
{
    removeEscapeMonitor();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_escMonitor = true;
    }
}

void ZenModeWindowService::removeEscapeMonitor()
{
    if (!m_escMonitor)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_escMonitor = false;
}

// Installed on the application only while zen mode is on: Escape pressed in
// any of our windows ends zen mode and goes no further.
bool ZenModeWindowService::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_isActive && qobject_cast<QWindow*>(watched)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        deactivate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ZenModeWindowService::setCover(bool covered, bool animated)
{
    m_isVideoRevealed = !covered;
    m_animatesReveal = animated;
    emit revealChanged();
}

void ZenModeWindowService::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

// The zen window cannot take a sign-in (it takes no input): the handler
// opens the site where the viewer can sign in.
void ZenModeWindowService::requestLogin()
{
    if (m_onLoginRequired)
        m_onLoginRequired();
}

// Only while an advertisement shows can its skip button take a click.
void ZenModeWindowService::followAdState()
{
    if (m_window && m_videoPlayer)
        m_window->setFlag(Qt::WindowTransparentForInput, !m_videoPlayer->isAdShowing());
}

} // namespace velmo
