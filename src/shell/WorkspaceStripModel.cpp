#include "shell/WorkspaceStripModel.h"

#include "core/Log.h"
#include "organization/FolderBookmark.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceManager.h"

#include <algorithm>

namespace velmo {

WorkspaceStripModel::WorkspaceStripModel(QObject* parent) : QAbstractListModel(parent) {}

WorkspaceStripModel::~WorkspaceStripModel() = default;

QString WorkspaceStripModel::shortcutLabel(int number)
{
    return QStringLiteral("Ctrl+Alt+%1").arg(number);
}

QString WorkspaceStripModel::pillToolTip(int number, const QString& name)
{
    return shortcutLabel(number) + QStringLiteral(" \u2014 ") + name;
}

QString WorkspaceStripModel::missingFolderToolTip(int number, const QString& name, const QString& folder)
{
    const QString where = folder.isEmpty() ? QStringLiteral("Its folder") : QStringLiteral("Its folder %1").arg(folder);
    return pillToolTip(number, name) + QStringLiteral("\n") + where
        + QStringLiteral(" is not there (moved, renamed or deleted). Its conversations are kept; choose the folder again to go on with them.");
}

QString WorkspaceStripModel::addToolTip(int openCount)
{
    return QStringLiteral("Add Workspace (%1/%2)").arg(openCount).arg(WorkspaceManager::kMaxWorkspaces);
}

QObject* WorkspaceStripModel::workspaceManagerObject() const
{
    return m_manager.data();
}

void WorkspaceStripModel::setWorkspaceManager(QObject* object)
{
    auto* manager = qobject_cast<WorkspaceManager*>(object);
    if (manager != m_manager.data())
        attach(manager);
}

void WorkspaceStripModel::attach(WorkspaceManager* manager)
{
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    // A new source is the one place where the whole list is replaced.
    beginResetModel();
    for (const Row& row : m_rows)
        unwatch(row);
    m_rows.clear();
    m_manager = manager;
    if (manager) {
        for (OrgWorkspace* workspace : manager->workspaces())
            m_rows.push_back(makeRow(workspace));
        connect(manager, &WorkspaceManager::workspacesChanged, this, &WorkspaceStripModel::syncRows);
        connect(manager, &WorkspaceManager::activeWorkspaceChanged, this, [this] {
            emitAllChanged({IsActiveRole});
            refreshAllUnread();
        });
        // Its workspaces are gone by now; what is left is to forget the manager.
        connect(manager, &QObject::destroyed, this, [this] { attach(nullptr); });
    }
    endResetModel();
    if (m_lastCount != rowCountValue()) {
        m_lastCount = rowCountValue();
        emit countChanged();
    }
    emit workspaceManagerChanged();
}

int WorkspaceStripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCountValue();
}

QVariant WorkspaceStripModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    const OrgWorkspace* workspace = row.workspace;
    if (!workspace)
        return {}; // destroyed: the row is on its way out
    switch (role) {
    case WorkspaceIdRole:
        return workspace->id().toString(QUuid::WithoutBraces).toUpper();
    case Qt::DisplayRole:
    case NameRole:
        return workspace->displayName();
    case NumberRole:
        return workspace->index();
    case IsActiveRole:
        return isActive(workspace);
    case HasUnreadRole:
        return workspace->hasUnreadActivity();
    case ShowsUnreadRole:
        return row.showsUnread;
    case IsPulsingRole:
        return row.isPulsing;
    case CanCloseRole:
        return rowCountValue() >= 2;
    case ShortcutLabelRole:
        return shortcutLabel(workspace->index());
    case Qt::ToolTipRole:
    case ToolTipRole:
        return workspace->isFolderMissing()
            ? missingFolderToolTip(workspace->index(), workspace->displayName(), workspace->missingFolder())
            : pillToolTip(workspace->index(), workspace->displayName());
    case FolderMissingRole:
        return workspace->isFolderMissing();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceStripModel::roleNames() const
{
    return {{WorkspaceIdRole, "workspaceId"},     {NameRole, "name"},
            {NumberRole, "number"},               {IsActiveRole, "isActive"},
            {HasUnreadRole, "hasUnread"},         {ShowsUnreadRole, "showsUnread"},
            {IsPulsingRole, "isPulsing"},         {CanCloseRole, "canClose"},
            {ShortcutLabelRole, "shortcutLabel"}, {ToolTipRole, "toolTip"},
            {FolderMissingRole, "isFolderMissing"}};
}

bool WorkspaceStripModel::canAdd() const
{
    return m_manager && rowCountValue() < WorkspaceManager::kMaxWorkspaces;
}

QString WorkspaceStripModel::addToolTip() const
{
    return addToolTip(rowCountValue());
}

void WorkspaceStripModel::switchTo(int row)
{
    if (OrgWorkspace* workspace = workspaceAt(row))
        m_manager->switchToWorkspace(workspace);
}

void WorkspaceStripModel::close(int row)
{
    if (OrgWorkspace* workspace = workspaceAt(row))
        m_manager->removeWorkspace(workspace);
}

bool WorkspaceStripModel::addFolder(const QUrl& folder)
{
    if (!m_manager || !folder.isLocalFile())
        return false;
    const auto bookmark = FolderBookmark::create(folder.toLocalFile());
    if (!bookmark) {
        logError(workspace) << QStringLiteral("Failed to create bookmark: ") + describe(bookmark.error());
        return false;
    }
    return m_manager->addWorkspace(folder.toLocalFile(), bookmark.value(), m_manager->modelContext()) != nullptr;
}

bool WorkspaceStripModel::chooseFolder(int row, const QUrl& folder)
{
    OrgWorkspace* workspace = workspaceAt(row);
    if (!workspace || !folder.isLocalFile())
        return false;
    m_manager->switchToWorkspace(workspace);
    return m_manager->changeProjectDirectory(workspace, folder.toLocalFile()) != nullptr;
}

OrgWorkspace* WorkspaceStripModel::workspaceAt(int row) const
{
    if (!m_manager || row < 0 || row >= rowCountValue())
        return nullptr;
    return m_rows[static_cast<size_t>(row)].workspace;
}

int WorkspaceStripModel::rowOf(const QObject* object) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [object](const Row& row) { return row.object == object; });
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

