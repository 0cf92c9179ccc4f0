#pragma once
// The Relations tab's lists: one read per refresh or filter change, of the
// columns the list shows, and one batched read of the types of ends not seen
// before; the selected relation's detail is read by id.
#include "memory/store/MemoryRecords.h"
#include "memory/ui/MemoryLatestRead.h"
#include "memory/ui/MemoryListedRows.h"
#include "ui/controls/RecordRowModel.h"

#include <QColor>
#include "memory/ui/MemoryTabActivity.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace velmo {

class MemoryInspectorViewModel;
class MemoryService;
class MemoryTypeColors;
struct MemoryTypePalette;

// One relation in the detail pane.
class MemoryRelationDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a tab")
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString relationId READ relationId NOTIFY changed)
    Q_PROPERTY(QString typeName READ typeName NOTIFY changed)
    Q_PROPERTY(velmo::RecordRowModel* endpoints READ endpoints CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* attributes READ attributes CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* provenance READ provenance CONSTANT)

public:
    explicit MemoryRelationDetail(QObject* parent = nullptr);
    void load(const std::optional<MemoryRelation>& relation);

    bool found() const { return m_relation.has_value(); }
    QString relationId() const { return m_relation ? m_relation->id : QString(); }
    QString typeName() const { return m_relation ? m_relation->typeName : QString(); }
    RecordRowModel* endpoints() const { return m_endpoints; }
    RecordRowModel* attributes() const { return m_attributes; }
    RecordRowModel* provenance() const { return m_provenance; }

signals:
    void changed();

private:
    std::optional<MemoryRelation> m_relation;
    RecordRowModel* m_endpoints;
    RecordRowModel* m_attributes;
    RecordRowModel* m_provenance;
};

class MemoryRelationsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel")
    Q_PROPERTY(velmo::RecordRowModel* relations READ relations CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* types READ types CONSTANT)
    Q_PROPERTY(velmo::MemoryRelationDetail* detail READ detail CONSTANT)

public:
    MemoryRelationsTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent = nullptr);

    void setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader);
    // A read was asked for and its rows are not shown yet.
    bool busy() const { return m_read.busy(); }
    RecordRowModel* relations() const { return m_relations; }
    RecordRowModel* types() const { return m_types; }
    MemoryRelationDetail* detail() const { return m_detail; }
    void reload();
    // A hidden tab reads nothing until it is shown again.
    void setActive(bool active)
    {
        if (m_activity.setActive(active))
            reload();
    }

    // The lower-cased search text against type, source id and target id.
    static bool matchesRelationSearch(const QString& typeName, const QString& sourceId, const QString& targetId,
                                      const QString& loweredSearch);

private:
    // A row is rebuilt only when the relation's deletion or the colours
    // changed, or an end was unknown when it was built.
    struct KnownRow {
        bool deleted = false;
        int colorsRevision = 0;
        bool endsKnown = false;
    };
    using Listed = MemoryListedRows<KnownRow>;
    // What the filters and the selection ask for, and what earlier reads
    // learnt, copied for the worker.
    struct Query {
        bool withDeleted = false;
        std::optional<QString> typeFilter;
        QString loweredSearch;
        std::optional<QString> selectedId;
        QHash<QString, QString> endTypes;
        Listed::State listed;
    };
    struct Loaded {
        QList<RecordRow> types;
        Listed::State listed;
        QHash<QString, QString> endTypes;
        std::optional<MemoryRelation> selected;
    };
    // A listed relation whose row is not the last read's: built once the
    // types of its ends are known.
    struct Unbuilt {
        qsizetype place = 0; // in the list
        QString id, typeName, sourceId, targetId;
        std::optional<double> weight;
        bool deleted = false;
    };
    // The read, filter and row building, on the worker.
    static Loaded load(const MemoryService& service, const Query& query, const MemoryTypePalette& colors);
    // Type names of the relations' ends: an entity's type never changes and
    // entities are only soft-deleted, so each end is read once.
    static void learnEndTypes(const MemoryService& service, const QList<Unbuilt>& relations,
                              QHash<QString, QString>& endTypes);
    static RecordRow rowOf(const Unbuilt& relation, const QHash<QString, QString>& endTypes,
                           const MemoryTypePalette& colors);
    void publish(Loaded loaded);

    MemoryTabActivity m_activity;
    MemoryInspectorViewModel* m_viewModel;
    MemoryTypeColors* m_colors;
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryLatestRead m_read{this};
    RecordRowModel* m_relations;
    RecordRowModel* m_types;
    MemoryRelationDetail* m_detail;
    QHash<QString, QString> m_endTypes;
    Listed::State m_listed;
};

} // namespace velmo
