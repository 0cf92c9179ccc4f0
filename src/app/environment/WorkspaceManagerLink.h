#pragma once
// What the environment and the delegate use of the open project workspaces
// (up to nine). The manager mirrors the active workspace into the environment
// through AppEnvironment::applyActiveWorkspace.
#include "app/environment/OrgWorkspaceLink.h"

#include <QList>

namespace velmo {

class AppEnvironment;
class ModelContext;

class WorkspaceManagerLink {
public:
    virtual ~WorkspaceManagerLink() = default;
    virtual bool isMultiOrgEnabled() const = 0;
    virtual OrgWorkspaceLink* activeWorkspace() const = 0;
    virtual QList<OrgWorkspaceLink*> workspaces() const = 0;
    virtual void setEnvironment(AppEnvironment* environment) = 0;
    virtual void setModelContext(ModelContext* context) = 0;
    // True when a saved workspace list was restored.
    virtual bool restoreWorkspaces() = 0;
    // The first workspace for a remembered folder; false when it no longer resolves.
    virtual bool createInitialWorkspaceFromBookmark(const QByteArray& bookmark) = 0;
    // The first workspace, empty without a folder; it replaces the list and becomes active.
    virtual void createInitialWorkspace(const std::optional<QString>& folder) = 0;
    virtual void workspaceDidChange(OrgWorkspaceLink* workspace) = 0;
    virtual void switchToWorkspace(OrgWorkspaceLink* workspace) = 0;
    // Marks the workspace of that folder unread unless it is the active one.
    virtual void markUnreadActivity(const QString& projectFolder) = 0;
    virtual void teardownAll() = 0;
};

} // namespace velmo
