#pragma once
// A session manager that records what the workspace and the scheduler ask of it.
#include "organization/AgentSessionManagerInterface.h"

#include <QObject>
#include <qcoro/qcorosignal.h>

namespace velmo::test {

class FakeSessionManager : public QObject, public AgentSessionManagerInterface {
    Q_OBJECT
public:
    using QObject::QObject;

    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override { return m_organization; }
    QList<Agent> agents() const override { return m_agents; }
    ModelContext* modelContext() const override { return m_context; }
    void setModelContext(ModelContext* context) override { m_context = context; }
    std::optional<QString> projectDirectoryURL() const override { return m_project; }
    void setProjectDirectoryURL(const std::optional<QString>& folder) override { m_project = folder; }
    void loadOrganization(const QString& folder) override
    {
        loadedFolders.append(folder);
        if (onLoad)
            onLoad(*this, folder);
    }
    QCoro::Task<> initializeDefaultAgent(std::optional<QString>) override
    {
        ++defaultAgentCalls;
        m_agents = {Agent{.id = "general/assistant", .name = "Assistant", .departmentId = "general"}};
        co_return;
    }
    void stopFileWatcher() override { ++stopWatchCalls; }
    QList<RoutineExecution*> activeExecutions() const override { return m_executions; }
    RoutineExecution* activeExecution() const override { return nullptr; }
    void tearDownThreads() override
    {
        ++*tearDownCalls;
        m_executions.clear();
        selected.reset();
    }
    void setSelectedExecutionId(const std::optional<QUuid>& id) override { selected = id; }
    QCoro::Task<> dispatchRoutine(Routine routine) override
    {
        dispatched.append(routine);
        if (holdDispatches)
            co_await qCoro(this, &FakeSessionManager::releaseDispatches);
        co_return;
    }

    void stopAllAIProcesses() override {}
    void resetProcessGate() override {}

    void setOrganization(std::optional<Template> organization) { m_organization = std::move(organization); }
    void setAgents(QList<Agent> agents) { m_agents = std::move(agents); }
    void addExecution(RoutineExecution* execution) { m_executions.append(execution); }

    QList<Routine> dispatched;
    bool holdDispatches = false;
    QStringList loadedFolders;
    int defaultAgentCalls = 0;
    int stopWatchCalls = 0;
    // Outlives the fake, so a test can read it after the workspace released the manager.
    std::shared_ptr<int> tearDownCalls = std::make_shared<int>(0);
    std::optional<QUuid> selected = QUuid::createUuid();
    std::function<void(FakeSessionManager&, const QString&)> onLoad;

signals:
    void releaseDispatches();

private:
    std::optional<Template> m_organization;
    QList<Agent> m_agents;
    ModelContext* m_context = nullptr;
    std::optional<QString> m_project;
    QList<RoutineExecution*> m_executions;
};

} // namespace velmo::test
