#pragma once
// One memory-graph operation carried by the bridge command "memory": the
// operation name (`op`) and its parameters, plus the status-and-payload pair
// that answers it. Attribute maps and type definitions travel as JSON texts.
#include "core/Result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct MemoryCommand {
    enum class Op {
        registerEntity, updateEntity, deleteEntity, registerRelation, queryGraph, getEntity,
        getRelations, auditEntity, getEffectiveOntology, getMetaOntology, registerEntityType,
        registerRelationType
    };

    Op op = Op::getMetaOntology;
    // Which fields an operation reads is fixed by its parameter record; the
    // others stay absent.
    std::optional<QString> typeName;       // register_entity, register_relation, query_graph
    std::optional<QString> attributesJSON; // register_entity, update_entity, register_relation
    std::optional<QStringList> labels;     // register_entity (always set), query_graph
    std::optional<QString> bodyPath;       // register_entity
    std::optional<QString> id;             // update/delete/get/audit entity
    std::optional<QString> note;           // delete_entity
    std::optional<QString> sourceId;       // register_relation
    std::optional<QString> targetId;       // register_relation
    std::optional<double> weight;          // register_relation
    std::optional<qint64> limit;           // query_graph
    std::optional<QString> entityId;       // get_relations
    std::optional<QString> direction;      // get_relations
    std::optional<QString> definitionJSON; // register_entity_type, register_relation_type

    bool operator==(const MemoryCommand&) const = default;

    // Decodes the object found at the bridge command's `params`; the error
    // text names the key path (`pathPrefix` leads it) and what failed.
    static Result<MemoryCommand, QString> fromJson(const QJsonObject& object,
                                                   const QString& pathPrefix = {});
    // The same for the object `in` reads (its path leads the error text), by
    // a StrictJsonReader or a PlainFrameReader.
    template <typename Reader>
    static Result<MemoryCommand, QString> read(Reader& in);
    QJsonObject toJson() const;
};

// The twelve operation names in declaration order.
const QStringList& memoryOpNames();
QString rawValue(MemoryCommand::Op op);
std::optional<MemoryCommand::Op> memoryOpFromRaw(const QString& raw);

struct MemoryResultData {
    QString status;  // "ok", "rejected", "not_found" or "error"
    QString payload; // a JSON text

    bool operator==(const MemoryResultData&) const = default;

    static Result<MemoryResultData, QString> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace velmo
