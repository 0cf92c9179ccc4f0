#pragma once
// The Entities tab's lists: one store read per refresh or filter change, of
// the columns the list shows, feeds the type menu and the filtered list; the
// selected entity's detail is read by id. Deleted entities are read only
// while the Deleted switch is on.
#include "memory/store/MemoryRecords.h"
#include "memory/ui/MemoryEntityDetail.h"
#include "memory/ui/MemoryLatestRead.h"
#include "memory/ui/MemoryListedRows.h"
#include "ui/controls/RecordRowModel.h"

#include "memory/ui/MemoryTabActivity.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class MemoryEntityListing;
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
    // since the last read.
    struct KnownRow {
        QByteArray lastUpdateTxnId;
        bool deleted = false;
        int colorsRevision = 0;
    };
    using Listed = MemoryListedRows<KnownRow>;
    // What the filters and the selection ask for, copied for the worker.
    struct Query {
        bool withDeleted = false;
        std::optional<QString> typeFilter;
        QString loweredSearch;
        std::optional<QString> selectedId;
    };
    struct Loaded {
        QList<RecordRow> types;
        Listed::State listed;
        MemoryEntityDetail::Content detail;
    };
    // The read, filter and row building, on the worker.
    static Loaded load(const MemoryService& service, const Query& query, const Listed::State& last,
                       const MemoryTypePalette& colors);
    static RecordRow rowOf(const MemoryEntityListing& entity, const QString& typeName, bool deleted,
                           const MemoryTypePalette& colors);
    static MemoryEntityDetail::Content readDetail(const MemoryService& service, const Query& query,
                                                  const MemoryTypePalette& colors);
    void publish(Loaded loaded);

    MemoryTabActivity m_activity;
    MemoryInspectorViewModel* m_viewModel;
    MemoryTypeColors* m_colors;
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryLatestRead m_read{this};
    RecordRowModel* m_entities;
    RecordRowModel* m_types;
    MemoryEntityDetail* m_detail;
    Listed::State m_listed;
};

} // namespace velmo
