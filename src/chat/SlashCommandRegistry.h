#pragma once
// The slash-command catalogue: six built-in commands, the claude tool's own
// command files (read once per process from ~/.claude/commands) and the
// routines of the active agent.
#include "model/AIProvider.h"
#include "chat/SlashCommand.h"
#include "organization/Agent.h"
#include "organization/Routine.h"
#include "organization/Template.h"

namespace velmo {

class SlashCommandRegistry {
public:
    static const QList<SlashCommand>& builtinCommands();
    // Built-ins (the "model" row names the current model), then the provider's
    // commands for claude, then the agent's routine commands.
    static QList<SlashCommand> allCommands(AIProvider provider, const std::optional<Agent>& agent,
                                           const std::optional<Template>& organization,
                                           const std::optional<AIModel>& selectedModel);
    // The command files of the user's ~/.claude/commands, read on the first call only.
    static QList<SlashCommand> providerCommands();
    // Every "*.md" below the folder, hidden items skipped, in path order.
    static QList<SlashCommand> readCommandFolder(const QString& folder);
    static std::optional<SlashCommand> parseCommandFile(const QString& path);
    // The value after the line's first colon, trimmed and unquoted; none when empty.
    static std::optional<QString> frontMatterValue(const QString& line);
    // The agent's own routines and every routine of its department.
    static QList<Routine> routinesForAgent(const QList<Routine>& routines, const Agent& agent);
    // "Opus", "Sonnet", "Haiku" or "Default".
    static QString modelWord(const std::optional<AIModel>& model);
};

} // namespace velmo
