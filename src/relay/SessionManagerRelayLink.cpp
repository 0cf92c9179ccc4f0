#include "relay/SessionManagerRelayLink.h"

#include "agents/sessions/AgentSessionManager.h"

namespace velmo {

SessionManagerRelayLink::SessionManagerRelayLink(AgentSessionManager* manager, QObject* parent)
    : QObject(parent), m_manager(manager)
{
}

std::optional<Template> SessionManagerRelayLink::organization() const
{
    return m_manager ? m_manager->organization() : std::nullopt;
}

QList<Agent> SessionManagerRelayLink::agents() const
{
    return m_manager ? m_manager->agents() : QList<Agent>();
}

std::optional<Agent> SessionManagerRelayLink::shownAgent() const
{
    return m_manager ? m_manager->shownAgent() : std::nullopt;
}

AgentStatus SessionManagerRelayLink::agentStatus(const QString& agentId) const
{
    return m_manager ? m_manager->agentStatus(agentId) : AgentStatus::idle;
}

QList<RoutineExecution*> SessionManagerRelayLink::activeExecutions() const
{
    return m_manager ? m_manager->activeExecutions() : QList<RoutineExecution*>();
}

RoutineExecution* SessionManagerRelayLink::activeExecution() const
{
    return m_manager ? m_manager->activeExecution() : nullptr;
}

void SessionManagerRelayLink::selectExecution(const QUuid& id)
{
    if (m_manager)
        m_manager->setSelectedExecutionId(id);
}

QCoro::Task<> SessionManagerRelayLink::createStandbySession(Agent agent)
{
    if (m_manager)
        co_await m_manager->createStandbySession(agent, false, true);
}

QCoro::Task<std::optional<QString>> SessionManagerRelayLink::sendTurn(RoutineExecution* thread, ThreadTurn turn)
{
    if (!m_manager)
        co_return QStringLiteral("No agent session manager");
    // A boot from the phone starts with the default options.
    if (!turn.options)
        turn.options = AISessionOptions{};
    const std::optional<TurnFailure> failure = co_await m_manager->sendTurn(thread, std::move(turn));
    if (!failure)
        co_return std::nullopt;
    co_return failure->text;
}

void SessionManagerRelayLink::saveThread(RoutineExecution* thread)
{
    if (m_manager)
        m_manager->saveThread(thread);
}

QCoro::Task<> SessionManagerRelayLink::dispatchRoutine(Routine routine)
{
    if (m_manager)
        co_await m_manager->dispatchRoutine(routine);
}

} // namespace velmo
