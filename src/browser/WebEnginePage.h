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
    void grab(const QSize& pageSize, GrabDone done) override;
    QUrl url() const override;
    QString title() const override;
    bool canGoBack() const override;
    void goBack() override;

private slots:
    void onLoadReport(int status, const QString& error);
    void onScriptDone(int sequence, const QVariant& outcome);
    void onWindowRequested(const QVariant& request);

private:
    void grabNow(const QSize& restoreSize, GrabDone done);
    // Runs `then` once the view's window has drawn a new frame (or after a
    // short wait when it draws none), so a grab never takes a blank view.
    void afterNextFrame(std::function<void()> then);

    QPointer<QQuickItem> m_view;
    QHash<int, ScriptDone> m_scripts;
    int m_nextScript = 1;
    OverlayChannel* m_overlayChannel = nullptr;
};

} // namespace velmo
