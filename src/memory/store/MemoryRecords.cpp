#include "memory/store/MemoryRecords.h"

#include "core/RecordId.h"

#include <QUuid>

namespace velmo {

MemoryEntity MemoryEntity::create(const QString& id, const QString& typeName, const QByteArray& attributesJSON,
                                  const QStringList& labels, const QString& agentId, const QString& txnId,
                                  const std::optional<QString>& bodyPath, const QDateTime& at)
{
    MemoryEntity entity;
    entity.id = id;
    entity.typeName = typeName;
    entity.attributesJSON = attributesJSON;
    entity.labels = labels;
    entity.createdAt = entity.updatedAt = at;
    entity.createdByAgent = entity.lastUpdatedByAgent = agentId;
    entity.creationTxnId = entity.lastUpdateTxnId = txnId;
    entity.bodyPath = bodyPath;
    return entity;
}

MemoryRelation MemoryRelation::create(const QString& id, const QString& typeName, const QString& sourceId,
                                      const QString& targetId, std::optional<double> weight,
                                      const QByteArray& attributesJSON, const QString& agentId,
                                      const QString& txnId, const QDateTime& at)
{
    MemoryRelation relation;
    relation.id = id;
    relation.typeName = typeName;
    relation.sourceId = sourceId;
    relation.targetId = targetId;
    relation.weight = weight;
    relation.attributesJSON = attributesJSON;
    relation.createdAt = at;
    relation.createdByAgent = agentId;
    relation.creationTxnId = txnId;
    return relation;
}

MemoryWriteTransaction MemoryWriteTransaction::create(
    const QString& id, const QDateTime& timestamp, const QString& agentId, const QString& executionId,
    const QString& operation, const QByteArray& inputPayloadJSON, const QString& validationOutcome,
    const std::optional<QByteArray>& validationErrorsJSON, const QStringList& affectedEntityIds,
    const QStringList& affectedRelationIds, const std::optional<QString>& note)
{
    MemoryWriteTransaction txn;
    txn.id = id;
    txn.timestamp = timestamp;
    txn.agentId = agentId;
    txn.executionId = executionId;
    txn.operation = operation;
    txn.inputPayloadJSON = inputPayloadJSON;
    txn.validationOutcome = validationOutcome;
    txn.validationErrorsJSON = validationErrorsJSON;
    txn.affectedEntityIds = affectedEntityIds;
    txn.affectedRelationIds = affectedRelationIds;
    txn.note = note;
    return txn;
}

QString newMemoryId()
{
    return newRecordIdText(true);
}

} // namespace velmo
