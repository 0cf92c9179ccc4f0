#pragma once
// Compact JSON text written directly, for replies sent many times a second:
// the same bytes Qt's compact JSON writer gives, without building a document.
#include <QByteArray>
#include <QStringView>

namespace velmo {

// Appends `text` as a JSON string, quotes included: quotes, backslashes and
// control characters escaped as Qt writes them, other characters as UTF-8
// (a lone surrogate as its \u escape).
void appendJsonString(QByteArray& out, QStringView text);

} // namespace velmo
