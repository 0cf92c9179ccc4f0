#pragma once
// What the project panel needs of the app-wide environment. The environment
// implements it and names it in Q_INTERFACES, so the panel's view model finds it
// behind the QObject that the panel window hands to its views.
#include "files/FileTreeNode.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velmo {

class AgentSessionManagerInterface;
class WorkspaceManager;

// The organization that the active workspace's session manager runs.
struct PanelOrganization {
    QString sourcePath;  // the organization folder
    bool isDefault = false; // the built-in organization of a folder without its own
};

class ProjectPanelEnvironment {
public:
    virtual ~ProjectPanelEnvironment() = default;
    // Its lifetime bounds the view model's use of the environment.
    virtual QObject* asObject() = 0;
    // The active workspace's project folder; a null QString when none is open.
    virtual QString projectFolder() const = 0;
    // None without a session manager or before it has loaded an organization.
    virtual std::optional<PanelOrganization> activeOrganization() const = 0;
    // The base project path setting where templates are looked up (not the project folder).
    virtual QString velmoProjectPath() const = 0;
    virtual WorkspaceManager* workspaceManager() = 0;
    // Opens the folder in the active workspace; does nothing without one.
    virtual void setProjectDirectory(const QString& folder) = 0;
    // Calls `changed` whenever the project folder, the session manager or its
    // organization changes, until `receiver` is destroyed.
    virtual void observeProjectPanelState(QObject* receiver, std::function<void()> changed) = 0;
    // Which of the organization's internal files the project explorer shows.
    virtual FileVisibility fileVisibility() const { return FileVisibility::standard; }
    // The user mode is admin: the explorer shows its "Admin" badge.
    virtual bool isAdminMode() const { return false; }
    // Whether a tap on a file in the explorer opens the file viewer.
    virtual bool fileViewerEnabled() const { return true; }
    // The active workspace's session manager: the explorer reads the organization's
    // departments from it and runs routine files through it. Null while there is none.
    virtual AgentSessionManagerInterface* projectSessionManager() const { return nullptr; }
    // Calls `changed` whenever the active session manager's threads or runs may
    // have changed, until `receiver` is destroyed.
    virtual void observeRoutineRuns(QObject* receiver, std::function<void()> changed)
    {
        Q_UNUSED(receiver);
        Q_UNUSED(changed);
    }
    // Parses the organization folder again, so a routine file added since the last
    // load becomes known; does nothing without a session manager.
    virtual void reloadProjectOrganization() {}
};

} // namespace velmo

Q_DECLARE_INTERFACE(velmo::ProjectPanelEnvironment, "velmo.ProjectPanelEnvironment")
