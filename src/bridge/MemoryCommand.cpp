#include "bridge/MemoryCommand.h"

#include "bridge/PlainFrameReader.h"
#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <array>

namespace velmo {
namespace {

using Op = MemoryCommand::Op;

constexpr std::array<std::pair<Op, const char*>, 12> kOps{{
    {Op::registerEntity, "register_entity"},
    {Op::updateEntity, "update_entity"},
    {Op::deleteEntity, "delete_entity"},
    {Op::registerRelation, "register_relation"},
    {Op::queryGraph, "query_graph"},
    {Op::getEntity, "get_entity"},
    {Op::getRelations, "get_relations"},
    {Op::auditEntity, "audit_entity"},
    {Op::getEffectiveOntology, "get_effective_ontology"},
    {Op::getMetaOntology, "get_meta_ontology"},
    {Op::registerEntityType, "register_entity_type"},
    {Op::registerRelationType, "register_relation_type"},
}};

QJsonArray toArray(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

void putIfSet(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

// Reads the fields of the operation's parameter record from `params`.
template <typename Reader>
void readParams(Op op, Reader& in, MemoryCommand& command)
{
    switch (op) {
    case Op::registerEntity:
        command.typeName = in.requiredString("typeName");
        command.attributesJSON = in.requiredString("attributesJSON");
        command.labels = in.optionalStringArray("labels").value_or(QStringList());
        command.bodyPath = in.optionalString("bodyPath");
        break;
    case Op::updateEntity:
        command.id = in.requiredString("id");
        command.attributesJSON = in.requiredString("attributesJSON");
        break;
    case Op::deleteEntity:
        command.id = in.requiredString("id");
        command.note = in.optionalString("note");
        break;
    case Op::registerRelation:
        command.typeName = in.requiredString("typeName");
        command.sourceId = in.requiredString("sourceId");
        command.targetId = in.requiredString("targetId");
        command.weight = in.optionalNumber("weight");
        command.attributesJSON = in.optionalString("attributesJSON");
        break;
    case Op::queryGraph:
        command.typeName = in.optionalString("typeName");
        command.labels = in.optionalStringArray("labels");
        command.limit = in.optionalInteger("limit");
        break;
    case Op::getEntity:
    case Op::auditEntity:
        command.id = in.requiredString("id");
        break;
    case Op::getRelations:
        command.entityId = in.requiredString("entityId");
        command.direction = in.optionalString("direction");
        break;
    case Op::registerEntityType:
    case Op::registerRelationType:
        command.definitionJSON = in.requiredString("definitionJSON");
        break;
    case Op::getEffectiveOntology:
    case Op::getMetaOntology:
        break;
    }
}

} // namespace

const QStringList& memoryOpNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& [op, raw] : kOps)
            list.append(QString::fromLatin1(raw));
        return list;
    }();
    return names;
}

QString rawValue(MemoryCommand::Op op)
{
    for (const auto& [candidate, raw] : kOps) {
        if (candidate == op)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<MemoryCommand::Op> memoryOpFromRaw(const QString& raw)
{
    for (const auto& [op, name] : kOps) {
        if (raw == QLatin1String(name))
            return op;
    }
    return std::nullopt;
}

Result<MemoryCommand, QString> MemoryCommand::fromJson(const QJsonObject& object, const QString& pathPrefix)
{
    StrictJsonReader top(object, pathPrefix);
    return read(top);
}

template <typename Reader>
Result<MemoryCommand, QString> MemoryCommand::read(Reader& top)
{
    const auto opName = top.requiredString("op");
    if (!opName)
        return top.error();
    const auto op = memoryOpFromRaw(*opName);
    if (!op)
        return QStringLiteral("unknown memory operation '%1' at '%2'").arg(*opName, top.pathOf("op"));

    MemoryCommand command;
    command.op = *op;
    if (*op == Op::getEffectiveOntology || *op == Op::getMetaOntology)
        return command; // params are never read

    const auto params = *op == Op::queryGraph ? top.optionalObject("params") : top.requiredObject("params");
    if (top.failed())
        return top.error();
    if (!params) // query_graph without params: no filters
        return command;

    Reader in(*params, top, "params");
    readParams(*op, in, command);
    if (in.failed())
        return in.error();
    return command;
}

template Result<MemoryCommand, QString> MemoryCommand::read(StrictJsonReader&);
template Result<MemoryCommand, QString> MemoryCommand::read(PlainFrameReader&);

QJsonObject MemoryCommand::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("op"), rawValue(op));
    if (op == Op::getEffectiveOntology || op == Op::getMetaOntology)
        return object;

    QJsonObject params;
    putIfSet(params, "typeName", typeName);
    putIfSet(params, "attributesJSON", attributesJSON);
    if (op == Op::registerEntity)
        params.insert(QStringLiteral("labels"), toArray(labels.value_or(QStringList())));
    else if (labels)
        params.insert(QStringLiteral("labels"), toArray(*labels));
    putIfSet(params, "bodyPath", bodyPath);
    putIfSet(params, "id", id);
    putIfSet(params, "note", note);
    putIfSet(params, "sourceId", sourceId);
    putIfSet(params, "targetId", targetId);
    if (weight)
        params.insert(QStringLiteral("weight"), *weight);
    if (limit)
        params.insert(QStringLiteral("limit"), *limit);
    putIfSet(params, "entityId", entityId);
    putIfSet(params, "direction", direction);
    putIfSet(params, "definitionJSON", definitionJSON);
    object.insert(QStringLiteral("params"), params);
    return object;
}

Result<MemoryResultData, QString> MemoryResultData::fromJson(const QJsonObject& object)
{
    StrictJsonReader in(object, {});
    MemoryResultData data;
    data.status = in.requiredString("status").value_or(QString());
    data.payload = in.requiredString("payload").value_or(QString());
    if (in.failed())
        return in.error();
    return data;
}

QJsonObject MemoryResultData::toJson() const
{
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("payload"), payload}};
}

} // namespace velmo
