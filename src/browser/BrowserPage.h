#pragma once
// What a tab drives: one web page. The real one is a WebEngine view
// (WebEnginePage); tests use a scripted fake. Every callback is called exactly
// once, also when the page goes away first.
#include "browser/BrowserError.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>

namespace velmo {

class BrowserPage : public QObject {
    Q_OBJECT
public:
    using ScriptDone = std::function<void(const PageOutcome&)>;
    using GrabDone = std::function<void(const QImage&)>;

    using QObject::QObject;

    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    // Runs the script in the page's main world; the outcome's value is the
    // script's completion value as text.
    virtual void runScript(const QString& script, ScriptDone done) = 0;
    // Runs the script in the application's own world of the page, which the
    // page's scripts cannot reach; only that world has the overlay channel.
    virtual void runOverlayScript(const QString& script, ScriptDone done)
    {
        Q_UNUSED(script);
        done(PageOutcome::failure(QStringLiteral("No overlay world")));
    }
    // An image of the page: the visible area, or the given size of the page
    // from its top-left corner. A null image when nothing could be grabbed.
    virtual void grab(const QSize& pageSize, GrabDone done) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // The page's history, for the toolbar's back button.
    virtual bool canGoBack() const { return false; }
    virtual void goBack() {}

signals:
    void navigationStarted();
    void navigationFinished();
    void navigationFailed(const QString& error);
    // A link that targets a new window.
    void newTabRequested(const QUrl& url);
    // A page script opened a window; `request` is handed to the page factory,
    // which builds the popup's page from it.
    void popupRequested(QObject* request);
    void closeRequested();
    // The overlay posted a message through the page's overlay channel.
    void overlayMessage(const QVariantMap& body);
};

} // namespace velmo
