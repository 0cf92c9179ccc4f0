#pragma once
// What the overlay's Analyze and Save buttons do. Analyze hands the post to
// the agent of the thread the user works in, as a prompt naming the MCP tool
// that scores posts; the agent's result comes back as an analysis-panel
// command. Without an agent that takes it, the post is scored here and the
// result shown at once. Save stores the post in the content library. The
// services behind both are ports the app fills, so the rules stay testable.
#include "browser/OverlayMessageHandler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace velmo {

// How handing a prompt to the user's agent went.
enum class AgentHandOff { sent, noSession, bootFailed, serviceUnavailable, sendFailed };

struct AgentHandOffResult {
    AgentHandOff outcome = AgentHandOff::noSession;
    QString description; // the error's text for a failed boot or send
};

struct OverlayActionPorts {
    // Sends the prompt to the active thread's agent, booting it first when needed.
    std::function<QCoro::Task<AgentHandOffResult>(QString prompt)> sendToActiveAgent;
    // Whether the local scoring service exists yet; a request waits for it otherwise.
    std::function<bool()> localAnalysisReady;
    // Scores the post here: the encoded result, or the error's text.
    std::function<QCoro::Task<std::variant<QJsonObject, QString>>(QUrl postUrl, QVariantMap postData)> analyzeLocally;
    // Opens a locally made result in the analysis panel; false when there is no panel service.
    std::function<bool(const QJsonObject& result)> showAnalysis;
    // Stores the post in the library: nullopt when stored, else the error's text;
    // `unavailable` when there is no library service.
    std::function<std::optional<QString>(const OverlayRequest& post)> savePost;
    std::function<bool()> libraryReady;
    // Counts an analytics event ("overlay-analyze", "overlay-save") when analytics is on.
    std::function<void(const QString& event)> track;
};

class OverlayActions : public QObject {
    Q_OBJECT
public:
    static constexpr int kAgentTimeoutMs = 120000;

    // `setAnalyzing` mirrors the controller's analysing flag; `resetPage`
    // ends the page's spinner.
    OverlayActions(std::function<bool()> isAnalyzing, std::function<void(bool)> setAnalyzing,
                   std::function<void()> resetPage, QObject* parent = nullptr);

    void setPorts(OverlayActionPorts ports) { m_ports = std::move(ports); }
    void setAgentTimeout(int ms) { m_agentTimeoutMs = ms; }

    static QString agentPrompt(const QUrl& postUrl);
    static QVariantMap postDataOf(const OverlayRequest& request);

    void handleAnalyze(const OverlayRequest& request);
    void handleSave(const OverlayRequest& request);
    // The local service now exists: a queued request runs.
    void localAnalysisBecameReady();
    bool hasQueuedAnalysis() const { return m_pending.has_value(); }

private:
    QCoro::Task<> analyzeViaAgent(OverlayRequest request);
    QCoro::Task<> performAnalysis(OverlayRequest request);
    void startAgentTimeout();
    void finishAnalysis();

    std::function<bool()> m_isAnalyzing;
    std::function<void(bool)> m_setAnalyzing;
    std::function<void()> m_resetPage;
    OverlayActionPorts m_ports;
    std::optional<OverlayRequest> m_pending;
    int m_agentTimeoutMs = kAgentTimeoutMs;
};

} // namespace velmo
