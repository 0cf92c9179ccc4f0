#pragma once
// A project's .mcp.json (at the root of its git repository) shadows the global
// "velmo" registration when its "mcpServers" has no "velmo" entry started the
// same way. Detection reads files only; resolution rewrites the file atomically
// with a .mcp.json.bak beside it; the user's answer is remembered per
// repository while the file's server set stays the same.
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace velmo {

class SettingsStore;

struct MCPConflict {
    QString gitRoot;
    QString mcpJsonPath;
    QStringList existingServers; // the project's servers other than "velmo", sorted
    friend bool operator==(const MCPConflict&, const MCPConflict&) = default;
};

enum class MCPConflictChoice { merge, velmoOnly };

class MCPConflictService {
public:
    explicit MCPConflictService(SettingsStore& settings);

    std::optional<MCPConflict> detectMCPConflict(const QString& projectFolder) const;
    // False when there is no global entry to copy or the write failed (logged).
    bool resolveMCPConflict(const MCPConflict& conflict, MCPConflictChoice choice) const;
    void saveMCPConflictChoice(MCPConflictChoice choice, const MCPConflict& conflict) const;
    // The remembered answer, while the project's server set is the one it was given for.
    std::optional<MCPConflictChoice> savedMCPConflictChoice(const MCPConflict& conflict) const;

    static std::optional<QString> findGitRoot(const QString& folder);
    // The "velmo" entry of ~/.claude.json, else one built from the Codex config.
    static std::optional<QJsonObject> globalEntry();
    static std::optional<QJsonObject> loadClaudeGlobalMCPEntry();
    static std::optional<QJsonObject> loadCodexGlobalMCPEntry();
    static QStringList parseQuotedStrings(const QString& line);
    static QString choiceKey(const QString& gitRoot);

private:
    SettingsStore& m_settings;
};

} // namespace velmo
