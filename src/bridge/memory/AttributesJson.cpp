#include "bridge/memory/AttributesJson.h"

#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace velmo::memorypayload {
namespace {

// Checks that a text is already in the form it is written back in: compact,
// keys in strictly ascending order, strings of printable ASCII without
// quotes or backslashes, integers of at most 18 digits (within 64 bits
// whatever they are) without a leading zero or a minus zero, and no
// fraction or exponent (a number that may be written otherwise).
class WrittenFormCheck {
public:
    explicit WrittenFormCheck(const QByteArray& text) : m_at(text.cbegin()), m_end(text.cend()) {}

    bool holdsOneObject() { return object(1) && m_at == m_end; }

private:
    // Deeper texts are rare and take the general way.
    static constexpr int kMaxDepth = 32;

    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool value(int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '"': return string(nullptr);
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        default: return integer();
        }
    }

    bool object(int depth)
    {
        if (depth > kMaxDepth || !take('{'))
            return false;
        if (take('}'))
            return true;
        std::string_view previous;
        for (bool first = true;; first = false) {
            std::string_view key;
            if (!string(&key) || (!first && !(previous < key)) || !take(':') || !value(depth))
                return false;
            previous = key;
            if (take('}'))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool array(int depth)
    {
        if (depth > kMaxDepth || !take('['))
            return false;
        if (take(']'))
            return true;
        for (;;) {
            if (!value(depth))
                return false;
            if (take(']'))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool string(std::string_view* text)
    {
        if (!take('"'))
            return false;
        const char* start = m_at;
        while (m_at != m_end && isPlainJsonTextByte(*m_at))
            ++m_at;
        if (text)
            *text = std::string_view(start, m_at - start);
        return take('"');
    }

    bool integer()
    {
        const char* start = m_at;
        take('-');
        const char* digits = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        const auto count = m_at - digits;
        return count > 0 && count <= 18 && (*digits != '0' || (count == 1 && digits == start));
    }

    bool word(std::string_view expected)
    {
        if (std::string_view(m_at, m_end - m_at).substr(0, expected.size()) != expected)
            return false;
        m_at += expected.size();
        return true;
    }

    const char* m_at;
    const char* m_end;
};

bool appendValue(QByteArray& out, const QJsonValue& value);

// 2^63, the first double past the signed 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;

// As AnyCodable reads a number (an integral literal within 64 bits, or a
// whole double within them, is an integer; infinities are refused) and Qt
// writes it back.
bool appendNumber(QByteArray& out, const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return false;
    const QVariant held = value.toVariant();
    if (held.typeId() == QMetaType::LongLong)
        out += QByteArray::number(held.toLongLong());
    else if (number == std::trunc(number) && number >= -kInt64Limit && number < kInt64Limit)
        out += QByteArray::number(qint64(number));
    else
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    return true;
}

bool appendArray(QByteArray& out, const QJsonArray& array)
{
    out += '[';
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ',';
        if (!appendValue(out, array.at(i)))
            return false;
    }
    out += ']';
    return true;
}

// Keys in the order of QString comparison (UTF-16 code units), the order a
// JSON object keeps the keys it is given; the parser's own order (UTF-8
// bytes) differs past the Basic Multilingual Plane.
bool appendObject(QByteArray& out, const QJsonObject& object)
{
    QList<std::pair<QString, QJsonValue>> members;
    members.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.append({it.key(), it.value()});
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out += '{';
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, members[i].first);
        out += ':';
        if (!appendValue(out, members[i].second))
            return false;
    }
    out += '}';
    return true;
}

bool appendValue(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += "null";
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QJsonValue::Double:
        return appendNumber(out, value);
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        return true;
    case QJsonValue::Array:
        return appendArray(out, value.toArray());
    case QJsonValue::Object:
        return appendObject(out, value.toObject());
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

} // namespace

void appendAttributesJson(QByteArray& out, const QByteArray& stored)
{
    if (stored.isEmpty()) {
        out += "{}";
        return;
    }
    if (WrittenFormCheck(stored).holdsOneObject()) {
        out += stored;
        return;
    }
    const qsizetype start = out.size();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || !appendObject(out, document.object())) {
        out.truncate(start);
        out += "{}";
    }
}

} // namespace velmo::memorypayload
