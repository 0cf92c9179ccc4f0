#include "persistence/PersistedSession.h"

#include "persistence/ModelContext.h"
#include "persistence/PersistedMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

const ModelSchema& PersistedSession::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedSession"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("createdAt"), .type = FieldType::date},
            {.name = QStringLiteral("lastActivityAt"), .type = FieldType::date, .indexed = true},
            {.name = QStringLiteral("title"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("messageCount"), .type = FieldType::integer},
            {.name = QStringLiteral("model"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("workingDirectory"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("availableToolsData"), .type = FieldType::bytes, .optional = true},
            {.name = QStringLiteral("isArchived"), .type = FieldType::boolean, .defaultValue = false},
            {.name = QStringLiteral("summary"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("agentId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("topic"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("projectPath"), .type = FieldType::text, .indexed = true, .defaultValue = QStringLiteral("")},
            {.name = QStringLiteral("toolSessionId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("waitingCallerId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("toolSessionProvider"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("isDispatched"), .type = FieldType::boolean, .defaultValue = false},
            {.name = QStringLiteral("turnOpen"), .type = FieldType::boolean, .defaultValue = false},
        },
        [] { return std::make_shared<PersistedSession>(); }};
    return schema;
}

PersistedSession::PersistedSession() : StoredObject(modelSchema()) {}

std::shared_ptr<PersistedSession> PersistedSession::create(const QString& id, const QDateTime& date,
                                                           const std::optional<QString>& title, qint64 messageCount,
                                                           const std::optional<QString>& model,
                                                           const std::optional<QString>& workingDirectory,
                                                           const QStringList& availableTools, const QString& projectPath)
{
    auto session = std::make_shared<PersistedSession>();
    session->setId(id);
    session->setCreatedAt(date);
    session->setLastActivityAt(date);
    session->setTitle(title);
    session->setMessageCount(messageCount);
    session->setModel(model);
    session->setWorkingDirectory(workingDirectory);
    session->setAvailableToolsData(QJsonDocument(QJsonArray::fromStringList(availableTools)).toJson(QJsonDocument::Compact));
    session->setIsArchived(false);
    session->setProjectPath(projectPath);
    return session;
}

QList<std::shared_ptr<PersistedMessage>> PersistedSession::messages() const
{
    if (!context())
        return {};
    auto result = context()->fetch<PersistedMessage>(
        FetchDescriptor{Predicate::equals(QStringLiteral("sessionId"), id()), {{QStringLiteral("timestamp"), true}}, std::nullopt});
    return result ? result.value() : QList<std::shared_ptr<PersistedMessage>>{};
}

} // namespace velmo
