#include "GraphCanvasItem.h"

#include "memory/ui/KnowledgeGraphPanel.h"
#include "memory/ui/MemoryGraphNodeCard.h"
#include "memory/ui/graph/GraphViewport.h"
#include "memory/ui/graph/LinkBudget.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <cmath>

namespace velmo {

namespace {

constexpr double linkWidth = 1.4;
// Painted cards kept beyond those on screen before old ones are let go.
constexpr int spareCards = 256;
// How long one frame may spend painting cards it has not drawn before: the
// GUI thread waits while a frame is prepared, so a graph that shows thousands
// of new cards at once paints them over the next frames instead.
constexpr qint64 cardPaintBudgetNs = 6'000'000;
// The stroke length one frame draws at one device pixel per unit (a higher
// pixel ratio fills the square of it more pixels per unit): about 40 ms of a
// software renderer on one core, a small part of that on a graphics card.
constexpr double linkLengthBudget = 400'000;

// The painted card's resolution for a zoom: a few steps, so zooming repaints rarely.
double textureScale(double scale)
{
    for (double step : {0.25, 0.5, 1.0, 2.0})
        if (scale <= step * 1.25)
            return step;
    return 4.0;
}

} // namespace

// The canvas's scene: the links' geometry, then the cards. It owns the card
// textures, so they go with it on the render thread.
class CanvasRoot : public QSGNode {
public:
    CanvasRoot()
    {
        links = new QSGGeometryNode;
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
        links->setGeometry(geometry);
        links->setFlag(QSGNode::OwnsGeometry);
        material = new QSGFlatColorMaterial;
        links->setMaterial(material);
        links->setFlag(QSGNode::OwnsMaterial);
        appendChildNode(links);
        cards = new QSGNode;
        appendChildNode(cards);
    }
    ~CanvasRoot() override
    {
        for (Texture& entry : cache)
            delete entry.texture;
    }

    struct Texture {
        QSGTexture* texture = nullptr;
        long long lastUsed = 0;
        MemoryGraphNodeCard card; // what the texture shows
        double pixelRatio = 0;
    };
    QSGGeometryNode* links;
    QSGGeometry* geometry;
    QSGFlatColorMaterial* material;
    QSGNode* cards;
    QHash<QString, Texture> cache; // by node id; owns the textures
    long long frame = 0;

    // Where the nodes are on the canvas and which cards meet it, kept while
    // neither the positions nor the view change, and what the links'
    // geometry was made from: a frame where none of it changed (a card
    // painted late, a new selection) costs only what it draws anew.
    struct Placement {
        long long tick = -1;
        std::shared_ptr<const std::vector<std::pair<int, int>>> links; // one per content
        GraphViewport viewport;
        QSizeF canvas;
        bool operator==(const Placement&) const = default;
    } placed;
    std::vector<QPointF> centres;
    std::vector<int> onScreen; // the nodes whose cards meet the canvas
    struct LinksDrawn {
        Placement placed;
        int selected = -1;
        double devicePixels = 0;
        bool operator==(const LinksDrawn&) const = default;
    } linksDrawn;

    void forget(Texture& entry)
    {
        delete entry.texture;
        entry.texture = nullptr;
    }
};

namespace {

bool sameCard(const MemoryGraphNodeCard& a, const MemoryGraphNodeCard& b)
{
    return a.label == b.label && a.typeName == b.typeName && a.degree == b.degree && a.isSelected == b.isSelected
        && a.theme == b.theme && a.typeColor == b.typeColor;
}

void appendSegment(QSGGeometry::Point2D*& v, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // A piece of no length still takes its six corners, all in one point.
    const double length = std::max(std::hypot(dx, dy), 1e-9);
    const double nx = -dy / length * linkWidth / 2;
    const double ny = dx / length * linkWidth / 2;
    const QPointF corners[6] = {{a.x() + nx, a.y() + ny}, {a.x() - nx, a.y() - ny}, {b.x() + nx, b.y() + ny},
        {b.x() + nx, b.y() + ny}, {a.x() - nx, a.y() - ny}, {b.x() - nx, b.y() - ny}};
    for (const QPointF& c : corners)
        (v++)->set(float(c.x()), float(c.y()));
}

} // namespace

GraphCanvasItem::GraphCanvasItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setClip(true);
}

