#pragma once
// A tab's page on a real WebEngine view. Views that the panel does not show
// live in the parking window: a mapped, input-transparent window placed
// outside the screen, so their pages keep rendering and can be grabbed while
// the panels are hidden (a hidden window's views stop drawing and grab stale
// or blank images).
#include "browser/BrowserPage.h"
#include "browser/OverlayChannel.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>

class QQmlEngine;
class QQuickWindow;
class QQuickWebEngineProfile;

namespace velmo {

class WebEnginePage : public BrowserPage {
    Q_OBJECT
public:
    // `popupRequest` is the engine's new-window request the view opens in.
    WebEnginePage(QQmlEngine& engine, QQuickWebEngineProfile* profile, QObject* popupRequest = nullptr);
    ~WebEnginePage() override;

    // The window every unshown view lives in; made on first use.
    static QQuickWindow* parkingWindow();
    QQuickItem* view() const { return m_view; }
    // Returns the view to the parking window (the panel shows another tab).
    void park();

    void load(const QUrl& url) override;
    void stop() override;
    void runScript(const QString& script, ScriptDone done) override;
    void runOverlayScript(const QString& script, ScriptDone done) override;
    // Grabs a frame drawn after the page's content reached the screen; a
    // page that shows nothing within the content wait gives a null image
    // rather than a blank one.
    void grab(const QSize& pageSize, GrabDone done) override;
    // How long a grab waits for the page's content, a frame and the image
    // (ten seconds unless a test sets a shorter one).
    void setContentWait(int ms) { m_contentWaitMs = ms; }
    QUrl url() const override;
    QString title() const override;
    bool canGoBack() const override;
    void goBack() override;

private slots:
    void onLoadReport(int status, const QString& error);
    void onScriptDone(int sequence, const QVariant& outcome);
    void onWindowRequested(const QVariant& request);

private:
    struct PendingGrab {
        GrabDone done;
        // The view's size before a full-page grab resized it.
        QSize restoreSize;
        // The last frame grabbed, all of one colour: what the grab gives at
        // the content wait when no later frame shows more.
        QImage oneColour;
    };

    // Polls the page until its document has drawn, then grabs after the next frame.
    void grabWhenDrawn(int grab);
    void grabNow(int grab);
    void grabbed(int grab, const QImage& image);
    // Answers a pending grab once, restoring the view's size.
    void finishGrab(int grab, const QImage& image);
    // Answers every script and grab still waiting: the page or its view is gone.
    void failPending();
    // Runs `then` once the view's window has drawn a new frame (or after a
    // short wait when it draws none).
    void afterNextFrame(std::function<void()> then);

    QPointer<QQuickItem> m_view;
    QHash<int, ScriptDone> m_scripts;
    int m_nextScript = 1;
    QHash<int, PendingGrab> m_grabs;
    int m_nextGrab = 1;
    int m_contentWaitMs;
    OverlayChannel* m_overlayChannel = nullptr;
};

} // namespace velmo
