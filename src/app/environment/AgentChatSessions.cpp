#include "app/environment/AgentChatSessions.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

AgentChatSessions::AgentChatSessions(AgentSessionManager* manager, QObject* parent)
    : QObject(parent), m_manager(manager)
{
    // Bursts of manager changes (an agent switch selects a thread too) reach the chat once.
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    connect(&m_announce, &QTimer::timeout, this, [this] {
        watchActiveThread();
        emit activeThreadChanged();
    });
    if (!manager)
        return;
    const auto changed = &AgentChatSessions::activeThreadMayHaveChanged;
    connect(manager, &AgentSessionManager::selectedExecutionIdChanged, this, changed);
    connect(manager, &AgentSessionManager::activeAgentChanged, this, changed);
    connect(manager, &AgentSessionManager::activeExecutionsChanged, this, changed);
    connect(manager, &AgentSessionManager::organizationChanged, this, changed);
    connect(manager, &QObject::destroyed, this, changed);
    watchActiveThread();
}

AgentSessionManager* AgentChatSessions::manager() const
{
    return m_manager;
}

void AgentChatSessions::activeThreadMayHaveChanged()
{
    m_announce.start();
}

// The processing flag and the activity step change without a message update.
void AgentChatSessions::watchActiveThread()
{
    RoutineExecution* thread = activeExecution();
    if (thread == m_watchedThread && !m_threadConnections.isEmpty())
        return;
    for (const auto& connection : std::as_const(m_threadConnections))
        disconnect(connection);
    m_threadConnections.clear();
    m_watchedThread = thread;
    if (!thread)
        return;
    const auto changed = &AgentChatSessions::activeThreadMayHaveChanged;
    m_threadConnections.append(connect(thread, &RoutineExecution::isProcessingChanged, this, changed));
    m_threadConnections.append(connect(thread, &RoutineExecution::currentStepChanged, this, changed));
    m_threadConnections.append(connect(thread, &RoutineExecution::pendingQuestionsChanged, this, changed));
}

RoutineExecution* AgentChatSessions::activeExecution() const
{
    return m_manager ? m_manager->activeExecution() : nullptr;
}

std::optional<Agent> AgentChatSessions::activeAgent() const
{
    return m_manager ? m_manager->activeAgent() : std::nullopt;
}

std::optional<Template> AgentChatSessions::organization() const
{
    return m_manager ? m_manager->organization() : std::nullopt;
}

QCoro::Task<std::optional<TurnFailure>> AgentChatSessions::sendTurn(RoutineExecution* thread, ThreadTurn turn)
{
    const QPointer<AgentSessionManager> manager = m_manager;
    if (!manager) {
        const std::optional<TurnFailure> failure = TurnFailure{TurnFailure::Stage::boot, noManagerText()};
        co_return failure;
    }
    co_return co_await manager->sendTurn(thread, std::move(turn));
}

QCoro::Task<std::optional<QString>> AgentChatSessions::applySessionOptions(AISessionOptions options)
{
    const QPointer<AgentSessionManager> manager = m_manager;
    std::optional<QString> failureText;
    if (!manager) {
        failureText = noManagerText();
        co_return failureText;
    }
    const std::optional<AIServiceError> failure = co_await manager->applySessionOptions(options);
    if (failure)
        failureText = describe(*failure);
    co_return failureText;
}

QCoro::Task<> AgentChatSessions::clearCurrentSession()
{
    const QPointer<AgentSessionManager> manager = m_manager;
    if (manager)
        co_await manager->clearCurrentSession();
}

QCoro::Task<> AgentChatSessions::createStandbySession(Agent agent, bool forceNew, bool focus)
{
    const QPointer<AgentSessionManager> manager = m_manager;
    if (manager)
        co_await manager->createStandbySession(agent, forceNew, focus);
}

void AgentChatSessions::reportStopped(RoutineExecution* thread)
{
    if (m_manager)
        m_manager->reportStopped(thread);
}

void AgentChatSessions::restoreArchivedSession(const std::shared_ptr<PersistedSession>& record)
{
    if (m_manager && record)
        m_manager->restoreArchivedSession(record);
}

QList<std::shared_ptr<PersistedSession>> AgentChatSessions::fetchArchivedSessions(
    const std::optional<QString>& searchText, int limit) const
{
    return m_manager ? m_manager->fetchArchivedSessions(searchText, limit) : QList<std::shared_ptr<PersistedSession>>();
}

// The step and the questions live on the thread record itself.
ProcessingStep AgentChatSessions::currentStep(const RoutineExecution* thread) const
{
    return thread ? thread->currentStep() : ProcessingStep::idle();
}

void AgentChatSessions::setCurrentStep(RoutineExecution* thread, const ProcessingStep& step)
{
    if (thread)
        thread->setCurrentStep(step);
}

QList<PendingAIQuestion> AgentChatSessions::pendingQuestions(const RoutineExecution* thread) const
{
    return thread ? thread->pendingQuestions() : QList<PendingAIQuestion>();
}

void AgentChatSessions::clearPendingQuestions(RoutineExecution* thread)
{
    if (thread)
        thread->setPendingQuestions({});
}

void AgentChatSessions::setAgentStatus(const QString& agentId, AgentStatus status)
{
    if (m_manager)
        m_manager->setAgentStatus(agentId, status);
}

} // namespace velmo
