#pragma once
// One tab of the analysis panel: the encoded hook-analysis result (opaque
// here) and where it came from.
#include "persistence/StoredProperty.h"

#include <QUuid>

namespace velmo {

class PersistedAnalysisTab : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id NOTIFY changed)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    PersistedAnalysisTab();

    static std::shared_ptr<PersistedAnalysisTab> create(const QUuid& id, const QByteArray& resultJSON,
                                                        const std::optional<QString>& projectName,
                                                        const std::optional<QString>& agentId,
                                                        const std::optional<QString>& agentName,
                                                        const std::optional<QString>& threadId, const QDateTime& createdAt);

    QUuid id() const { return value(QStringLiteral("id")).toUuid(); }
    void setId(const QUuid& id) { setValue(QStringLiteral("id"), id); }
    VELMO_BYTES(resultJSON, setResultJSON, "resultJSON")
    VELMO_OPTIONAL_TEXT(projectName, setProjectName, "projectName")
    VELMO_OPTIONAL_TEXT(agentId, setAgentId, "agentId")
    VELMO_OPTIONAL_TEXT(agentName, setAgentName, "agentName")
    VELMO_OPTIONAL_TEXT(threadId, setThreadId, "threadId")
    VELMO_DATE(createdAt, setCreatedAt, "createdAt")
    VELMO_OPTIONAL_TEXT(projectPath, setProjectPath, "projectPath")
};

} // namespace velmo
