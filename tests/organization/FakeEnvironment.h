#pragma once
// An app environment for workspace tests: makes fake session managers and
// records what the workspace manager mirrors into it.
#include "organization/WorkspaceEnvironment.h"
#include "organization/WorkspaceManager.h"
#include "FakeSessionManager.h"

#include <QFileInfo>
#include <QObject>

namespace velmo::test {

class FakeResolver : public MCPConflictResolver {
public:
    std::optional<QVariant> detectMCPConflict(const QString& projectFolder) override
    {
        if (!conflictFolders.contains(projectFolder))
            return std::nullopt;
        return QVariant(projectFolder + "/.mcp.json");
    }
    std::optional<bool> savedMCPConflictChoice(const QVariant& conflict) override
    {
        return saved.contains(conflict.toString()) ? std::optional(saved.value(conflict.toString())) : std::nullopt;
    }
    void resolveMCPConflict(const QVariant& conflict, bool velmoOnly) override
    {
        resolved.append(conflict.toString() + (velmoOnly ? ":velmoOnly" : ":merge"));
    }
    void saveMCPConflictChoice(bool velmoOnly, const QVariant& conflict) override
    {
        saved.insert(conflict.toString(), velmoOnly);
    }

    QStringList conflictFolders;
    QHash<QString, bool> saved;
    QStringList resolved;
};

class FakeEnvironment : public QObject, public WorkspaceEnvironment {
    Q_OBJECT
public:
    explicit FakeEnvironment(WorkspaceManager& manager) : m_manager(manager) { manager.setEnvironment(this); }

    QObject* asObject() override { return this; }
    WorkspaceManager* workspaceManager() override { return &m_manager; }
    QString velmoProjectPath() const override { return projectPath; }
    std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext* context) override
    {
        if (!withSessions)
            return nullptr;
        auto manager = std::make_unique<FakeSessionManager>();
        manager->setModelContext(context);
        manager->onLoad = onLoad;
        made.append(manager.get());
        return manager;
    }
    MCPConflictResolver* mcpConflictResolver() override { return &resolver; }
    void applyActiveWorkspace(AgentSessionManagerInterface* manager, const std::optional<QString>& projectDirectory,
                              const QStringList& attachments, const QVariant& conflict, bool showAlert) override
    {
        ++applyCount;
        mirroredManager = manager;
        mirroredFolder = projectDirectory;
        mirroredAttachments = attachments;
        mirroredConflict = conflict;
        mirroredAlert = showAlert;
    }

    QString projectPath;
    bool withSessions = true;
    FakeResolver resolver;
    QList<QPointer<FakeSessionManager>> made;
    std::function<void(FakeSessionManager&, const QString&)> onLoad;
    int applyCount = 0;
    AgentSessionManagerInterface* mirroredManager = nullptr;
    std::optional<QString> mirroredFolder;
    QStringList mirroredAttachments;
    QVariant mirroredConflict;
    bool mirroredAlert = false;

private:
    WorkspaceManager& m_manager;
};

// Loads an organization with one agent when the folder holds "_agents.md" files.
inline void loadFromDisk(FakeSessionManager& manager, const QString& folder)
{
    if (!QFileInfo::exists(folder + "/sales/_agents.md"))
        return;
    Template organization;
    organization.sourcePath = folder;
    manager.setOrganization(organization);
    manager.setAgents({Agent{.id = "sales/rep", .name = "Rep", .departmentId = "sales"}});
}

} // namespace velmo::test
