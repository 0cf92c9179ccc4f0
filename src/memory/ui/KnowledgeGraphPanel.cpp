#include "KnowledgeGraphPanel.h"

#include "core/NotificationHub.h"
#include "core/Plural.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryTypeColor.h"
#include "memory/ui/MemoryValueText.h"
#include "ui/theme/StylePalette.h"
#include "ui/theme/ThemeTokens.h"

namespace velmo {

namespace {
constexpr double linkOpacity = 0.55;
} // namespace

KnowledgeGraphPanel::KnowledgeGraphPanel(MemoryRefreshTimer* timer, QObject* parent)
    : QObject(parent)
    , m_viewModel(new KnowledgeGraphViewModel(timer, this))
    , m_chips(new RecordRowModel({"typeName", "active"}, this))
    , m_infoRows(new RecordRowModel({"name", "value"}, this))
    , m_layout(std::make_unique<ForceLayoutWorker>())
{
    // Nothing moves until the panel is first shown.
    m_layout->setRunning(false);
    m_layout->setPublishedCallback([this] {
        QMetaObject::invokeMethod(this, &KnowledgeGraphPanel::layoutAdvanced, Qt::QueuedConnection);
    });
    connect(m_viewModel, &KnowledgeGraphViewModel::graphChanged, this, &KnowledgeGraphPanel::followGraph);
    connect(this, &KnowledgeGraphPanel::layoutAdvanced, this, &KnowledgeGraphPanel::updateProgress);
    connect(m_viewModel, &KnowledgeGraphViewModel::selectedTypeFiltersChanged, this, &KnowledgeGraphPanel::publishChips);
    connect(m_viewModel, &KnowledgeGraphViewModel::selectedNodeIdChanged, this, &KnowledgeGraphPanel::publishInfo);
    connect(m_viewModel, &KnowledgeGraphViewModel::searchChanged, this, [this] {
        // What a search finds is drawn around the plane's centre (the layout
        // pulls the shown nodes there): the view goes there with it.
        m_fitOnNextGraph = !m_viewModel->search().trimmed().isEmpty();
        reload();
    });
    NotificationHub& hub = NotificationHub::shared();
    // A hidden panel reads nothing: its next show reloads.
    connect(&hub, &NotificationHub::memoryDidWrite, this, [this] {
        if (m_service && m_shown)
            m_viewModel->scheduleReload(m_service);
    });
    connect(&hub, &NotificationHub::memoryInspectorOpenEntity, this, &KnowledgeGraphPanel::selectNode);
}

KnowledgeGraphPanel::~KnowledgeGraphPanel()
{
    // The worker's thread ends before the object its callback names.
    m_layout.reset();
}

void KnowledgeGraphPanel::setService(MemoryService* service)
{
    if (service != m_service || !service)
        m_viewModel->setReader(m_readsOnWorker && service ? std::make_shared<MemoryStoreReader>(*service) : nullptr);
    m_service = service;
    if (m_shown)
        reload();
}

void KnowledgeGraphPanel::setLayoutStyle(LayoutStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    ++m_colorRevision;
    emit styleChanged();
    emit colorsChanged();
    emit infoChanged();
}

void KnowledgeGraphPanel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    m_layout->setRunning(shown);
    emit shownChanged();
    if (shown)
        reload();
}

void KnowledgeGraphPanel::selectNode(const QString& id)
{
    m_viewModel->setSelectedNodeIdText(id);
}

void KnowledgeGraphPanel::reload()
{
    if (m_service)
        m_viewModel->reload(m_service);
}

QColor KnowledgeGraphPanel::typeColor(const QString& typeName) const
{
    return memoryTypeColor(typeName, m_style, m_viewModel->paletteIndexByType());
}

QColor KnowledgeGraphPanel::linkColor() const
{
    QColor color = stylePalette(m_style).glowColor.value_or(tokens::textTertiary());
    color.setAlphaF(color.alphaF() * linkOpacity);
    return color;
}

