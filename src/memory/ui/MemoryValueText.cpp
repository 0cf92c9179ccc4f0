#include "memory/ui/MemoryValueText.h"

#include "memory/ui/MemoryDateText.h"

#include <QLocale>
#include <cmath>

namespace velmo {
namespace {

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Writes one value at the given depth; false when JSON cannot hold it.
bool writeJson(const AnyCodable& value, int depth, QString& out)
{
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    const QString outer(2 * depth, QLatin1Char(' '));
    switch (value.kind()) {
    case AnyCodable::Kind::null: out += QLatin1String("null"); return true;
    case AnyCodable::Kind::boolean: out += value.toBool() ? QLatin1String("true") : QLatin1String("false"); return true;
    case AnyCodable::Kind::integer: out += QString::number(value.toInteger()); return true;
    case AnyCodable::Kind::double_:
        if (!std::isfinite(value.toDouble()))
            return false;
        out += shortestDoubleText(value.toDouble());
        return true;
    case AnyCodable::Kind::string: out += quoted(value.toString()); return true;
    case AnyCodable::Kind::array: {
        const auto& items = value.toArray();
        if (items.isEmpty()) {
            out += QLatin1String("[]");
            return true;
        }
        out += QLatin1String("[\n");
        for (qsizetype i = 0; i < items.size(); ++i) {
            out += inner;
            if (!writeJson(items[i], depth + 1, out))
                return false;
            out += i + 1 < items.size() ? QLatin1String(",\n") : QLatin1String("\n");
        }
        out += outer + QLatin1Char(']');
        return true;
    }
    case AnyCodable::Kind::object: {
        const auto& members = value.toObject();
        if (members.isEmpty()) {
            out += QLatin1String("{}");
            return true;
        }
        out += QLatin1String("{\n");
        qsizetype left = members.size();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            out += inner + quoted(it.key()) + QLatin1String(" : ");
            if (!writeJson(it.value(), depth + 1, out))
                return false;
            out += --left > 0 ? QLatin1String(",\n") : QLatin1String("\n");
        }
        out += outer + QLatin1Char('}');
        return true;
    }
    default: return false;
    }
}

QString describe(const AnyCodable& value);

// An item of a list or a map: a date or a text is quoted, so the ", " inside a
// date ("5/14/2025, 3:07 PM") never reads as the gap between two items.
QString describeItem(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::dateTime: return QLatin1Char('"') + shortDateTimeText(value.toDateTime()) + QLatin1Char('"');
    case AnyCodable::Kind::string: return quoted(value.toString());
    default: return describe(value);
    }
}

QString describe(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::dateTime: return shortDateTimeText(value.toDateTime());
    case AnyCodable::Kind::url: return value.toUrl().toString();
    case AnyCodable::Kind::unsupported: return QStringLiteral("<%1>").arg(value.unsupportedTypeName());
    case AnyCodable::Kind::array: {
        QStringList parts;
        for (const auto& item : value.toArray())
            parts.append(describeItem(item));
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case AnyCodable::Kind::object: {
        QStringList parts;
        for (auto it = value.toObject().cbegin(); it != value.toObject().cend(); ++it)
            parts.append(quoted(it.key()) + QLatin1String(": ") + describeItem(it.value()));
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case AnyCodable::Kind::double_: return shortestDoubleText(value.toDouble());
    default: return formatAttributeValue(value);
    }
}

} // namespace

QString shortestDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

std::optional<QString> prettyMemoryJson(const AnyCodable& value)
{
    QString out;
    if (!writeJson(value, 0, out))
        return std::nullopt;
    return out;
}

QString formatAttributeValue(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::null: return QStringLiteral("null");
    case AnyCodable::Kind::string: return value.toString();
    case AnyCodable::Kind::boolean: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case AnyCodable::Kind::integer: return QString::number(value.toInteger());
    case AnyCodable::Kind::double_: return shortestDoubleText(value.toDouble());
    case AnyCodable::Kind::dateTime: return shortDateTimeText(value.toDateTime());
    default: break;
    }
    if (auto json = prettyMemoryJson(value))
        return *json;
    return describe(value);
}

} // namespace velmo
