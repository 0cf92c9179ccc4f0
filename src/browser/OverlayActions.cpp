#include "browser/OverlayActions.h"

#include "core/Log.h"

namespace velmo {

OverlayActions::OverlayActions(std::function<bool()> isAnalyzing, std::function<void(bool)> setAnalyzing,
                               std::function<void()> resetPage, QObject* parent)
    : QObject(parent)
    , m_isAnalyzing(std::move(isAnalyzing))
    , m_setAnalyzing(std::move(setAnalyzing))
    , m_resetPage(std::move(resetPage))
{
}

QString OverlayActions::agentPrompt(const QUrl& postUrl)
{
    return QStringLiteral("Analyze this Instagram post: ") + postUrl.toString()
        + QStringLiteral(". Use the analyze_instagram_post tool with includeAuthorContext: true. "
                         "After analysis, open the analysis panel with the results.");
}

QVariantMap OverlayActions::postDataOf(const OverlayRequest& request)
{
    QVariantMap data;
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        data.insert(QLatin1String(key), value ? QVariant(*value) : QVariant());
    };
    put("caption", request.caption);
    put("author", request.author);
    put("mediaUrl", request.mediaUrl);
    return data;
}

void OverlayActions::handleAnalyze(const OverlayRequest& request)
{
    logInfo(browser) << QStringLiteral("panel: Analyze requested for: ") + request.postUrl.toString();
    if (m_ports.track)
        m_ports.track(QStringLiteral("overlay-analyze"));
    // A second request starts a second analysis, as the page allows it.
    QTimer::singleShot(0, this, [this, request] { analyzeViaAgent(request); });
}

QCoro::Task<> OverlayActions::analyzeViaAgent(OverlayRequest request)
{
    QPointer<OverlayActions> self(this);
    logInfo(browser) << QStringLiteral("panel: analyzeViaAgent: ") + request.postUrl.toString();
    m_setAnalyzing(true);
    AgentHandOffResult handOff;
    if (m_ports.sendToActiveAgent)
        handOff = co_await m_ports.sendToActiveAgent(agentPrompt(request.postUrl));
    if (!self)
        co_return;
    switch (handOff.outcome) {
    case AgentHandOff::sent:
        logInfo(browser) << QStringLiteral("panel: Analysis request injected into agent session");
        startAgentTimeout();
        co_return;
    case AgentHandOff::noSession:
        logWarning(browser) << QStringLiteral("panel: No active agent session — falling back to local analysis");
        break;
    case AgentHandOff::bootFailed:
        logError(browser) << QStringLiteral("panel: Failed to boot agent: ") + handOff.description
                + QStringLiteral(" — falling back to local analysis");
        break;
    case AgentHandOff::serviceUnavailable:
        logError(browser) << QStringLiteral("panel: Agent service not available after boot — falling back to local analysis");
        break;
    case AgentHandOff::sendFailed:
        logError(browser) << QStringLiteral("panel: Failed to send analysis message to agent: ") + handOff.description
                + QStringLiteral(" — falling back to local analysis");
        break;
    }
    co_await performAnalysis(std::move(request));
}

// Each hand-over has its own time-out; the first that finds the analysis
// still running ends it. A late result still opens the panel.
void OverlayActions::startAgentTimeout()
{
    QTimer::singleShot(m_agentTimeoutMs, this, [this] {
        if (!m_isAnalyzing())
            return;
        m_setAnalyzing(false);
        m_resetPage();
        logWarning(browser) << QStringLiteral("panel: Agent analysis timed out — loading state reset");
    });
}

QCoro::Task<> OverlayActions::performAnalysis(OverlayRequest request)
{
    QPointer<OverlayActions> self(this);
    if (!m_ports.analyzeLocally || !m_ports.localAnalysisReady || !m_ports.localAnalysisReady()) {
        logWarning(browser) << QStringLiteral("panel: Analysis service still unavailable — queuing request");
        m_pending = std::move(request);
        co_return;
    }
    logInfo(browser) << QStringLiteral("panel: performAnalysis starting for ") + request.postUrl.toString();
    logInfo(browser) << QStringLiteral("panel: postData keys: [\"caption\", \"author\", \"mediaUrl\"]");
    m_setAnalyzing(true);
    const auto outcome = co_await m_ports.analyzeLocally(request.postUrl, postDataOf(request));
    if (!self)
        co_return;
    if (const auto* error = std::get_if<QString>(&outcome)) {
        logError(browser) << QStringLiteral("panel: Analysis failed: ") + *error;
    } else {
        const QJsonObject& result = std::get<QJsonObject>(outcome);
        logInfo(browser) << QStringLiteral("panel: analyzePost returned — score: %1")
                .arg(result.value(QLatin1String("score")).toObject().value(QLatin1String("overall")).toDouble());
        if (m_ports.showAnalysis && m_ports.showAnalysis(result))
            logInfo(browser) << QStringLiteral("panel: showAnalysisPanel called");
        else
            logError(browser) << QStringLiteral("panel: panelWindowService is nil — cannot show analysis panel");
    }
    finishAnalysis();
}

void OverlayActions::finishAnalysis()
{
    m_setAnalyzing(false);
    m_resetPage();
}

void OverlayActions::localAnalysisBecameReady()
{
    if (!m_pending)
        return;
    OverlayRequest request = std::move(*m_pending);
    m_pending.reset();
    logInfo(browser) << QStringLiteral("panel: Processing queued analysis for: ") + request.postUrl.toString();
    performAnalysis(std::move(request));
}

void OverlayActions::handleSave(const OverlayRequest& request)
{
    logInfo(browser) << QStringLiteral("panel: Save requested for: ") + request.postUrl.toString();
    if (m_ports.track)
        m_ports.track(QStringLiteral("overlay-save"));
    if (!m_ports.savePost || !m_ports.libraryReady || !m_ports.libraryReady()) {
        logWarning(browser) << QStringLiteral("panel: Content library service not available");
        return;
    }
    if (const auto error = m_ports.savePost(request))
        logError(browser) << QStringLiteral("panel: Failed to save post: ") + *error;
    else
        logInfo(browser) << QStringLiteral("panel: Post saved to library");
}

} // namespace velmo
