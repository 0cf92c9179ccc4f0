#include "agents/providers/CodexConfigService.h"

#include "agents/providers/BaseAIService.h"
#include "agents/providers/ChildProcessRunner.h"
#include "agents/providers/MCPServerInstaller.h"
#include "core/Log.h"

#include <QFileInfo>

namespace velmo {

namespace {

constexpr int kRegistrationTimeoutMs = 10000;

} // namespace

CodexConfigService::CodexConfigService(std::optional<QProcessEnvironment> environment)
    : m_environment(environment)
    , m_detector(std::move(environment))
{
    m_detector.setCandidates(JSRuntimeDetector::defaultCandidates(false));
    m_detector.setAcceptsBun(false);
    m_detector.setMinimumVersionPieces(1);
}

ConfigurationFailure CodexConfigService::installMCPServer() const
{
    return installMCPServerScript(ConfigurationError::Kind::mcpConfigFailed, QStringLiteral("codex.config: "));
}

namespace {

ConfigurationError nodeConfigurationError(const RuntimeError& failure)
{
    if (failure.kind != RuntimeError::Kind::versionTooLow)
        return ConfigurationError::of(ConfigurationError::Kind::nodeNotFound);
    ConfigurationError e;
    e.kind = ConfigurationError::Kind::nodeVersionTooLow;
    e.found = failure.found;
    e.minimum = QStringLiteral("20.0");
    return e;
}

void logNodeValidationFailure(const QString& path, const RuntimeError& failure)
{
    const QString description =
        failure.launchError.isEmpty() ? describe(nodeConfigurationError(failure)) : failure.launchError;
    logWarning(ai) << QStringLiteral("codex.config: Node validation failed at %1: %2").arg(path, description);
}

} // namespace

QCoro::Task<std::variant<QString, ConfigurationError>> CodexConfigService::findNode()
{
    const auto result = co_await m_detector.detect(logNodeValidationFailure);
    if (const auto* info = std::get_if<RuntimeInfo>(&result)) {
        logDebug(ai) << QStringLiteral("codex.config: Detected node %1 at: %2").arg(info->version, info->path);
        co_return info->path;
    }
    co_return nodeConfigurationError(std::get<RuntimeError>(result));
}

QString CodexConfigService::codexProgram(const QProcessEnvironment& environment)
{
    const QString managed = BaseAIService::managedBinDirectory() + QStringLiteral("/codex");
    const QFileInfo info(managed);
    if (info.isFile() && info.isExecutable())
        return managed;
    const QString found = findToolProgram(QStringLiteral("codex"), environment);
    return found.isEmpty() ? QStringLiteral("codex") : found;
}

QCoro::Task<ConfigurationFailure> CodexConfigService::registerMCPServer(QString nodePath, QString scriptPath)
{
    ChildProcessRequest remove;
    remove.environment = co_await childEnvironment(m_environment);
    remove.program = codexProgram(remove.environment);
    remove.arguments = QStringList{QStringLiteral("mcp"), QStringLiteral("remove"), QStringLiteral("velmo")};
    remove.timeoutMs = kRegistrationTimeoutMs;
    co_await runChildProcess(remove); // absent before the first registration

    ChildProcessRequest add = remove;
    add.arguments = QStringList{QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("velmo"),
                                QStringLiteral("--"), nodePath, scriptPath};
    const ChildProcessOutcome outcome = co_await runChildProcess(add);
    if (!outcome.started) {
        logError(ai) << QStringLiteral("codex.config: Failed to configure MCP: ") + outcome.errorString;
        const ConfigurationError notStarted =
            ConfigurationError::of(ConfigurationError::Kind::mcpConfigFailed, outcome.errorString);
        co_return notStarted;
    }
    if (!outcome.succeeded()) {
        const QString output = QString::fromUtf8(outcome.standardOutput + outcome.standardError).trimmed();
        const QString reason = outcome.timedOut ? QStringLiteral("codex mcp add timed out")
                                                : QStringLiteral("codex mcp add exited with code %1: %2")
                                                      .arg(outcome.exitCode)
                                                      .arg(output);
        logError(ai) << QStringLiteral("codex.config: MCP configuration failed: ") + reason;
        const ConfigurationError failed = ConfigurationError::of(ConfigurationError::Kind::mcpConfigFailed, reason);
        co_return failed;
    }
    logInfo(ai) << QStringLiteral("codex.config: MCP server configured successfully");
    co_return std::nullopt;
}

QCoro::Task<ConfigurationFailure> CodexConfigService::verifyConfiguration()
{
    if (auto failure = installMCPServer())
        co_return failure;
    const QString script = MCPServerInstaller::installedScriptPath();
    logDebug(ai) << QStringLiteral("codex.config: Using MCP server at: ") + script;
    const auto node = co_await findNode();
    if (const auto* failure = std::get_if<ConfigurationError>(&node))
        co_return *failure;
    co_return co_await registerMCPServer(std::get<QString>(node), script);
}

} // namespace velmo
