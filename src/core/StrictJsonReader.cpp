#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace velmo {

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

StrictJsonReader::StrictJsonReader(const QJsonObject& object, QString path)
    : m_object(object), m_path(std::move(path))
{
}

QString StrictJsonReader::pathOf(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
}

void StrictJsonReader::fail(const QString& message, Failure failure)
{
    if (!m_error.isEmpty())
        return;
    m_error = message;
    m_failure = failure;
}

std::optional<QJsonValue> StrictJsonReader::value(const char* key, bool required)
{
    if (failed())
        return std::nullopt;
    const QJsonValue found = m_object.value(QLatin1String(key));
    if (found.isUndefined() || found.isNull()) {
        if (required)
            fail(QStringLiteral("missing required key '%1'").arg(pathOf(key)), Failure::missingKey);
        return std::nullopt;
    }
    return found;
}

void StrictJsonReader::typeMismatch(const char* key, const char* expected, const QJsonValue& found)
{
    fail(QStringLiteral("expected %1 at '%2' but found %3")
             .arg(QLatin1String(expected), pathOf(key), jsonTypeName(found)));
}

std::optional<QJsonValue> StrictJsonReader::typed(const char* key, bool required, QJsonValue::Type type,
                                                  const char* expected)
{
    const auto found = value(key, required);
    if (!found)
        return std::nullopt;
    if (found->type() != type) {
        typeMismatch(key, expected, *found);
        return std::nullopt;
    }
    return found;
}

std::optional<QString> StrictJsonReader::requiredString(const char* key)
{
    if (const auto found = typed(key, true, QJsonValue::String, "string"))
        return found->toString();
    return std::nullopt;
}

std::optional<QString> StrictJsonReader::optionalString(const char* key)
{
    if (const auto found = typed(key, false, QJsonValue::String, "string"))
        return found->toString();
    return std::nullopt;
}

std::optional<bool> StrictJsonReader::requiredBool(const char* key)
{
    if (const auto found = typed(key, true, QJsonValue::Bool, "boolean"))
        return found->toBool();
    return std::nullopt;
}

std::optional<bool> StrictJsonReader::optionalBool(const char* key)
{
    if (const auto found = typed(key, false, QJsonValue::Bool, "boolean"))
        return found->toBool();
    return std::nullopt;
}

std::optional<qint64> StrictJsonReader::optionalInteger(const char* key)
{
    const auto found = typed(key, false, QJsonValue::Double, "integer");
    if (!found)
        return std::nullopt;
    const double number = found->toDouble();
    // 2^63 is the first double outside the signed 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::trunc(number) != number || number >= kLimit || number < -kLimit) {
        fail(QStringLiteral("expected a 64-bit integer at '%1'").arg(pathOf(key)));
        return std::nullopt;
    }
    return found->toInteger(static_cast<qint64>(number));
}

std::optional<double> StrictJsonReader::optionalNumber(const char* key)
{
    if (const auto found = typed(key, false, QJsonValue::Double, "number"))
        return found->toDouble();
    return std::nullopt;
}

std::optional<QStringList> StrictJsonReader::optionalStringArray(const char* key)
{
    const auto found = typed(key, false, QJsonValue::Array, "array");
    if (!found)
        return std::nullopt;
    QStringList texts;
    const QJsonArray array = found->toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString()) {
            fail(QStringLiteral("expected string at '%1[%2]' but found %3")
                     .arg(pathOf(key)).arg(i).arg(jsonTypeName(array.at(i))));
            return std::nullopt;
        }
        texts.append(array.at(i).toString());
    }
    return texts;
}

std::optional<QMap<QString, QString>> StrictJsonReader::optionalStringMap(const char* key)
{
    const auto found = typed(key, false, QJsonValue::Object, "object");
    if (!found)
        return std::nullopt;
    QMap<QString, QString> texts;
    const QJsonObject object = found->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            fail(QStringLiteral("expected string at '%1.%2' but found %3")
                     .arg(pathOf(key), it.key(), jsonTypeName(it.value())));
            return std::nullopt;
        }
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

std::optional<QJsonObject> StrictJsonReader::requiredObject(const char* key)
{
    if (const auto found = typed(key, true, QJsonValue::Object, "object"))
        return found->toObject();
    return std::nullopt;
}

std::optional<QJsonObject> StrictJsonReader::optionalObject(const char* key)
{
    if (const auto found = typed(key, false, QJsonValue::Object, "object"))
        return found->toObject();
    return std::nullopt;
}

} // namespace velmo
