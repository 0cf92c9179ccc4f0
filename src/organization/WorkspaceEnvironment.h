#pragma once
// What the open workspaces need of the app environment: the default project
// path, new session managers, the mirror of the active workspace and the MCP
// configuration check of a project.
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QObject;

namespace velmo {

class AgentSessionManagerInterface;
class ModelContext;
class WorkspaceManager;

// The project's MCP configuration check; a conflict travels as an opaque value.
class MCPConflictResolver {
public:
    virtual ~MCPConflictResolver() = default;
    virtual std::optional<QVariant> detectMCPConflict(const QString& projectFolder) = 0;
    // The remembered answer: true = only the app's server, false = merge.
    virtual std::optional<bool> savedMCPConflictChoice(const QVariant& conflict) = 0;
    virtual void resolveMCPConflict(const QVariant& conflict, bool velmoOnly) = 0;
    virtual void saveMCPConflictChoice(bool velmoOnly, const QVariant& conflict) = 0;
};

class WorkspaceEnvironment {
public:
    virtual ~WorkspaceEnvironment() = default;
    // The environment as a QObject, so that workspaces hold it weakly.
    virtual QObject* asObject() = 0;
    virtual WorkspaceManager* workspaceManager() = 0;
    virtual QString velmoProjectPath() const = 0;
    // None when the build has no agent sessions: the workspace then opens its folder without threads.
    virtual std::unique_ptr<AgentSessionManagerInterface> makeAgentSessionManager(ModelContext* context) = 0;
    virtual MCPConflictResolver* mcpConflictResolver() = 0;
    // Copies the active workspace in; the environment then restarts the routine
    // scheduler with that session manager (or stops it without one).
    virtual void applyActiveWorkspace(AgentSessionManagerInterface* manager, const std::optional<QString>& projectDirectory,
                                      const QStringList& pendingAttachments, const QVariant& mcpConflict,
                                      bool showMCPConflictAlert) = 0;
};

} // namespace velmo
