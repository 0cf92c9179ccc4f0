#include "bridge/memory/MemoryPayloads.h"

#include "bridge/memory/AttributesJson.h"
#include "core/Iso8601.h"
#include "core/JsonText.h"
#include "memory/ontology/AnyCodable.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo::memorypayload {
namespace {

QJsonArray textArray(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

// Stored attribute JSON as an object of JSON values; unreadable gives {}.
QJsonObject attributesObject(const QByteArray& json)
{
    const auto decoded = decodeAttributesJSON(json.isEmpty() ? QByteArray("{}") : json);
    if (!decoded)
        return {};
    QJsonObject object;
    for (auto it = decoded.value().cbegin(); it != decoded.value().cend(); ++it) {
        const auto value = it.value().write();
        object.insert(it.key(), value ? value.value() : QJsonValue());
    }
    return object;
}

} // namespace

QString dateText(const QDateTime& date)
{
    return isoDateTimeTextWholeSeconds(date);
}

QJsonObject validationErrorObject(const ValidationError& error)
{
    QJsonObject object{{QStringLiteral("path"), error.path},
                       {QStringLiteral("code"), rawValue(error.code)},
                       {QStringLiteral("message"), error.message}};
    if (error.context) {
        QJsonObject context;
        for (auto it = error.context->cbegin(); it != error.context->cend(); ++it) {
            const auto value = it.value().write();
            context.insert(it.key(), value ? value.value() : QJsonValue());
        }
        object.insert(QStringLiteral("context"), context);
    }
    return object;
}

QJsonObject entityObject(const MemoryEntity& entity)
{
    QJsonObject object{{QStringLiteral("id"), entity.id},
                       {QStringLiteral("type"), entity.typeName},
                       {QStringLiteral("attributes"), attributesObject(entity.attributesJSON)},
                       {QStringLiteral("labels"), textArray(entity.labels)},
                       {QStringLiteral("created_at"), dateText(entity.createdAt)},
                       {QStringLiteral("updated_at"), dateText(entity.updatedAt)},
                       {QStringLiteral("created_by"), entity.createdByAgent},
                       {QStringLiteral("last_updated_by"), entity.lastUpdatedByAgent}};
    if (entity.bodyPath)
        object.insert(QStringLiteral("body_path"), *entity.bodyPath);
    if (entity.deletedAt)
        object.insert(QStringLiteral("deleted_at"), dateText(*entity.deletedAt));
    return object;
}

namespace {

// `,"name":`, the head of every member after the first.
void appendKey(QByteArray& out, const char* name)
{
    appendJsonKey(out, QLatin1StringView(name), true);
}

// A date as dateText() writes it, quoted (its characters need no escapes).
void appendDate(QByteArray& out, const QDateTime& date)
{
    out += '"';
    appendIsoDateTimeTextWholeSeconds(out, date);
    out += '"';
}

} // namespace

QByteArray entityJson(const MemoryEntity& entity)
{
    // Keys in the order entityObject's sorted object writes them.
    QByteArray out;
    out.reserve(256 + entity.attributesJSON.size());
    out += "{\"attributes\":";
    appendAttributesJson(out, entity.attributesJSON);
    if (entity.bodyPath) {
        appendKey(out, "body_path");
        appendJsonString(out, *entity.bodyPath);
    }
    appendKey(out, "created_at");
    appendDate(out, entity.createdAt);
    appendKey(out, "created_by");
    appendJsonString(out, entity.createdByAgent);
    if (entity.deletedAt) {
        appendKey(out, "deleted_at");
        appendDate(out, *entity.deletedAt);
    }
    appendKey(out, "id");
    appendJsonString(out, entity.id);
    appendKey(out, "labels");
    out += '[';
    for (qsizetype i = 0; i < entity.labels.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, entity.labels[i]);
    }
    out += ']';
    appendKey(out, "last_updated_by");
    appendJsonString(out, entity.lastUpdatedByAgent);
    appendKey(out, "type");
    appendJsonString(out, entity.typeName);
    appendKey(out, "updated_at");
    appendDate(out, entity.updatedAt);
    out += '}';
    return out;
}

QJsonObject relationObject(const MemoryRelation& relation)
{
    QJsonObject object{{QStringLiteral("id"), relation.id},
                       {QStringLiteral("type"), relation.typeName},
                       {QStringLiteral("source_id"), relation.sourceId},
                       {QStringLiteral("target_id"), relation.targetId},
                       {QStringLiteral("attributes"), attributesObject(relation.attributesJSON)},
                       {QStringLiteral("created_at"), dateText(relation.createdAt)},
                       {QStringLiteral("created_by"), relation.createdByAgent}};
    if (relation.weight)
        object.insert(QStringLiteral("weight"), *relation.weight);
    if (relation.deletedAt)
        object.insert(QStringLiteral("deleted_at"), dateText(*relation.deletedAt));
    return object;
}

QJsonObject transactionObject(const MemoryWriteTransaction& transaction)
{
    QJsonObject object{{QStringLiteral("id"), transaction.id},
                       {QStringLiteral("timestamp"), dateText(transaction.timestamp)},
                       {QStringLiteral("agent_id"), transaction.agentId},
                       {QStringLiteral("execution_id"), transaction.executionId},
                       {QStringLiteral("operation"), transaction.operation},
                       {QStringLiteral("validation_outcome"), transaction.validationOutcome},
                       {QStringLiteral("affected_entity_ids"), textArray(transaction.affectedEntityIds)},
                       {QStringLiteral("affected_relation_ids"), textArray(transaction.affectedRelationIds)},
                       {QStringLiteral("reverted"), transaction.reverted}};
    if (transaction.note)
        object.insert(QStringLiteral("note"), *transaction.note);
    if (transaction.revertedAt)
        object.insert(QStringLiteral("reverted_at"), dateText(*transaction.revertedAt));
    if (transaction.revertedByTxnId)
        object.insert(QStringLiteral("reverted_by_txn_id"), *transaction.revertedByTxnId);
    return object;
}

MemoryResultData errorResult(const QString& message)
{
    return {QStringLiteral("error"), QStringLiteral("{\"message\": ") + jsonStringLiteral(message) + QLatin1Char('}')};
}

MemoryResultData notFoundResult(const QString& id)
{
    return {QStringLiteral("not_found"), QStringLiteral("{\"id\": ") + jsonStringLiteral(id) + QLatin1Char('}')};
}

MemoryResultData render(const QJsonObject& object, const QString& status)
{
    // QJsonObject keeps its keys sorted, so compact output is key-ordered at every level.
    return {status, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))};
}

MemoryResultData renderWriteResult(const MemoryWriteResult& result, bool namesType)
{
    if (result.isOk()) {
        return render(QJsonObject{{namesType ? QStringLiteral("name") : QStringLiteral("id"), result.id},
                                  {QStringLiteral("txn_id"), result.txnId}},
                      QStringLiteral("ok"));
    }
    QJsonArray errors;
    for (const ValidationError& error : result.errors)
        errors.append(validationErrorObject(error));
    return render(QJsonObject{{QStringLiteral("errors"), errors}, {QStringLiteral("txn_id"), result.txnId}},
                  QStringLiteral("rejected"));
}

} // namespace velmo::memorypayload
