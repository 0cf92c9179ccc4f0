#include "memory/ui/MemoryEntitiesTab.h"

#include "memory/store/MemoryEntityListing.h"
#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryTypeColors.h"

#include <QSet>
#include <algorithm>

namespace velmo {

MemoryEntitiesTab::MemoryEntitiesTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_colors(colors)
    , m_entities(new RecordRowModel({QStringLiteral("typeName"), QStringLiteral("typeColor"), QStringLiteral("title"),
                                     QStringLiteral("shortId"), QStringLiteral("labelsText"), QStringLiteral("deleted")},
                                    this))
    , m_types(new RecordRowModel({}, this))
    , m_detail(new MemoryEntityDetail(this))
{
    using VM = MemoryInspectorViewModel;
    for (auto signal : {&VM::entitySearchChanged, &VM::entityTypeFilterChanged, &VM::includeDeletedEntitiesChanged,
                        &VM::selectedEntityIdChanged, &VM::refreshTokenChanged})
        connect(viewModel, signal, this, &MemoryEntitiesTab::reload);
    connect(colors, &MemoryTypeColors::styleChanged, this, &MemoryEntitiesTab::reload);
}

void MemoryEntitiesTab::setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader)
{
    m_reader = service ? std::move(reader) : nullptr;
    m_read.forget();
    m_listed = {};
    reload();
}

void MemoryEntitiesTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    if (!m_reader) {
        m_read.forget();
        publish({});
        return;
    }
    const Query query{m_viewModel->includeDeletedEntities(), m_viewModel->entityTypeFilter(),
                      m_viewModel->entitySearch().toLower(), m_viewModel->selectedEntityId()};
    m_read.run(
        *m_reader,
        [query, last = m_listed, colors = m_colors->shared()](const MemoryService& service) {
            return load(service, query, last, colors->current());
        },
        [this](Loaded loaded) { publish(std::move(loaded)); });
}

MemoryEntitiesTab::Loaded MemoryEntitiesTab::load(const MemoryService& service, const Query& query,
                                                  const Listed::State& last, const MemoryTypePalette& colors)
{
    Loaded loaded;
    Listed listed(last);
    QSet<QString> typeNames;
    QString lastType;
    service.graphStore().visitEntityListings(query.withDeleted, [&](const MemoryEntityListing& entity) {
        const QString typeName = entity.typeName(lastType);
        // Rows of one type often come in runs: hash a name only when it changes.
        if (typeName != lastType) {
            lastType = typeName;
            typeNames.insert(lastType);
        }
        if (query.typeFilter && typeName != *query.typeFilter)
            return;
        if (!query.loweredSearch.isEmpty()
            && !matchesEntitySearch(entity.id(), typeName, entity.labels(), query.loweredSearch))
            return;
        const bool deleted = !entity.isLive();
        const bool unchanged = listed.relist(entity.rawId(), [&](const KnownRow& known) {
            return entity.hasLastUpdateTxnId(known.lastUpdateTxnId) && known.deleted == deleted
                && known.colorsRevision == colors.revision;
        });
        if (!unchanged) {
            listed.list(entity.rawIdBytes(), {entity.lastUpdateTxnId(), deleted, colors.revision},
                        rowOf(entity, typeName, deleted, colors));
        }
    });
    loaded.listed = listed.result();
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    for (const auto& name : sortedTypes)
        loaded.types.append({name, {}});
    loaded.detail = readDetail(service, query, colors);
    return loaded;
}

void MemoryEntitiesTab::publish(Loaded loaded)
{
    m_listed = std::move(loaded.listed);
    m_types->setRows(std::move(loaded.types));
    m_entities->setRows(m_listed.rows);
    m_detail->show(std::move(loaded.detail));
}

RecordRow MemoryEntitiesTab::rowOf(const MemoryEntityListing& entity, const QString& typeName, bool deleted,
                                   const MemoryTypePalette& colors)
{
    const QString id = entity.id();
    return {id,
            {typeName, colors.color(typeName), entityDisplayTitle(id, typeName, entity.attributesJSON()),
             shortMemoryId(id), entity.labels().join(QStringLiteral(" · ")), deleted}};
}

MemoryEntityDetail::Content MemoryEntitiesTab::readDetail(const MemoryService& service, const Query& query,
                                                         const MemoryTypePalette& colors)
{
    if (!query.selectedId)
        return {};
    return MemoryEntityDetail::read(service, colors, *query.selectedId, query.withDeleted);
}

} // namespace velmo
