#include "organization/WorkspaceManager.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "organization/FolderBookmark.h"
#include "organization/FolderIdentity.h"
#include "organization/WorkspaceEnvironment.h"

#include <QMetaObject>

namespace velmo {

namespace {

const QString kListKey = QStringLiteral("workspaceList");
const QString kActiveKey = QStringLiteral("activeWorkspaceId");
const QString kMultiOrgKey = QStringLiteral("multiOrgEnabled");

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool isInteger(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
}

// Two folders (by identity) are one workspace's when they are one folder, or
// one is the other's organization folder: a workspace files its threads under
// its organization folder, so a second workspace there would own them too.
// Two projects whose organization folders lead to one folder are two
// workspaces: each files its threads under its own path.
bool oneWorkspaceFolder(const QString& a, const QString& b)
{
    return a == b || folderIdentity(OrgWorkspace::organizationFolderURL(a)) == b
        || a == folderIdentity(OrgWorkspace::organizationFolderURL(b));
}

struct StoredEntry {
    QUuid id;
    int index = 0;
    QString displayName;
    QByteArray bookmark;
};

std::optional<StoredEntry> decodeEntry(const QVariantMap& entry)
{
    const QVariant id = entry.value(QStringLiteral("id"));
    const QVariant index = entry.value(QStringLiteral("index"));
    const QVariant name = entry.value(QStringLiteral("displayName"));
    const QVariant bookmark = entry.value(QStringLiteral("bookmark"));
    if (id.typeId() != QMetaType::QString || !isInteger(index) || name.typeId() != QMetaType::QString
        || bookmark.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull())
        return std::nullopt;
    return StoredEntry{uuid, index.toInt(), name.toString(), bookmark.toByteArray()};
}

} // namespace

WorkspaceManager::WorkspaceManager(SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_isMultiOrgEnabled(settings.boolValue(kMultiOrgKey, true))
{
}

WorkspaceManager::~WorkspaceManager() = default;

void WorkspaceManager::setEnvironment(WorkspaceEnvironment* environment)
{
    m_environment = environment;
    m_environmentObject = environment ? environment->asObject() : nullptr;
}

WorkspaceEnvironment* WorkspaceManager::environment() const
{
    return m_environmentObject ? m_environment : nullptr;
}

QList<OrgWorkspace*> WorkspaceManager::workspaces() const
{
    QList<OrgWorkspace*> list;
    for (const auto& workspace : m_workspaces)
        list.append(workspace.get());
    return list;
}

bool WorkspaceManager::restoreWorkspaces()
{
    WorkspaceEnvironment* env = environment();
    if (!env)
        return false;
    const QVariant stored = m_settings.value(kListKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = stored.toList();
    for (const QVariant& element : list) {
        if (element.typeId() != QMetaType::QVariantMap)
            return false;
    }
    std::vector<std::unique_ptr<OrgWorkspace>> restored;
    for (const QVariant& element : list) {
        // A list written by an older build may hold more than fit: keep the first nine.
        if (restored.size() >= kMaxWorkspaces)
            break;
        const auto entry = decodeEntry(element.toMap());
        if (!entry)
            continue;
        auto workspace = OrgWorkspace::restored(entry->id, entry->index, entry->bookmark, entry->displayName, env);
        // An older list may name one folder twice (once through a link): it opens once.
        const auto folder = workspace->projectDirectoryURL();
        if (folder && std::any_of(restored.cbegin(), restored.cend(), [&](const auto& kept) {
                return kept->projectDirectoryURL() && oneWorkspaceFolder(*kept->projectDirectoryURL(), *folder);
            })) {
            logInfo(workspace) << QStringLiteral("Not restoring a second workspace of ") + *folder;
            continue;
        }
        restored.push_back(std::move(workspace));
    }
    if (restored.empty())
        return false;
    m_workspaces = std::move(restored);
    const QString activeId = m_settings.stringValue(kActiveKey);
    m_active = m_workspaces.front().get();
    for (const auto& workspace : m_workspaces) {
        if (uuidText(workspace->id()) == activeId) {
            m_active = workspace.get();
            break;
        }
    }
    emit workspacesChanged();
    emit activeWorkspaceChanged();
    applyActiveWorkspace(m_active);
    logDebug(workspace) << QStringLiteral("Restored %1 workspaces").arg(m_workspaces.size());
    return true;
}

OrgWorkspace* WorkspaceManager::replaceWithSingle(std::unique_ptr<OrgWorkspace> workspace)
{
    // Every workspace replaced ends through its teardown (its threads stopped
    // and saved, its callers told), and the stored list then names the one left.
    const bool replacing = !m_workspaces.empty();
    for (const auto& gone : m_workspaces)
        gone->teardown();
    m_workspaces.clear();
    m_workspaces.push_back(std::move(workspace));
    m_active = m_workspaces.front().get();
    emit workspacesChanged();
    emit activeWorkspaceChanged();
    if (replacing)
        persistWorkspaces();
    return m_active;
}

OrgWorkspace* WorkspaceManager::createInitialWorkspaceFromBookmark(const QByteArray& bookmark)
{
    WorkspaceEnvironment* env = environment();
    if (!env)
        return nullptr;
    const auto resolved = FolderBookmark::resolve(bookmark);
    if (!resolved) {
        logError(workspace) << QStringLiteral("Failed to resolve bookmark for initial workspace");
        return nullptr;
    }
    return replaceWithSingle(std::make_unique<OrgWorkspace>(QUuid::createUuid(), 1, resolved.value().folder, bookmark,
                                                            std::nullopt, env));
}

OrgWorkspace* WorkspaceManager::createInitialWorkspace(const std::optional<QString>& folder,
                                                       const std::optional<QByteArray>& bookmark)
{
    WorkspaceEnvironment* env = environment();
    if (!env)
        qFatal("[WorkspaceManager] Cannot create workspace without AppEnvironment binding");
    return replaceWithSingle(std::make_unique<OrgWorkspace>(QUuid::createUuid(), 1, folder, bookmark, std::nullopt, env));
}

OrgWorkspace* WorkspaceManager::workspaceOf(const QString& folder) const
{
    const QString identity = folderIdentity(folder);
    for (const auto& workspace : m_workspaces)
        if (workspace->projectDirectoryURL() && oneWorkspaceFolder(*workspace->projectDirectoryURL(), identity))
            return workspace.get();
    return nullptr;
}

OrgWorkspace* WorkspaceManager::addWorkspace(const QString& folder, const QByteArray& bookmark, ModelContext* context)
{
    if (OrgWorkspace* open = workspaceOf(folder)) {
        logInfo(workspace) << QStringLiteral("%1 is open already: switching to it").arg(open->displayName());
        switchToWorkspace(open);
        return open;
    }
    if (m_workspaces.size() >= kMaxWorkspaces)
        return nullptr;
    WorkspaceEnvironment* env = environment();
    if (!env)
        return nullptr;
    int index = 0;
    for (const auto& workspace : m_workspaces)
        index = std::max(index, workspace->index());
    ++index;
    auto workspace = std::make_unique<OrgWorkspace>(QUuid::createUuid(), index, folder, bookmark, std::nullopt, env);
    OrgWorkspace* added = workspace.get();
    added->activate(context);
    m_workspaces.push_back(std::move(workspace));
    emit workspacesChanged();
    switchToWorkspace(added);
    persistWorkspaces();
    logDebug(workspace) << QStringLiteral("Added workspace %1: %2").arg(index).arg(added->displayName());
    return added;
}

OrgWorkspace* WorkspaceManager::changeProjectDirectory(OrgWorkspace* workspace, const QString& folder)
{
    if (!workspace)
        return nullptr;
    if (OrgWorkspace* open = workspaceOf(folder); open && open != workspace) {
        logInfo(workspace) << QStringLiteral("%1 is open already: switching to it").arg(open->displayName());
        switchToWorkspace(open);
        return open;
    }
    // Its own folder, however spelled: nothing moves, its threads stay live.
    if (workspace->projectDirectoryURL() == folderIdentity(folder))
        return workspace;
    workspace->setProjectDirectory(folder);
    workspace->initializeAgentSessions(nullptr);
    workspaceDidChange(workspace);
    // The stored list names the folder the workspace has now.
    persistWorkspaces();
    return workspace;
}

void WorkspaceManager::switchToWorkspace(OrgWorkspace* workspace)
{
    if (!workspace || (m_active && m_active->id() == workspace->id()))
        return;
    // A workspace whose folder is gone gets what a folderless one has, as it would at the start.
    if (!workspace->hasAgentSessionManager())
        workspace->activate(m_modelContext);
    workspace->setHasUnreadActivity(false);
    m_active = workspace;
    emit activeWorkspaceChanged();
    applyActiveWorkspace(workspace);
    // The active workspace is remembered at once, so a restart reopens it.
    persistWorkspaces();
    logDebug(workspace) << QStringLiteral("Switched to workspace: ") + workspace->displayName();
}

void WorkspaceManager::removeWorkspace(OrgWorkspace* workspace)
{
    if (!workspace || m_workspaces.size() < 2)
        return;
    const QUuid id = workspace->id();
    const QString name = workspace->displayName();
    const bool wasActive = m_active && m_active->id() == id;
    workspace->teardown();
    std::vector<std::unique_ptr<OrgWorkspace>> removed;
    for (auto it = m_workspaces.begin(); it != m_workspaces.end();) {
        if ((*it)->id() == id) {
            removed.push_back(std::move(*it));
            it = m_workspaces.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t position = 0; position < m_workspaces.size(); ++position)
        m_workspaces[position]->setIndex(static_cast<int>(position) + 1);
    if (wasActive) {
        m_active = nullptr;
        switchToWorkspace(m_workspaces.front().get());
    }
    emit workspacesChanged();
    persistWorkspaces();
    logDebug(workspace) << QStringLiteral("Removed workspace: ") + name;
    for (auto& gone : removed)
        gone.release()->deleteLater();
}

void WorkspaceManager::collapseToSingleWorkspace()
{
    OrgWorkspace* kept = m_active ? m_active : (m_workspaces.empty() ? nullptr : m_workspaces.front().get());
    std::vector<std::unique_ptr<OrgWorkspace>> remaining;
    for (auto& workspace : m_workspaces) {
        if (kept && workspace->id() == kept->id()) {
            remaining.push_back(std::move(workspace));
            continue;
        }
        workspace->teardown();
        workspace.release()->deleteLater();
    }
    m_workspaces = std::move(remaining);
    if (kept) {
        kept->setIndex(1);
        m_active = kept;
        emit workspacesChanged();
        emit activeWorkspaceChanged();
        applyActiveWorkspace(kept);
    }
    m_settings.remove(kListKey);
    m_settings.remove(kActiveKey);
    logDebug(workspace) << QStringLiteral("Collapsed to single workspace");
}

void WorkspaceManager::persistWorkspaces()
{
    QVariantList list;
    for (const auto& workspace : m_workspaces) {
        if (!workspace->bookmarkData())
            continue;
        list.append(QVariantMap{{QStringLiteral("id"), uuidText(workspace->id())},
                                {QStringLiteral("index"), workspace->index()},
                                {QStringLiteral("displayName"), workspace->displayName()},
                                {QStringLiteral("bookmark"), *workspace->bookmarkData()}});
    }
    m_settings.setValue(kListKey, list);
    if (m_active)
        m_settings.setValue(kActiveKey, uuidText(m_active->id()));
}

void WorkspaceManager::workspaceDidChange(OrgWorkspace* workspace)
{
    if (workspace && m_active && workspace->id() == m_active->id())
        applyActiveWorkspace(workspace);
}

void WorkspaceManager::applyActiveWorkspace(OrgWorkspace* workspace)
{
    WorkspaceEnvironment* env = environment();
    if (!env || !workspace)
        return;
    env->applyActiveWorkspace(workspace->agentSessionManager(), workspace->projectDirectoryURL(),
                              workspace->pendingAttachments(), workspace->mcpConflict(),
                              workspace->showMCPConflictAlert());
}

void WorkspaceManager::markUnreadActivity(const QString& projectPath)
{
    for (const auto& workspace : m_workspaces) {
        if (!workspace->projectDirectoryURL() || *workspace->projectDirectoryURL() != projectPath)
            continue;
        if (m_active && m_active->id() == workspace->id())
            return;
        workspace->setHasUnreadActivity(true);
        return;
    }
}

void WorkspaceManager::teardownAll()
{
    for (const auto& workspace : m_workspaces)
        workspace->teardown(true);
    logDebug(workspace) << QStringLiteral("All %1 workspaces torn down").arg(m_workspaces.size());
}

void WorkspaceManager::setMultiOrgEnabled(bool enabled)
{
    const bool changed = m_isMultiOrgEnabled != enabled;
    m_isMultiOrgEnabled = enabled;
    m_settings.setValue(kMultiOrgKey, enabled);
    if (changed)
        emit isMultiOrgEnabledChanged();
    if (!enabled)
        QMetaObject::invokeMethod(this, &WorkspaceManager::collapseToSingleWorkspace, Qt::QueuedConnection);
}

} // namespace velmo
