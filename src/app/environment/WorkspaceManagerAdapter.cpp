#include "app/environment/WorkspaceManagerAdapter.h"

#include "app/environment/AppEnvironment.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceManager.h"

namespace velmo {

class WorkspaceManagerAdapter::WorkspaceLink : public OrgWorkspaceLink {
public:
    explicit WorkspaceLink(OrgWorkspace* workspace) : m_workspace(workspace) {}
    OrgWorkspace* workspace() const { return m_workspace; }
    int index() const override { return m_workspace->index(); }
    std::optional<QString> projectDirectory() const override { return m_workspace->projectDirectoryURL(); }
    std::optional<QByteArray> bookmarkData() const override { return m_workspace->bookmarkData(); }
    bool hasAgentSessionManager() const override { return m_workspace->hasAgentSessionManager(); }
    void setPendingAttachments(const QStringList& paths) override { m_workspace->setPendingAttachments(paths); }
    void setProjectDirectory(const QString& folder) override { m_workspace->setProjectDirectory(folder); }
    void initializeAgentSessions(ModelContext* context) override { m_workspace->initializeAgentSessions(context); }
    void activate(ModelContext* context) override { m_workspace->activate(context); }
    void checkMCPConflict() override { m_workspace->checkMCPConflict(); }
    void resolveMCPConflict(bool useVelmoOnly) override { m_workspace->resolveMCPConflict(useVelmoOnly); }
    void teardown() override { m_workspace->teardown(); }

private:
    QPointer<OrgWorkspace> m_workspace;
};

WorkspaceManagerAdapter::WorkspaceManagerAdapter(
    SettingsStore& settings, SessionManagerMaker makeSessionManager, MCPConflictResolver* resolver)
    : m_settings(settings)
    , m_manager(std::make_unique<WorkspaceManager>(settings))
    , m_makeSessionManager(std::move(makeSessionManager))
    , m_resolver(resolver)
{
    // Links of workspaces that are gone are dropped with them.
    connect(m_manager.get(), &WorkspaceManager::workspacesChanged, this, [this] {
        const QList<OrgWorkspace*> open = m_manager->workspaces();
        for (auto it = m_links.begin(); it != m_links.end();)
            it = open.contains(it->first) ? std::next(it) : m_links.erase(it);
    });
}

WorkspaceManagerAdapter::~WorkspaceManagerAdapter() = default;

OrgWorkspaceLink* WorkspaceManagerAdapter::linkFor(OrgWorkspace* workspace) const
{
    if (!workspace)
        return nullptr;
    auto& link = m_links[workspace];
    if (!link)
        link = std::make_unique<WorkspaceLink>(workspace);
    return link.get();
}

OrgWorkspace* WorkspaceManagerAdapter::workspaceOf(OrgWorkspaceLink* link) const
{
    auto* own = dynamic_cast<WorkspaceLink*>(link);
    return own ? own->workspace() : nullptr;
}

bool WorkspaceManagerAdapter::isMultiOrgEnabled() const { return m_manager->isMultiOrgEnabled(); }
OrgWorkspaceLink* WorkspaceManagerAdapter::activeWorkspace() const { return linkFor(m_manager->activeWorkspace()); }

QList<OrgWorkspaceLink*> WorkspaceManagerAdapter::workspaces() const
{
    QList<OrgWorkspaceLink*> result;
    for (OrgWorkspace* workspace : m_manager->workspaces())
        result.append(linkFor(workspace));
    return result;
}

void WorkspaceManagerAdapter::setEnvironment(AppEnvironment* environment)
{
    m_environment = environment;
    m_manager->setEnvironment(environment ? this : nullptr);
}

void WorkspaceManagerAdapter::setModelContext(ModelContext* context) { m_manager->setModelContext(context); }
bool WorkspaceManagerAdapter::restoreWorkspaces() { return m_manager->restoreWorkspaces(); }

bool WorkspaceManagerAdapter::createInitialWorkspaceFromBookmark(const QByteArray& bookmark)
{
    return m_manager->createInitialWorkspaceFromBookmark(bookmark) != nullptr;
}

void WorkspaceManagerAdapter::createInitialWorkspace(const std::optional<QString>& folder)
{
    m_manager->createInitialWorkspace(folder, std::nullopt);
}

void WorkspaceManagerAdapter::workspaceDidChange(OrgWorkspaceLink* workspace)
{
    if (OrgWorkspace* own = workspaceOf(workspace))
        m_manager->workspaceDidChange(own);
}

void WorkspaceManagerAdapter::switchToWorkspace(OrgWorkspaceLink* workspace)
{
    if (OrgWorkspace* own = workspaceOf(workspace))
        m_manager->switchToWorkspace(own);
}

void WorkspaceManagerAdapter::markUnreadActivity(const QString& projectFolder)
{
    m_manager->markUnreadActivity(projectFolder);
}

void WorkspaceManagerAdapter::teardownAll() { m_manager->teardownAll(); }

QString WorkspaceManagerAdapter::velmoProjectPath() const
{
    return m_environment ? m_environment->velmoProjectPath() : AppEnvironmentSettings::resolveProjectPath(m_settings);
}

std::unique_ptr<AgentSessionManagerInterface> WorkspaceManagerAdapter::makeAgentSessionManager(ModelContext* context)
{
    return m_makeSessionManager && m_environment ? m_makeSessionManager(m_environment, context) : nullptr;
}

void WorkspaceManagerAdapter::applyActiveWorkspace(AgentSessionManagerInterface* manager,
    const std::optional<QString>& projectDirectory, const QStringList& pendingAttachments, const QVariant& mcpConflict,
    bool showMCPConflictAlert)
{
    if (m_environment)
        m_environment->applyActiveWorkspace(manager, projectDirectory, pendingAttachments, mcpConflict, showMCPConflictAlert);
}

} // namespace velmo
