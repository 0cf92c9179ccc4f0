#pragma once
// The summary of one chat session; the chat view model holds its current one
// and stamps its id on the user messages it builds.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct ChatSession {
    QString id;
    QDateTime createdAt;
    QDateTime lastActivityAt;
    std::optional<QString> title;
    qint64 messageCount = 0;
    std::optional<QString> model;
    std::optional<QString> workingDirectory;
    QStringList availableTools;

    friend bool operator==(const ChatSession&, const ChatSession&) = default;
};

} // namespace velmo