void GraphCanvasItem::setPanel(KnowledgeGraphPanel* panel)
{
    if (m_panel == panel)
        return;
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (panel) {
        connect(panel, &KnowledgeGraphPanel::layoutAdvanced, this, &QQuickItem::update);
        connect(panel, &KnowledgeGraphPanel::viewportChanged, this, &QQuickItem::update);
        connect(panel, &KnowledgeGraphPanel::colorsChanged, this, &QQuickItem::update);
        connect(panel, &KnowledgeGraphPanel::styleChanged, this, &QQuickItem::update);
        connect(panel->viewModel(), &KnowledgeGraphViewModel::selectedNodeIdChanged, this, &QQuickItem::update);
        connect(panel->viewModel(), &KnowledgeGraphViewModel::graphChanged, this, &QQuickItem::update);
    }
    update();
    emit panelChanged();
}

// Called on the render thread: the count reaches the panel on the GUI thread.
void GraphCanvasItem::reportLinksLeftOut(int count)
{
    if (m_linksLeftOutDrawn.exchange(count) == count)
        return;
    QMetaObject::invokeMethod(this, [this, count] {
        if (m_panel)
            m_panel->setLinksLeftOut(count);
    }, Qt::QueuedConnection);
}


ForceLayoutSnapshot GraphCanvasItem::latestFrame() const
{
    return m_panel ? m_panel->layout().snapshot() : ForceLayoutSnapshot{};
}

QString GraphCanvasItem::nodeAt(QPointF point) const
{
    if (!m_panel)
        return {};
    const ForceLayoutSnapshot frame = latestFrame();
    const int index = velmo::nodeAt(frame, m_panel->viewport().toPlane(point, size()));
    return index < 0 ? QString() : frame.ids.value(index);
}

QPointF GraphCanvasItem::nodePosition(const QString& id) const
{
    const ForceLayoutSnapshot frame = latestFrame();
    const qsizetype index = frame.ids.indexOf(id);
    if (!m_panel || index < 0 || std::size_t(index) >= frame.x.size())
        return {qQNaN(), qQNaN()};
    return m_panel->viewport().toCanvas({frame.x[index], frame.y[index]}, size());
}

void GraphCanvasItem::tapAt(QPointF point)
{
    if (m_panel)
        m_panel->selectNode(nodeAt(point));
}

void GraphCanvasItem::beginDrag(QPointF point)
{
    if (!m_panel)
        return;
    const ForceLayoutSnapshot frame = latestFrame();
    const QPointF plane = m_panel->viewport().toPlane(point, size());
    const int index = velmo::nodeAt(frame, plane);
    if (index >= 0) {
        m_dragMode = DragMode::node;
        m_dragId = frame.ids.value(index);
        m_grabOffset = plane - QPointF(frame.x[index], frame.y[index]);
        m_panel->layout().pin(m_dragId, frame.x[index], frame.y[index]);
    } else {
        m_dragMode = DragMode::pan;
        m_panStart = point;
        m_panOrigin = {m_panel->translationX(), m_panel->translationY()};
    }
    emit draggingChanged();
}

void GraphCanvasItem::moveDrag(QPointF point)
{
    if (!m_panel)
        return;
    if (m_dragMode == DragMode::node) {
        const QPointF target = m_panel->viewport().toPlane(point, size()) - m_grabOffset;
        m_panel->layout().pin(m_dragId, target.x(), target.y());
    } else if (m_dragMode == DragMode::pan) {
        const QPointF moved = m_panOrigin + (point - m_panStart);
        m_panel->setTranslation(moved.x(), moved.y());
    }
}

