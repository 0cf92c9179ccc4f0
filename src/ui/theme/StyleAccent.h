#pragma once
// The colours by which a layout style marks things as its own. One place, so
// that every view that tints by style agrees.
#include "core/PanelLayout.h"

#include <QColor>
#include <optional>

namespace velmo {

// The style's accent: its action colour (stop button, edited files, links of
// the Markdown preview, the workspace number badge).
QColor styleAccent(LayoutStyle style);

// The one colour of the styles that have a signature hue (matrix green, rose
// gold, smoky grey); none for the others, whose views keep their own colour.
std::optional<QColor> styleSignatureColor(LayoutStyle style);

// The fill of prominent style-coloured buttons ("View Analysis"): the
// signature colour, else the system accent.
QColor styleButtonColor(LayoutStyle style);

// The project explorer's folder symbol: the signature colour, else yellow.
QColor projectFolderColor(LayoutStyle style);

} // namespace velmo
