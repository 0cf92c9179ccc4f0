#pragma once
// Where a flow layout puts its children: left to right, wrapping to a new
// line when the next child would pass the available width (a child wider
// than the width stays alone on its line and overflows it).
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace velmo {

struct FlowArrangement {
    QList<QPointF> positions;
    QSizeF size; // the widest line and the total height
};

// No width: unlimited, so every child lies on one line.
FlowArrangement arrangeFlow(const QList<QSizeF>& childSizes, std::optional<double> availableWidth, double spacing);

} // namespace velmo
