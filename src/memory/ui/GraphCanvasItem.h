#pragma once
// Draws the knowledge graph in the scene graph from the layout's newest
// frame: every link as one geometry of bowed curves, every card on screen as
// a textured quad from a cache of painted cards. It names the node under a
// point for taps and drags; QML adds the gesture handlers.
#include "memory/ui/KnowledgeGraphPanel.h"
#include "memory/ui/graph/ForceLayoutSnapshot.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <atomic>

namespace velmo {

class CanvasRoot;

class GraphCanvasItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(GraphCanvas)
    Q_PROPERTY(velmo::KnowledgeGraphPanel* panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)

public:
    explicit GraphCanvasItem(QQuickItem* parent = nullptr);

    KnowledgeGraphPanel* panel() const { return m_panel; }
    void setPanel(KnowledgeGraphPanel* panel);
    bool isDragging() const { return m_dragMode != DragMode::none; }

    // The id of the node under a point of the canvas, or empty.
    Q_INVOKABLE QString nodeAt(QPointF point) const;
    // Where a node is on the canvas now; (NaN, NaN) when it has no place.
    Q_INVOKABLE QPointF nodePosition(const QString& id) const;
    // A tap selects the node under it, or clears the selection on empty space.
    Q_INVOKABLE void tapAt(QPointF point);
    // A drag from a node moves (pins) that node; from empty space it pans.
    Q_INVOKABLE void beginDrag(QPointF point);
    Q_INVOKABLE void moveDrag(QPointF point);
    Q_INVOKABLE void endDrag();

signals:
    void panelChanged();
    void draggingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    enum class DragMode { none, node, pan };
    ForceLayoutSnapshot latestFrame() const;
    int frameIndexOf(const ForceLayoutSnapshot& frame, const QString& id) const;
    void drawLinks(CanvasRoot* root, int selectedIndex, double devicePixels);
    void reportLinksLeftOut(int count);

    QPointer<KnowledgeGraphPanel> m_panel;
    DragMode m_dragMode = DragMode::none;
    QString m_dragId;
    QPointF m_grabOffset;
    QPointF m_panStart;
    QPointF m_panOrigin;
    std::atomic<int> m_linksLeftOutDrawn{0}; // the last count the render thread sent
};

} // namespace velmo
