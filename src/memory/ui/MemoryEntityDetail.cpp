#include "memory/ui/MemoryEntityDetail.h"

#include "memory/store/MemoryService.h"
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
                                                     const std::optional<MemoryEntity>& entity,
                                                     const QHash<QString, const MemoryEntity*>& known)
{
    Content content;
    if (!entity)
        return content;
    content.entity = entity;
    content.typeColor = colors.color(entity->typeName);
    for (const auto& [name, value] : sortedAttributePairs(entity->attributesJSON))
        content.attributes.append(keyValue(name, formatAttributeValue(value), false));
    content.provenance = provenanceRows(*entity);
    content.relations = relationRows(service, colors, *entity, known);
    content.audit = auditRows(service, entity->id);
    return content;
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

QList<RecordRow> MemoryEntityDetail::relationRows(const MemoryService& service, const MemoryTypePalette& colors,
                                                  const MemoryEntity& entity,
                                                  const QHash<QString, const MemoryEntity*>& known)
{
    QList<RecordRow> rows;
    QSet<QString> listed;
    // A relation from the entity to itself comes back as outgoing and as
    // incoming; it is one relation, listed and counted once.
    for (const auto& relation : service.getRelations(entity.id, MemoryService::RelationDirection::both, false)) {
        if (listed.contains(relation.id))
            continue;
        listed.insert(relation.id);
        const QString other = otherEndId(relation, entity.id);
        const MemoryEntity* end = known.value(other, nullptr);
        const QString arrow = relation.sourceId == entity.id ? QStringLiteral("→") : QStringLiteral("←");
        const QString weight = relation.weight ? QString::asprintf("w=%.2f", *relation.weight) : QString();
        rows.append({relation.id,
                     {arrow, relation.typeName, end ? end->typeName : QString(),
                      end ? colors.color(end->typeName) : QColor(), end != nullptr, shortMemoryId(other),
                      weight}});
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
