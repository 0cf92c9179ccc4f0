#include "model/AIProvider.h"

namespace velmo {

QString rawValue(AIProvider provider)
{
    return provider == AIProvider::claude ? QStringLiteral("claude") : QStringLiteral("codex");
}

std::optional<AIProvider> aiProviderFromRaw(const QString& raw)
{
    if (raw == QLatin1String("claude"))
        return AIProvider::claude;
    if (raw == QLatin1String("codex"))
        return AIProvider::codex;
    return std::nullopt;
}

QString displayName(AIProvider provider)
{
    return provider == AIProvider::claude ? QStringLiteral("Claude Code") : QStringLiteral("OpenAI Codex");
}

QUrl documentationURL(AIProvider provider)
{
    return provider == AIProvider::claude ? QUrl(QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/overview"))
                                          : QUrl(QStringLiteral("https://github.com/openai/codex"));
}

QString rawValue(AIModel model)
{
    switch (model) {
    case AIModel::opus: return QStringLiteral("opus");
    case AIModel::sonnet: return QStringLiteral("sonnet");
    case AIModel::haiku: return QStringLiteral("haiku");
    }
    return {};
}

std::optional<AIModel> aiModelFromRaw(const QString& raw)
{
    for (AIModel m : {AIModel::opus, AIModel::sonnet, AIModel::haiku})
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

QString rawValue(AIPermissionMode mode)
{
    switch (mode) {
    case AIPermissionMode::default_: return QStringLiteral("default");
    case AIPermissionMode::acceptEdits: return QStringLiteral("acceptEdits");
    case AIPermissionMode::plan: return QStringLiteral("plan");
    case AIPermissionMode::bypassPermissions: return QStringLiteral("bypassPermissions");
    }
    return {};
}

std::optional<AIPermissionMode> aiPermissionModeFromRaw(const QString& raw)
{
    for (auto m : {AIPermissionMode::default_, AIPermissionMode::acceptEdits, AIPermissionMode::plan,
                   AIPermissionMode::bypassPermissions})
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

} // namespace velmo
