#include "memory/ui/MemoryRelationsTab.h"

#include "memory/store/MemoryRelationListing.h"
#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryDateText.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryTypeColors.h"
#include "memory/ui/MemoryValueText.h"

#include <QSet>
#include <algorithm>

namespace velmo {
namespace {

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
    m_listed = {};
    reload();
}

bool MemoryRelationsTab::matchesRelationSearch(const QString& typeName, const QString& sourceId,
                                               const QString& targetId, const QString& loweredSearch)
{
    if (loweredSearch.isEmpty())
        return true;
    const QString text = typeName + QLatin1Char(' ') + sourceId + QLatin1Char(' ') + targetId;
    return text.toLower().contains(loweredSearch);
}

void MemoryRelationsTab::learnEndTypes(const MemoryService& service, const QList<Unbuilt>& relations,
                                       QHash<QString, QString>& endTypes)
{
    QSet<QString> missing;
    for (const Unbuilt& r : relations) {
        for (const QString* end : {&r.sourceId, &r.targetId}) {
            if (!endTypes.contains(*end))
                missing.insert(*end);
        }
    }
    if (missing.isEmpty())
        return;
    const auto types = service.graphStore().entityTypeNames(QStringList(missing.cbegin(), missing.cend()));
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        endTypes.insert(it.key(), it.value());
}

RecordRow MemoryRelationsTab::rowOf(const Unbuilt& r, const QHash<QString, QString>& endTypes,
                                    const MemoryTypePalette& colors)
{
    const auto source = endTypes.constFind(r.sourceId);
    const auto target = endTypes.constFind(r.targetId);
    const bool hasSource = source != endTypes.cend(), hasTarget = target != endTypes.cend();
    return {r.id,
            {r.typeName, r.deleted, r.weight ? QString::asprintf("w=%.2f", *r.weight) : QString(),
             hasSource ? *source : QString(), hasSource ? colors.color(*source) : QColor(), hasSource,
             hasTarget ? *target : QString(), hasTarget ? colors.color(*target) : QColor(), hasTarget}};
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
                m_viewModel->relationSearch().toLower(), m_viewModel->selectedRelationId(), m_endTypes, m_listed};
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
    Loaded loaded;
    Listed listed(query.listed);
    QList<Unbuilt> unbuilt;
    QSet<QString> typeNames;
    QString lastType;
    service.graphStore().visitRelationListings(query.withDeleted, [&](const MemoryRelationListing& relation) {
        const QString typeName = relation.typeName(lastType);
        // Rows of one type often come in runs: hash a name only when it changes.
        if (typeName != lastType) {
            lastType = typeName;
            typeNames.insert(lastType);
        }
        if (query.typeFilter && typeName != *query.typeFilter)
            return;
        if (!query.loweredSearch.isEmpty()
            && !matchesRelationSearch(typeName, relation.sourceId(), relation.targetId(), query.loweredSearch))
            return;
        const bool deleted = !relation.isLive();
        const bool unchanged = listed.relist(relation.rawId(), [&](const KnownRow& known) {
            return known.endsKnown && known.deleted == deleted && known.colorsRevision == colors.revision;
        });
        if (!unchanged) {
            unbuilt.append({listed.listLater(relation.rawIdBytes()), relation.id(), typeName, relation.sourceId(),
                            relation.targetId(), relation.weight(), deleted});
        }
    });
    loaded.endTypes = query.endTypes;
    learnEndTypes(service, unbuilt, loaded.endTypes);
    for (const Unbuilt& relation : unbuilt) {
        // An end that no entity has yet is looked up again by the next read.
        const bool endsKnown =
            loaded.endTypes.contains(relation.sourceId) && loaded.endTypes.contains(relation.targetId);
        listed.fill(relation.place, {relation.deleted, colors.revision, endsKnown},
                    rowOf(relation, loaded.endTypes, colors));
    }
    loaded.listed = listed.result();
    QStringList sortedTypes(typeNames.cbegin(), typeNames.cend());
    std::sort(sortedTypes.begin(), sortedTypes.end());
    for (const auto& name : sortedTypes)
        loaded.types.append({name, {}});
    if (query.selectedId) {
        // A deleted relation is shown only while the Deleted switch is on.
        auto selected = service.relationById(*query.selectedId);
        if (selected && (selected->isLive() || query.withDeleted))
            loaded.selected = std::move(selected);
    }
    return loaded;
}

void MemoryRelationsTab::publish(Loaded loaded)
{
    m_endTypes = std::move(loaded.endTypes);
    m_listed = std::move(loaded.listed);
    m_types->setRows(std::move(loaded.types));
    m_relations->setRows(m_listed.rows);
    m_detail->load(loaded.selected);
}

} // namespace velmo
