#include "agents/providers/ClaudeCommandBuilder.h"

#include "core/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

namespace {

// Every tool of the server registered as "velmo", as `claude` reads a rule that names a server.
const QString kOwnServerTools = QStringLiteral("mcp__velmo");

QByteArray userLine(const QJsonObject& block)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("user")},
                              {QStringLiteral("content"), QJsonArray{block}}};
    const QJsonObject line{{QStringLiteral("type"), QStringLiteral("user")}, {QStringLiteral("message"), message}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

} // namespace

QStringList ClaudeCommandBuilder::installationCheckCommand() const
{
    return {QStringLiteral("which"), QStringLiteral("claude")};
}

QStringList ClaudeCommandBuilder::buildCommand(const std::optional<QString>& resumeSessionId,
                                               bool allowAllPermissions, const AISessionOptions& options) const
{
    QStringList words{QStringLiteral("claude"),        QStringLiteral("--input-format"),
                      QStringLiteral("stream-json"),   QStringLiteral("--output-format"),
                      QStringLiteral("stream-json"),   QStringLiteral("--verbose")};
    if (allowAllPermissions)
        words << QStringLiteral("--dangerously-skip-permissions");
    else if (options.permissionMode != AIPermissionMode::default_)
        words << QStringLiteral("--permission-mode") << rawValue(options.permissionMode);
    // The app's own server's tools are the organization's memory, calendar,
    // browser and dispatch: allowed in every mode, as no one could answer a
    // permission question for them. Other tools keep the tool's own rules.
    words << QStringLiteral("--allowedTools") << kOwnServerTools;
    if (options.model)
        words << QStringLiteral("--model") << rawValue(*options.model);
    if (options.maxTurns)
        words << QStringLiteral("--max-turns") << QString::number(*options.maxTurns);
    if (options.maxBudgetUsd)
        words << QStringLiteral("--max-budget-usd") << fixedPointText(*options.maxBudgetUsd, 2);
    for (const QString& tool : options.allowedTools)
        words << QStringLiteral("--allowedTools") << tool;
    if (options.includePartialMessages)
        words << QStringLiteral("--include-partial-messages");
    if (resumeSessionId)
        words << QStringLiteral("--resume") << *resumeSessionId;
    return words;
}

std::optional<QByteArray> ClaudeCommandBuilder::buildMessageInput(const QString& text) const
{
    return userLine({{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}});
}

std::optional<QByteArray> ClaudeCommandBuilder::buildToolResultInput(const QString& toolUseId, const QString& content,
                                                                     bool isError) const
{
    return userLine({{QStringLiteral("type"), QStringLiteral("tool_result")},
                     {QStringLiteral("tool_use_id"), toolUseId},
                     {QStringLiteral("content"), content},
                     {QStringLiteral("is_error"), isError}});
}

} // namespace velmo
