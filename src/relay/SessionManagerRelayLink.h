#pragma once
// The relay's view of one workspace's agent session manager.
#include "relay/MobileRelayLinks.h"

#include <QObject>
#include "agents/sessions/AgentSessionManager.h"

#include <QPointer>

namespace velmo {

class AgentSessionManager;

class SessionManagerRelayLink : public QObject, public RelaySessionLink {
    Q_OBJECT
public:
    explicit SessionManagerRelayLink(AgentSessionManager* manager, QObject* parent = nullptr);

    AgentSessionManager* manager() const { return m_manager; }

    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override;
    QList<Agent> agents() const override;
    std::optional<Agent> shownAgent() const override;
    AgentStatus agentStatus(const QString& agentId) const override;
    QList<RoutineExecution*> activeExecutions() const override;
    RoutineExecution* activeExecution() const override;
    void selectExecution(const QUuid& id) override;
    QCoro::Task<> createStandbySession(Agent agent) override;
    QCoro::Task<std::optional<QString>> sendTurn(RoutineExecution* thread, ThreadTurn turn) override;
    void saveThread(RoutineExecution* thread) override;
    QCoro::Task<> dispatchRoutine(Routine routine) override;

private:
    QPointer<AgentSessionManager> m_manager;
};

} // namespace velmo
