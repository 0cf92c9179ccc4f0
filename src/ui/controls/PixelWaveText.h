#pragma once
// The dot-matrix wordmark drawn by the scene graph: the shipped picture's dots
// in waves of neon colours, redrawn every frame while animating. Each cycle
// brings the next animation and palette; when not animating the picture
// stands still and the cycle does not move on.
#include "ui/controls/PixelDotMesh.h"
#include "ui/controls/PixelWaveCycle.h"

#include <QColor>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class PixelWaveText : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor NOTIFY baseColorChanged)
    Q_PROPERTY(QColor dimColor READ dimColor WRITE setDimColor NOTIFY dimColorChanged)
    Q_PROPERTY(double cycleDuration READ cycleDuration WRITE setCycleDuration NOTIFY cycleDurationChanged)
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize NOTIFY dotSizeChanged)
    Q_PROPERTY(double dotSpacing READ dotSpacing WRITE setDotSpacing NOTIFY dotSpacingChanged)
    Q_PROPERTY(bool animating READ animating WRITE setAnimating NOTIFY animatingChanged)

public:
    explicit PixelWaveText(QQuickItem* parent = nullptr);

    QColor baseColor() const { return m_baseColor; }
    void setBaseColor(const QColor& color);
    QColor dimColor() const { return m_dimColor; }
    void setDimColor(const QColor& color);
    double cycleDuration() const { return m_cycleDuration; }
    // Seconds, greater than 0; other values are ignored.
    void setCycleDuration(double seconds);
    double dotSize() const { return m_layout.dotSize; }
    void setDotSize(double size);
    double dotSpacing() const { return m_layout.dotSpacing; }
    void setDotSpacing(double spacing);
    bool animating() const { return m_animating; }
    void setAnimating(bool animating);

signals:
    void baseColorChanged();
    void dimColorChanged();
    void cycleDurationChanged();
    void dotSizeChanged();
    void dotSpacingChanged();
    void animatingChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void updateImplicitSize();
    void restartCycleTimer();
    int cycleMilliseconds() const;
    void onCycleElapsed();
    void onFrameSwapped();
    double frameSeconds() const;

    const PixelGrid& m_grid;
    QColor m_baseColor = QColor::fromRgbF(1, 1, 1, 0.85f);
    QColor m_dimColor = QColor::fromRgbF(1, 1, 1, 0.12f);
    double m_cycleDuration = 6.0;
    PixelDotLayout m_layout{2.0, 2.8};
    bool m_animating = true;
    // The clock reading shown while not animating.
    double m_stillSeconds = 0;
    PixelWaveCycle m_cycle;
    QTimer m_cycleTimer;
    QMetaObject::Connection m_frameSwapped;
    // Read and written only while the scene graph syncs (the GUI thread waits).
    std::vector<DotRgba> m_cellColors;
};

} // namespace velmo
