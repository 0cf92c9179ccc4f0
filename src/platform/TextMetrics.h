#pragma once
// Counting what users see as characters.
#include <QString>

namespace velmo {

// User-perceived characters (grapheme clusters): "é" written as e + accent is one.
qsizetype graphemeCount(const QString& text);

} // namespace velmo
