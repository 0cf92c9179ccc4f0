#pragma once
// Prepares the user's Claude Code configuration so every agent process reaches
// the app's MCP server: the agent definition file, the installed server script,
// a JavaScript runtime, and the "velmo" entry under "mcpServers" in ~/.claude.json.
#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/JSRuntimeDetector.h"

namespace velmo {

class ClaudeConfigService final : public AIConfigurationServiceProtocol {
public:
    // Without an environment, children get the login environment (awaited).
    explicit ClaudeConfigService(std::optional<QProcessEnvironment> environment = std::nullopt);

    AIProvider provider() const override { return AIProvider::claude; }
    QCoro::Task<ConfigurationFailure> verifyConfiguration() override;

    JSRuntimeDetector& runtimeDetector() { return m_detector; }

    static QString agentFilePath();   // ~/.claude/agents/velmo-assistant.yaml
    static QString claudeConfigPath(); // ~/.claude.json
    static QByteArray agentDefinition();

    ConfigurationFailure ensureAgentFile() const;
    ConfigurationFailure installMCPServer() const;
    QCoro::Task<std::variant<RuntimeInfo, ConfigurationError>> detectRuntime();
    // Re-reads ~/.claude.json right before writing it, because running
    // `claude` processes rewrite the file too.
    ConfigurationFailure registerMCPServer(const RuntimeInfo& runtime) const;

private:
    JSRuntimeDetector m_detector;
};

} // namespace velmo
