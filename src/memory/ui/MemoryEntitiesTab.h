#pragma once
// The Entities tab's lists: one store read per refresh or filter change feeds
// the type menu, the filtered list, the detail lookup and the other ends of
// the detail's relations. Deleted entities are read once and left out in
// memory while the Deleted switch is off.
#include "memory/store/MemoryRecords.h"
#include "memory/ui/MemoryEntityDetail.h"
#include "memory/ui/MemoryLatestRead.h"
#include "ui/controls/RecordRowModel.h"

#include "memory/ui/MemoryTabActivity.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class MemoryInspectorViewModel;
class MemoryService;
class MemoryTypeColors;

class MemoryEntitiesTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel")
    Q_PROPERTY(velmo::RecordRowModel* entities READ entities CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* types READ types CONSTANT)
    Q_PROPERTY(velmo::MemoryEntityDetail* detail READ detail CONSTANT)

public:
    MemoryEntitiesTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent = nullptr);

    void setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader);
    // A read was asked for and its rows are not shown yet.
    bool busy() const { return m_read.busy(); }
    RecordRowModel* entities() const { return m_entities; }
    RecordRowModel* types() const { return m_types; }
    MemoryEntityDetail* detail() const { return m_detail; }

    void reload();
    // A hidden tab reads nothing until it is shown again.
    void setActive(bool active)
    {
        if (m_activity.setActive(active))
            reload();
    }

private:
    // A row is a pure function of the stored record and the colours: it is
    // built again only when the entity was written or the colours changed
    // since the last read. Entities no longer read drop out: `next` replaces
    // the memo after each read.
    struct KnownRow {
        QString lastUpdateTxnId;
        bool deleted = false;
        int colorsRevision = 0;
        RecordRow row;
    };
    // What the filters and the selection ask for, copied for the worker.
    struct Query {
        bool withDeleted = false;
        std::optional<QString> typeFilter;
        QString loweredSearch;
        std::optional<QString> selectedId;
    };
    struct Loaded {
        QList<RecordRow> types, rows;
        QHash<QString, KnownRow> known;
        MemoryEntityDetail::Content detail;
    };
    // The read, filter and row building, on the worker.
    static Loaded load(const MemoryService& service, const Query& query, const QHash<QString, KnownRow>& memo,
                       const MemoryTypePalette& colors);
    static const RecordRow& rowOf(const MemoryEntity& entity, const QHash<QString, KnownRow>& memo,
                                  const MemoryTypePalette& colors, QHash<QString, KnownRow>& next);
    static MemoryEntityDetail::Content readDetail(const MemoryService& service, const Query& query,
                                                  const QList<MemoryEntity>& all, const MemoryTypePalette& colors);
    void publish(Loaded loaded);

    MemoryTabActivity m_activity;
    MemoryInspectorViewModel* m_viewModel;
    MemoryTypeColors* m_colors;
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryLatestRead m_read{this};
    RecordRowModel* m_entities;
    RecordRowModel* m_types;
    MemoryEntityDetail* m_detail;
    QHash<QString, KnownRow> m_rows;
};

} // namespace velmo
