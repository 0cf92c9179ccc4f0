#pragma once
// One stored chat message. Its blocks are kept as a JSON array of
// CodableMessageContent in `contentData`; `sessionId` names the thread.
#include "model/RichMessage.h"
#include "persistence/StoredProperty.h"

namespace velmo {

class PersistedMessage : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(QDateTime timestamp READ timestamp NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedMessage();

    static std::shared_ptr<PersistedMessage> create(const QString& id, const QString& role, const QDateTime& timestamp,
                                                    const QString& status, const QByteArray& contentData,
                                                    const std::optional<QString>& sessionId,
                                                    const std::optional<double>& costUsd,
                                                    const std::optional<qint64>& durationMs);
    // The stored form of a chat message (its audio flag is derived again on reading).
    static std::shared_ptr<PersistedMessage> fromRichMessage(const RichMessage& message);
    // Takes what can change in a message after it is first stored (its
    // status, blocks, cost and duration) as the thread shows it now; a value
    // that is the same marks nothing for the next save.
    void takeShownValues(const RichMessage& message);
    // None when the stored role or status names no case; undecodable content reads as no blocks.
    std::optional<RichMessage> toRichMessage() const;

    VELMO_TEXT(id, setId, "id")
    VELMO_TEXT(role, setRole, "role")
    VELMO_DATE(timestamp, setTimestamp, "timestamp")
    VELMO_TEXT(status, setStatus, "status")
    VELMO_BYTES(contentData, setContentData, "contentData")
    VELMO_OPTIONAL_TEXT(sessionId, setSessionId, "sessionId")
    VELMO_OPTIONAL_REAL(costUsd, setCostUsd, "costUsd")
    VELMO_OPTIONAL_INTEGER(durationMs, setDurationMs, "durationMs")
    // The thread this message is tied to (kept in step with `sessionId` by the store).
    std::optional<QString> sessionReference() const { return optionalText(QStringLiteral("session")); }
};

} // namespace velmo