void GraphCanvasItem::endDrag()
{
    if (m_dragMode == DragMode::node && m_panel)
        m_panel->layout().unpin(m_dragId);
    m_dragMode = DragMode::none;
    m_dragId.clear();
    emit draggingChanged();
}

// Where the node of `id` is in the frame: its row in the model's nodes when
// the frame is of the model's content, else found by a search; -1 for none.
int GraphCanvasItem::frameIndexOf(const ForceLayoutSnapshot& frame, const QString& id) const
{
    if (id.isEmpty())
        return -1;
    const int row = m_panel->viewModel()->rowById().value(id, -1);
    if (row >= 0 && row < frame.ids.size() && frame.ids[row] == id)
        return row;
    return int(frame.ids.indexOf(id));
}

// Links: each curve in canvas units, pieces as thin quads, as many as the
// frame's budget of stroke length allows.
void GraphCanvasItem::drawLinks(CanvasRoot* root, int selectedIndex, double devicePixels)
{
    const std::vector<QPointF>& centres = root->centres;
    const QSizeF canvas = root->linksDrawn.placed.canvas;
    std::vector<CanvasLink> onCanvas;
    if (const auto& links = root->linksDrawn.placed.links) {
        for (const auto& [s, t] : *links) {
            if (std::size_t(std::max(s, t)) >= centres.size())
                continue;
            const QPointF a = centres[size_t(s)];
            const QPointF b = centres[size_t(t)];
            if (linkOnCanvas(a, b, canvas))
                onCanvas.push_back({a, b, selectedIndex >= 0 && (s == selectedIndex || t == selectedIndex)});
        }
    }
    const std::vector<int> drawn = linksWithinBudget(onCanvas, linkLengthBudget / (devicePixels * devicePixels));
    reportLinksLeftOut(int(onCanvas.size() - drawn.size()));
    std::vector<QPointF> points;
    std::vector<std::size_t> breaks; // where each link's points start
    for (int i : drawn) {
        const CanvasLink& link = onCanvas[size_t(i)];
        breaks.push_back(points.size());
        tessellateLink(link.a, link.b, linkSegments(link.a, link.b), points);
    }
    breaks.push_back(points.size());
    const int segmentCount = int(points.size() - (breaks.size() - 1));
    root->geometry->allocate(std::max(segmentCount, 0) * 6);
    auto* v = root->geometry->vertexDataAsPoint2D();
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k)
        for (std::size_t i = breaks[k]; i + 1 < breaks[k + 1]; ++i)
            appendSegment(v, points[i], points[i + 1]);
    root->links->markDirty(QSGNode::DirtyGeometry);
}

