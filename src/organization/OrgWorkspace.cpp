#include "organization/OrgWorkspace.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "organization/FolderBookmark.h"
#include "organization/FolderIdentity.h"
#include "organization/ProjectScaffolder.h"
#include "organization/TemplateParserService.h"
#include "organization/ThreadPaths.h"
#include "organization/WorkspaceEnvironment.h"
#include "organization/WorkspaceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace velmo {

QString describe(ProjectInitError error)
{
    switch (error) {
    case ProjectInitError::environmentGone: return QStringLiteral("The app is shutting down");
    case ProjectInitError::noProjectFolder: return QStringLiteral("No project folder is open");
    case ProjectInitError::templateNotFound: return QStringLiteral("The template's files were not found");
    case ProjectInitError::scaffoldFailed: return QStringLiteral("The template could not be copied into the project folder");
    }
    return {};
}

namespace {

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Whether the folder's organization has agents: the workspace runs it, else
// the default organization.
bool runsOrganization(const QString& organizationFolder)
{
    const auto parsed = TemplateParserService::parseOrganization(organizationFolder);
    if (!parsed)
        return false;
    return !parsed.value().systemAgents.isEmpty()
        || std::any_of(parsed.value().departments.cbegin(), parsed.value().departments.cend(),
                       [](const Department& department) { return !department.agents.isEmpty(); });
}

// The paths the workspace of the folder files and owns its threads under.
ThreadPaths threadPathsOf(const QString& folder)
{
    const QString organization = OrgWorkspace::organizationFolderURL(folder);
    return ThreadPaths::of(folder, runsOrganization(organization) ? std::optional(organization) : std::nullopt);
}

QString choiceName(bool velmoOnly)
{
    return velmoOnly ? QStringLiteral("velmoOnly") : QStringLiteral("merge");
}

} // namespace

void OrgWorkspace::SessionManagerDeleter::operator()(AgentSessionManagerInterface* manager) const
{
    // The manager may be inside one of its own signal handlers; let it finish first.
    if (manager)
        manager->asObject()->deleteLater();
}

