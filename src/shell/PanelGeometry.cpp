#include "shell/PanelGeometry.h"

#include <QtMath>

#include <algorithm>

namespace velmo {

namespace {

// A frame measured from the available area's left and bottom edges (y grows
// upwards), the way the arrangement is easiest to state; `rise` is the
// panel's bottom edge above the area's bottom edge.
struct RisingFrame {
    double x;
    double rise;
    double width;
    double height;
};

// Both edges are rounded rather than the size, so the gaps between
// neighbouring panels stay even.
QRect toScreen(const RisingFrame& f, const QRect& area)
{
    const double left = area.x() + f.x;
    const double top = area.y() + area.height() - f.rise - f.height;
    return QRect(QPoint(qRound(left), qRound(top)), QPoint(qRound(left + f.width) - 1, qRound(top + f.height) - 1));
}

RisingFrame chatFrame(PanelLayout layout, double w, double h)
{
    switch (layout) {
    case PanelLayout::fullHeight: return {8, 8, 0.28 * w, h - 16};
    case PanelLayout::compact: return {8, 0.15 * h - 44, 0.28 * w, 0.85 * h};
    case PanelLayout::docked: return {0.225 * w, 8, 0.55 * w, 0.4 * h};
    case PanelLayout::zen: return {8, 8, (w - 24) * 2 / 3, h - 16};
    case PanelLayout::spotlight: return {0.235 * w, h / 3, 0.53 * w, h / 3};
    }
    return {};
}

// In spotlight the project panel lies wholly beyond the right edge.
RisingFrame projectFrame(PanelLayout layout, double w, double h)
{
    switch (layout) {
    case PanelLayout::fullHeight: return {0.8 * w - 8, 8, 0.2 * w, h - 16};
    case PanelLayout::compact: return {0.8 * w - 8, 0.15 * h - 44, 0.2 * w, 0.85 * h};
    case PanelLayout::docked: return {0.775 * w + 8, 8, 0.2 * w, 0.5 * h};
    case PanelLayout::zen: return {2 * w / 3, 8, (w - 24) / 3, h - 16};
    case PanelLayout::spotlight: return {w + 100, 0, 0.2 * w, h};
    }
    return {};
}

// Between the chat and project columns, or up to the right edge without the project panel.
RisingFrame betweenColumns(PanelLayout layout, bool projectVisible, double w, double h)
{
    const double width = projectVisible ? 0.52 * w - 32 : 0.72 * w - 32;
    if (layout == PanelLayout::compact)
        return {0.28 * w + 16, 0.15 * h - 44, width, 0.85 * h};
    return {0.28 * w + 16, 8, width, h - 16};
}

RisingFrame browserFrame(PanelLayout layout, bool projectVisible, double w, double h)
{
    switch (layout) {
    case PanelLayout::fullHeight:
    case PanelLayout::compact: return betweenColumns(layout, projectVisible, w, h);
    case PanelLayout::docked: return {0.225 * w, 0.4 * h + 16, 0.55 * w, 0.6 * h - 24};
    case PanelLayout::zen:
    case PanelLayout::spotlight: return chatFrame(layout, w, h);
    }
    return {};
}

// The analysis, memory inspector and knowledge graph panels.
RisingFrame widePanelFrame(PanelLayout layout, bool projectVisible, double w, double h)
{
    switch (layout) {
    case PanelLayout::fullHeight:
    case PanelLayout::compact: return betweenColumns(layout, projectVisible, w, h);
    case PanelLayout::docked: return {0.225 * w, 0.4 * h + 16, projectVisible ? 0.55 * w : 0.75 * w + 8, 0.6 * h - 24};
    case PanelLayout::zen: return {8, 8, projectVisible ? (w - 24) * 2 / 3 : w - 16, h - 16};
    case PanelLayout::spotlight: return {0.235 * w, 2 * h / 3 + 8, 0.53 * w, h / 3 - 16};
    }
    return {};
}

RisingFrame risingFrame(PanelLayout layout, bool projectVisible, PanelType type, double w, double h)
{
    switch (type) {
    case PanelType::chat: return chatFrame(layout, w, h);
    case PanelType::project: return projectFrame(layout, w, h);
    case PanelType::browser: return browserFrame(layout, projectVisible, w, h);
    case PanelType::analysis:
    case PanelType::memoryInspector:
    case PanelType::knowledgeGraph: return widePanelFrame(layout, projectVisible, w, h);
    case PanelType::library: return {0.275 * w + 40, 0.075 * h, 0.45 * w, 0.85 * h};
    case PanelType::calendar: return {0.25 * w, 0.1 * h, 0.5 * w, 0.8 * h};
    }
    return {};
}

} // namespace

QSize panelMinimumSize(PanelType type)
{
    switch (type) {
    case PanelType::chat: return {280, 400};
    case PanelType::project: return {250, 400};
    case PanelType::browser: return {400, 300};
    case PanelType::analysis: return {600, 500};
    case PanelType::library: return {500, 450};
    case PanelType::calendar: return {500, 400};
    case PanelType::memoryInspector: return {720, 480};
    case PanelType::knowledgeGraph: return {800, 500};
    }
    return {};
}

QSize panelMinimumSize(PanelType type, QSize available)
{
    const QSize inside(available.width() - 2 * kPanelGap, available.height() - 2 * kPanelGap);
    return panelMinimumSize(type).boundedTo(inside.expandedTo(QSize(1, 1)));
}

QRect panelLayoutFrame(PanelLayout layout, bool projectVisible, PanelType type, std::optional<QRect> availableGeometry)
{
    if (!availableGeometry)
        return QRect(100, 100, 400, 600);
    const QRect& area = *availableGeometry;
    return toScreen(risingFrame(layout, projectVisible, type, area.width(), area.height()), area);
}

QRect panelFrame(PanelLayout layout, bool projectVisible, PanelType type, std::optional<QRect> availableGeometry)
{
    const QRect frame = panelLayoutFrame(layout, projectVisible, type, availableGeometry);
    if (!availableGeometry)
        return frame;
    const QRect& area = *availableGeometry;
    // A frame laid out off the area (the project panel in spotlight) stays there.
    if (!frame.intersects(area))
        return frame;
    // The window is never smaller than its minimum size: on a small area (a
    // high scale factor leaves fewer points) the frame grows to it and moves
    // back inside the area, clear of its edges by the gap.
    const QSize size = frame.size().expandedTo(panelMinimumSize(type, area.size()));
    const QRect inside = area.adjusted(kPanelGap, kPanelGap, -kPanelGap, -kPanelGap);
    const int x = std::clamp(frame.x(), inside.left(), std::max(inside.left(), inside.right() + 1 - size.width()));
    const int y = std::clamp(frame.y(), inside.top(), std::max(inside.top(), inside.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

} // namespace velmo
