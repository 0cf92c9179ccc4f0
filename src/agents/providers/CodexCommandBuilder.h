#pragma once
// The `codex exec` command of one message. Codex takes its input on the
// command line, one child per message, so there are no input lines. Prompts
// follow "--" so a leading "-" is never read as an option; a prompt too long
// for one argument goes through standard input ("-").
#include "agents/providers/AICommandBuilder.h"
#include "agents/providers/PromptArgument.h"

namespace velmo {

class CodexCommandBuilder final : public AICommandBuilder {
public:
    AIProvider provider() const override { return AIProvider::codex; }
    QStringList installationCheckCommand() const override;
    // The session form: "codex exec --json --skip-git-repo-check", or
    // "codex resume <id> --json"; the options are not read.
    QStringList buildCommand(const std::optional<QString>& resumeSessionId, bool allowAllPermissions,
                             const AISessionOptions& options) const override;
    std::optional<QByteArray> buildMessageInput(const QString&) const override { return std::nullopt; }
    std::optional<QByteArray> buildToolResultInput(const QString&, const QString&, bool) const override
    {
        return std::nullopt;
    }

    struct ExecOptions {
        bool allowAllPermissions = false;
        // The prompt goes through standard input ("-"); see promptNeedsStdin.
        bool promptViaStdin = false;
        // Codex refuses an override of a server it has no entry for, so the
        // identity variables are named only when "velmo" is registered.
        bool velmoServerRegistered = true;
    };
    // The one-message command; the prompt (or "-") is its last argument.
    QStringList buildExecCommand(const QString& prompt, const QStringList& imagePaths, ExecOptions options) const;
    static bool promptNeedsStdin(const QString& prompt);
};

} // namespace velmo
