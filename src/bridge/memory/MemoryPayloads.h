#pragma once
// The JSON answers of memory commands: snake_case keys, compact text with
// keys in ascending order, dates as whole-second UTC ISO 8601 texts.
#include "bridge/MemoryCommand.h"
#include "memory/ontology/ValidationError.h"
#include "memory/store/MemoryRecords.h"
#include "memory/store/MemoryWriteContext.h"

#include <QJsonObject>

namespace velmo::memorypayload {

QString dateText(const QDateTime& date);

QJsonObject validationErrorObject(const ValidationError& error);
QJsonObject entityObject(const MemoryEntity& entity);
// The compact text of entityObject(entity), written without building it
// (an agent's get_entity is answered many times a second).
QByteArray entityJson(const MemoryEntity& entity);
QJsonObject relationObject(const MemoryRelation& relation);
QJsonObject transactionObject(const MemoryWriteTransaction& transaction);

// `{"message": "<text>"}` with status "error".
MemoryResultData errorResult(const QString& message);
// `{"id": "<id>"}` with status "not_found".
MemoryResultData notFoundResult(const QString& id);
// The object as compact sorted JSON with `status`.
MemoryResultData render(const QJsonObject& object, const QString& status);
// ok: {id|name, txn_id}; rejected: {errors, txn_id}.
MemoryResultData renderWriteResult(const MemoryWriteResult& result, bool namesType);

} // namespace velmo::memorypayload
