#pragma once
// Installs the app's MCP server script (resource "mcp-server/velmo-mcp.mjs")
// as ~/.velmo/mcp-server/velmo-mcp.mjs, replacing an installed copy atomically.
#include <QString>
#include <optional>

namespace velmo {

struct MCPServerInstallResult {
    enum class Status { installed, resourceMissing, failed };
    Status status = Status::failed;
    QString detail; // why it failed
};

class MCPServerInstaller {
public:
    static QString resourceScriptPath();
    static QString installedScriptPath();
    static MCPServerInstallResult install();
};

} // namespace velmo
