// Graph reads, the audit read and the reads behind the memory views.
#include "memory/store/MemoryService.h"
#include "memory/store/PaletteAssignment.h"

#include <QSet>

#include <algorithm>

namespace velmo {

std::optional<MemoryEntity> MemoryService::getEntity(const QString& id) const
{
    return m_store.entity(id);
}

QList<MemoryEntity> MemoryService::queryGraph(const std::optional<QString>& typeName,
                                              const std::optional<QStringList>& labels, std::optional<int> limit,
                                              bool includeDeleted) const
{
    if (limit && *limit <= 0)
        return {};
    const bool filterLabels = labels && !labels->isEmpty();
    // Type and deletion filter in the store; labels in memory, so the limit
    // then applies to what is left.
    QList<MemoryEntity> entities =
        m_store.entities({typeName, includeDeleted, filterLabels ? std::nullopt : limit});
    if (!filterLabels)
        return entities;
    const QSet<QString> wanted(labels->cbegin(), labels->cend());
    QList<MemoryEntity> kept;
    for (auto& entity : entities) {
        const QSet<QString> held(entity.labels.cbegin(), entity.labels.cend());
        if (!held.contains(wanted))
            continue;
        kept.append(std::move(entity));
        if (limit && kept.size() >= *limit)
            break;
    }
    return kept;
}

QList<MemoryRelation> MemoryService::getRelations(const QString& entityId, RelationDirection direction,
                                                  bool includeDeleted) const
{
    QList<MemoryRelation> result;
    if (direction != RelationDirection::incoming) {
        const auto outgoing = m_store.relationsFrom(entityId);
        result += includeDeleted ? outgoing : liveRelations(outgoing);
    }
    if (direction != RelationDirection::outgoing) {
        const auto incoming = m_store.relationsTo(entityId);
        result += includeDeleted ? incoming : liveRelations(incoming);
    }
    return result;
}

QList<MemoryWriteTransaction> MemoryService::transactionsAffecting(const QList<MemoryWriteTransaction>& transactions,
                                                                   const QString& entityId)
{
    QList<MemoryWriteTransaction> kept;
    for (const auto& txn : transactions)
        if (txn.affectedEntityIds.contains(entityId, Qt::CaseSensitive))
            kept.append(txn);
    return kept;
}

QList<MemoryWriteTransaction> MemoryService::auditEntity(const QString& entityId) const
{
    // The store keeps the affected entity ids as a lookup table, so only the
    // entity's own transactions are read; the trail is the same list a filter
    // over the whole log would give.
    return m_store.transactionsAffectingEntity(entityId);
}

QList<MemoryEntity> MemoryService::fetchEntities(bool includeDeleted) const
{
    return m_store.entities({std::nullopt, includeDeleted, std::nullopt});
}

QList<MemoryRelation> MemoryService::fetchRelations(bool includeDeleted) const
{
    return m_store.relations(includeDeleted);
}

QList<MemoryEntity> MemoryService::liveEntities(const QList<MemoryEntity>& entities)
{
    QList<MemoryEntity> live;
    std::copy_if(entities.cbegin(), entities.cend(), std::back_inserter(live),
                 [](const MemoryEntity& e) { return e.isLive(); });
    return live;
}

QList<MemoryRelation> MemoryService::liveRelations(const QList<MemoryRelation>& relations)
{
    QList<MemoryRelation> live;
    std::copy_if(relations.cbegin(), relations.cend(), std::back_inserter(live),
                 [](const MemoryRelation& r) { return r.isLive(); });
    return live;
}

QHash<QString, int> MemoryService::paletteAssignments(int slotCount) const
{
    if (slotCount < 1)
        return {};
    // Only ids, types and ends are read: the rest of each row plays no part.
    QList<PaletteEntity> entities;
    for (const auto& [id, typeName] : m_store.liveEntityTypes())
        entities.append({id, typeName});
    QList<PaletteRelation> relations;
    for (const auto& [sourceId, targetId] : m_store.liveRelationEnds())
        relations.append({sourceId, targetId});
    return assignPaletteSlots(entities, relations, slotCount);
}

QList<MemoryWriteTransaction> MemoryService::fetchTransactions(std::optional<int> limit) const
{
    if (limit && *limit <= 0)
        return {};
    return m_store.transactions(limit);
}

qint64 MemoryService::transactionCount() const
{
    return m_store.transactionCount();
}

std::optional<MemoryRelation> MemoryService::relationById(const QString& id) const
{
    return m_store.relation(id);
}

std::optional<MemoryWriteTransaction> MemoryService::transactionById(const QString& id) const
{
    return m_store.transaction(id);
}

QHash<QString, int> MemoryService::entityTypeCounts() const
{
    return m_store.liveEntityTypeCounts();
}

QHash<QString, int> MemoryService::relationTypeCounts() const
{
    return m_store.liveRelationTypeCounts();
}

} // namespace velmo
