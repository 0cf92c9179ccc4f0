#pragma once
// The two agent tools and the enumerations their options are made of. Each
// encodes as its raw value and decodes only from one of its raw values.
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmo {

inline namespace AgentToolEnums {
Q_NAMESPACE
enum class AIProvider { claude, codex };
Q_ENUM_NS(AIProvider)
enum class AIModel { opus, sonnet, haiku };
Q_ENUM_NS(AIModel)
enum class AIPermissionMode { default_, acceptEdits, plan, bypassPermissions };
Q_ENUM_NS(AIPermissionMode)
} // namespace AgentToolEnums


// "claude", "codex": also the tool's program word and executable file name.
QString rawValue(AIProvider provider);
std::optional<AIProvider> aiProviderFromRaw(const QString& raw);
// "Claude Code", "OpenAI Codex".
QString displayName(AIProvider provider);
QUrl documentationURL(AIProvider provider);
inline constexpr AIProvider kAllProviders[] = {AIProvider::claude, AIProvider::codex};

QString rawValue(AIModel model);
std::optional<AIModel> aiModelFromRaw(const QString& raw);

QString rawValue(AIPermissionMode mode);
std::optional<AIPermissionMode> aiPermissionModeFromRaw(const QString& raw);

} // namespace velmo
