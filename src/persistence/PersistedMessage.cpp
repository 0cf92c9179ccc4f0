#include "persistence/PersistedMessage.h"

#include "persistence/CodableMessageContent.h"

namespace velmo {

const ModelSchema& PersistedMessage::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedMessage"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("role"), .type = FieldType::text},
            // Messages are read by thread, in time order: the (sessionId, timestamp)
            // index serves that, and a timestamp index of its own would cost every
            // insert a B-tree write at a scattered place (threads share time ranges).
            {.name = QStringLiteral("timestamp"), .type = FieldType::date},
            {.name = QStringLiteral("status"), .type = FieldType::text},
            {.name = QStringLiteral("contentData"), .type = FieldType::bytes},
            {.name = QStringLiteral("sessionId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("costUsd"), .type = FieldType::real, .optional = true},
            {.name = QStringLiteral("durationMs"), .type = FieldType::integer, .optional = true},
            {.name = QStringLiteral("session"), .type = FieldType::reference, .optional = true,
             .targetClass = QStringLiteral("PersistedSession"), .onDelete = DeleteRule::cascade,
             .linkedBy = QStringLiteral("sessionId")},
        },
        [] { return std::make_shared<PersistedMessage>(); },
        // A thread's messages newest first, those of one instant in stored
        // order: its newest page is read in index order, without sorting.
        {{QStringLiteral("sessionId"), QStringLiteral("timestamp DESC")}}};
    return schema;
}

PersistedMessage::PersistedMessage() : StoredObject(modelSchema()) {}

std::shared_ptr<PersistedMessage> PersistedMessage::create(const QString& id, const QString& role, const QDateTime& timestamp,
                                                           const QString& status, const QByteArray& contentData,
                                                           const std::optional<QString>& sessionId,
                                                           const std::optional<double>& costUsd,
                                                           const std::optional<qint64>& durationMs)
{
    auto message = std::make_shared<PersistedMessage>();
    message->setId(id);
    message->setRole(role);
    message->setTimestamp(timestamp);
    message->setStatus(status);
    message->setContentData(contentData);
    message->setSessionId(sessionId);
    message->setCostUsd(costUsd);
    message->setDurationMs(durationMs);
    return message;
}

namespace {

QByteArray encodedContent(const RichMessage& message)
{
    QList<CodableMessageContent> blocks;
    blocks.reserve(message.content.size());
    for (const MessageContent& block : message.content)
        blocks.append(CodableMessageContent::fromMessageContent(block));
    return CodableMessageContent::encodeArray(blocks);
}

} // namespace

std::shared_ptr<PersistedMessage> PersistedMessage::fromRichMessage(const RichMessage& message)
{
    return create(message.id, rawValue(message.role), message.timestamp, rawValue(message.status),
                  encodedContent(message), message.sessionId, message.costUsd, message.durationMs);
}

void PersistedMessage::takeShownValues(const RichMessage& message)
{
    setStatus(rawValue(message.status));
    setContentData(encodedContent(message));
    setCostUsd(message.costUsd);
    setDurationMs(message.durationMs);
}

std::optional<RichMessage> PersistedMessage::toRichMessage() const
{
    const auto messageRole = messageRoleFromRaw(role());
    const auto messageStatus = messageStatusFromRaw(status());
    if (!messageRole || !messageStatus)
        return std::nullopt;
    RichMessage message;
    message.id = id();
    message.role = *messageRole;
    message.timestamp = timestamp();
    message.status = *messageStatus;
    message.sessionId = sessionId();
    message.costUsd = costUsd();
    message.durationMs = durationMs();
    const auto blocks = CodableMessageContent::decodeArray(contentData()).value_or(QList<CodableMessageContent>{});
    for (const CodableMessageContent& block : blocks)
        if (auto content = block.toMessageContent())
            message.content.append(*content);
    message.isAudioMessage = startsWithTranscriptPrefix(message.textContent());
    return message;
}

} // namespace velmo
