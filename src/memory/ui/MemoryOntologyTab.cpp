#include "memory/ui/MemoryOntologyTab.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryTypeColors.h"

#include <algorithm>

namespace velmo {
namespace {

QStringList codePointSorted(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

} // namespace

MemoryOntologyTab::MemoryOntologyTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_colors(colors)
    , m_layerOptions(new RecordRowModel({QStringLiteral("label"), QStringLiteral("selected")}, this))
    , m_types(new RecordRowModel({QStringLiteral("isRelation"), QStringLiteral("name"), QStringLiteral("typeColor")}, this))
    , m_detail(new MemoryOntologyTypeDetail(this))
{
    connect(viewModel, &MemoryInspectorViewModel::refreshTokenChanged, this, &MemoryOntologyTab::load);
    connect(colors, &MemoryTypeColors::colorsChanged, this, &MemoryOntologyTab::present);
}

void MemoryOntologyTab::setService(MemoryService* service)
{
    m_service = service;
    load();
}

void MemoryOntologyTab::load()
{
    if (!m_activity.shouldRead())
        return;
    if (!m_service) {
        present();
        return;
    }
    auto layers = m_service->ontologyLayers();
    if (!layers) {
        m_loadError = QStringLiteral("Failed to load ontology: ") + layers.error().description();
        present();
        return;
    }
    m_layers = layers.value();
    std::stable_sort(m_layers.begin(), m_layers.end(),
                     [](const auto& a, const auto& b) { return a.priority < b.priority; });
    auto merged = m_service->mergeResult();
    if (!merged) {
        m_loadError = QStringLiteral("Failed to load ontology: ") + merged.error().description();
        present();
        return;
    }
    m_mergeResult = merged.value();
    m_loadError.reset();
    if (!m_selectedLayerId)
        m_selectedLayerId = kEffectiveId;
    present();
}

const Ontology* MemoryOntologyTab::displayedOntology() const
{
    if (!m_selectedLayerId || *m_selectedLayerId == kEffectiveId)
        return m_mergeResult ? &m_mergeResult->effective : nullptr;
    for (const auto& layer : m_layers) {
        if (layer.ontology.id == *m_selectedLayerId)
            return &layer.ontology;
    }
    return nullptr;
}

QString MemoryOntologyTab::selectedTypeKey() const
{
    if (!m_selectedType)
        return {};
    return (m_selectedType->first ? QStringLiteral("relation:") : QStringLiteral("entity:")) + m_selectedType->second;
}

QString MemoryOntologyTab::entityTypesTitle() const
{
    const Ontology* shown = displayedOntology();
    return QStringLiteral("Entity types (%1)").arg(shown ? shown->entityTypes.size() : 0);
}

QString MemoryOntologyTab::relationTypesTitle() const
{
    const Ontology* shown = displayedOntology();
    return QStringLiteral("Relation types (%1)").arg(shown ? shown->relationTypes.size() : 0);
}

void MemoryOntologyTab::selectLayer(const QString& id)
{
    m_selectedLayerId = id;
    m_selectedType.reset();
    present();
}

void MemoryOntologyTab::selectType(bool isRelation, const QString& name)
{
    m_selectedType = std::pair{isRelation, name};
    present();
}

void MemoryOntologyTab::clearType()
{
    m_selectedType.reset();
    present();
}

void MemoryOntologyTab::resetSelection()
{
    m_selectedLayerId.reset();
    m_selectedType.reset();
    present();
}

void MemoryOntologyTab::present()
{
    const QString current = currentLayerId();
    QList<RecordRow> options{{kEffectiveId, {QStringLiteral("Effective"), current == kEffectiveId}}};
    for (const auto& layer : m_layers)
        options.append({layer.ontology.id, {layer.ontology.id, current == layer.ontology.id}});
    m_layerOptions->setRows(options);

    const Ontology* shown = displayedOntology();
    QList<RecordRow> rows;
    if (shown) {
        for (const auto& name : codePointSorted(shown->entityTypes.keys()))
            rows.append({QStringLiteral("entity:") + name, {false, name, m_colors->color(name)}});
        for (const auto& name : codePointSorted(shown->relationTypes.keys()))
            rows.append({QStringLiteral("relation:") + name, {true, name, QColor()}});
    }
    m_types->setRows(rows);
    const bool typeShown = shown && m_selectedType;
    m_detail->load(typeShown ? shown : nullptr, m_selectedType ? m_selectedType->first : false,
                   typeShown ? std::optional<QString>(m_selectedType->second) : std::nullopt, m_colors);
    emit changed();
}

} // namespace velmo
