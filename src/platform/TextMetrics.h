#pragma once
// Counting what users see as characters, and text meant for one line.
#include <QString>

namespace velmo {

// User-perceived characters (grapheme clusters): "é" written as e + accent is one.
qsizetype graphemeCount(const QString& text);
// The first `count` user-perceived characters; the whole text when it has no more.
QString graphemePrefix(const QString& text, qsizetype count);
// The text on one line: each run of line breaks, with the blanks beside it, becomes one space.
QString oneLine(const QString& text);

} // namespace velmo
