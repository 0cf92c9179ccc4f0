#include "memory/ui/MemoryFlowLayout.h"

namespace velmo {

MemoryFlowArrangement arrangeMemoryFlow(const QList<QSizeF>& sizes, qreal width, qreal spacing)
{
    MemoryFlowArrangement result;
    qreal x = 0, y = 0, rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.frames.append(QRectF(QPointF(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    result.height = y + rowHeight;
    return result;
}

MemoryFlowLayout::MemoryFlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void MemoryFlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void MemoryFlowLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void MemoryFlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void MemoryFlowLayout::updatePolish()
{
    QList<QQuickItem*> items;
    QList<QSizeF> sizes;
    for (QQuickItem* child : childItems()) {
        if (!child->isVisible())
            continue;
        items.append(child);
        sizes.append(QSizeF(child->implicitWidth(), child->implicitHeight()));
    }
    const auto arrangement = arrangeMemoryFlow(sizes, width(), m_spacing);
    for (int i = 0; i < items.size(); ++i) {
        const QRectF& frame = arrangement.frames[i];
        items[i]->setPosition(frame.topLeft());
        items[i]->setSize(frame.size());
    }
    setImplicitHeight(arrangement.height);
}

} // namespace velmo
