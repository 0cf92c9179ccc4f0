#pragma once
// One agent of a department (or of the organization's system agents).
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct Agent {
    QString id;            // "<department>/<slug>"
    QString name;
    QString description;
    QString departmentId;  // "system" for system agents
    QStringList capabilities;
    QStringList routineNames;
    QStringList mcpNames;
    std::optional<QString> greeting;
    bool isHandler = false;
    bool isSystem = false;
    // The agent tool's last conversation session; not part of the agent's identity.
    std::optional<QString> sessionId;

    bool operator==(const Agent& other) const;
};

// Agents hash by id alone, so a new session id keeps them in the same bucket.
size_t qHash(const Agent& agent, size_t seed = 0);

} // namespace velmo
