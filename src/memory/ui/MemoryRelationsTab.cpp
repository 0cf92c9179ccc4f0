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

MemoryRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

} // namespace

MemoryRelationDetail::MemoryRelationDetail(QObject* parent)
    : QObject(parent)
    , m_endpoints(new MemoryRowModel(kKeyValueRoles, this))
    , m_attributes(new MemoryRowModel(kKeyValueRoles, this))
    , m_provenance(new MemoryRowModel(kKeyValueRoles, this))
{
}

void MemoryRelationDetail::load(const std::optional<MemoryRelation>& relation)
{
    m_relation = relation;
    QList<MemoryRow> endpoints, attributes, provenance;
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
    , m_relations(new MemoryRowModel({QStringLiteral("typeName"), QStringLiteral("deleted"), QStringLiteral("weightText"),
                                      QStringLiteral("sourceType"), QStringLiteral("sourceColor"), QStringLiteral("sourceFound"),
                                      QStringLiteral("targetType"), QStringLiteral("targetColor"), QStringLiteral("targetFound")},
                                     this))
    , m_types(new MemoryRowModel({}, this))
    , m_detail(new MemoryRelationDetail(this))
{
    using VM = MemoryInspectorViewModel;
    for (auto signal : {&VM::relationSearchChanged, &VM::relationTypeFilterChanged, &VM::includeDeletedRelationsChanged,
                        &VM::selectedRelationIdChanged, &VM::refreshTokenChanged})
        connect(viewModel, signal, this, &MemoryRelationsTab::reload);
    connect(colors, &MemoryTypeColors::styleChanged, this, &MemoryRelationsTab::reload);
}

void MemoryRelationsTab::setService(MemoryService* service)
{
    m_service = service;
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

void MemoryRelationsTab::learnEndTypes(const QList<const MemoryRelation*>& relations)
{
    QSet<QString> missing;
    for (const MemoryRelation* r : relations) {
        for (const QString* end : {&r->sourceId, &r->targetId}) {
            if (!m_endTypes.contains(*end))
                missing.insert(*end);
        }
    }
    if (!m_service || missing.isEmpty())
        return;
    const QStringList unknown(missing.cbegin(), missing.cend());
    // A few ends are read by id; many are cheaper as one read of every entity.
    const auto ends = unknown.size() <= kEndsReadById ? m_service->graphStore().entitiesByIds(unknown)
                                                      : m_service->fetchEntities(true);
    for (const auto& entity : ends)
        m_endTypes.insert(entity.id, entity.typeName);
}

MemoryRow MemoryRelationsTab::rowOf(const MemoryRelation& r, QHash<QString, KnownRow>& next) const
{
    const bool deleted = !r.isLive();
    const auto known = m_rows.constFind(r.id);
    if (known != m_rows.cend() && known->deleted == deleted && known->colorsRevision == m_colors->revision())
        return next.insert(r.id, *known)->row;
    const auto source = m_endTypes.constFind(r.sourceId);
    const auto target = m_endTypes.constFind(r.targetId);
    const bool hasSource = source != m_endTypes.cend(), hasTarget = target != m_endTypes.cend();
    MemoryRow row{r.id,
                  {r.typeName, deleted, r.weight ? QString::asprintf("w=%.2f", *r.weight) : QString(),
                   hasSource ? *source : QString(), hasSource ? m_colors->color(*source) : QColor(), hasSource,
                   hasTarget ? *target : QString(), hasTarget ? m_colors->color(*target) : QColor(), hasTarget}};
    if (!hasSource || !hasTarget)
        return row; // an end that no entity has yet: looked up again next time
    return next.insert(r.id, {deleted, m_colors->revision(), std::move(row)})->row;
}

void MemoryRelationsTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    const auto all = m_service ? m_service->fetchRelations(m_viewModel->includeDeletedRelations())
                               : QList<MemoryRelation>();
    const auto typeFilter = m_viewModel->relationTypeFilter();
    const QString search = m_viewModel->relationSearch().toLower();

    QList<const MemoryRelation*> listed;
    QSet<QString> typeNames;
    QString lastType;
    for (const auto& relation : all) {
        // Rows of one type often come in runs: hash a name only when it changes.
        if (relation.typeName != lastType) {
            lastType = relation.typeName;
            typeNames.insert(lastType);
        }
        if (!matchesRelationFilters(relation, typeFilter, search))
            continue;
        listed.append(&relation);
    }
    learnEndTypes(listed);
    QList<MemoryRow> rows;
    rows.reserve(listed.size());
    QHash<QString, KnownRow> known;
    known.reserve(listed.size());
    for (const MemoryRelation* r : listed)
        rows.append(rowOf(*r, known));
    m_rows = std::move(known);
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    QList<MemoryRow> typeRows;
    for (const auto& name : sortedTypes)
        typeRows.append({name, {}});
    m_types->setRows(typeRows);
    m_relations->setRows(rows);

    std::optional<MemoryRelation> selected;
    if (const auto id = m_viewModel->selectedRelationId()) {
        const auto found = std::find_if(all.cbegin(), all.cend(), [&](const MemoryRelation& r) { return r.id == *id; });
        if (found != all.cend())
            selected = *found;
    }
    m_detail->load(selected);
}

} // namespace velmo
