#include "agents/providers/AIConfigurationService.h"

#include "agents/providers/MCPServerInstaller.h"
#include "core/Log.h"

namespace velmo {

ConfigurationError ConfigurationError::of(Kind kind, const QString& detail)
{
    ConfigurationError error;
    error.kind = kind;
    error.detail = detail;
    return error;
}

QString describe(const ConfigurationError& error)
{
    using K = ConfigurationError::Kind;
    switch (error.kind) {
    case K::runtimeVersionTooLow:
        return QStringLiteral("%1 version %2 is too old. Minimum required: %3.").arg(error.runtime, error.found, error.minimum);
    case K::installFailed: return QStringLiteral("Failed to install MCP server: ") + error.detail;
    case K::mcpServerNotFound: return QStringLiteral("MCP server not found. The app bundle may be corrupted.");
    case K::runtimeNotFound:
        return QStringLiteral("No JavaScript runtime found. Please install Bun (recommended) or Node.js >= 20.");
    case K::configFileUnreadable: return QStringLiteral("Cannot read the agent tool configuration: ") + error.detail;
    case K::configFileWriteFailed: return QStringLiteral("Cannot write the agent tool configuration: ") + error.detail;
    case K::nodeVersionTooLow:
        return QStringLiteral("Node.js %1 or newer is required for VELMO MCP. Found %2.").arg(error.minimum, error.found);
    case K::mcpConfigFailed: return QStringLiteral("Failed to configure MCP server: ") + error.detail;
    case K::nodeNotFound: return QStringLiteral("Node.js is not installed. Please install Node.js to use VELMO with Codex.");
    }
    return {};
}

ConfigurationFailure installMCPServerScript(ConfigurationError::Kind failedKind, const QString& logPrefix)
{
    const MCPServerInstallResult result = MCPServerInstaller::install();
    switch (result.status) {
    case MCPServerInstallResult::Status::resourceMissing:
        return ConfigurationError::of(ConfigurationError::Kind::mcpServerNotFound);
    case MCPServerInstallResult::Status::failed:
        logError(ai) << logPrefix + QStringLiteral("MCP server install failed: ") + result.detail;
        return ConfigurationError::of(failedKind, result.detail);
    case MCPServerInstallResult::Status::installed:
        logInfo(ai) << logPrefix + QStringLiteral("Installed MCP server to ") + MCPServerInstaller::installedScriptPath();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace velmo
