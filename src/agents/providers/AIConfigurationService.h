#pragma once
// The per-provider configuration service: makes the app's MCP server reachable
// from the agent tool (script installed, runtime found, server registered).
#include "model/AIProvider.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

struct ConfigurationError {
    enum class Kind {
        runtimeVersionTooLow, // Claude: runtime, found, minimum
        installFailed,        // Claude: detail
        mcpServerNotFound,
        runtimeNotFound,
        configFileUnreadable, // detail: path and reason
        configFileWriteFailed,
        nodeVersionTooLow,    // Codex: found, minimum
        mcpConfigFailed,      // Codex: detail
        nodeNotFound,
    };
    Kind kind = Kind::runtimeNotFound;
    QString runtime;
    QString found;
    QString minimum;
    QString detail;

    // An error of `kind` that carries at most a detail text.
    static ConfigurationError of(Kind kind, const QString& detail = {});

    friend bool operator==(const ConfigurationError&, const ConfigurationError&) = default;
};

QString describe(const ConfigurationError& error);

using ConfigurationFailure = std::optional<ConfigurationError>;

// Installs the MCP server script for a provider's configuration: a missing
// resource is mcpServerNotFound, any other failure `failedKind`. Log lines
// start with `logPrefix`.
ConfigurationFailure installMCPServerScript(ConfigurationError::Kind failedKind, const QString& logPrefix);

class AIConfigurationServiceProtocol {
public:
    virtual ~AIConfigurationServiceProtocol() = default;
    virtual AIProvider provider() const = 0;
    // Installs the MCP server script and registers it with the tool; the first
    // failing step ends it and what earlier steps did stays done.
    virtual QCoro::Task<ConfigurationFailure> verifyConfiguration() = 0;
};

} // namespace velmo
