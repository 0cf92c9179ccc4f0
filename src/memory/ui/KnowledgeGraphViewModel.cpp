#include "KnowledgeGraphViewModel.h"

#include "core/Plural.h"
#include "memory/store/MemoryService.h"

#include <algorithm>

namespace velmo {

const QStringList& KnowledgeGraphViewModel::labelAttributeKeys()
{
    static const QStringList keys{"name", "title", "label", "agent_id", "handle", "slug", "id"};
    return keys;
}

KnowledgeGraphViewModel::KnowledgeGraphViewModel(MemoryRefreshTimer* timer, QObject* parent)
    : QObject(parent)
    , m_timer(timer ? timer : new SteadyRefreshTimer)
{
    m_timer->setParent(this);
    // The timer belongs to this object, so a reload never outlives the model.
    connect(m_timer, &MemoryRefreshTimer::fired, this, &KnowledgeGraphViewModel::reloadFromLast);
}

QStringList KnowledgeGraphViewModel::selectedTypeFilterList() const
{
    QStringList list(m_selectedTypeFilters.cbegin(), m_selectedTypeFilters.cend());
    list.sort();
    return list;
}

void KnowledgeGraphViewModel::setSelectedNodeId(const std::optional<QString>& id)
{
    if (m_selectedNodeId == id)
        return;
    m_selectedNodeId = id;
    emit selectedNodeIdChanged();
}

void KnowledgeGraphViewModel::setSelectedNodeIdText(const QString& id)
{
    setSelectedNodeId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void KnowledgeGraphViewModel::setSearch(const QString& search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
}

QString KnowledgeGraphViewModel::countsText() const
{
    return countedNoun(m_nodes.size(), QStringLiteral("node")) + QStringLiteral(" · ")
        + countedNoun(m_edges.size(), QStringLiteral("edge"));
}

QString KnowledgeGraphViewModel::emptyText() const
{
    if (!m_entitiesById.isEmpty())
        return {};
    return QStringLiteral("No memories yet. Nodes appear here as the agents save what they learn with their memory tools.");
}

QString KnowledgeGraphViewModel::labelOf(const MemoryEntity& entity)
{
    const auto attributes = entity.decodedAttributes();
    if (!attributes.ok())
        return entity.typeName;
    for (const QString& key : labelAttributeKeys()) {
        const auto it = attributes.value().constFind(key);
        if (it != attributes.value().cend() && it->kind() == AnyCodable::Kind::string && !it->toString().isEmpty())
            return it->toString();
    }
    return entity.id.left(8) + QChar(0x2026);
}

bool KnowledgeGraphViewModel::isShown(const MemoryEntity& entity) const
{
    return isShown(entity, labelOf(entity));
}

bool KnowledgeGraphViewModel::isShown(const MemoryEntity& entity, const QString& label) const
{
    if (!m_selectedTypeFilters.isEmpty() && !m_selectedTypeFilters.contains(entity.typeName))
        return false;
    const QString query = m_search.toLower();
    if (query.isEmpty())
        return true;
    const QString text = entity.id + ' ' + entity.typeName + ' ' + entity.labels.join(' ') + ' ' + label;
    return text.toLower().contains(query);
}

void KnowledgeGraphViewModel::setReader(std::shared_ptr<MemoryStoreReader> reader)
{
    m_latest.forget();
    m_reader = std::move(reader);
}

void KnowledgeGraphViewModel::reload(MemoryService* service)
{
    m_lastService = service;
    if (!service)
        return;
    ++m_reloadCount;
    if (!m_reader)
        return publish(readGraph(*service));
    m_latest.run(*m_reader, [](const MemoryService& store) { return readGraph(store); },
                 [this](const GraphRead& read) { publish(read); });
}

KnowledgeGraphViewModel::GraphRead KnowledgeGraphViewModel::readGraph(const MemoryService& service)
{
    GraphRead read{MemoryService::liveEntities(service.fetchEntities(false)), {},
                   MemoryService::liveRelations(service.fetchRelations(false)), service.paletteAssignments(paletteSize)};
    read.labels.reserve(read.entities.size());
    for (const auto& e : std::as_const(read.entities))
        read.labels.append(labelOf(e));
    return read;
}

// The filters and search are applied here, as they are when the read is published.
void KnowledgeGraphViewModel::publish(const GraphRead& read)
{
    const QList<MemoryEntity>& entities = read.entities;
    const QList<MemoryRelation>& relations = read.relations;
    m_entitiesById.clear();
    for (const auto& e : entities)
        m_entitiesById.insert(e.id, e);
    QSet<QString> shown;
    m_nodes.clear();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const MemoryEntity& e = entities[i];
        const QString& label = read.labels[i];
        if (!isShown(e, label))
            continue;
        shown.insert(e.id);
        m_nodes.append({e.id, e.typeName, label, e.labels});
    }
    m_edges.clear();
    for (const auto& r : relations)
        if (shown.contains(r.sourceId) && shown.contains(r.targetId))
            m_edges.append({r.id, r.sourceId, r.targetId, r.typeName, r.weight});
    m_degreeByEntity.clear();
    for (const auto& id : std::as_const(shown))
        m_degreeByEntity.insert(id, 0);
    for (const auto& edge : std::as_const(m_edges)) {
        ++m_degreeByEntity[edge.sourceId];
        ++m_degreeByEntity[edge.targetId];
    }
    m_paletteIndexByType = read.palette;
    emit graphChanged();
}

void KnowledgeGraphViewModel::scheduleReload(MemoryService* service)
{
    m_lastService = service;
    m_timer->restart(reloadDelayMs);
}

void KnowledgeGraphViewModel::reloadFromLast()
{
    if (m_lastService)
        reload(m_lastService);
}

void KnowledgeGraphViewModel::toggleTypeFilter(const QString& typeName)
{
    if (!m_selectedTypeFilters.remove(typeName))
        m_selectedTypeFilters.insert(typeName);
    emit selectedTypeFiltersChanged();
    reloadFromLast();
}

void KnowledgeGraphViewModel::clearFilters()
{
    m_selectedTypeFilters.clear();
    emit selectedTypeFiltersChanged();
    reloadFromLast();
}

} // namespace velmo
