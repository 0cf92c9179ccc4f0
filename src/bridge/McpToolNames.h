#pragma once
// The names of the MCP server script's tools, by group ("browser", "memory",
// "calendar", "weft", "content", "dispatch", "meetings", "social"), read from
// the one list the script itself is built from: resources/mcp-server/tool-names.json.
#include <QMap>
#include <QString>
#include <QStringList>

namespace velmo {

struct McpToolNames {
    QMap<QString, QStringList> groups;

    QStringList group(const QString& name) const { return groups.value(name); }
    QStringList all() const;

    // Reads the list beside the executable; empty when missing or unreadable.
    static McpToolNames load();
    static McpToolNames fromJson(const QByteArray& json);
};

} // namespace velmo