QSGNode* GraphCanvasItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* root = static_cast<CanvasRoot*>(old);
    if (!root)
        root = new CanvasRoot;
    ++root->frame;
    if (!m_panel || !window()) {
        root->geometry->allocate(0);
        root->links->markDirty(QSGNode::DirtyGeometry);
        root->placed = {};
        root->linksDrawn = {};
        while (QSGNode* child = root->cards->firstChild()) {
            root->cards->removeChildNode(child);
            delete child;
        }
        return root;
    }
    const ForceLayoutSnapshot frame = m_panel->layout().snapshot();
    const GraphViewport viewport = m_panel->viewport();
    const QSizeF canvas = size();
    const KnowledgeGraphViewModel* model = m_panel->viewModel();

    const QString selected = model->selectedNodeIdText();
    const int selectedIndex = frameIndexOf(frame, selected);
    const CanvasRoot::Placement placed{frame.tick, frame.links, viewport, canvas};
    if (!(placed == root->placed)) {
        root->placed = placed;
        canvasCentres(frame, viewport, canvas, root->centres);
        root->onScreen = visibleCards(root->centres, viewport, MemoryGraphNodeCard::size(), canvas);
    }
    const double devicePixels = window()->effectiveDevicePixelRatio();
    const CanvasRoot::LinksDrawn linksNow{placed, selectedIndex, devicePixels};
    if (!(linksNow == root->linksDrawn)) {
        root->linksDrawn = linksNow;
        drawLinks(root, selectedIndex, devicePixels);
    }
    root->material->setColor(m_panel->linkColor());
    root->links->markDirty(QSGNode::DirtyMaterial);

    // Cards on screen, the selected one last so it lies on top.
    std::vector<int> shown = root->onScreen;
    std::stable_partition(shown.begin(), shown.end(), [&](int i) { return i != selectedIndex; });
    const double pixelRatio = window()->effectiveDevicePixelRatio() * textureScale(viewport.scale);
    const double margin = MemoryGraphNodeCard::shadowMargin;
    QSGNode* child = root->cards->firstChild();
    QElapsedTimer paintClock;
    paintClock.start();
    bool paintLeft = false;
    QHash<QString, QColor> typeColors; // a few types among many cards
    for (int i : shown) {
        const int row = model->rowById().value(frame.ids[i], -1);
        if (row < 0)
            continue;
        const GraphNode& node = model->nodes()[row];
        auto color = typeColors.constFind(node.typeName);
        if (color == typeColors.cend())
            color = typeColors.insert(node.typeName, m_panel->typeColor(node.typeName));
        MemoryGraphNodeCard card{node.label, node.typeName, model->degreeByEntity().value(node.id, 0),
            node.id == selected, m_panel->layoutStyle(), *color};
        auto& cached = root->cache[node.id];
        if (cached.texture && (cached.pixelRatio != pixelRatio || !sameCard(cached.card, card)))
            root->forget(cached);
        if (!cached.texture) {
            if (paintClock.nsecsElapsed() > cardPaintBudgetNs) {
                paintLeft = true;
                continue;
            }
            // Text and strokes are painted at one pixel per unit or more, then scaled down.
            QImage image = card.paint(std::max(pixelRatio, 1.0));
            if (pixelRatio < 1.0)
                image = image.scaled((QSizeF(image.size()) * pixelRatio).toSize(), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation);
            cached.texture = window()->createTextureFromImage(image,
                QQuickWindow::CreateTextureOptions(QQuickWindow::TextureHasAlphaChannel | QQuickWindow::TextureCanUseAtlas));
            cached.card = card;
            cached.pixelRatio = pixelRatio;
        }
        cached.lastUsed = root->frame;
        const QPointF centre = root->centres[size_t(i)];
        const double w = (MemoryGraphNodeCard::width + 2 * margin) * viewport.scale;
        const double h = (MemoryGraphNodeCard::height + 2 * margin) * viewport.scale;
        auto* quad = static_cast<QSGSimpleTextureNode*>(child);
        const bool made = !quad;
        if (made) {
            quad = new QSGSimpleTextureNode;
            quad->setOwnsTexture(false);
            quad->setFiltering(QSGTexture::Linear);
        }
        // A quad joins the scene only with its texture: renderers read it at once.
        quad->setTexture(cached.texture);
        quad->setRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h));
        if (made)
            root->cards->appendChildNode(quad);
        child = quad->nextSibling();
    }
    while (child) {
        QSGNode* next = child->nextSibling();
        root->cards->removeChildNode(child);
        delete child;
        child = next;
    }
    // Let go of cards not drawn lately once the cache outgrows the screen.
    if (root->cache.size() > int(shown.size()) + spareCards) {
        for (auto it = root->cache.begin(); it != root->cache.end();) {
            if (it->lastUsed < root->frame) {
                root->forget(*it);
                it = root->cache.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The cards left unpainted come with the next frame (asked from the GUI thread).
    if (paintLeft)
        QMetaObject::invokeMethod(this, &QQuickItem::update, Qt::QueuedConnection);
    return root;
}

} // namespace velmo
