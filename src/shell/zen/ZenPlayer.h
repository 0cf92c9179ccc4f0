#pragma once
// One zen player: a web view (in QML) on its own off-the-record profile that
// shows the video site's page, with the rules it is held to and the messages
// its page script sends. The video player reports when real content plays
// and whether an advertisement shows; the audio player only that it plays.
#include "shell/zen/ZenSite.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQuickWebEngineProfile;

namespace velmo {

struct ZenVideo;

// What the page script may call through the web channel.
class ZenMessageHandler : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;
    Q_INVOKABLE void postMessage(const QVariant& body);

signals:
    void received(const QString& text);
};

class ZenPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the zen window service")
    Q_PROPERTY(QObject* profile READ profileObject CONSTANT)
    Q_PROPERTY(QObject* handler READ handler CONSTANT)
    Q_PROPERTY(QString handlerName READ handlerName CONSTANT)
    Q_PROPERTY(bool isAdShowing READ isAdShowing NOTIFY isAdShowingChanged)
    // Why the last page did not load, in words; empty while it loads or played.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureTextChanged)

public:
    enum class Kind { video, audio };

    static constexpr int kLoggedMessageLength = 120;

    ZenPlayer(Kind kind, ZenSite site, QObject* parent = nullptr);
    ~ZenPlayer() override;

    Kind kind() const { return m_kind; }
    QQuickWebEngineProfile* profile() const { return m_profile; }
    QObject* profileObject() const;
    QObject* handler() const { return m_handler; }
    QString handlerName() const;
    bool isAdShowing() const { return m_isAdShowing; }
    const QString& failureText() const { return m_failureText; }
    QUrl currentUrl() const { return m_url; }

    void loadVideo(const ZenVideo& video);
    void loadPlaylist(const QUrl& address);
    void applyMute(bool muted);
    void evaluate(const QString& script);

    // Called by the view. A page sent to the site's sign-in page stays where
    // it is, and the player reports once per load that the site asks to sign in.
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool isMainFrame);
    // The script to run once a page has loaded: empty for pages of other hosts.
    Q_INVOKABLE QString pageLoaded(const QUrl& url);
    // A failed load; `errorCode` is the engine's (-3: aborted, as a refused
    // or replaced navigation ends, which is no failure to tell).
    Q_INVOKABLE void navigationFailed(const QString& description, int errorCode = 0);

    // A message from the page; only "playing", "ad_start" and "ad_end" do anything.
    void handleMessage(const QString& text);

signals:
    void ready();
    void isAdShowingChanged();
    void failureTextChanged();
    void signInRequested();
    void loadRequested(const QUrl& url);
    void evaluateRequested(const QString& script);

private:
    void setAdShowing(bool showing);
    void setFailureText(const QString& text);

    Kind m_kind;
    ZenSite m_site;
    QQuickWebEngineProfile* m_profile;
    ZenMessageHandler* m_handler;
    QUrl m_url;
    bool m_isMuted = false;
    bool m_isAdShowing = false;
    QString m_failureText;
    bool m_signInReported = false;
};

} // namespace velmo
