#pragma once
// What the agent tools' status commands say about the sign-in, and the
// sign-in addresses they print.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct CLIAuthStatus {
    bool loggedIn = false;
    std::optional<QString> email;
    // Claude Code: its "authMethod"; Codex: the status command's text.
    std::optional<QString> authMethod;

    bool operator==(const CLIAuthStatus&) const = default;
};

// `claude auth status` prints a JSON object and exits 1 when signed out.
CLIAuthStatus parseClaudeAuthStatus(int exitCode, const QByteArray& output);
// `codex login status` exits 1 with "Not logged in" when signed out.
CLIAuthStatus parseCodexAuthStatus(int exitCode, const QByteArray& output);
// The "https://" addresses of one output chunk, in order (each runs to the
// next white space).
QStringList loginUrlsIn(const QByteArray& chunk);

} // namespace velmo