OrgWorkspace::OrgWorkspace(const QUuid& id, int index, const std::optional<QString>& projectDirectory,
                           const std::optional<QByteArray>& bookmark, const std::optional<QString>& displayName,
                           WorkspaceEnvironment* environment, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_index(index)
    , m_projectDirectory(projectDirectory ? std::optional(folderIdentity(*projectDirectory)) : std::nullopt)
    , m_bookmark(bookmark)
    , m_environment(environment)
    , m_environmentObject(environment ? environment->asObject() : nullptr)
{
    if (!m_bookmark && m_projectDirectory) {
        if (const auto made = FolderBookmark::create(*m_projectDirectory))
            m_bookmark = made.value();
        else
            logError(workspace) << QStringLiteral("org: Failed to create bookmark: ") + describe(made.error());
    }
    if (displayName)
        m_displayName = *displayName;
    else if (m_projectDirectory)
        m_displayName = QFileInfo(*m_projectDirectory).fileName();
    else
        m_displayName = QStringLiteral("Workspace %1").arg(index);
}

std::unique_ptr<OrgWorkspace> OrgWorkspace::restored(const QUuid& id, int index, const QByteArray& bookmark,
                                                     const QString& displayName, WorkspaceEnvironment* environment)
{
    return std::make_unique<OrgWorkspace>(id, index, resolveBookmark(bookmark), bookmark, displayName, environment);
}

OrgWorkspace::~OrgWorkspace() = default;

WorkspaceEnvironment* OrgWorkspace::environment() const
{
    return m_environmentObject ? m_environment : nullptr;
}

std::optional<QString> OrgWorkspace::resolveBookmark(const QByteArray& bookmark)
{
    const auto resolved = FolderBookmark::resolve(bookmark);
    if (!resolved) {
        logError(workspace) << QStringLiteral("org: Failed to resolve bookmark: ") + describe(resolved.error());
        return std::nullopt;
    }
    if (resolved.value().isStale)
        logWarning(workspace) << QStringLiteral("org: Bookmark is stale, needs refresh");
    return resolved.value().folder;
}

QString OrgWorkspace::organizationFolderURL(const QString& projectFolder)
{
    const QDir project(projectFolder);
    const QString organization = project.filePath(QStringLiteral(".velmo/organization"));
    if (occupied(organization))
        return organization;
    const QString legacy = project.filePath(QStringLiteral("velmo-org"));
    if (occupied(legacy))
        return legacy;
    return projectFolder;
}

QString OrgWorkspace::missingFolder() const
{
    return isFolderMissing() ? FolderBookmark::path(*m_bookmark) : QString();
}

bool OrgWorkspace::startAccessingSecurityScope()
{
    if (!m_projectDirectory || m_isAccessing)
        return m_isAccessing;
    // Folders need no access grant on this platform: access always succeeds.
    m_isAccessing = true;
    logDebug(workspace) << QStringLiteral("org: Started accessing security scope: ") + *m_projectDirectory;
    return true;
}

void OrgWorkspace::stopAccessingSecurityScope()
{
    if (!m_projectDirectory || !m_isAccessing)
        return;
    m_isAccessing = false;
    logDebug(workspace) << QStringLiteral("org: Stopped accessing security scope: ") + *m_projectDirectory;
}

void OrgWorkspace::setProjectDirectory(const QString& folder)
{
    if (m_sessionManager) {
        // What was said before a folder was open goes among the folder's
        // archived chats; what was said in another folder stays that folder's.
        m_sessionManager->archiveDefaultConversations(threadPathsOf(folderIdentity(folder)));
        teardown();
    } else {
        // A default organization still being built belongs to the folder left.
        ++m_generation;
    }
    const auto bookmark = FolderBookmark::create(folder);
    if (!bookmark) {
        logError(workspace) << QStringLiteral("org: Failed to create bookmark: ") + describe(bookmark.error());
        return;
    }
    m_bookmark = bookmark.value();
    m_projectDirectory = folderIdentity(folder);
    m_displayName = QFileInfo(*m_projectDirectory).fileName();
    emit projectDirectoryChanged();
    emit displayNameChanged();
    startAccessingSecurityScope();
    logDebug(workspace) << QStringLiteral("org: Project directory set: ") + *m_projectDirectory;
    checkMCPConflict();
}

void OrgWorkspace::activate(ModelContext* context)
{
    if (m_bookmark && m_projectDirectory)
        startAccessingSecurityScope();
    initializeAgentSessions(context);
}

void OrgWorkspace::initializeAgentSessions(ModelContext* context)
{
    WorkspaceEnvironment* env = environment();
    if (!env)
        return;
    if (!m_projectDirectory) {
        logDebug(workspace) << QStringLiteral("org: No project directory — initializing default agent");
        if (!m_sessionManager)
            startDefaultAgent(context, QStringLiteral("Default agent initialized"));
        return;
    }
    const QString organizationFolder = organizationFolderURL(*m_projectDirectory);
    if (m_sessionManager) {
        if (context)
            m_sessionManager->setModelContext(context);
        m_sessionManager->setProjectDirectoryURL(m_projectDirectory);
        m_sessionManager->loadOrganization(organizationFolder);
        if (m_sessionManager->organization() && !m_sessionManager->agents().isEmpty())
            logDebug(workspace) << QStringLiteral("org: Re-initialized AgentSessionManager with %1 agents").arg(m_sessionManager->agents().size());
        return;
    }
    SessionManagerPtr manager(env->makeAgentSessionManager(context).release());
    if (!manager)
        return;
    manager->setProjectDirectoryURL(m_projectDirectory);
    manager->loadOrganization(organizationFolder);
    if (manager->organization() && !manager->agents().isEmpty()) {
        const auto count = manager->agents().size();
        adoptSessionManager(std::move(manager));
        reportChanged();
        logDebug(workspace) << QStringLiteral("org: Agent sessions initialized with %1 agents").arg(count);
        return;
    }
    manager->stopFileWatcher();
    manager.reset();
    startDefaultAgent(context, QStringLiteral("Default agent initialized (folder not bootstrapped)"));
}

namespace {

QCoro::Task<> buildDefaultOrganization(std::shared_ptr<OrgWorkspace::SessionManagerPtr> manager,
                                       std::optional<QString> projectFolder, std::function<void()> done)
{
    co_await (*manager)->initializeDefaultAgent(projectFolder);
    done();
}

} // namespace

void OrgWorkspace::startDefaultAgent(ModelContext* context, const QString& doneText)
{
    WorkspaceEnvironment* env = environment();
    auto manager = std::make_shared<SessionManagerPtr>(env->makeAgentSessionManager(context).release());
    if (!*manager)
        return; // an environment without agent sessions
    const quint64 generation = m_generation;
    QPointer<OrgWorkspace> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, manager, generation, doneText, folder = m_projectDirectory] {
            buildDefaultOrganization(manager, folder, [self, manager, generation, doneText] {
                // A workspace torn down or given another manager meanwhile keeps what it has.
                if (!self || self->m_generation != generation || self->m_sessionManager || !*manager)
                    return;
                self->adoptSessionManager(std::move(*manager));
                self->reportChanged();
                logDebug(workspace) << "org: " << doneText;
            });
        },
        Qt::QueuedConnection);
}

