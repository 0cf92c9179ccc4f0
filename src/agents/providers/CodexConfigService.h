#pragma once
// Makes the app's MCP server available to Codex agents: installs the script,
// finds Node.js >= 20, and registers the server through Codex itself
// (`codex mcp remove velmo`, then `codex mcp add velmo -- <node> <script>`).
#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/JSRuntimeDetector.h"

namespace velmo {

class CodexConfigService final : public AIConfigurationServiceProtocol {
public:
    // Without an environment, children get the login environment (awaited).
    explicit CodexConfigService(std::optional<QProcessEnvironment> environment = std::nullopt);

    AIProvider provider() const override { return AIProvider::codex; }
    QCoro::Task<ConfigurationFailure> verifyConfiguration() override;

    JSRuntimeDetector& runtimeDetector() { return m_detector; }

    ConfigurationFailure installMCPServer() const;
    QCoro::Task<std::variant<QString, ConfigurationError>> findNode();
    // A non-zero exit of `codex mcp add` fails the registration.
    QCoro::Task<ConfigurationFailure> registerMCPServer(QString nodePath, QString scriptPath);

private:
    static QString codexProgram(const QProcessEnvironment& environment);

    std::optional<QProcessEnvironment> m_environment;
    JSRuntimeDetector m_detector;
};

} // namespace velmo
