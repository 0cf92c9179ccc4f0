#pragma once
// Compact JSON text written directly, for replies sent many times a second:
// the same bytes Qt's compact JSON writer gives, without building a document.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace velmo {

// Appends `text` as a JSON string, quotes included: quotes, backslashes and
// control characters escaped as Qt writes them, other characters as UTF-8
// (a lone surrogate as its \u escape).
void appendJsonString(QByteArray& out, QStringView text);

// Appends `"key":`, after a comma when the key follows another member. The
// key is written as it stands: the writers' own names, which need no escapes.
void appendJsonKey(QByteArray& out, QLatin1StringView key, bool afterMember = false);

// `text` as a JSON string literal, quotes included (also a JavaScript
// string literal, for scripts handed to a page).
QString jsonStringLiteral(QStringView text);

} // namespace velmo
