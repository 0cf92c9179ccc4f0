#pragma once
// The two pages that show a finished diagram: inline in the card, and in the
// detail window. Both run without JavaScript; their policy allows only inline
// styles and data: images, so an SVG can neither run script nor fetch anything.
#include <QString>

namespace velmo {

QString mermaidDisplayDocument(const QString& svg);
QString mermaidZoomDocument(const QString& svg);

} // namespace velmo
