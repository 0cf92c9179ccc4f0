#pragma once
// One stored chat thread. Its messages are the PersistedMessage records whose
// `sessionId` holds this thread's `id`; deleting the thread deletes them.
#include "persistence/StoredProperty.h"

namespace velmo {

class PersistedMessage;

class PersistedSession : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY changed)
    Q_PROPERTY(QDateTime lastActivityAt READ lastActivityAt WRITE setLastActivityAt NOTIFY changed)
    Q_PROPERTY(qint64 messageCount READ messageCount WRITE setMessageCount NOTIFY changed)
    Q_PROPERTY(bool isArchived READ isArchived WRITE setIsArchived NOTIFY changed)
    Q_PROPERTY(QString projectPath READ projectPath WRITE setProjectPath NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedSession();

    // createdAt and lastActivityAt both take `date`; the tool list is stored as a JSON array.
    static std::shared_ptr<PersistedSession> create(const QString& id, const QDateTime& date,
                                                    const std::optional<QString>& title, qint64 messageCount,
                                                    const std::optional<QString>& model,
                                                    const std::optional<QString>& workingDirectory,
                                                    const QStringList& availableTools, const QString& projectPath);

    VELMO_TEXT(id, setId, "id")
    VELMO_DATE(createdAt, setCreatedAt, "createdAt")
    VELMO_DATE(lastActivityAt, setLastActivityAt, "lastActivityAt")
    VELMO_OPTIONAL_TEXT(title, setTitle, "title")
    VELMO_INTEGER(messageCount, setMessageCount, "messageCount")
    VELMO_OPTIONAL_TEXT(model, setModel, "model")
    VELMO_OPTIONAL_TEXT(workingDirectory, setWorkingDirectory, "workingDirectory")
    VELMO_OPTIONAL_BYTES(availableToolsData, setAvailableToolsData, "availableToolsData")
    VELMO_BOOL(isArchived, setIsArchived, "isArchived")
    VELMO_OPTIONAL_TEXT(summary, setSummary, "summary")
    VELMO_OPTIONAL_TEXT(agentId, setAgentId, "agentId")
    VELMO_OPTIONAL_TEXT(topic, setTopic, "topic")
    VELMO_TEXT(projectPath, setProjectPath, "projectPath")
    // The thread's own tool session (empty until its tool names one) and the
    // tool that named it; a session without its tool is never resumed.
    VELMO_OPTIONAL_TEXT(toolSessionId, setToolSessionId, "toolSessionId")
    // The persistedId of the thread that waits for this one's answer, while it waits.
    VELMO_OPTIONAL_TEXT(waitingCallerId, setWaitingCallerId, "waitingCallerId")
    VELMO_OPTIONAL_TEXT(toolSessionProvider, setToolSessionProvider, "toolSessionProvider")
    // Made for a routine, a redirect or a chain step, not by the user.
    VELMO_BOOL(isDispatched, setIsDispatched, "isDispatched")
    // A turn was under way at the last save: an app that ended then cut it.
    VELMO_BOOL(turnOpen, setTurnOpen, "turnOpen")

    // The stored messages tied to this thread, oldest first (empty outside a context).
    QList<std::shared_ptr<PersistedMessage>> messages() const;
};

} // namespace velmo
