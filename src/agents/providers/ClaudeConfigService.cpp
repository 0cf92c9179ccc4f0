#include "agents/providers/ClaudeConfigService.h"

#include "agents/providers/JsonFiles.h"
#include "agents/providers/MCPServerInstaller.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

namespace velmo {

ClaudeConfigService::ClaudeConfigService(std::optional<QProcessEnvironment> environment)
    : m_detector(std::move(environment))
{
}

QString ClaudeConfigService::agentFilePath()
{
    return QDir::homePath() + QStringLiteral("/.claude/agents/velmo-assistant.yaml");
}

QString ClaudeConfigService::claudeConfigPath()
{
    return QDir::homePath() + QStringLiteral("/.claude.json");
}

QByteArray ClaudeConfigService::agentDefinition()
{
    const QStringList prompt{
        QStringLiteral("You are VELMO, a content creation assistant specializing in helping creators"),
        QStringLiteral("build engaging social media content."),
        QString(),
        QStringLiteral("Your capabilities:"),
        QStringLiteral("- Analyze content hooks for engagement potential (use analyze_hook tool)"),
        QStringLiteral("- Generate content ideas based on topics and trends"),
        QStringLiteral("- Score and improve draft content"),
        QStringLiteral("- Research trending topics"),
        QString(),
        QStringLiteral("Always be specific and actionable in your feedback. When analyzing content,"),
        QStringLiteral("provide concrete suggestions for improvement, not just general advice."),
        QString(),
        QStringLiteral("When the user asks about content creation, hooks, or engagement - proactively"),
        QStringLiteral("use your VELMO tools to provide data-driven insights."),
    };
    QStringList lines{QStringLiteral("name: velmo-assistant"),
                      QStringLiteral("description: VELMO content creation assistant. Use for analyzing hooks, "
                                     "generating ideas, and scoring drafts."),
                      QStringLiteral("model: inherit"), QStringLiteral("tools:")};
    for (const char* tool : {"analyze_hook", "generate_ideas", "score_draft", "get_trends", "Read", "Glob", "Grep",
                             "WebSearch"})
        lines << QStringLiteral("  - ") + QLatin1String(tool);
    lines << QStringLiteral("system_prompt: |");
    for (const QString& line : prompt)
        lines << (line.isEmpty() ? line : QStringLiteral("  ") + line);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

ConfigurationFailure ClaudeConfigService::ensureAgentFile() const
{
    const QString path = agentFilePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return ConfigurationError::of(ConfigurationError::Kind::configFileWriteFailed, QFileInfo(path).path());
    if (QFileInfo::exists(path)) {
        logDebug(ai) << QStringLiteral("config: VELMO agent already configured");
        return std::nullopt;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(agentDefinition()) < 0 || !file.commit())
        return ConfigurationError::of(ConfigurationError::Kind::configFileWriteFailed,
                                      path + QStringLiteral(": ") + file.errorString());
    logInfo(ai) << QStringLiteral("config: Created VELMO agent at %1").arg(path);
    return std::nullopt;
}

ConfigurationFailure ClaudeConfigService::installMCPServer() const
{
    return installMCPServerScript(ConfigurationError::Kind::installFailed, QStringLiteral("config: "));
}

namespace {

ConfigurationError configurationError(const RuntimeError& failure)
{
    if (failure.kind != RuntimeError::Kind::versionTooLow)
        return ConfigurationError::of(ConfigurationError::Kind::runtimeNotFound);
    ConfigurationError e;
    e.kind = ConfigurationError::Kind::runtimeVersionTooLow;
    e.runtime = rawValue(failure.runtime);
    e.found = failure.found;
    e.minimum = failure.minimum;
    return e;
}

// The error's case with its values, as the validation failure line writes it.
QString caseText(const ConfigurationError& error)
{
    if (error.kind == ConfigurationError::Kind::runtimeVersionTooLow)
        return QStringLiteral("runtimeVersionTooLow(runtime: \"%1\", found: \"%2\", minimum: \"%3\")")
            .arg(error.runtime, error.found, error.minimum);
    return QStringLiteral("runtimeNotFound");
}

// A version check that could not start is no configuration error.
void logValidationFailure(const QString&, const RuntimeError& failure)
{
    if (!failure.launchError.isEmpty())
        logError(ai) << QStringLiteral("config: Runtime not found: ") + failure.launchError;
    else
        logError(ai) << QStringLiteral("config: Runtime validation failed: ") + caseText(configurationError(failure));
}

} // namespace

QCoro::Task<std::variant<RuntimeInfo, ConfigurationError>> ClaudeConfigService::detectRuntime()
{
    m_detector.setMinimumVersionPieces(2);
    const auto result = co_await m_detector.detect(logValidationFailure);
    if (const auto* info = std::get_if<RuntimeInfo>(&result))
        co_return *info;
    co_return configurationError(std::get<RuntimeError>(result));
}

ConfigurationFailure ClaudeConfigService::registerMCPServer(const RuntimeInfo& runtime) const
{
    logInfo(ai) << QStringLiteral("config: Detected %1 %2 at %3").arg(rawValue(runtime.runtime), runtime.version, runtime.path);
    const QString path = claudeConfigPath();
    const QString script = MCPServerInstaller::installedScriptPath();
    const JsonFileRead read = readJsonFile(path);
    // A file we cannot read as a JSON object is the user's: never written over.
    if (read.status != JsonFileRead::Status::missing && read.status != JsonFileRead::Status::object) {
        const QString reason = read.status == JsonFileRead::Status::notObject ? QStringLiteral("not a JSON object")
                                                                              : read.error;
        return ConfigurationError::of(ConfigurationError::Kind::configFileUnreadable,
                                      path + QStringLiteral(": ") + reason);
    }
    QJsonObject configuration = read.object;
    QJsonObject servers = configuration.value(QLatin1String("mcpServers")).toObject();
    const QJsonObject current = servers.value(QLatin1String("velmo")).toObject();
    const QJsonArray args = current.value(QLatin1String("args")).toArray();
    if (current.value(QLatin1String("command")).toString() == runtime.path && !args.isEmpty()
        && args.first().isString() && args.first().toString() == script) {
        logDebug(ai) << QStringLiteral("config: VELMO MCP server already configured in user config");
        return std::nullopt;
    }
    servers.insert(QStringLiteral("velmo"), QJsonObject{{QStringLiteral("type"), QStringLiteral("stdio")},
                                                        {QStringLiteral("command"), runtime.path},
                                                        {QStringLiteral("args"), QJsonArray{script}}});
    configuration.insert(QStringLiteral("mcpServers"), servers);
    if (auto failure = writeJsonFileAtomically(path, configuration))
        return ConfigurationError::of(ConfigurationError::Kind::configFileWriteFailed,
                                      path + QStringLiteral(": ") + *failure);
    logInfo(ai) << QStringLiteral("config: Added VELMO MCP server to %1").arg(path);
    return std::nullopt;
}

QCoro::Task<ConfigurationFailure> ClaudeConfigService::verifyConfiguration()
{
    if (auto failure = ensureAgentFile())
        co_return failure;
    if (auto failure = installMCPServer())
        co_return failure;
    const auto runtime = co_await detectRuntime();
    if (const auto* failure = std::get_if<ConfigurationError>(&runtime))
        co_return *failure;
    co_return registerMCPServer(std::get<RuntimeInfo>(runtime));
}

} // namespace velmo
