#include "bridge/memory/MemoryCommandExecutor.h"

#include "bridge/memory/MemoryPayloads.h"
#include "memory/ontology/EntityType.h"
#include "memory/ontology/Ontology.h"
#include "memory/ontology/RelationType.h"
#include "memory/store/MemoryService.h"

#include <QJsonArray>
#include <limits>

namespace velmo {
namespace {

using namespace memorypayload;
using Op = MemoryCommand::Op;

// The attribute map of an attribute text; the empty text is no attributes.
Result<AttributeMap, QString> parseAttributesJSON(const QString& text)
{
    if (text.isEmpty())
        return AttributeMap();
    auto decoded = decodeAttributesJSON(text.toUtf8());
    if (!decoded)
        return QStringLiteral("Invalid attributes JSON: ") + describe(decoded.error());
    return decoded.value();
}

std::optional<int> clampedLimit(const std::optional<qint64>& limit)
{
    if (!limit)
        return std::nullopt;
    return int(std::clamp<qint64>(*limit, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

MemoryService::RelationDirection directionOf(const std::optional<QString>& text)
{
    if (text == QLatin1String("outgoing"))
        return MemoryService::RelationDirection::outgoing;
    if (text == QLatin1String("incoming"))
        return MemoryService::RelationDirection::incoming;
    return MemoryService::RelationDirection::both;
}

template <typename Item, typename Convert>
MemoryResultData listResult(const QList<Item>& items, const char* key, Convert convert)
{
    QJsonArray array;
    for (const Item& item : items)
        array.append(convert(item));
    return render(QJsonObject{{QStringLiteral("count"), array.size()}, {QLatin1String(key), array}},
                  QStringLiteral("ok"));
}

MemoryResultData effectiveOntology(MemoryService& service)
{
    const auto ontology = service.effectiveOntology();
    if (!ontology)
        return errorResult(QStringLiteral("Failed to read effective ontology: ") + ontology.error().description());
    const auto encoded = ontology.value().encode();
    if (!encoded)
        return errorResult(QStringLiteral("Failed to read effective ontology: ") + describe(encoded.error()));
    return {QStringLiteral("ok"), QString::fromUtf8(encoded.value())};
}

MemoryResultData metaOntology()
{
    QJsonObject object;
    const auto meta = MemoryService::getMetaOntology();
    for (auto it = meta.cbegin(); it != meta.cend(); ++it) {
        const auto value = it.value().write();
        if (!value)
            return errorResult(QStringLiteral("Failed to encode payload: ") + describe(value.error()));
        object.insert(it.key(), value.value());
    }
    return render(object, QStringLiteral("ok"));
}

MemoryResultData registerType(const MemoryCommand& command, const MemoryWriteContext& context, MemoryService& service)
{
    const QByteArray definition = command.definitionJSON.value_or(QString()).toUtf8();
    if (command.op == Op::registerEntityType) {
        const auto type = EntityType::decode(definition);
        if (!type)
            return errorResult(QStringLiteral("Invalid EntityType JSON: ") + describe(type.error()));
        return renderWriteResult(service.registerEntityType(type.value(), context), true);
    }
    const auto type = RelationType::decode(definition);
    if (!type)
        return errorResult(QStringLiteral("Invalid RelationType JSON: ") + describe(type.error()));
    return renderWriteResult(service.registerRelationType(type.value(), context), true);
}

MemoryResultData run(const MemoryCommand& command, const MemoryWriteContext& context, MemoryService& service)
{
    const QString id = command.id.value_or(QString());
    switch (command.op) {
    case Op::registerEntity: {
        const auto attributes = parseAttributesJSON(command.attributesJSON.value_or(QString()));
        if (!attributes)
            return errorResult(attributes.error());
        return renderWriteResult(service.registerEntity(command.typeName.value_or(QString()), attributes.value(),
                                                        command.labels.value_or(QStringList()), command.bodyPath,
                                                        context),
                                 false);
    }
    case Op::updateEntity: {
        const auto patch = parseAttributesJSON(command.attributesJSON.value_or(QString()));
        if (!patch)
            return errorResult(patch.error());
        return renderWriteResult(service.updateEntity(id, patch.value(), context), false);
    }
    case Op::deleteEntity:
        return renderWriteResult(service.deleteEntity(id, context, command.note), false);
    case Op::registerRelation: {
        const auto attributes = parseAttributesJSON(command.attributesJSON.value_or(QString()));
        if (!attributes)
            return errorResult(attributes.error());
        return renderWriteResult(service.registerRelation(command.typeName.value_or(QString()),
                                                          command.sourceId.value_or(QString()),
                                                          command.targetId.value_or(QString()), command.weight,
                                                          attributes.value(), context),
                                 false);
    }
    case Op::queryGraph:
        return listResult(service.queryGraph(command.typeName, command.labels, clampedLimit(command.limit), false),
                          "entities", entityObject);
    case Op::getEntity: {
        const auto entity = service.getEntity(id);
        if (!entity || !entity->isLive())
            return notFoundResult(id);
        return {QStringLiteral("ok"), QString::fromUtf8(entityJson(*entity))};
    }
    case Op::getRelations:
        return listResult(service.getRelations(command.entityId.value_or(QString()), directionOf(command.direction),
                                               false),
                          "relations", relationObject);
    case Op::auditEntity:
        return listResult(service.auditEntity(id), "transactions", transactionObject);
    case Op::getEffectiveOntology:
        return effectiveOntology(service);
    case Op::getMetaOntology:
        return metaOntology();
    case Op::registerEntityType:
    case Op::registerRelationType:
        return registerType(command, context, service);
    }
    return errorResult(QStringLiteral("Unknown memory operation"));
}

} // namespace

MemoryResultData executeMemoryCommand(const MemoryCommand& command, const std::optional<QString>& agentId,
                                      const std::optional<QString>& threadId, MemoryService* service)
{
    if (!service)
        return errorResult(QStringLiteral("MemoryService unavailable \u2014 has the workspace finished initializing?"));
    const MemoryWriteContext context{agentId.value_or(QStringLiteral("system")), threadId.value_or(QString())};
    return run(command, context, *service);
}

} // namespace velmo
