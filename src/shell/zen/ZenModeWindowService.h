#pragma once
// Zen mode: an ambient video full screen behind the floating panels. Owns the
// one zen window (made at the first activation) with its video player, hidden
// audio player and the black cover that stays until the video really plays;
// turns zen mode on and off, follows the app being hidden and shown, mutes,
// ends zen mode on Escape, switches videos when the choice changes and calls
// the login handler when the video site asks the viewer to sign in.
// Main thread only.
#include "shell/ZenModeLink.h"
#include "shell/zen/ZenPlayer.h"
#include "shell/zen/ZenSite.h"
#include "core/ZenVideo.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace velmo {

class SettingsStore;

class ZenModeWindowService : public QObject, public ZenModeLink {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool isVideoRevealed READ isVideoRevealed NOTIFY revealChanged)
    // False while the cover is set at once (activation, show); true for the fade.
    Q_PROPERTY(bool animatesReveal READ animatesReveal NOTIFY revealChanged)

public:
    static constexpr int kRevealDurationMs = 1500;

    ZenModeWindowService(QQmlEngine* engine, SettingsStore* settings, ZenSite site = ZenSite::standard(),
        QObject* parent = nullptr);
    ~ZenModeWindowService() override;

    bool isActive() const override { return m_isActive; }
    bool isAudioMuted() const override { return m_isAudioMuted; }
    bool isVideoRevealed() const { return m_isVideoRevealed; }
    bool animatesReveal() const { return m_animatesReveal; }
    std::optional<ZenVideo> currentVideo() const { return m_currentVideo; }
    QQuickWindow* window() const { return m_window.data(); }
    ZenPlayer* videoPlayer() const { return m_videoPlayer; }
    ZenPlayer* audioPlayer() const { return m_audioPlayer; }

    void activate() override;
    void deactivate() override;
    void toggleAudioMute() override;
    void pauseForHide() override;
    void resumeAfterShow() override;
    void shutdown() override;
    void setOnLoginRequired(std::function<void()> handler) override { m_onLoginRequired = std::move(handler); }
    const std::function<void()>& onLoginRequired() const { return m_onLoginRequired; }
    QUrl siteHomePage() const override { return m_site.homePage(); }

    void handleVideoChange();

signals:
    void revealChanged();
    void isActiveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void showWindow();
    void hideWindow();
    void installEscapeMonitor();
    void removeEscapeMonitor();
    void startAudio();
    void revealVideo();
    void resumeVideo();
    void setCover(bool covered, bool animated);
    void setActive(bool active);
    void followAdState();
    void requestLogin();

    QQmlEngine* m_engine;
    SettingsStore* m_settings;
    ZenSite m_site;
    // Made with the window, at the first activation.
    QPointer<ZenPlayer> m_videoPlayer;
    QPointer<ZenPlayer> m_audioPlayer;
    QPointer<QQuickWindow> m_window;
    bool m_escMonitor = false;
    bool m_isActive = false;
    bool m_isAudioMuted = false;
    bool m_wasActiveBeforeHide = false;
    bool m_isVideoRevealed = false;
    bool m_animatesReveal = false;
    std::optional<ZenVideo> m_currentVideo;
    std::function<void()> m_onLoginRequired;
};

} // namespace velmo
