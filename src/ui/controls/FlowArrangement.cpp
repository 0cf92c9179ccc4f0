#include "ui/controls/FlowArrangement.h"

#include <algorithm>
#include <limits>

namespace velmo {

FlowArrangement arrangeFlow(const QList<QSizeF>& childSizes, std::optional<double> availableWidth, double spacing)
{
    const double width = availableWidth.value_or(std::numeric_limits<double>::infinity());
    FlowArrangement out;
    double x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const QSizeF& child : childSizes) {
        if (x + child.width() > width && x > 0) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        out.positions.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, child.height());
        x += child.width() + spacing;
        widest = std::max(widest, x - spacing);
    }
    out.size = QSizeF(widest, y + lineHeight);
    return out;
}

} // namespace velmo
