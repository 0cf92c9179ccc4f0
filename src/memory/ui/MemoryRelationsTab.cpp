#include "memory/ui/MemoryRelationsTab.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryTypeColors.h"
#include "memory/ui/MemoryValueText.h"

#include <QSet>
#include <algorithm>

namespace velmo {
namespace {

constexpr qsizetype kEndsReadById = 200;

const QStringList kKeyValueRoles{QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")};

RecordRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

} // namespace

MemoryRelationDetail::MemoryRelationDetail(QObject* parent)
    : QObject(parent)
    , m_endpoints(new RecordRowModel(kKeyValueRoles, this))
    , m_attributes(new RecordRowModel(kKeyValueRoles, this))
    , m_provenance(new RecordRowModel(kKeyValueRoles, this))
{
}

void MemoryRelationDetail::load(const std::optional<MemoryRelation>& relation)
{
    m_relation = relation;
    QList<RecordRow> endpoints, attributes, provenance;
    if (relation) {
        const auto& r = *relation;
        endpoints = {keyValue(QStringLiteral("source"), r.sourceId, true),
                     keyValue(QStringLiteral("target"), r.targetId, true)};
        if (r.weight)
            endpoints.append(keyValue(QStringLiteral("weight"), shortestDoubleText(*r.weight), false));
        for (const auto& [name, value] : sortedAttributePairs(r.attributesJSON))
            attributes.append(keyValue(name, formatAttributeValue(value), false));
        provenance = {keyValue(QStringLiteral("created"), shortDateTimeText(r.createdAt) + QStringLiteral(" by ") + r.createdByAgent, false),
                      keyValue(QStringLiteral("creation txn"), r.creationTxnId, true)};
        if (r.deletedAt) {
            provenance.append(keyValue(QStringLiteral("deleted"), shortDateTimeText(*r.deletedAt) + QStringLiteral(" by ")
                                           + r.deletedByAgent.value_or(QStringLiteral("?")), false));
            if (r.deletionTxnId)
                provenance.append(keyValue(QStringLiteral("deletion txn"), *r.deletionTxnId, true));
        }
    }
    m_endpoints->setRows(endpoints);
    m_attributes->setRows(attributes);
    m_provenance->setRows(provenance);
    emit changed();
}

MemoryRelationsTab::MemoryRelationsTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_colors(colors)
    , m_relations(new RecordRowModel({QStringLiteral("typeName"), QStringLiteral("deleted"), QStringLiteral("weightText"),
                                      QStringLiteral("sourceType"), QStringLiteral("sourceColor"), QStringLiteral("sourceFound"),
                                      QStringLiteral("targetType"), QStringLiteral("targetColor"), QStringLiteral("targetFound")},
                                     this))
    , m_types(new RecordRowModel({}, this))
    , m_detail(new MemoryRelationDetail(this))
{
    using VM = MemoryInspectorViewModel;
    for (auto signal : {&VM::relationSearchChanged, &VM::relationTypeFilterChanged, &VM::includeDeletedRelationsChanged,
                        &VM::selectedRelationIdChanged, &VM::refreshTokenChanged})
        connect(viewModel, signal, this, &MemoryRelationsTab::reload);
    connect(colors, &MemoryTypeColors::styleChanged, this, &MemoryRelationsTab::reload);
}

void MemoryRelationsTab::setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader)
{
    m_reader = service ? std::move(reader) : nullptr;
    m_read.forget();
    m_endTypes.clear();
    m_rows.clear();
    reload();
}

bool MemoryRelationsTab::matchesRelationFilters(const MemoryRelation& relation, const std::optional<QString>& typeFilter,
                                                const QString& loweredSearch)
{
    if (typeFilter && relation.typeName != *typeFilter)
        return false;
    if (loweredSearch.isEmpty())
        return true;
    const QString text = relation.typeName + QLatin1Char(' ') + relation.sourceId + QLatin1Char(' ') + relation.targetId;
    return text.toLower().contains(loweredSearch);
}

void MemoryRelationsTab::learnEndTypes(const MemoryService& service, const QList<const MemoryRelation*>& relations,
                                       const QHash<QString, KnownRow>& memo, QHash<QString, QString>& endTypes)
{
    QSet<QString> missing;
    for (const MemoryRelation* r : relations) {
        if (memo.contains(r->id))
            continue; // its row was built with both ends known
        for (const QString* end : {&r->sourceId, &r->targetId}) {
            if (!endTypes.contains(*end))
                missing.insert(*end);
        }
    }
    if (missing.isEmpty())
        return;
    const QStringList unknown(missing.cbegin(), missing.cend());
    // A few ends are read by id; many are cheaper as one read of every entity.
    const auto ends = unknown.size() <= kEndsReadById ? service.graphStore().entitiesByIds(unknown)
                                                      : service.fetchEntities(true);
    for (const auto& entity : ends)
        endTypes.insert(entity.id, entity.typeName);
}

RecordRow MemoryRelationsTab::rowOf(const MemoryRelation& r, const Query& query, const Loaded& loaded,
                                    const MemoryTypePalette& colors, QHash<QString, KnownRow>& next)
{
    const bool deleted = !r.isLive();
    const auto known = query.memo.constFind(r.id);
    if (known != query.memo.cend() && known->deleted == deleted && known->colorsRevision == colors.revision)
        return next.insert(r.id, *known)->row;
    const auto& endTypes = loaded.endTypes;
    const auto source = endTypes.constFind(r.sourceId);
    const auto target = endTypes.constFind(r.targetId);
    const bool hasSource = source != endTypes.cend(), hasTarget = target != endTypes.cend();
    RecordRow row{r.id,
                  {r.typeName, deleted, r.weight ? QString::asprintf("w=%.2f", *r.weight) : QString(),
                   hasSource ? *source : QString(), hasSource ? colors.color(*source) : QColor(), hasSource,
                   hasTarget ? *target : QString(), hasTarget ? colors.color(*target) : QColor(), hasTarget}};
    if (!hasSource || !hasTarget)
        return row; // an end that no entity has yet: looked up again next time
    return next.insert(r.id, {deleted, colors.revision, std::move(row)})->row;
}

void MemoryRelationsTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    if (!m_reader) {
        m_read.forget();
        publish({});
        return;
    }
    Query query{m_viewModel->includeDeletedRelations(), m_viewModel->relationTypeFilter(),
                m_viewModel->relationSearch().toLower(), m_viewModel->selectedRelationId(), m_endTypes, m_rows};
    m_read.run(
        *m_reader,
        [query = std::move(query), colors = m_colors->shared()](const MemoryService& service) {
            return load(service, query, colors->current());
        },
        [this](Loaded loaded) { publish(std::move(loaded)); });
}

