#include "memory/store/PaletteAssignment.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace velmo {
namespace {

using Adjacency = QHash<QString, QHash<QString, int>>; // type → neighbour type → link count

Adjacency typeAdjacency(const QList<PaletteEntity>& entities, const QList<PaletteRelation>& relations)
{
    QHash<QString, QString> typeOfEntity;
    typeOfEntity.reserve(entities.size());
    for (const auto& entity : entities)
        typeOfEntity.insert(entity.id, entity.typeName);

    Adjacency adjacency;
    for (const auto& relation : relations) {
        const auto source = typeOfEntity.constFind(relation.sourceId);
        const auto target = typeOfEntity.constFind(relation.targetId);
        if (source == typeOfEntity.cend() || target == typeOfEntity.cend() || *source == *target)
            continue;
        adjacency[*source][*target] += 1;
        adjacency[*target][*source] += 1;
    }
    return adjacency;
}

int degreeOf(const Adjacency& adjacency, const QString& type)
{
    int degree = 0;
    const auto found = adjacency.constFind(type);
    if (found != adjacency.cend())
        for (int count : *found)
            degree += count;
    return degree;
}

// Types by degree, highest first; equal degrees by name in code-point order.
QStringList orderedTypes(const QList<PaletteEntity>& entities, const Adjacency& adjacency)
{
    QSet<QString> distinct;
    for (const auto& entity : entities)
        distinct.insert(entity.typeName);
    QList<std::pair<int, QString>> ranked;
    ranked.reserve(distinct.size());
    for (const auto& type : distinct)
        ranked.append({degreeOf(adjacency, type), type});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
    QStringList order;
    for (const auto& entry : ranked)
        order.append(entry.second);
    return order;
}

int cyclicDistance(int a, int b, int slotCount)
{
    const int d = std::abs(a - b);
    return std::min(d, slotCount - d);
}

// The best slot among the assigned neighbours, or -1 when none is assigned yet.
int bestSlot(const QHash<QString, int>& neighbours, const QHash<QString, int>& assigned, int slotCount)
{
    QList<std::pair<int, int>> placed; // (slot, link count)
    for (auto it = neighbours.cbegin(); it != neighbours.cend(); ++it) {
        const auto slot = assigned.constFind(it.key());
        if (slot != assigned.cend())
            placed.append({*slot, it.value()});
    }
    if (placed.isEmpty())
        return -1;
    int best = 0;
    double bestScore = -1.0;
    for (int s = 0; s < slotCount; ++s) {
        double score = slotCount;
        for (const auto& [slot, count] : placed)
            score = std::min(score, double(count + 1) * cyclicDistance(s, slot, slotCount));
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

} // namespace

quint64 djb2Hash(const QString& text)
{
    quint64 hash = 5381;
    for (const char byte : text.toUtf8())
        hash = hash * 33 + quint64(quint8(byte));
    return hash;
}

int fallbackPaletteSlot(const QString& typeName, int slotCount)
{
    return int(djb2Hash(typeName) % quint64(slotCount));
}

QHash<QString, int> assignPaletteSlots(const QList<PaletteEntity>& liveEntities,
                                       const QList<PaletteRelation>& liveRelations, int slotCount)
{
    QHash<QString, int> result;
    if (slotCount < 1)
        return result;
    const Adjacency adjacency = typeAdjacency(liveEntities, liveRelations);
    for (const QString& type : orderedTypes(liveEntities, adjacency)) {
        const auto neighbours = adjacency.constFind(type);
        const int slot = neighbours == adjacency.cend() ? -1 : bestSlot(*neighbours, result, slotCount);
        result.insert(type, slot < 0 ? fallbackPaletteSlot(type, slotCount) : slot);
    }
    return result;
}

} // namespace velmo
