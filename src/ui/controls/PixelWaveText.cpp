#include "ui/controls/PixelWaveText.h"

#include "ui/controls/PixelWaveClock.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

namespace {

double nowSeconds()
{
    return secondsSinceReferenceDate(QDateTime::currentDateTimeUtc());
}

} // namespace

PixelWaveText::PixelWaveText(QQuickItem* parent)
    : QQuickItem(parent)
    , m_grid(loadPixelGrid())
    , m_stillSeconds(nowSeconds())
{
    setFlag(ItemHasContents);
    m_cycleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_cycleTimer, &QTimer::timeout, this, &PixelWaveText::onCycleElapsed);
    updateImplicitSize();
}

void PixelWaveText::setBaseColor(const QColor& color)
{
    if (color == m_baseColor)
        return;
    m_baseColor = color;
    update();
    emit baseColorChanged();
}

void PixelWaveText::setDimColor(const QColor& color)
{
    if (color == m_dimColor)
        return;
    m_dimColor = color;
    update();
    emit dimColorChanged();
}

void PixelWaveText::setCycleDuration(double seconds)
{
    if (!(seconds > 0) || seconds == m_cycleDuration)
        return;
    m_cycleDuration = seconds;
    restartCycleTimer();
    update();
    emit cycleDurationChanged();
}

void PixelWaveText::setDotSize(double size)
{
    if (size == m_layout.dotSize)
        return;
    m_layout.dotSize = size;
    update();
    emit dotSizeChanged();
}

void PixelWaveText::setDotSpacing(double spacing)
{
    if (spacing == m_layout.dotSpacing)
        return;
    m_layout.dotSpacing = spacing;
    updateImplicitSize();
    update();
    emit dotSpacingChanged();
}

void PixelWaveText::setAnimating(bool animating)
{
    if (animating == m_animating)
        return;
    m_animating = animating;
    if (!animating)
        m_stillSeconds = nowSeconds();
    update();
    emit animatingChanged();
}

void PixelWaveText::updateImplicitSize()
{
    setImplicitSize(m_grid.gridCols * m_layout.dotSpacing, m_grid.gridRows * m_layout.dotSpacing);
}

int PixelWaveText::cycleMilliseconds() const
{
    return int(std::lround(std::min(m_cycleDuration * 1000, double(std::numeric_limits<int>::max()))));
}

// The cycle counts from when the view is shown, so the timer runs only while
// the item is in a window.
void PixelWaveText::restartCycleTimer()
{
    m_cycleTimer.stop();
    if (window())
        m_cycleTimer.start(cycleMilliseconds());
}

void PixelWaveText::onCycleElapsed()
{
    m_cycle.advance(m_animating);
    update();
}

void PixelWaveText::onFrameSwapped()
{
    if (m_animating)
        update();
}

void PixelWaveText::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemSceneChange) {
        disconnect(m_frameSwapped);
        m_cycleTimer.stop();
        if (data.window) {
            m_frameSwapped = connect(data.window, &QQuickWindow::frameSwapped, this, &PixelWaveText::onFrameSwapped);
            m_cycleTimer.start(cycleMilliseconds());
        }
    }
    QQuickItem::itemChange(change, data);
}

double PixelWaveText::frameSeconds() const
{
    return m_animating ? nowSeconds() : m_stillSeconds;
}

QSGNode* PixelWaveText::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (m_grid.gridCols <= 0 || m_grid.cells.empty()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        node->setGeometry(PixelDotMesh::create(m_grid));
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    const double phase = cyclePhase(frameSeconds(), m_cycleDuration);
    const PixelFrameColors colors = frameColors(m_baseColor, m_dimColor, m_cycle.palette(defaultNeonPalettes()));
    colorPixelFrame(m_grid, colors, m_cycle.mode, {triangleWave(phase), phase}, m_cellColors);
    PixelDotMesh::write(*node->geometry(), m_grid, m_layout, m_cellColors);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace velmo