MemoryRelationsTab::Loaded MemoryRelationsTab::load(const MemoryService& service, const Query& query,
                                                    const MemoryTypePalette& colors)
{
    const auto all = service.fetchRelations(query.withDeleted);
    Loaded loaded;
    QList<const MemoryRelation*> listed;
    QSet<QString> typeNames;
    QString lastType;
    for (const auto& relation : all) {
        // Rows of one type often come in runs: hash a name only when it changes.
        if (relation.typeName != lastType) {
            lastType = relation.typeName;
            typeNames.insert(lastType);
        }
        if (!matchesRelationFilters(relation, query.typeFilter, query.loweredSearch))
            continue;
        listed.append(&relation);
    }
    loaded.endTypes = query.endTypes;
    learnEndTypes(service, listed, query.memo, loaded.endTypes);
    loaded.rows.reserve(listed.size());
    loaded.known.reserve(listed.size());
    for (const MemoryRelation* r : listed)
        loaded.rows.append(rowOf(*r, query, loaded, colors, loaded.known));
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    for (const auto& name : sortedTypes)
        loaded.types.append({name, {}});
    if (query.selectedId) {
        const auto found = std::find_if(all.cbegin(), all.cend(),
                                        [&](const MemoryRelation& r) { return r.id == *query.selectedId; });
        if (found != all.cend())
            loaded.selected = *found;
    }
    return loaded;
}

void MemoryRelationsTab::publish(Loaded loaded)
{
    m_endTypes = std::move(loaded.endTypes);
    m_rows = std::move(loaded.known);
    m_types->setRows(std::move(loaded.types));
    m_relations->setRows(std::move(loaded.rows));
    m_detail->load(loaded.selected);
}

} // namespace velmo
