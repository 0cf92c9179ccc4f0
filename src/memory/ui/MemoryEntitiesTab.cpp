#include "memory/ui/MemoryEntitiesTab.h"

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
    m_rows.clear();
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
        [query, memo = m_rows, colors = m_colors->shared()](const MemoryService& service) {
            return load(service, query, memo, colors->current());
        },
        [this](Loaded loaded) { publish(std::move(loaded)); });
}

MemoryEntitiesTab::Loaded MemoryEntitiesTab::load(const MemoryService& service, const Query& query,
                                                  const QHash<QString, KnownRow>& memo, const MemoryTypePalette& colors)
{
    const QList<MemoryEntity> all = service.fetchEntities(true);
    Loaded loaded;
    QSet<QString> typeNames;
    QString lastType;
    loaded.known.reserve(all.size());
    for (const auto& entity : all) {
        if (!query.withDeleted && !entity.isLive())
            continue;
        // Rows of one type often come in runs: hash a name only when it changes.
        if (entity.typeName != lastType) {
            lastType = entity.typeName;
            typeNames.insert(lastType);
        }
        if (!matchesEntityFilters(entity, query.typeFilter, query.loweredSearch))
            continue;
        loaded.rows.append(rowOf(entity, memo, colors, loaded.known));
    }
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    for (const auto& name : sortedTypes)
        loaded.types.append({name, {}});
    loaded.detail = readDetail(service, query, all, colors);
    return loaded;
}

void MemoryEntitiesTab::publish(Loaded loaded)
{
    m_rows = std::move(loaded.known);
    m_types->setRows(std::move(loaded.types));
    m_entities->setRows(std::move(loaded.rows));
    m_detail->show(std::move(loaded.detail));
}

const RecordRow& MemoryEntitiesTab::rowOf(const MemoryEntity& entity, const QHash<QString, KnownRow>& memo,
                                          const MemoryTypePalette& colors, QHash<QString, KnownRow>& next)
{
    const bool deleted = !entity.isLive();
    const auto known = memo.constFind(entity.id);
    if (known != memo.cend() && known->lastUpdateTxnId == entity.lastUpdateTxnId && known->deleted == deleted
        && known->colorsRevision == colors.revision)
        return next.insert(entity.id, *known)->row;
    RecordRow row{entity.id,
                  {entity.typeName, colors.color(entity.typeName), entityDisplayTitle(entity),
                   shortMemoryId(entity.id), entity.labels.join(QStringLiteral(" · ")), deleted}};
    return next.insert(entity.id, {entity.lastUpdateTxnId, deleted, colors.revision, std::move(row)})->row;
}

MemoryEntityDetail::Content MemoryEntitiesTab::readDetail(const MemoryService& service, const Query& query,
                                                         const QList<MemoryEntity>& all, const MemoryTypePalette& colors)
{
    if (!query.selectedId)
        return {};
    QHash<QString, const MemoryEntity*> byId;
    byId.reserve(all.size());
    for (const auto& entity : all)
        byId.insert(entity.id, &entity);
    std::optional<MemoryEntity> shown;
    const MemoryEntity* entity = byId.value(*query.selectedId, nullptr);
    if (entity && (entity->isLive() || query.withDeleted))
        shown = *entity;
    return MemoryEntityDetail::read(service, colors, shown, byId);
}

} // namespace velmo
