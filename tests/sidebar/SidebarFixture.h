#pragma once
// A sidebar over a real session manager with a small organization (sales:
// Hana, Rex; ops: Olga), its own store and settings, and a fixed clock.
#include "agents/sessions/SessionFixture.h"
#include "sidebar/OrchestratorSidebar.h"

inline const QDateTime kSidebarNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0));

struct SidebarFixture {
    SessionFixture session;
    std::unique_ptr<velmo::OrchestratorSidebar> sidebar;

    SidebarFixture()
    {
        session.load();
        sidebar = std::make_unique<velmo::OrchestratorSidebar>();
        sidebar->setSettings(session.settings.get());
        sidebar->setContext(session.storage.context.get());
        sidebar->setSessionManager(session.manager.get());
    }

    velmo::AgentSessionManager& manager() { return *session.manager; }

    velmo::AgentRowModel* row(const QString& agentId) const { return sidebar->departments()->agentRow(agentId); }

    velmo::Agent agent(const QString& agentId) const { return *session.manager->agent(agentId); }

    // A stored archived thread of a project.
    std::shared_ptr<velmo::PersistedSession> archive(const QString& id, const QString& projectPath,
        const std::optional<QString>& title, const std::optional<QString>& agentId, int daysAgo = 1,
        const std::optional<QString>& topic = std::nullopt)
    {
        auto record = velmo::PersistedSession::create(id, QDateTime::currentDateTime().addDays(-daysAgo), title, 0,
            std::nullopt, std::nullopt, {}, projectPath);
        record->setIsArchived(true);
        record->setAgentId(agentId);
        record->setTopic(topic);
        session.storage.context->insert(record);
        if (auto failure = session.storage.context->save())
            qFatal("save: %s", qPrintable(failure->description()));
        return record;
    }
};
