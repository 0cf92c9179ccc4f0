#include "memory/ui/MemoryEntityDetail.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryDateText.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryTypeColors.h"
#include "memory/ui/MemoryValueText.h"

#include <QSet>

namespace velmo {
namespace {

RecordRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

} // namespace

MemoryEntityDetail::MemoryEntityDetail(QObject* parent)
    : QObject(parent)
    , m_attributes(new RecordRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
    , m_provenance(new RecordRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
    , m_relations(new RecordRowModel({QStringLiteral("arrow"), QStringLiteral("typeName"), QStringLiteral("otherTypeName"),
                                      QStringLiteral("otherColor"), QStringLiteral("otherFound"),
                                      QStringLiteral("otherShortId"), QStringLiteral("weightText")}, this))
    , m_audit(new RecordRowModel({QStringLiteral("operation"), QStringLiteral("timeText"), QStringLiteral("agentId"),
                                  QStringLiteral("shortId"), QStringLiteral("accepted")}, this))
{
}

MemoryEntityDetail::Content MemoryEntityDetail::read(const MemoryService& service, const MemoryTypePalette& colors,
                                                     const QString& id, bool withDeleted)
{
    const QList<MemoryRelation> relations = liveRelationsAt(service, id);
    auto [entity, types] = entityWithEndTypes(service, id, relations);
    Content content;
    if (!entity || (!entity->isLive() && !withDeleted))
        return content;
    content.typeColor = colors.color(entity->typeName);
    for (const auto& [name, value] : sortedAttributePairs(entity->attributesJSON))
        content.attributes.append(keyValue(name, formatAttributeValue(value), false));
    content.provenance = provenanceRows(*entity);
    content.relations = relationRows(relations, id, types, colors);
    content.audit = auditRows(service, id);
    content.entity = std::move(entity);
    return content;
}

QList<MemoryRelation> MemoryEntityDetail::liveRelationsAt(const MemoryService& service, const QString& id)
{
    // A relation from the entity to itself comes back as outgoing and as
    // incoming; it is one relation, listed and counted once.
    QList<MemoryRelation> relations;
    QSet<QString> listed;
    for (const auto& relation : service.graphStore().relationsAt(id)) {
        if (!relation.isLive() || listed.contains(relation.id))
            continue;
        listed.insert(relation.id);
        relations.append(relation);
    }
    return relations;
}

std::pair<std::optional<MemoryEntity>, QHash<QString, QString>> MemoryEntityDetail::entityWithEndTypes(
    const MemoryService& service, const QString& id, const QList<MemoryRelation>& relations)
{
    QSet<QString> ends{id};
    QStringList ids{id};
    for (const auto& relation : relations) {
        if (const QString other = otherEndId(relation, id); !ends.contains(other)) {
            ends.insert(other);
            ids.append(other);
        }
    }
    // The entity and the other ends in one read while they are few.
    constexpr qsizetype kReadTogether = 200;
    std::optional<MemoryEntity> entity;
    QHash<QString, QString> types;
    if (ids.size() > kReadTogether)
        return {service.getEntity(id), service.graphStore().entityTypeNames(ids)};
    for (auto& read : service.graphStore().entitiesByIds(ids)) {
        types.insert(read.id, read.typeName);
        if (read.id == id)
            entity = std::move(read);
    }
    return {std::move(entity), std::move(types)};
}

void MemoryEntityDetail::show(Content content)
{
    m_entity = std::move(content.entity);
    m_typeColor = content.typeColor;
    m_attributes->setRows(std::move(content.attributes));
    m_provenance->setRows(std::move(content.provenance));
    m_relations->setRows(std::move(content.relations));
    m_audit->setRows(std::move(content.audit));
    emit changed();
}

QList<RecordRow> MemoryEntityDetail::provenanceRows(const MemoryEntity& e)
{
    const QString by = QStringLiteral(" by ");
    QList<RecordRow> rows{keyValue(QStringLiteral("created"), shortDateTimeText(e.createdAt) + by + e.createdByAgent, false),
                          keyValue(QStringLiteral("updated"), shortDateTimeText(e.updatedAt) + by + e.lastUpdatedByAgent, false),
                          keyValue(QStringLiteral("creation txn"), e.creationTxnId, true)};
    if (e.lastUpdateTxnId != e.creationTxnId)
        rows.append(keyValue(QStringLiteral("last update txn"), e.lastUpdateTxnId, true));
    if (e.deletedAt) {
        rows.append(keyValue(QStringLiteral("deleted"),
                             shortDateTimeText(*e.deletedAt) + by + e.deletedByAgent.value_or(QStringLiteral("?")), false));
        if (e.deletionTxnId)
            rows.append(keyValue(QStringLiteral("deletion txn"), *e.deletionTxnId, true));
    }
    return rows;
}

QList<RecordRow> MemoryEntityDetail::relationRows(const QList<MemoryRelation>& relations, const QString& entityId,
                                                  const QHash<QString, QString>& otherTypes,
                                                  const MemoryTypePalette& colors)
{
    QList<RecordRow> rows;
    for (const auto& relation : relations) {
        const QString other = otherEndId(relation, entityId);
        const auto end = otherTypes.constFind(other);
        const bool found = end != otherTypes.cend();
        const QString arrow = relation.sourceId == entityId ? QStringLiteral("→") : QStringLiteral("←");
        const QString weight = relation.weight ? QString::asprintf("w=%.2f", *relation.weight) : QString();
        rows.append({relation.id,
                     {arrow, relation.typeName, found ? *end : QString(), found ? colors.color(*end) : QColor(),
                      found, shortMemoryId(other), weight}});
    }
    return rows;
}

QList<RecordRow> MemoryEntityDetail::auditRows(const MemoryService& service, const QString& entityId)
{
    QList<RecordRow> rows;
    for (const auto& txn : service.graphStore().transactionsAffectingEntity(entityId)) {
        rows.append({txn.id,
                     {txn.operation, abbreviatedDateTimeText(txn.timestamp), txn.agentId, shortMemoryId(txn.id),
                      txn.isAccepted()}});
    }
    return rows;
}

} // namespace velmo