void OrgWorkspace::adoptSessionManager(SessionManagerPtr manager)
{
    m_sessionManager = std::move(manager);
    emit agentSessionManagerChanged();
}

void OrgWorkspace::reportChanged()
{
    if (WorkspaceEnvironment* env = environment()) {
        if (WorkspaceManager* manager = env->workspaceManager())
            manager->workspaceDidChange(this);
    }
}

std::optional<ProjectInitError> OrgWorkspace::initializeProject(const std::optional<TemplateManifest>& manifest,
                                                                ModelContext* context)
{
    WorkspaceEnvironment* env = environment();
    if (!env)
        return ProjectInitError::environmentGone;
    if (!m_projectDirectory) {
        logError(workspace) << QStringLiteral("org: ABORT: projectDirectoryURL is nil");
        return ProjectInitError::noProjectFolder;
    }
    QString templateFolder;
    QString templateId;
    if (manifest && manifest->sourcePath) {
        templateFolder = *manifest->sourcePath;
        templateId = manifest->id;
    } else {
        templateId = QStringLiteral("velmo-v1");
        const auto source = ProjectScaffolder::templateSourceURL(env->velmoProjectPath(), templateId);
        if (!source) {
            logError(workspace) << QStringLiteral("org: Could not find template source at ") + env->velmoProjectPath();
            return ProjectInitError::templateNotFound;
        }
        templateFolder = *source;
    }
    if (const auto error = ProjectScaffolder::scaffoldProject(templateFolder, *m_projectDirectory, templateId)) {
        logError(workspace) << QStringLiteral("org: Scaffolding failed: ") + describe(*error);
        return ProjectInitError::scaffoldFailed;
    }
    initializeAgentSessions(context);
    reportChanged();
    emit NotificationHub::shared().projectDidInitialize();
    logInfo(workspace) << QStringLiteral("org: Project initialization complete");
    return std::nullopt;
}

void OrgWorkspace::checkMCPConflict()
{
    WorkspaceEnvironment* env = environment();
    MCPConflictResolver* resolver = env ? env->mcpConflictResolver() : nullptr;
    if (!m_projectDirectory || !resolver)
        return;
    const std::optional<QVariant> conflict = resolver->detectMCPConflict(*m_projectDirectory);
    if (!conflict)
        return;
    const std::optional<bool> choice = resolver->savedMCPConflictChoice(*conflict);
    if (!choice) {
        m_mcpConflict = *conflict;
        m_showMCPConflictAlert = true;
        emit mcpConflictChanged();
        logDebug(workspace) << QStringLiteral("org: MCP conflict detected — awaiting user choice");
        return;
    }
    resolver->resolveMCPConflict(*conflict, *choice);
    logDebug(workspace) << QStringLiteral("org: MCP conflict resolved silently (stored choice: %1)").arg(choiceName(*choice));
}

void OrgWorkspace::resolveMCPConflict(bool velmoOnly)
{
    WorkspaceEnvironment* env = environment();
    MCPConflictResolver* resolver = env ? env->mcpConflictResolver() : nullptr;
    if (!m_mcpConflict.isValid() || !resolver)
        return;
    resolver->resolveMCPConflict(m_mcpConflict, velmoOnly);
    resolver->saveMCPConflictChoice(velmoOnly, m_mcpConflict);
    m_mcpConflict = QVariant();
    m_showMCPConflictAlert = false;
    emit mcpConflictChanged();
    logDebug(workspace) << QStringLiteral("org: MCP conflict resolved (choice: %1)").arg(choiceName(velmoOnly));
}

void OrgWorkspace::teardown(bool appQuits)
{
    ++m_generation;
    if (m_sessionManager) {
        logDebug(workspace) << QStringLiteral("org: Tearing down workspace: ") + m_displayName;
        m_sessionManager->stopFileWatcher();
        if (!appQuits)
            m_sessionManager->endWaitsOfClosedWorkspace();
        m_sessionManager->tearDownThreads();
    }
    const bool hadManager = m_sessionManager != nullptr;
    m_sessionManager.reset();
    if (hadManager)
        emit agentSessionManagerChanged();
    stopAccessingSecurityScope();
    logDebug(workspace) << QStringLiteral("org: Workspace torn down: ") + m_displayName;
}

void OrgWorkspace::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
}

void OrgWorkspace::setPendingAttachments(const QStringList& paths)
{
    if (m_pendingAttachments == paths)
        return;
    m_pendingAttachments = paths;
    emit pendingAttachmentsChanged();
}

void OrgWorkspace::setHasUnreadActivity(bool unread)
{
    if (m_hasUnreadActivity == unread)
        return;
    m_hasUnreadActivity = unread;
    emit hasUnreadActivityChanged();
}

} // namespace velmo
