#include "core/JsonText.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The short escapes JSON has; other control characters are written \u00xx.
char shortEscape(char16_t unit)
{
    switch (unit) {
    case u'"': return '"';
    case u'\\': return '\\';
    case u'\b': return 'b';
    case u'\f': return 'f';
    case u'\n': return 'n';
    case u'\r': return 'r';
    case u'\t': return 't';
    default: return 0;
    }
}

char* writeUnicodeEscape(char* out, char16_t unit)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = kHexDigits[(unit >> 12) & 0xf];
    *out++ = kHexDigits[(unit >> 8) & 0xf];
    *out++ = kHexDigits[(unit >> 4) & 0xf];
    *out++ = kHexDigits[unit & 0xf];
    return out;
}

char* writeCodePoint(char* out, char32_t point)
{
    if (point < 0x800) {
        *out++ = char(0xc0 | (point >> 6));
    } else if (point < 0x10000) {
        *out++ = char(0xe0 | (point >> 12));
        *out++ = char(0x80 | ((point >> 6) & 0x3f));
    } else {
        *out++ = char(0xf0 | (point >> 18));
        *out++ = char(0x80 | ((point >> 12) & 0x3f));
        *out++ = char(0x80 | ((point >> 6) & 0x3f));
    }
    *out++ = char(0x80 | (point & 0x3f));
    return out;
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text)
{
    // Written in place, a piece at a time, into room for the piece's longest
    // form (six bytes per unit, as in \u001f), which is then cut to what was
    // written. The buffer grows geometrically, so many strings in a row do
    // not reallocate each, and a long text never asks for six times its size.
    constexpr qsizetype kPiece = 4096;
    out.append('"');
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t* const pieceEnd = unit + std::min(kPiece, qsizetype(end - unit));
        const qsizetype at = out.size();
        out.resize(at + 6 * (pieceEnd - unit) + 4); // a surrogate pair may end past the piece
        char* write = out.data() + at;
        while (unit < pieceEnd) {
            const char16_t current = *unit++;
            if (current >= 0x20 && current < 0x80 && current != u'"' && current != u'\\') {
                *write++ = char(current);
            } else if (current < 0x80) {
                if (const char escape = shortEscape(current)) {
                    *write++ = '\\';
                    *write++ = escape;
                } else {
                    write = writeUnicodeEscape(write, current);
                }
            } else if (QChar::isHighSurrogate(current) && unit != end && QChar::isLowSurrogate(*unit)) {
                write = writeCodePoint(write, QChar::surrogateToUcs4(current, *unit++));
            } else if (QChar::isSurrogate(current)) {
                write = writeUnicodeEscape(write, current);
            } else {
                write = writeCodePoint(write, current);
            }
        }
        out.resize(write - out.constData());
    }
    out.append('"');
}

QString jsonStringLiteral(QStringView text)
{
    QByteArray out;
    appendJsonString(out, text);
    return QString::fromUtf8(out);
}

} // namespace velmo
