#include "rendering/highlight/HighlightWorker.h"

#include "core/Log.h"
#include "rendering/highlight/HighlightHtml.h"

#include <QFileInfo>

namespace velmo {

namespace {

// A crashed Node worker is started once more; the second failure hands the
// rest of the run to the script engine.
constexpr int kNodeFailuresBeforeFallback = 2;

} // namespace

HighlightWorker::HighlightWorker(const HighlighterSetup& setup)
    : m_node(setup.nodeProgram, setup.workerScript, setup.answerTimeoutMs),
      m_script(setup.scriptBundlePath),
      m_useNode(!setup.nodeProgram.isEmpty() && QFileInfo::exists(setup.workerScript))
{
}

void HighlightWorker::abandon()
{
    m_node.abandon();
    m_script.abandon();
}

void HighlightWorker::shutDown()
{
    m_node.stop();
    m_script.unload();
}

EngineAnswer HighlightWorker::ask(const QString& code, const QString& language)
{
    if (!m_useNode)
        return m_script.highlight(code, language);
    const EngineAnswer answer = m_node.highlight(code, language);
    if (answer.kind == EngineAnswer::Kind::failed && ++m_nodeFailures >= kNodeFailuresBeforeFallback) {
        logWarning(chat) << QStringLiteral("highlighter: the Node worker failed again; using the script engine");
        m_node.stop();
        m_useNode = false;
    }
    return answer;
}

WorkerResult HighlightWorker::highlight(const QString& code, const QString& language)
{
    if (language.isEmpty())
        return {HighlightedCode::plain(code), true};
    const EngineAnswer answer = ask(code, language);
    switch (answer.kind) {
    case EngineAnswer::Kind::html:
        if (std::optional<HighlightedCode> coloured = highlightedFromHtml(code, answer.html))
            return {*coloured, true};
        return {HighlightedCode::plain(code), true};
    case EngineAnswer::Kind::unknownLanguage:
        return {HighlightedCode::plain(code), true};
    case EngineAnswer::Kind::failed:
        break;
    }
    return {HighlightedCode::plain(code), false};
}

} // namespace velmo
