#include "memory/ui/MemoryEntityDetail.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryTypeColors.h"
#include "memory/ui/MemoryValueText.h"

#include <QSet>

namespace velmo {
namespace {

MemoryRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

} // namespace

MemoryEntityDetail::MemoryEntityDetail(QObject* parent)
    : QObject(parent)
    , m_attributes(new MemoryRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
    , m_provenance(new MemoryRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
    , m_relations(new MemoryRowModel({QStringLiteral("arrow"), QStringLiteral("typeName"), QStringLiteral("otherTypeName"),
                                      QStringLiteral("otherColor"), QStringLiteral("otherFound"),
                                      QStringLiteral("otherShortId"), QStringLiteral("weightText")}, this))
    , m_audit(new MemoryRowModel({QStringLiteral("operation"), QStringLiteral("timeText"), QStringLiteral("agentId"),
                                  QStringLiteral("shortId"), QStringLiteral("accepted")}, this))
{
}

void MemoryEntityDetail::load(MemoryService* service, const MemoryTypeColors* colors,
                              const std::optional<MemoryEntity>& entity,
                              const QHash<QString, const MemoryEntity*>& known)
{
    m_entity = service ? entity : std::nullopt;
    m_typeColor = m_entity && colors ? colors->color(m_entity->typeName) : QColor();
    if (!m_entity) {
        for (auto* model : {m_attributes, m_provenance, m_relations, m_audit})
            model->setRows({});
        emit changed();
        return;
    }
    QList<MemoryRow> attributeRows;
    for (const auto& [name, value] : sortedAttributePairs(m_entity->attributesJSON))
        attributeRows.append(keyValue(name, formatAttributeValue(value), false));
    m_attributes->setRows(attributeRows);
    m_provenance->setRows(provenanceRows(*m_entity));
    m_relations->setRows(relationRows(*service, colors, *m_entity, known));
    m_audit->setRows(auditRows(*service, m_entity->id));
    emit changed();
}

QList<MemoryRow> MemoryEntityDetail::provenanceRows(const MemoryEntity& e) const
{
    const QString by = QStringLiteral(" by ");
    QList<MemoryRow> rows{keyValue(QStringLiteral("created"), shortDateTimeText(e.createdAt) + by + e.createdByAgent, false),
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

QList<MemoryRow> MemoryEntityDetail::relationRows(MemoryService& service, const MemoryTypeColors* colors,
                                                  const MemoryEntity& entity,
                                                  const QHash<QString, const MemoryEntity*>& known) const
{
    QList<MemoryRow> rows;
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
                      end && colors ? colors->color(end->typeName) : QColor(), end != nullptr, shortMemoryId(other),
                      weight}});
    }
    return rows;
}

QList<MemoryRow> MemoryEntityDetail::auditRows(MemoryService& service, const QString& entityId)
{
    QList<MemoryRow> rows;
    for (const auto& txn : service.graphStore().transactionsAffectingEntity(entityId)) {
        rows.append({txn.id,
                     {txn.operation, abbreviatedDateTimeText(txn.timestamp), txn.agentId, shortMemoryId(txn.id),
                      txn.isAccepted()}});
    }
    return rows;
}

} // namespace velmo
