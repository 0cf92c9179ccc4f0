#pragma once
// Small items (label chips, relation chips) left to right, wrapped into rows:
// a child goes to a new row only when it is not first in its row and would
// pass the right edge. Children keep their implicit size and sit at the top
// of their row; a child wider than the layout overflows on a row of its own.
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>

namespace velmo {

struct MemoryFlowArrangement {
    QList<QRectF> frames;
    qreal height = 0;
};

MemoryFlowArrangement arrangeMemoryFlow(const QList<QSizeF>& sizes, qreal width, qreal spacing);

class MemoryFlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit MemoryFlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    qreal m_spacing = 4;
};

} // namespace velmo
