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
    return countedNoun(nodes().size(), QStringLiteral("node")) + QStringLiteral(" · ")
        + countedNoun(edges().size(), QStringLiteral("edge"));
}

QString KnowledgeGraphViewModel::emptyText() const
{
    if (!entitiesById().isEmpty())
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
    return isShown(filter(), entity, labelOf(entity));
}

bool KnowledgeGraphViewModel::isShown(const GraphFilter& filter, const MemoryEntity& entity, const QString& label)
{
    if (!filter.types.isEmpty() && !filter.types.contains(entity.typeName))
        return false;
    const QString query = filter.search.toLower();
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
        return publish(shape(readGraph(*service), filter()));
    m_latest.run(*m_reader, [filter = filter()](const MemoryService& store) { return shape(readGraph(store), filter); },
                 [this](GraphShape shaped) { publish(std::move(shaped)); });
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

KnowledgeGraphViewModel::GraphShape KnowledgeGraphViewModel::shape(const GraphRead& read, const GraphFilter& filter)
{
    GraphShape out;
    out.filter = filter;
    const QList<MemoryEntity>& entities = read.entities;
    out.entitiesById.reserve(entities.size());
    for (const auto& e : entities)
        out.entitiesById.insert(e.id, e);
    for (qsizetype i = 0; i < entities.size(); ++i) {
        const MemoryEntity& e = entities[i];
        const QString& label = read.labels[i];
        if (!isShown(filter, e, label))
            continue;
        out.rowById.insert(e.id, int(out.nodes.size()));
        out.degreeByEntity.insert(e.id, 0);
        out.nodes.append({e.id, e.typeName, label, e.labels});
    }
    for (const auto& r : read.relations) {
        const auto source = out.degreeByEntity.find(r.sourceId);
        const auto target = out.degreeByEntity.find(r.targetId);
        if (source == out.degreeByEntity.end() || target == out.degreeByEntity.end())
            continue;
        out.edges.append({r.id, r.sourceId, r.targetId, r.typeName, r.weight});
        ++*source;
        ++*target;
    }
    out.palette = read.palette;
    return out;
}

// A read shaped by a filter that has changed since is not shown: the newer
// filter's read replaces it.
void KnowledgeGraphViewModel::publish(GraphShape shaped)
{
    if (shaped.filter != filter())
        return reloadFromLast();
    std::swap(m_shape, shaped);
    emit graphChanged();
    // The graph shown before goes where it was read: freeing a large one
    // holds a thread as long as building it.
    if (m_reader)
        m_reader->read([old = std::make_shared<GraphShape>(std::move(shaped))](const MemoryService&) mutable {
            old.reset();
            return 0;
        });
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
