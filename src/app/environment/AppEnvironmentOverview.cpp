// What the organization overview of the project panel reads and drives: the
// active session manager's organization, findings, executions and process gate.
#include "app/environment/AppEnvironment.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/ProcessConcurrencyGate.h"
#include "agents/sessions/RoutineSchedulerService.h"

namespace velmo {

QString AppEnvironment::overviewProjectPath() const
{
    const AgentSessionManager* full = activeFullSessionManager();
    return full ? full->projectPath() : QString();
}

QList<RoutineDiagnostic> AppEnvironment::overviewRoutineDiagnostics() const
{
    const AgentSessionManager* full = activeFullSessionManager();
    return full ? full->routineDiagnostics() : QList<RoutineDiagnostic>();
}

std::optional<ProcessGateState> AppEnvironment::overviewProcessGate() const
{
    AgentSessionManager* full = activeFullSessionManager();
    if (!full)
        return std::nullopt;
    const ProcessConcurrencyGate* gate = full->processGate();
    return ProcessGateState{gate->activeSlots(), gate->maxConcurrent(), gate->queueLength()};
}

void AppEnvironment::overviewReloadOrganization()
{
    if (AgentSessionManager* full = activeFullSessionManager())
        full->reloadOrganization();
}

void AppEnvironment::overviewStopBackgroundProcesses()
{
    if (AgentSessionManager* full = activeFullSessionManager())
        full->stopBackgroundProcesses();
}

// The manager itself comes through the workspace mirror; while one is active,
// its organization, findings, executions, project path and gate are followed.
void AppEnvironment::observeOverviewState(QObject* receiver, std::function<void()> changed)
{
    auto follows = std::make_shared<QList<QMetaObject::Connection>>();
    const auto rewire = [this, receiver, changed, follows] {
        for (const auto& connection : std::as_const(*follows))
            QObject::disconnect(connection);
        follows->clear();
        if (AgentSessionManager* full = activeFullSessionManager()) {
            *follows << connect(full, &AgentSessionManager::organizationChanged, receiver, changed)
                     << connect(full, &AgentSessionManager::routineDiagnosticsChanged, receiver, changed)
                     << connect(full, &AgentSessionManager::activeExecutionsChanged, receiver, changed)
                     << connect(full, &AgentSessionManager::executionStatusChanged, receiver, changed)
                     << connect(full, &AgentSessionManager::projectPathChanged, receiver, changed)
                     << connect(full->processGate(), &ProcessConcurrencyGate::activeSlotsChanged, receiver, changed)
                     << connect(full->processGate(), &ProcessConcurrencyGate::queueChanged, receiver, changed);
        }
        changed();
    };
    connect(this, &AppEnvironment::workspaceMirrorChanged, receiver, rewire);
    connect(this, &AppEnvironment::agentSessionManagerChanged, receiver, rewire);
    rewire();
}

} // namespace velmo
