#pragma once
// The organization's workspace manager as the environment sees it; it also
// answers what the workspaces ask of the environment (default project path,
// new session managers, the MCP check, the mirror of the active workspace).
#include "app/environment/WorkspaceManagerLink.h"
#include "organization/WorkspaceEnvironment.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

namespace velmo {

class OrgWorkspace;
class SettingsStore;
class WorkspaceManager;

class WorkspaceManagerAdapter : public QObject, public WorkspaceManagerLink, public WorkspaceEnvironment {
    Q_OBJECT
public:
    using SessionManagerMaker = std::function<std::unique_ptr<AgentSessionManagerInterface>(AppEnvironment*, ModelContext*)>;

    // Without a session manager maker (the sessions are not part of the build)
    // workspaces open their folders without agent threads.
    WorkspaceManagerAdapter(SettingsStore& settings, SessionManagerMaker makeSessionManager = {},
        MCPConflictResolver* resolver = nullptr);
    ~WorkspaceManagerAdapter() override;

    WorkspaceManager& manager() { return *m_manager; }

    // WorkspaceManagerLink
    bool isMultiOrgEnabled() const override;
    OrgWorkspaceLink* activeWorkspace() const override;
    QList<OrgWorkspaceLink*> workspaces() const override;
    void setEnvironment(AppEnvironment* environment) override;
    void setModelContext(ModelContext* context) override;
    bool restoreWorkspaces() override;
    bool createInitialWorkspaceFromBookmark(const QByteArray& bookmark) override;
    void createInitialWorkspace(const std::optional<QString>& folder) override;
    void workspaceDidChange(OrgWorkspaceLink* workspace) override;
    void switchToWorkspace(OrgWorkspaceLink* workspace) override;
    void markUnreadActivity(const QString& projectFolder) override;
    void teardownAll() override;

    // WorkspaceEnvironment
    QObject* asObject() override { return this; }
    WorkspaceManager* workspaceManager() override { return m_manager.get(); }
    QString velmoProjectPath() const override;
    std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext* context) override;
    MCPConflictResolver* mcpConflictResolver() override { return m_resolver; }
    void applyActiveWorkspace(AgentSessionManagerInterface* manager, const std::optional<QString>& projectDirectory,
        const QStringList& pendingAttachments, const QVariant& mcpConflict, bool showMCPConflictAlert) override;

private:
    class WorkspaceLink;
    OrgWorkspaceLink* linkFor(OrgWorkspace* workspace) const;
    OrgWorkspace* workspaceOf(OrgWorkspaceLink* link) const;

    SettingsStore& m_settings;
    std::unique_ptr<WorkspaceManager> m_manager;
    SessionManagerMaker m_makeSessionManager;
    MCPConflictResolver* m_resolver;
    QPointer<AppEnvironment> m_environment;
    mutable std::map<OrgWorkspace*, std::unique_ptr<OrgWorkspaceLink>> m_links;
};

} // namespace velmo
