#include "rendering/mermaid/MermaidRenderer.h"

#include "core/JsonText.h"
#include "core/Log.h"
#include "rendering/mermaid/MermaidPageBridge.h"
#include "rendering/mermaid/MermaidSvgCache.h"
#include "rendering/mermaid/MermaidTheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace velmo {

namespace {

const QUrl kPageUrl(QStringLiteral("qrc:/velmo/mermaid/mermaid-renderer.html"));

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The page itself may show nothing but the first load of its own document.
class RenderPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == kPageUrl;
    }
};

QWebEngineScript applicationScript(const QString& name, const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

MermaidRenderer::MermaidRenderer(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MermaidResult>();
}

MermaidRenderer::~MermaidRenderer()
{
    // The page must go before its profile.
    delete m_page;
    delete m_profile;
}

MermaidRenderer& MermaidRenderer::shared()
{
    // Owned by the application, so the page goes before Qt WebEngine shuts down.
    static auto* renderer = new MermaidRenderer(QCoreApplication::instance());
    return *renderer;
}

void MermaidRenderer::request(const QString& code, LayoutStyle style)
{
    const Key key{code, int(style)};
    if (const auto cached = MermaidSvgCache::shared().lookup(code, style)) {
        finish(key, MermaidResult{true, cached->svg, cached->height, {}});
        return;
    }
    if (m_inFlight.contains(key) || m_waiting.contains(key))
        return;
    ensurePage();
    if (m_pageMissing)
        return; // logged once; the diagram stays loading
    if (!m_pageReady) {
        m_waiting << key;
        return;
    }
    startRender(key);
}

void MermaidRenderer::hold()
{
    ++m_holders;
    m_releaseWhenIdle = false;
}

void MermaidRenderer::letGo()
{
    if (--m_holders > 0)
        return;
    m_releaseWhenIdle = true;
    QTimer::singleShot(0, this, &MermaidRenderer::releaseIdlePage);
}

// Later than the last diagram's end, so a view that replaces its diagrams at
// once keeps the page; a render under way finishes first (its answer is
// cached), and the page goes after it.
void MermaidRenderer::releaseIdlePage()
{
    if (!m_releaseWhenIdle || m_holders > 0 || !m_inFlight.isEmpty() || !m_waiting.isEmpty())
        return;
    m_releaseWhenIdle = false;
    if (!m_page)
        return;
    m_page->disconnect(this);
    m_page->deleteLater();
    m_page = nullptr;
    m_pageReady = false;
    logDebug(chat) << QStringLiteral("mermaid: renderer page released");
}

void MermaidRenderer::ensurePage()
{
    if (m_page || m_pageMissing)
        return;
    const QString library = readResource(QStringLiteral(":/velmo/mermaid/mermaid.min.js"));
    const QString renderer = readResource(QStringLiteral(":/velmo/mermaid/mermaid-renderer.js"));
    const QString channel = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (library.isEmpty() || renderer.isEmpty() || channel.isEmpty() || !QFile::exists(QStringLiteral(":/velmo/mermaid/mermaid-renderer.html"))) {
        m_pageMissing = true;
        logError(chat) << QStringLiteral("mermaid: the renderer page is missing from the resources");
        return;
    }
    if (!m_profile)
        makeProfile(library, renderer, channel);
    m_page = new RenderPage(m_profile);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        failAll(QStringLiteral("The diagram renderer stopped"));
    });
    m_page->load(kPageUrl);
}

void MermaidRenderer::makeProfile(const QString& library, const QString& renderer, const QString& channel)
{
    // Off the record: the renderer keeps nothing on disk and shares nothing
    // with the browser's profile.
    m_profile = new QWebEngineProfile;
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);

    auto* scripts = m_profile->scripts();
    scripts->insert(applicationScript(QStringLiteral("qwebchannel"), channel));
    scripts->insert(applicationScript(QStringLiteral("mermaid"), library));
    scripts->insert(applicationScript(QStringLiteral("renderer"), renderer));

    m_bridge = new MermaidPageBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    connect(m_bridge, &MermaidPageBridge::ready, this, [this] {
        if (m_pageReady)
            return;
        m_pageReady = true;
        const QVector<Key> waiting = std::exchange(m_waiting, {});
        for (const Key& key : waiting)
            startRender(key);
    });
    connect(m_bridge, &MermaidPageBridge::delivered, this, &MermaidRenderer::onDelivered);
}

void MermaidRenderer::startRender(const Key& key)
{
    const int requestId = m_nextRequestId++;
    m_inFlight.insert(key, requestId);
    m_requests.insert(requestId, key);
    ++m_renderCount;
    const QString theme = mermaidThemeJson(LayoutStyle(key.second));
    const QString call = QStringLiteral("renderDiagram(") + QString::number(requestId) + QStringLiteral(", ")
        // JSON's quoting makes a JavaScript string: a backtick, `$`, `\\` or `${...}` stays text.
        + jsonStringLiteral(key.first) + QStringLiteral(", ") + theme + QStringLiteral(");");
    m_page->runJavaScript(call, QWebEngineScript::ApplicationWorld);
}

void MermaidRenderer::onDelivered(int requestId, const QVariant& body)
{
    const auto it = m_requests.constFind(requestId);
    if (it == m_requests.constEnd())
        return;
    const auto result = decodeMermaidResult(body);
    if (!result)
        return;
    const Key key = *it;
    m_requests.erase(it);
    m_inFlight.remove(key);
    if (result->ok)
        MermaidSvgCache::shared().store(key.first, LayoutStyle(key.second), CachedDiagram{result->svg, result->height});
    finish(key, *result);
    if (m_releaseWhenIdle)
        QTimer::singleShot(0, this, &MermaidRenderer::releaseIdlePage);
}

void MermaidRenderer::failAll(const QString& message)
{
    const QList<Key> keys = m_inFlight.keys() + QList<Key>(m_waiting.begin(), m_waiting.end());
    m_inFlight.clear();
    m_requests.clear();
    m_waiting.clear();
    m_pageReady = false;
    m_page->deleteLater();
    m_page = nullptr;
    for (const Key& key : keys)
        finish(key, MermaidResult{false, {}, kMermaidDefaultHeight, message});
}

void MermaidRenderer::finish(const Key& key, const MermaidResult& result)
{
    // Always later, so a caller that asks from a handler is never re-entered.
    QMetaObject::invokeMethod(this, [this, key, result] { emit finished(key.first, LayoutStyle(key.second), result); }, Qt::QueuedConnection);
}

} // namespace velmo
