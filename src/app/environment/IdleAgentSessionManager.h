#pragma once
// The session manager of a build without agent sessions: it remembers its
// project folder and store context and runs no agent threads.
#include "organization/AgentSessionManagerInterface.h"

#include <QObject>

namespace velmo {

class IdleAgentSessionManager : public QObject, public AgentSessionManagerInterface {
public:
    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override { return std::nullopt; }
    QList<Agent> agents() const override { return {}; }
    ModelContext* modelContext() const override { return m_context; }
    void setModelContext(ModelContext* context) override { m_context = context; }
    std::optional<QString> projectDirectoryURL() const override { return m_projectDirectory; }
    void setProjectDirectoryURL(const std::optional<QString>& folder) override { m_projectDirectory = folder; }
    void loadOrganization(const QString&) override {}
    QCoro::Task<> initializeDefaultAgent() override { co_return; }
    void stopFileWatcher() override {}
    QList<RoutineExecution*> activeExecutions() const override { return {}; }
    void clearActiveExecutions() override {}
    void setSelectedExecutionId(const std::optional<QUuid>&) override {}
    QCoro::Task<> dispatchRoutine(Routine) override { co_return; }

private:
    ModelContext* m_context = nullptr;
    std::optional<QString> m_projectDirectory;
};

} // namespace velmo
