#pragma once
// What the environment uses of one open project workspace.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class ModelContext;

class OrgWorkspaceLink {
public:
    virtual ~OrgWorkspaceLink() = default;
    virtual int index() const = 0;
    virtual std::optional<QString> projectDirectory() const = 0;
    virtual std::optional<QByteArray> bookmarkData() const = 0;
    virtual bool hasAgentSessionManager() const = 0;
    virtual void setPendingAttachments(const QStringList& paths) = 0;
    // Tears the old state down, remembers the folder and checks its MCP configuration.
    virtual void setProjectDirectory(const QString& folder) = 0;
    virtual void initializeAgentSessions(ModelContext* context) = 0;
    // Re-opens the remembered folder, then initialises the agent sessions.
    virtual void activate(ModelContext* context) = 0;
    virtual void checkMCPConflict() = 0;
    virtual void resolveMCPConflict(bool useVelmoOnly) = 0;
    virtual void teardown() = 0;
};

} // namespace velmo
