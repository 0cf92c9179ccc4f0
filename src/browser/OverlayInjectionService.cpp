#include "browser/OverlayInjectionService.h"

#include "core/Log.h"

#include <QFile>
#include <QPointer>

namespace velmo {

namespace {
QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logError(browser) << QStringLiteral("overlay: missing script resource ") + path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString OverlayInjectionService::overlayScript()
{
    // Both scripts share one function scope: the channel client stays out of
    // the world's globals and no page-level eval is needed.
    static const QString script = QStringLiteral(
        "(function(){try{\n%1\n%2\nreturn {ok:true,value:''};}"
        "catch(e){return {ok:false,error:String((e&&e.message)||e)};}})()")
        .arg(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
             resourceText(QStringLiteral(":/velmo/browser/post-overlay.js")));
    return script;
}

void OverlayInjectionService::injectOverlay(BrowserPage& page, std::function<void(const PageOutcome&)> done)
{
    if (m_injected) {
        logDebug(browser) << QStringLiteral("overlay: Overlay already injected, skipping");
        if (done)
            done(PageOutcome::success());
        return;
    }
    logInfo(browser) << QStringLiteral("overlay: Injecting overlay into Instagram page");
    page.runOverlayScript(overlayScript(), [this, done = std::move(done)](const PageOutcome& outcome) {
        if (outcome.ok()) {
            m_injected = true;
            logInfo(browser) << QStringLiteral("overlay: Overlay injected successfully");
        }
        if (done)
            done(outcome);
    });
}

} // namespace velmo
