#include "agents/providers/CodexCommandBuilder.h"

namespace velmo {

namespace {

const QString kBypass = QStringLiteral("--dangerously-bypass-approvals-and-sandbox");

} // namespace

QStringList CodexCommandBuilder::installationCheckCommand() const
{
    return {QStringLiteral("which"), QStringLiteral("codex")};
}

QStringList CodexCommandBuilder::buildCommand(const std::optional<QString>& resumeSessionId, bool allowAllPermissions,
                                              const AISessionOptions&) const
{
    QStringList words;
    if (resumeSessionId)
        words << QStringLiteral("codex") << QStringLiteral("resume") << *resumeSessionId << QStringLiteral("--json");
    else
        words << QStringLiteral("codex") << QStringLiteral("exec") << QStringLiteral("--json")
              << QStringLiteral("--skip-git-repo-check");
    if (allowAllPermissions)
        words << kBypass;
    return words;
}

bool CodexCommandBuilder::promptNeedsStdin(const QString& prompt)
{
    return velmo::promptNeedsStdin(prompt);
}

QStringList CodexCommandBuilder::buildExecCommand(const QString& prompt, const QStringList& imagePaths,
                                                  ExecOptions options) const
{
    QStringList words{QStringLiteral("codex"), QStringLiteral("exec"), QStringLiteral("--json"),
                      QStringLiteral("--skip-git-repo-check")};
    for (const QString& image : imagePaths)
        words << QStringLiteral("--image") << image;
    // Codex passes the agent's identity on to the MCP server. `codex exec`
    // never asks for approval, so it refuses every MCP call that is not
    // approved beforehand: the app's own tools are approved, other servers'
    // tools and the shell sandbox keep their rules. Codex starts the turn
    // after a short grace even while a server is still starting, and that
    // turn has none of its tools: on a busy machine the app's server takes
    // seconds, so the grace lasts as long as Codex lets a server start. A
    // server that fails is still left out at once.
    if (options.velmoServerRegistered)
        words << QStringLiteral("-c")
              << QStringLiteral(R"(mcp_servers.velmo.env_vars=["VELMO_AGENT_ID","VELMO_AGENT_NAME","VELMO_THREAD_ID"])")
              << QStringLiteral("-c") << QStringLiteral(R"(mcp_servers.velmo.default_tools_approval_mode="approve")")
              << QStringLiteral("-c") << QStringLiteral("mcp_optional_startup_grace_ms=10000");
    if (options.allowAllPermissions)
        words << kBypass;
    words << QStringLiteral("--") << (options.promptViaStdin ? QStringLiteral("-") : prompt);
    return words;
}

} // namespace velmo
