#include "organization/JsonFields.h"

#include <QJsonArray>
#include <cmath>

namespace velmo::json {

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<qint64> toInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is the first double outside qint64.
    if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

Field<QString> string(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isString())
        return {false, {}};
    return {true, value.toString()};
}

Field<qint64> integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    const auto number = toInteger(value);
    if (!number)
        return {false, {}};
    return {true, *number};
}

Field<bool> boolean(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isBool())
        return {false, {}};
    return {true, value.toBool()};
}

Field<QStringList> stringList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        return {false, {}};
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return {false, {}};
        list.append(item.toString());
    }
    return {true, list};
}

Field<QMap<QString, QString>> stringMap(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isObject())
        return {false, {}};
    QMap<QString, QString> map;
    const QJsonObject inner = value.toObject();
    for (auto it = inner.begin(); it != inner.end(); ++it) {
        if (!it.value().isString())
            return {false, {}};
        map.insert(it.key(), it.value().toString());
    }
    return {true, map};
}

} // namespace velmo::json
