#include "organization/ui/ActiveAgentHeaderModel.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "organization/ui/AgentStatusStyle.h"

namespace velmo {

ActiveAgentHeaderModel::ActiveAgentHeaderModel(QObject* parent)
    : QObject(parent)
{
}

ActiveAgentHeaderState ActiveAgentHeaderModel::stateFor(const std::optional<Template>& organization,
                                                        const std::optional<Agent>& activeAgent,
                                                        const QHash<QString, AgentStatus>& statuses,
                                                        const QList<RoutineExecution*>& executions)
{
    ActiveAgentHeaderState state;
    if (!organization || !activeAgent)
        return state;
    const Department* department = nullptr;
    for (const Department& candidate : organization->departments) {
        if (candidate.id == activeAgent->departmentId) {
            department = &candidate;
            break;
        }
    }
    if (!department)
        return state;
    state.isShown = true;
    state.agentName = activeAgent->name;
    state.departmentName = department->name;
    state.status = statuses.value(activeAgent->id, AgentStatus::idle);
    for (const RoutineExecution* execution : executions) {
        if (execution && execution->isMeetingMode())
            state.isListening = true;
    }
    for (const RoutineExecution* execution : executions) {
        if (!execution || execution->status() != ExecutionStatus::running)
            continue;
        state.isRunning = true;
        state.runningText = QStringLiteral("Running: ") + execution->title();
        if (!execution->steps().isEmpty())
            state.stepText = QStringLiteral("%1/%2").arg(execution->currentStepIndex() + 1).arg(execution->steps().size());
        break;
    }
    return state;
}

QString ActiveAgentHeaderModel::statusWord() const { return agentStatusWord(m_state.status); }

QString ActiveAgentHeaderModel::statusColor() const { return agentStatusColor(m_state.status); }

void ActiveAgentHeaderModel::setSessionManager(AgentSessionManager* manager)
{
    if (m_manager == manager)
        return;
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_manager = manager;
    if (manager) {
        for (auto signal : {&AgentSessionManager::organizationChanged, &AgentSessionManager::activeAgentChanged,
                            &AgentSessionManager::selectedExecutionIdChanged, &AgentSessionManager::agentStatusesChanged})
            m_connections << connect(manager, signal, this, &ActiveAgentHeaderModel::update);
        m_connections << connect(manager, &AgentSessionManager::activeExecutionsChanged, this,
                                 &ActiveAgentHeaderModel::followExecutions)
                      << connect(manager, &QObject::destroyed, this, &ActiveAgentHeaderModel::followExecutions);
    }
    followExecutions();
}

void ActiveAgentHeaderModel::followExecutions()
{
    for (const auto& connection : std::as_const(m_executionConnections))
        disconnect(connection);
    m_executionConnections.clear();
    if (m_manager) {
        for (RoutineExecution* execution : m_manager->activeExecutions()) {
            for (auto signal : {&RoutineExecution::statusChanged, &RoutineExecution::isMeetingModeChanged,
                                &RoutineExecution::stepsChanged, &RoutineExecution::titleChanged})
                m_executionConnections << connect(execution, signal, this, &ActiveAgentHeaderModel::update);
        }
    }
    update();
}

void ActiveAgentHeaderModel::update()
{
    const ActiveAgentHeaderState next = m_manager
        ? stateFor(m_manager->organization(), m_manager->shownAgent(),
                   m_manager->agentStatuses(), m_manager->activeExecutions())
        : ActiveAgentHeaderState{};
    if (next == m_state)
        return;
    m_state = next;
    emit changed();
}

} // namespace velmo
