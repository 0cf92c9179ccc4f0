#pragma once
// A wrapping row for QML (chips, labels): places its visible children at
// their implicit sizes by the flow arrangement over its own width (no width:
// one line) and reports the arranged size as its implicit size.
#include <QQuickItem>

namespace velmo {

class FlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal m_spacing = 0;
};

} // namespace velmo