bool WorkspaceStripModel::isActive(const OrgWorkspace* workspace) const
{
    const OrgWorkspace* active = m_manager ? m_manager->activeWorkspace() : nullptr;
    return active && active->id() == workspace->id();
}

WorkspaceStripModel::Row WorkspaceStripModel::makeRow(OrgWorkspace* workspace)
{
    watch(workspace);
    const bool showsUnread = workspace->hasUnreadActivity() && !isActive(workspace);
    return Row{workspace, workspace, showsUnread, false};
}

void WorkspaceStripModel::watch(OrgWorkspace* workspace)
{
    connect(workspace, &OrgWorkspace::indexChanged, this, [this, workspace] {
        emitRowChanged(rowOf(workspace), {NumberRole, ShortcutLabelRole, ToolTipRole, Qt::ToolTipRole});
    });
    connect(workspace, &OrgWorkspace::displayNameChanged, this, [this, workspace] {
        emitRowChanged(rowOf(workspace), {NameRole, Qt::DisplayRole, ToolTipRole, Qt::ToolTipRole});
    });
    connect(workspace, &OrgWorkspace::projectDirectoryChanged, this, [this, workspace] {
        emitRowChanged(rowOf(workspace), {FolderMissingRole, ToolTipRole, Qt::ToolTipRole});
    });
    connect(workspace, &OrgWorkspace::hasUnreadActivityChanged, this, [this, workspace] {
        const int row = rowOf(workspace);
        emitRowChanged(row, {HasUnreadRole});
        refreshUnread(row);
    });
    // The manager may destroy a workspace before it announces the new list.
    connect(workspace, &QObject::destroyed, this, &WorkspaceStripModel::onWorkspaceDestroyed);
}

void WorkspaceStripModel::unwatch(const Row& row)
{
    disconnect(row.object, nullptr, this, nullptr);
}

void WorkspaceStripModel::syncRows()
{
    const QList<OrgWorkspace*> wanted = m_manager ? m_manager->workspaces() : QList<OrgWorkspace*>();
    for (int row = rowCountValue() - 1; row >= 0; --row) {
        if (!wanted.contains(m_rows[static_cast<size_t>(row)].workspace))
            removeRow(row);
    }
    for (int position = 0; position < wanted.size(); ++position) {
        OrgWorkspace* workspace = wanted[position];
        if (position < rowCountValue() && m_rows[static_cast<size_t>(position)].workspace == workspace)
            continue;
        const int found = rowOf(workspace);
        if (found < 0) {
            beginInsertRows({}, position, position);
            m_rows.insert(m_rows.begin() + position, makeRow(workspace));
            endInsertRows();
            continue;
        }
        beginMoveRows({}, found, found, {}, position);
        Row moved = m_rows[static_cast<size_t>(found)];
        m_rows.erase(m_rows.begin() + found);
        m_rows.insert(m_rows.begin() + position, moved);
        endMoveRows();
    }
    const int count = rowCountValue();
    if (count == m_lastCount)
        return;
    const bool closableChanged = (count >= 2) != (m_lastCount >= 2);
    m_lastCount = count;
    if (closableChanged)
        emitAllChanged({CanCloseRole});
    emit countChanged();
}

void WorkspaceStripModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    unwatch(m_rows[static_cast<size_t>(row)]);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void WorkspaceStripModel::refreshUnread(int row)
{
    if (row < 0)
        return;
    Row& entry = m_rows[static_cast<size_t>(row)];
    const bool showsUnread = entry.workspace->hasUnreadActivity() && !isActive(entry.workspace);
    if (showsUnread == entry.showsUnread)
        return;
    entry.showsUnread = showsUnread;
    entry.isPulsing = showsUnread;
    emitRowChanged(row, {ShowsUnreadRole, IsPulsingRole});
}

void WorkspaceStripModel::refreshAllUnread()
{
    for (int row = 0; row < rowCountValue(); ++row)
        refreshUnread(row);
}

void WorkspaceStripModel::emitRowChanged(int row, const QList<int>& roles)
{
    if (row < 0)
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

void WorkspaceStripModel::emitAllChanged(const QList<int>& roles)
{
    if (m_rows.empty())
        return;
    emit dataChanged(index(0), index(rowCountValue() - 1), roles);
}

void WorkspaceStripModel::onWorkspaceDestroyed(QObject* object)
{
    const int row = rowOf(object);
    if (row < 0)
        return;
    // Only the QObject part is left: views that read the row while it is
    // removed must not reach the workspace.
    m_rows[static_cast<size_t>(row)].workspace = nullptr;
    removeRow(row);
}

} // namespace velmo
