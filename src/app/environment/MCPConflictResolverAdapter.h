#pragma once
// The workspaces' MCP conflict checks, answered by the providers' conflict
// service. A conflict travels through the workspace and the environment's
// mirror as an opaque value, so only a conflict this service detected can
// be resolved; the user's answer comes back through
// AppEnvironment::resolveMCPConflict.
#include "agents/providers/MCPConflictService.h"
#include "organization/WorkspaceEnvironment.h"

namespace velmo {

class MCPConflictResolverAdapter : public MCPConflictResolver {
public:
    explicit MCPConflictResolverAdapter(SettingsStore& settings);

    std::optional<QVariant> detectMCPConflict(const QString& projectFolder) override;
    std::optional<bool> savedMCPConflictChoice(const QVariant& conflict) override;
    void resolveMCPConflict(const QVariant& conflict, bool velmoOnly) override;
    void saveMCPConflictChoice(bool velmoOnly, const QVariant& conflict) override;

private:
    MCPConflictService m_service;
};

} // namespace velmo
