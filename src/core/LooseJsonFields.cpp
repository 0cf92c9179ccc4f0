#include "core/LooseJsonFields.h"

#include <QCborValue>
#include <QJsonArray>
#include <cmath>

namespace velmo {

std::optional<qint64> wholeInt64(double number)
{
    // 2^63 is the first double outside the range; -2^63 is its lowest value.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(number >= -kTwoTo63 && number < kTwoTo63) || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<qint64> wholeInt64(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps whole numbers that fit as integers: those are exact (2^63 - 1
    // would round up to 2^63 as a double).
    const QCborValue stored = QCborValue::fromJsonValue(value);
    if (stored.isInteger())
        return stored.toInteger();
    return wholeInt64(value.toDouble());
}

} // namespace velmo

namespace velmo::loosejson {

std::optional<QString> text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QList<QJsonObject>> objectList(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<qint64> integer(const QJsonObject& object, const char* key)
{
    return wholeInt64(object.value(QLatin1String(key)));
}

} // namespace velmo::loosejson
