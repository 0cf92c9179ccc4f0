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
    , m_entities(new MemoryRowModel({QStringLiteral("typeName"), QStringLiteral("typeColor"), QStringLiteral("title"),
                                     QStringLiteral("shortId"), QStringLiteral("labelsText"), QStringLiteral("deleted")},
                                    this))
    , m_types(new MemoryRowModel({}, this))
    , m_detail(new MemoryEntityDetail(this))
{
    using VM = MemoryInspectorViewModel;
    for (auto signal : {&VM::entitySearchChanged, &VM::entityTypeFilterChanged, &VM::includeDeletedEntitiesChanged,
                        &VM::selectedEntityIdChanged, &VM::refreshTokenChanged})
        connect(viewModel, signal, this, &MemoryEntitiesTab::reload);
    connect(colors, &MemoryTypeColors::styleChanged, this, &MemoryEntitiesTab::reload);
}

void MemoryEntitiesTab::setService(MemoryService* service)
{
    m_service = service;
    reload();
}

void MemoryEntitiesTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    const QList<MemoryEntity> all = m_service ? m_service->fetchEntities(true) : QList<MemoryEntity>();
    const bool withDeleted = m_viewModel->includeDeletedEntities();
    const auto typeFilter = m_viewModel->entityTypeFilter();
    const QString search = m_viewModel->entitySearch().toLower();

    QSet<QString> typeNames;
    QString lastType;
    QList<MemoryRow> rows;
    QHash<QString, KnownRow> known;
    known.reserve(all.size());
    for (const auto& entity : all) {
        if (!withDeleted && !entity.isLive())
            continue;
        // Rows of one type often come in runs: hash a name only when it changes.
        if (entity.typeName != lastType) {
            lastType = entity.typeName;
            typeNames.insert(lastType);
        }
        if (!matchesEntityFilters(entity, typeFilter, search))
            continue;
        rows.append(rowOf(entity, known));
    }
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    QList<MemoryRow> typeRows;
    for (const auto& name : sortedTypes)
        typeRows.append({name, {}});

    m_rows = std::move(known);
    m_types->setRows(typeRows);
    m_entities->setRows(rows);
    showDetail(all);
}

const MemoryRow& MemoryEntitiesTab::rowOf(const MemoryEntity& entity, QHash<QString, KnownRow>& next) const
{
    const bool deleted = !entity.isLive();
    const auto known = m_rows.constFind(entity.id);
    if (known != m_rows.cend() && known->lastUpdateTxnId == entity.lastUpdateTxnId && known->deleted == deleted
        && known->colorsRevision == m_colors->revision())
        return next.insert(entity.id, *known)->row;
    MemoryRow row{entity.id,
                  {entity.typeName, m_colors->color(entity.typeName), entityDisplayTitle(entity),
                   shortMemoryId(entity.id), entity.labels.join(QStringLiteral(" · ")), deleted}};
    return next.insert(entity.id, {entity.lastUpdateTxnId, deleted, m_colors->revision(), std::move(row)})->row;
}

void MemoryEntitiesTab::showDetail(const QList<MemoryEntity>& all)
{
    QHash<QString, const MemoryEntity*> byId;
    byId.reserve(all.size());
    for (const auto& entity : all)
        byId.insert(entity.id, &entity);
    std::optional<MemoryEntity> shown;
    if (const auto selected = m_viewModel->selectedEntityId()) {
        const MemoryEntity* entity = byId.value(*selected, nullptr);
        if (entity && (entity->isLive() || m_viewModel->includeDeletedEntities()))
            shown = *entity;
    }
    m_detail->load(m_service, m_colors, shown, byId);
}

} // namespace velmo
