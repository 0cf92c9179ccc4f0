#pragma once
// Counting what users see as characters.
#include <QString>

namespace velmo {

// User-perceived characters (grapheme clusters): "é" written as e + accent is one.
qsizetype graphemeCount(const QString& text);
// The first `count` user-perceived characters; the whole text when it has no more.
QString graphemePrefix(const QString& text, qsizetype count);

} // namespace velmo
