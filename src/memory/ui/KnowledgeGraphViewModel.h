#pragma once
// The state behind the knowledge graph panel: the live entities and relations
// turned into shown nodes and edges (type filter and search applied), link
// counts, every live entity by id, palette slots per type, the selection, and
// one debounced reload per burst of memory writes. The store is read on the
// given reader's worker, or in place without one; what the read shows is
// shaped where it was read, so a large graph reaches the GUI thread as one
// swap. Main thread only.
#include "memory/store/MemoryRecords.h"
#include "memory/ui/MemoryLatestRead.h"
#include "memory/ui/MemoryRefreshTimer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace velmo {

class MemoryService;

struct GraphNode {
    QString id;
    QString typeName;
    QString label;
    QStringList labels;
    bool operator==(const GraphNode&) const = default;
};

struct GraphEdge {
    QString id;
    QString sourceId;
    QString targetId;
    QString typeName;
    std::optional<double> weight;
    bool operator==(const GraphEdge&) const = default;
};

class KnowledgeGraphViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeIdText WRITE setSelectedNodeIdText NOTIFY selectedNodeIdChanged)
    Q_PROPERTY(QStringList selectedTypeFilters READ selectedTypeFilterList NOTIFY selectedTypeFiltersChanged)
    Q_PROPERTY(QString countsText READ countsText NOTIFY graphChanged)
    // What the graph area says while the memory holds nothing to draw; empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY graphChanged)

public:
    static constexpr int paletteSize = 12;
    static constexpr int reloadDelayMs = 200;
    static const QStringList& labelAttributeKeys();

    // The timer is the debounce clock; tests pass a manual one.
    explicit KnowledgeGraphViewModel(MemoryRefreshTimer* timer = nullptr, QObject* parent = nullptr);

    const QList<GraphNode>& nodes() const { return m_shape.nodes; }
    const QList<GraphEdge>& edges() const { return m_shape.edges; }
    const QHash<QString, MemoryEntity>& entitiesById() const { return m_shape.entitiesById; }
    const QHash<QString, int>& degreeByEntity() const { return m_shape.degreeByEntity; }
    // Each shown node's row in nodes().
    const QHash<QString, int>& rowById() const { return m_shape.rowById; }
    const QHash<QString, int>& paletteIndexByType() const { return m_shape.palette; }
    const QSet<QString>& selectedTypeFilters() const { return m_selectedTypeFilters; }
    QStringList selectedTypeFilterList() const;
    const std::optional<QString>& selectedNodeId() const { return m_selectedNodeId; }
    void setSelectedNodeId(const std::optional<QString>& id);
    QString selectedNodeIdText() const { return m_selectedNodeId.value_or(QString()); }
    void setSelectedNodeIdText(const QString& id);
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool hasPendingReload() const { return m_timer->isPending(); }
    int reloadCount() const { return m_reloadCount; }
    QString countsText() const;
    QString emptyText() const;

    // Where the store is read from now on; none reads in place.
    void setReader(std::shared_ptr<MemoryStoreReader> reader);
    // A read on the worker has not been published yet.
    bool isReading() const { return m_latest.busy(); }
    void reload(MemoryService* service);
    void scheduleReload(MemoryService* service);
    Q_INVOKABLE void toggleTypeFilter(const QString& typeName);
    Q_INVOKABLE void clearFilters();

    static QString labelOf(const MemoryEntity& entity);
    bool isShown(const MemoryEntity& entity) const;

signals:
    void graphChanged();
    void searchChanged();
    void selectedNodeIdChanged();
    void selectedTypeFiltersChanged();

private:
    // What one reload reads of the store, with each entity's label made
    // where it was read (decoding every entity's attributes is the costly part).
    struct GraphRead {
        QList<MemoryEntity> entities;
        QStringList labels; // of entities, in their order
        QList<MemoryRelation> relations;
        QHash<QString, int> palette;
    };
    // Which entities are shown: the type filter and the search of one reload.
    struct GraphFilter {
        QSet<QString> types;
        QString search;
        bool operator==(const GraphFilter&) const = default;
    };
    // What one read shows, with the filter it was shaped by.
    struct GraphShape {
        QHash<QString, MemoryEntity> entitiesById;
        QList<GraphNode> nodes;
        QList<GraphEdge> edges;
        QHash<QString, int> degreeByEntity;
        QHash<QString, int> rowById;
        QHash<QString, int> palette;
        GraphFilter filter;
    };
    GraphFilter filter() const { return {m_selectedTypeFilters, m_search}; }
    static bool isShown(const GraphFilter& filter, const MemoryEntity& entity, const QString& label);
    static GraphRead readGraph(const MemoryService& service);
    static GraphShape shape(const GraphRead& read, const GraphFilter& filter);
    void publish(GraphShape shape);
    void reloadFromLast();

    MemoryRefreshTimer* m_timer;
    MemoryService* m_lastService = nullptr;
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryLatestRead m_latest{this};
    GraphShape m_shape;
    QSet<QString> m_selectedTypeFilters;
    QString m_search;
    std::optional<QString> m_selectedNodeId;
    int m_reloadCount = 0;
};

} // namespace velmo
