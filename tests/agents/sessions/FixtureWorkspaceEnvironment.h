#pragma once

// The app's side of the workspaces over a session fixture: each workspace
// gets a real session manager on the fixture's store.

#include "SessionFixture.h"
#include "organization/WorkspaceEnvironment.h"

#include <QObject>

namespace velmo {

class FixtureWorkspaceEnvironment : public QObject, public WorkspaceEnvironment {
public:
    explicit FixtureWorkspaceEnvironment(SessionFixture& fixture, QObject* parent = nullptr)
        : QObject(parent), m_fixture(fixture)
    {
    }

    QObject* asObject() override { return this; }
    WorkspaceManager* workspaceManager() override { return nullptr; }
    QString velmoProjectPath() const override { return test::sourceDir(); }
    std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext* context) override
    {
        // As the app's environment does, a manager made without a context uses the store's.
        return std::make_unique<AgentSessionManager>(&m_fixture.environment,
                                                     context ? context : m_fixture.storage.context.get(),
                                                     m_fixture.settings.get());
    }
    MCPConflictResolver* mcpConflictResolver() override { return nullptr; }
    void applyActiveWorkspace(AgentSessionManagerInterface*, const std::optional<QString>&, const QStringList&,
                              const QVariant&, bool) override
    {
    }

private:
    SessionFixture& m_fixture;
};

} // namespace velmo
