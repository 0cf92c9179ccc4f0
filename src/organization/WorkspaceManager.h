#pragma once
// The project folders open side by side (at most nine) and the active one. The
// list is stored in the settings when workspaces are added, removed or switched;
// switching never stops the other workspaces' agents.
#include "organization/OrgWorkspace.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace velmo {

class SettingsStore;
class WorkspaceEnvironment;

class WorkspaceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMultiOrgEnabled READ isMultiOrgEnabled WRITE setMultiOrgEnabled NOTIFY isMultiOrgEnabledChanged)
    Q_PROPERTY(int count READ count NOTIFY workspacesChanged)
public:
    static constexpr int kMaxWorkspaces = 9;

    explicit WorkspaceManager(SettingsStore& settings, QObject* parent = nullptr);
    ~WorkspaceManager() override;

    // Bound right after creation; held weakly.
    void setEnvironment(WorkspaceEnvironment* environment);
    void setModelContext(ModelContext* context) { m_modelContext = context; }
    ModelContext* modelContext() const { return m_modelContext; }

    bool restoreWorkspaces();
    OrgWorkspace* createInitialWorkspaceFromBookmark(const QByteArray& bookmark);
    OrgWorkspace* createInitialWorkspace(const std::optional<QString>& folder, const std::optional<QByteArray>& bookmark);
    // A folder is open in at most one workspace: one already open is switched
    // to and returned. None when nine are open or the environment is gone.
    OrgWorkspace* addWorkspace(const QString& folder, const QByteArray& bookmark, ModelContext* context);
    // Change Project Directory: the workspace moves to the folder, unless
    // another open workspace has it; that one is then switched to. Its own
    // folder changes nothing. Returns the workspace that holds the folder.
    OrgWorkspace* changeProjectDirectory(OrgWorkspace* workspace, const QString& folder);
    // The open workspace of the folder (by its identity, see FolderIdentity.h),
    // or of the folder whose organization folder it is, or whose organization
    // folder is open as a workspace's folder.
    OrgWorkspace* workspaceOf(const QString& folder) const;
    void switchToWorkspace(OrgWorkspace* workspace);
    void removeWorkspace(OrgWorkspace* workspace);
    void collapseToSingleWorkspace();
    void persistWorkspaces();
    void workspaceDidChange(OrgWorkspace* workspace);
    void applyActiveWorkspace(OrgWorkspace* workspace);
    void markUnreadActivity(const QString& projectPath);
    // The app quits: every workspace is torn down, its open waits left for the next start.
    void teardownAll();

    QList<OrgWorkspace*> workspaces() const;
    int count() const { return static_cast<int>(m_workspaces.size()); }
    OrgWorkspace* activeWorkspace() const { return m_active; }
    bool isMultiOrgEnabled() const { return m_isMultiOrgEnabled; }
    // Each assignment is stored; false collapses to one workspace one turn later.
    void setMultiOrgEnabled(bool enabled);

signals:
    void workspacesChanged();
    // Observers read activeWorkspace(); a switch to the active one announces nothing.
    void activeWorkspaceChanged();
    void isMultiOrgEnabledChanged();

private:
    WorkspaceEnvironment* environment() const;
    OrgWorkspace* replaceWithSingle(std::unique_ptr<OrgWorkspace> workspace);

    SettingsStore& m_settings;
    std::vector<std::unique_ptr<OrgWorkspace>> m_workspaces;
    OrgWorkspace* m_active = nullptr;
    bool m_isMultiOrgEnabled = true;
    WorkspaceEnvironment* m_environment = nullptr;
    QPointer<QObject> m_environmentObject;
    ModelContext* m_modelContext = nullptr;
};

} // namespace velmo
