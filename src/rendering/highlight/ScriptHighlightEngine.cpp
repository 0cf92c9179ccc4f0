#include "rendering/highlight/ScriptHighlightEngine.h"

#include "core/Log.h"

#include <QFile>
#include <QJSEngine>

namespace velmo {

namespace {

// The bundle may log through `console`, which a bare QJSEngine lacks; its
// messages are of no use to the user, so they go nowhere.
const char kSilentConsole[] =
    "var console = { log: function () {}, info: function () {}, warn: function () {},"
    " error: function () {}, debug: function () {} };";

} // namespace

ScriptHighlightEngine::ScriptHighlightEngine(QString bundlePath) : m_bundlePath(std::move(bundlePath)) {}

ScriptHighlightEngine::~ScriptHighlightEngine() = default;

void ScriptHighlightEngine::abandon()
{
    m_abandoned = true;
    if (QJSEngine* engine = m_running.load())
        engine->setInterrupted(true);
}

void ScriptHighlightEngine::unload()
{
    m_highlight = QJSValue();
    m_engine.reset();
}

bool ScriptHighlightEngine::ensureLoaded()
{
    if (m_engine || m_loadFailed)
        return !m_loadFailed;
    QFile file(m_bundlePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadFailed = true;
        return false;
    }
    auto engine = std::make_unique<QJSEngine>();
    engine->evaluate(QString::fromLatin1(kSilentConsole));
    const QJSValue loaded = engine->evaluate(QString::fromUtf8(file.readAll()), m_bundlePath);
    QJSValue highlight = engine->globalObject().property(QStringLiteral("velmoHighlight"))
                             .property(QStringLiteral("highlightToHtml"));
    if (loaded.isError() || !highlight.isCallable()) {
        m_loadFailed = true;
        return false;
    }
    m_engine = std::move(engine);
    m_highlight = highlight;
    return true;
}

EngineAnswer ScriptHighlightEngine::highlight(const QString& code, const QString& language)
{
    if (m_abandoned || !ensureLoaded())
        return EngineAnswer::failure();
    m_running = m_engine.get();
    if (m_abandoned)
        m_engine->setInterrupted(true);
    const QJSValue result = m_highlight.call({QJSValue(code), QJSValue(language)});
    m_running = nullptr;
    if (result.isError() || m_engine->isInterrupted())
        return EngineAnswer::failure();
    if (result.isNull())
        return EngineAnswer::unknownLanguage();
    return EngineAnswer::ofHtml(result.toString());
}

} // namespace velmo
