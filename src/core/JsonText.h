#pragma once
// Compact JSON text written directly, for replies sent many times a second:
// the same bytes Qt's compact JSON writer gives, without building a document.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace velmo {

// A byte JSON writes as it stands inside a string: printable ASCII other
// than the quote and the backslash (which would start an escape).
inline bool isPlainJsonTextByte(char c)
{
    const auto byte = uchar(c);
    return byte >= 0x20 && byte <= 0x7e && c != '"' && c != '\\';
}

// The same for a text's characters.
inline bool isPlainJsonText(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e || !isPlainJsonTextByte(char(c.unicode())))
            return false;
    return true;
}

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
