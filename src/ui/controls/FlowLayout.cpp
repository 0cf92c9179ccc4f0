#include "ui/controls/FlowLayout.h"

#include "ui/controls/FlowArrangement.h"

namespace velmo {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange && data.item) {
        // A child that grows or hides moves the others.
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
    }
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    QList<QQuickItem*> shown;
    QList<QSizeF> sizes;
    for (QQuickItem* child : childItems()) {
        if (!child->isVisible())
            continue;
        shown.append(child);
        sizes.append({child->implicitWidth(), child->implicitHeight()});
    }
    const std::optional<double> available = width() > 0 ? std::optional<double>(width()) : std::nullopt;
    const FlowArrangement arranged = arrangeFlow(sizes, available, m_spacing);
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->setPosition(arranged.positions[i]);
        shown[i]->setSize(sizes[i]);
    }
    setImplicitSize(arranged.size.width(), arranged.size.height());
}

} // namespace velmo
