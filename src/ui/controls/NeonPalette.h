#pragma once
// The two wave colours of one pixel-wave cycle.
#include <QColor>
#include <QList>

namespace velmo {

struct NeonPalette {
    QColor primary;
    QColor secondary;
};

// The six palettes every pixel wave cycles through, made once.
const QList<NeonPalette>& defaultNeonPalettes();

} // namespace velmo