void KnowledgeGraphPanel::setScale(double scale)
{
    GraphViewport next = m_viewport;
    next.scale = std::clamp(scale, GraphViewport::minScale, GraphViewport::maxScale);
    writeViewport(next);
}

void KnowledgeGraphPanel::setTranslation(double x, double y)
{
    GraphViewport next = m_viewport;
    next.translationX = x;
    next.translationY = y;
    writeViewport(next);
}

void KnowledgeGraphPanel::resetView()
{
    writeViewport(GraphViewport{});
}

bool KnowledgeGraphPanel::zoomStep(double delta)
{
    const auto next = zoomedScale(m_viewport.scale, delta);
    if (!next)
        return false;
    GraphViewport zoomed = m_viewport;
    zoomed.scale = *next;
    writeViewport(zoomed);
    return true;
}

void KnowledgeGraphPanel::writeViewport(const GraphViewport& next)
{
    if (next == m_viewport)
        return;
    m_viewport = next;
    ++m_viewportWrites;
    emit viewportChanged();
}

void KnowledgeGraphPanel::followGraph()
{
    QStringList ids;
    ids.reserve(m_viewModel->nodes().size());
    for (const auto& node : m_viewModel->nodes())
        ids.append(node.id);
    QList<std::pair<QString, QString>> links;
    links.reserve(m_viewModel->edges().size());
    for (const auto& edge : m_viewModel->edges())
        links.append({edge.sourceId, edge.targetId});
    m_layout->setContent(ids, links);
    if (std::exchange(m_fitOnNextGraph, false))
        resetView();
    ++m_colorRevision;
    emit colorsChanged();
    publishChips();
    publishInfo();
    updateProgress();
}

void KnowledgeGraphPanel::setLinksLeftOut(int count)
{
    if (m_linksLeftOut == count)
        return;
    m_linksLeftOut = count;
    updateProgress();
}

void KnowledgeGraphPanel::updateProgress()
{
    QStringList parts;
    const qsizetype nodes = m_viewModel->nodes().size();
    if (m_shown && nodes >= largeGraphNodes && !m_layout->isSettled())
        parts << QStringLiteral("Laying out ") + countedNoun(nodes, QStringLiteral("node")) + QChar(0x2026);
    if (m_linksLeftOut > 0)
        parts << countedNoun(m_linksLeftOut, QStringLiteral("link")) + QStringLiteral(" not drawn at this zoom");
    const QString text = parts.join(QStringLiteral(" · "));
    if (text == m_progressText)
        return;
    m_progressText = text;
    emit progressChanged();
}

void KnowledgeGraphPanel::publishChips()
{
    QStringList types;
    for (const auto& node : m_viewModel->nodes())
        if (!types.contains(node.typeName))
            types.append(node.typeName);
    types.sort();
    QList<RecordRow> rows;
    for (const QString& type : std::as_const(types))
        rows.append({type, {type, m_viewModel->selectedTypeFilters().contains(type)}});
    m_chips->setRows(std::move(rows));
    emit chipsChanged();
}

void KnowledgeGraphPanel::publishInfo()
{
    const auto& selected = m_viewModel->selectedNodeId();
    const auto& entities = m_viewModel->entitiesById();
    m_info.reset();
    if (selected && entities.contains(*selected))
        m_info = entities.value(*selected);
    QList<RecordRow> rows;
    if (m_info)
        rows = infoRowsOf(*m_info);
    m_infoRows->setRows(std::move(rows));
    emit infoChanged();
}

QList<RecordRow> KnowledgeGraphPanel::infoRowsOf(const MemoryEntity& entity)
{
    QList<RecordRow> rows;
    const auto attributes = entity.decodedAttributes();
    if (!attributes.ok())
        return rows;
    // The map keeps its names in ascending order (capitals before lower case).
    const AttributeMap& map = attributes.value();
    for (auto it = map.cbegin(); it != map.cend() && rows.size() < infoRowLimit; ++it)
        rows.append({it.key(), {it.key(), formatAttributeValue(it.value())}});
    return rows;
}

} // namespace velmo
