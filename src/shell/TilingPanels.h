#pragma once
// What the window tiling mediator needs of the panel window service.
#include <QList>
#include <QRect>

namespace velmo {

class TilingPanels {
public:
    virtual ~TilingPanels() = default;
    virtual QList<QRect> visiblePanelFrames() const = 0;
    virtual void bringPanelsToFront() = 0;
};

} // namespace velmo
