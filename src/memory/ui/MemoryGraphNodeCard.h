#pragma once
// The small card drawn at every node of the knowledge graph: a type-coloured
// dot, the label and the subtitle (type and link count), on the style's
// elevated fill with a border and shadow that mark the selected node. Painted
// with QPainter into an image that the canvas draws as a textured quad, so
// every text stays plain text.
#include "core/PanelLayout.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace velmo {

struct MemoryGraphNodeCard {
    static constexpr double width = 170.0;
    static constexpr double height = 38.0;
    static QSizeF size() { return {width, height}; }

    QString label;
    QString typeName;
    int degree = 0;
    bool isSelected = false;
    LayoutStyle theme = LayoutStyle::deepOcean;
    QColor typeColor;

    // "Person" with no links, "Person · 1 link", "Person · 3 links".
    static QString subtitle(const QString& typeName, int degree);
    // The card at `pixelRatio` device pixels per unit, with room for its shadow.
    QImage paint(double pixelRatio) const;
    // How far the painted image reaches beyond the card on each side.
    static constexpr double shadowMargin = 6.0;
};

} // namespace velmo
