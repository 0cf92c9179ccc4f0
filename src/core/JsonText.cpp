#include "core/JsonText.h"

#include <algorithm>
#include <array>

namespace velmo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// What follows the backslash for each ASCII character that JSON escapes:
// the short escapes, 'u' for other control characters (written \u00xx);
// 0 for a character written as it stands.
constexpr std::array<char, 0x80> kAsciiEscapes = [] {
    std::array<char, 0x80> escapes{};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = 'u';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    return escapes;
}();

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

// Writes a unit that is not printable ASCII as it stands: an escape, or the
// UTF-8 of a character (`unit` moves past the second half of a pair).
char* writeSpecial(char* write, char16_t current, const char16_t*& unit, const char16_t* end)
{
    if (current < 0x80) {
        const char escape = kAsciiEscapes[current];
        if (escape == 'u')
            return writeUnicodeEscape(write, current);
        *write++ = '\\';
        *write++ = escape;
        return write;
    }
    if (QChar::isHighSurrogate(current) && unit != end && QChar::isLowSurrogate(*unit))
        return writeCodePoint(write, QChar::surrogateToUcs4(current, *unit++));
    if (QChar::isSurrogate(current))
        return writeUnicodeEscape(write, current);
    return writeCodePoint(write, current);
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text)
{
    // Written in place in one pass. Room is made for the text as it stands
    // (a byte a unit) and its quotes; before an escape or a multi-byte
    // character, more is made when needed, with a quarter of what is left
    // ahead besides, so that the buffer grows geometrically. It is cut to
    // what was written at the end.
    constexpr qsizetype kLongestUnit = 6; // \u001f
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    const qsizetype start = out.size();
    out.resize(start + text.size() + 2);
    char* write = out.data() + start;
    const char* limit = out.constData() + out.size();
    *write++ = '"';
    while (unit != end) {
        const char16_t current = *unit++;
        if (current < 0x80 && kAsciiEscapes[current] == 0) {
            *write++ = char(current);
            continue;
        }
        // Room for this unit's longest form, a byte for each unit left and the closing quote.
        const qsizetype needed = kLongestUnit + (end - unit) + 1;
        if (limit - write < needed) {
            const qsizetype offset = write - out.constData();
            out.resize(offset + needed + (end - unit) / 4);
            write = out.data() + offset;
            limit = out.constData() + out.size();
        }
        write = writeSpecial(write, current, unit, end);
    }
    *write++ = '"';
    out.resize(write - out.constData());
}

void appendJsonKey(QByteArray& out, QLatin1StringView key, bool afterMember)
{
    // One resize for the whole piece: replies write a dozen keys each.
    const qsizetype start = out.size();
    out.resize(start + key.size() + (afterMember ? 4 : 3));
    char* write = out.data() + start;
    if (afterMember)
        *write++ = ',';
    *write++ = '"';
    write = std::copy(key.begin(), key.end(), write);
    *write++ = '"';
    *write = ':';
}

QString jsonStringLiteral(QStringView text)
{
    QByteArray out;
    appendJsonString(out, text);
    return QString::fromUtf8(out);
}

} // namespace velmo
