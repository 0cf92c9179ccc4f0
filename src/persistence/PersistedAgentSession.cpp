#include "persistence/PersistedAgentSession.h"

namespace velmo {

const ModelSchema& PersistedAgentSession::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedAgentSession"),
        {
            {.name = QStringLiteral("agentId"), .type = FieldType::text, .indexed = true},
            {.name = QStringLiteral("sessionId"), .type = FieldType::text},
            {.name = QStringLiteral("provider"), .type = FieldType::text},
            {.name = QStringLiteral("lastActiveAt"), .type = FieldType::date},
            {.name = QStringLiteral("messageCount"), .type = FieldType::integer},
            {.name = QStringLiteral("projectPath"), .type = FieldType::text, .defaultValue = QStringLiteral("")},
        },
        [] { return std::make_shared<PersistedAgentSession>(); }};
    return schema;
}

PersistedAgentSession::PersistedAgentSession() : StoredObject(modelSchema()) {}

std::shared_ptr<PersistedAgentSession> PersistedAgentSession::create(const QString& agentId, const QString& sessionId,
                                                                     const QString& provider, const QDateTime& lastActiveAt,
                                                                     qint64 messageCount, const QString& projectPath)
{
    auto row = std::make_shared<PersistedAgentSession>();
    row->setAgentId(agentId);
    row->setSessionId(sessionId);
    row->setProvider(provider);
    row->setLastActiveAt(lastActiveAt);
    row->setMessageCount(messageCount);
    row->setProjectPath(projectPath);
    return row;
}

} // namespace velmo
