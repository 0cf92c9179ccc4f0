#include "core/JsonText.h"

namespace velmo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(QByteArray& out, char16_t unit)
{
    const char escape[] = {'\\', 'u', kHexDigits[(unit >> 12) & 0xf], kHexDigits[(unit >> 8) & 0xf],
                           kHexDigits[(unit >> 4) & 0xf], kHexDigits[unit & 0xf]};
    out.append(escape, sizeof escape);
}

void appendAscii(QByteArray& out, char16_t unit)
{
    switch (unit) {
    case u'"': out.append("\\\"", 2); return;
    case u'\\': out.append("\\\\", 2); return;
    case u'\b': out.append("\\b", 2); return;
    case u'\f': out.append("\\f", 2); return;
    case u'\n': out.append("\\n", 2); return;
    case u'\r': out.append("\\r", 2); return;
    case u'\t': out.append("\\t", 2); return;
    default:
        if (unit < 0x20)
            appendUnicodeEscape(out, unit);
        else
            out.append(char(unit));
    }
}

void appendCodePoint(QByteArray& out, char32_t point)
{
    if (point < 0x800) {
        out.append(char(0xc0 | (point >> 6)));
    } else if (point < 0x10000) {
        out.append(char(0xe0 | (point >> 12)));
        out.append(char(0x80 | ((point >> 6) & 0x3f)));
    } else {
        out.append(char(0xf0 | (point >> 18)));
        out.append(char(0x80 | ((point >> 12) & 0x3f)));
        out.append(char(0x80 | ((point >> 6) & 0x3f)));
    }
    out.append(char(0x80 | (point & 0x3f)));
}

} // namespace

void appendJsonString(QByteArray& out, QStringView text)
{
    // No reserve here: callers append many strings, and an exact reserve per
    // string would reallocate on each one instead of growing geometrically.
    out.append('"');
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        // Runs that need no escape are copied at once.
        const char16_t* run = unit;
        while (run != end && *run >= 0x20 && *run < 0x80 && *run != u'"' && *run != u'\\')
            ++run;
        if (run != unit) {
            const qsizetype at = out.size();
            out.resize(at + (run - unit));
            for (char* copy = out.data() + at; unit != run; ++unit)
                *copy++ = char(*unit);
        }
        if (unit == end)
            break;
        const char16_t current = *unit++;
        if (current < 0x80) {
            appendAscii(out, current);
        } else if (QChar::isHighSurrogate(current) && unit != end && QChar::isLowSurrogate(*unit)) {
            appendCodePoint(out, QChar::surrogateToUcs4(current, *unit++));
        } else if (QChar::isSurrogate(current)) {
            appendUnicodeEscape(out, current);
        } else {
            appendCodePoint(out, current);
        }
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
