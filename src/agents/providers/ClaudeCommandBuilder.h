#pragma once
// The `claude` command for one thread's long-lived process and the JSON lines
// that carry user turns and tool results to its standard input.
#include "agents/providers/AICommandBuilder.h"

namespace velmo {

class ClaudeCommandBuilder final : public AICommandBuilder {
public:
    AIProvider provider() const override { return AIProvider::claude; }
    QStringList installationCheckCommand() const override;
    // Stream JSON both ways; the resume pair is always last. Each word is one
    // argument, so tool names and ids reach the tool verbatim.
    QStringList buildCommand(const std::optional<QString>& resumeSessionId, bool allowAllPermissions,
                             const AISessionOptions& options) const override;
    std::optional<QByteArray> buildMessageInput(const QString& text) const override;
    std::optional<QByteArray> buildToolResultInput(const QString& toolUseId, const QString& content,
                                                   bool isError) const override;
};

} // namespace velmo
