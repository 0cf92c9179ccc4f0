#pragma once
// The agent tool's last session id for one agent, provider and project folder,
// so the agent's next thread resumes it. No field is unique: writers keep one
// row per (agentId, provider, projectPath) by updating the first match.
#include "persistence/StoredProperty.h"

namespace velmo {

class PersistedAgentSession : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString agentId READ agentId NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedAgentSession();

    static std::shared_ptr<PersistedAgentSession> create(const QString& agentId, const QString& sessionId,
                                                         const QString& provider, const QDateTime& lastActiveAt,
                                                         qint64 messageCount, const QString& projectPath);

    VELMO_TEXT(agentId, setAgentId, "agentId")
    VELMO_TEXT(sessionId, setSessionId, "sessionId")
    VELMO_TEXT(provider, setProvider, "provider")
    VELMO_DATE(lastActiveAt, setLastActiveAt, "lastActiveAt")
    VELMO_INTEGER(messageCount, setMessageCount, "messageCount")
    VELMO_TEXT(projectPath, setProjectPath, "projectPath")
};

} // namespace velmo
