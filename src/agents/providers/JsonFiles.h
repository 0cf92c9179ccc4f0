#pragma once
// Reading and atomically rewriting the JSON configuration files of the agent
// tools (~/.claude.json, a project's .mcp.json).
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

struct JsonFileRead {
    enum class Status { missing, object, notObject, unreadable, invalid };
    Status status = Status::missing;
    QJsonObject object;
    QString error;
};

JsonFileRead readJsonFile(const QString& path);

// Pretty-printed, keys sorted, "/" written as "\/".
QByteArray prettyJson(const QJsonObject& object);

// Writes to a temporary file beside `path` and renames it over; an existing
// file keeps its permissions, a new one is private to the user. Answers the
// error text on failure (the old file is then untouched).
std::optional<QString> writeJsonFileAtomically(const QString& path, const QJsonObject& object);

} // namespace velmo
