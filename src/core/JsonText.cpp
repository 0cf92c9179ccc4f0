#include "core/JsonText.h"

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

// The bytes `text` takes written as a JSON string, quotes included.
qsizetype writtenSize(QStringView text)
{
    qsizetype size = 2;
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t current = *unit++;
        if (current < 0x80) {
            const char escape = kAsciiEscapes[current];
            size += escape == 0 ? 1 : escape == 'u' ? 6 : 2;
        } else if (current < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(current) && unit != end && QChar::isLowSurrogate(*unit)) {
            size += 4; // the pair is one code point
            ++unit;
        } else {
            size += QChar::isSurrogate(current) ? 6 : 3;
        }
    }
    return size;
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text)
{
    // Measured first, then written in place into exactly that room: the
    // buffer grows at most once (geometrically, so many strings in a row do
    // not reallocate each) and never holds more than the text needs.
    const qsizetype at = out.size();
    out.resize(at + writtenSize(text));
    char* write = out.data() + at;
    *write++ = '"';
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t current = *unit++;
        if (current < 0x80) {
            const char escape = kAsciiEscapes[current];
            if (escape == 0) {
                *write++ = char(current);
            } else if (escape == 'u') {
                write = writeUnicodeEscape(write, current);
            } else {
                *write++ = '\\';
                *write++ = escape;
            }
        } else if (QChar::isHighSurrogate(current) && unit != end && QChar::isLowSurrogate(*unit)) {
            write = writeCodePoint(write, QChar::surrogateToUcs4(current, *unit++));
        } else if (QChar::isSurrogate(current)) {
            write = writeUnicodeEscape(write, current);
        } else {
            write = writeCodePoint(write, current);
        }
    }
    *write = '"';
    Q_ASSERT(write == out.constData() + out.size() - 1);
}

QString jsonStringLiteral(QStringView text)
{
    QByteArray out;
    appendJsonString(out, text);
    return QString::fromUtf8(out);
}

} // namespace velmo
