#include "core/StrictJsonReader.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace velmo {

namespace {

// Keys are looked up as they are given: the names the code passes are ASCII
// literals, which need no QString of their own for the lookup.
QJsonValue lookUp(const QJsonObject& object, QAnyStringView key)
{
    return key.visit([&](auto view) -> QJsonValue {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            const bool ascii = std::all_of(view.begin(), view.end(), [](char c) { return uchar(c) < 0x80; });
            if (!ascii)
                return object.value(view.toString());
            return object.value(QLatin1StringView(view.data(), view.size()));
        } else {
            return object.value(view);
        }
    });
}

} // namespace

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

StrictJsonReader::StrictJsonReader(const QJsonObject& object, const StrictJsonReader& parent, QAnyStringView key)
    : m_object(object), m_parent(&parent), m_key(key)
{
}

QString StrictJsonReader::path() const
{
    return m_parent ? m_parent->pathOf(m_key) : m_path;
}

QString StrictJsonReader::pathOf(QAnyStringView key) const
{
    const QString name = key.toString();
    const QString head = path();
    return head.isEmpty() ? name : head + QLatin1Char('.') + name;
}

void StrictJsonReader::fail(const QString& message, Failure failure)
{
    record(message, Problem{.failure = failure, .path = path()});
}

void StrictJsonReader::record(const QString& message, Problem problem)
{
    if (!m_error.isEmpty())
        return;
    m_error = message;
    m_problem = std::move(problem);
}

std::optional<QJsonValue> StrictJsonReader::value(QAnyStringView key, bool required, const char* expected)
{
    if (failed())
        return std::nullopt;
    const QJsonValue found = lookUp(m_object, key);
    if (found.isUndefined() || found.isNull()) {
        if (required)
            record(QStringLiteral("missing required key '%1'").arg(pathOf(key)),
                Problem{Failure::missingKey, pathOf(key), QLatin1String(expected), found});
        return std::nullopt;
    }
    return found;
}

void StrictJsonReader::typeMismatch(QAnyStringView key, const char* expected, const QJsonValue& found)
{
    record(QStringLiteral("expected %1 at '%2' but found %3").arg(QLatin1String(expected), pathOf(key), jsonTypeName(found)),
        Problem{Failure::wrongType, pathOf(key), QLatin1String(expected), found});
}

std::optional<QJsonValue> StrictJsonReader::typed(QAnyStringView key, bool required, QJsonValue::Type type,
                                                  const char* expected)
{
    const auto found = value(key, required, expected);
    if (!found)
        return std::nullopt;
    if (found->type() != type) {
        typeMismatch(key, expected, *found);
        return std::nullopt;
    }
    return found;
}

std::optional<QJsonValue> StrictJsonReader::requiredValue(QAnyStringView key) { return value(key, true); }

std::optional<QJsonValue> StrictJsonReader::optionalValue(QAnyStringView key) { return value(key, false); }

std::optional<QString> StrictJsonReader::requiredString(QAnyStringView key)
{
    if (const auto found = typed(key, true, QJsonValue::String, "string"))
        return found->toString();
    return std::nullopt;
}

std::optional<QString> StrictJsonReader::optionalString(QAnyStringView key)
{
    if (const auto found = typed(key, false, QJsonValue::String, "string"))
        return found->toString();
    return std::nullopt;
}

std::optional<bool> StrictJsonReader::requiredBool(QAnyStringView key)
{
    if (const auto found = typed(key, true, QJsonValue::Bool, "boolean"))
        return found->toBool();
    return std::nullopt;
}

std::optional<bool> StrictJsonReader::optionalBool(QAnyStringView key)
{
    if (const auto found = typed(key, false, QJsonValue::Bool, "boolean"))
        return found->toBool();
    return std::nullopt;
}

std::optional<qint64> StrictJsonReader::integer(QAnyStringView key, bool required)
{
    const auto found = typed(key, required, QJsonValue::Double, "integer");
    if (!found)
        return std::nullopt;
    const double number = found->toDouble();
    // 2^63 is the first double outside the signed 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::trunc(number) != number || number >= kLimit || number < -kLimit) {
        record(QStringLiteral("expected a 64-bit integer at '%1'").arg(pathOf(key)),
            Problem{Failure::wrongType, pathOf(key), QStringLiteral("integer"), *found});
        return std::nullopt;
    }
    return found->toInteger(static_cast<qint64>(number));
}

std::optional<qint64> StrictJsonReader::requiredInteger(QAnyStringView key) { return integer(key, true); }

std::optional<qint64> StrictJsonReader::optionalInteger(QAnyStringView key) { return integer(key, false); }

std::optional<double> StrictJsonReader::requiredNumber(QAnyStringView key)
{
    if (const auto found = typed(key, true, QJsonValue::Double, "number"))
        return found->toDouble();
    return std::nullopt;
}

std::optional<double> StrictJsonReader::optionalNumber(QAnyStringView key)
{
    if (const auto found = typed(key, false, QJsonValue::Double, "number"))
        return found->toDouble();
    return std::nullopt;
}

std::optional<QJsonArray> StrictJsonReader::requiredArray(QAnyStringView key)
{
    if (const auto found = typed(key, true, QJsonValue::Array, "array"))
        return found->toArray();
    return std::nullopt;
}

std::optional<QStringList> StrictJsonReader::stringArray(QAnyStringView key, bool required)
{
    const auto found = typed(key, required, QJsonValue::Array, "array");
    if (!found)
        return std::nullopt;
    QStringList texts;
    const QJsonArray array = found->toArray();
    texts.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isString()) {
            const QString path = QStringLiteral("%1[%2]").arg(pathOf(key)).arg(i);
            record(QStringLiteral("expected string at '%1' but found %2").arg(path, jsonTypeName(item)),
                Problem{Failure::wrongType, path, QStringLiteral("string"), item});
            return std::nullopt;
        }
        texts.append(item.toString());
    }
    return texts;
}

std::optional<QStringList> StrictJsonReader::requiredStringArray(QAnyStringView key) { return stringArray(key, true); }

std::optional<QStringList> StrictJsonReader::optionalStringArray(QAnyStringView key) { return stringArray(key, false); }

std::optional<QMap<QString, QString>> StrictJsonReader::optionalStringMap(QAnyStringView key)
{
    const auto found = typed(key, false, QJsonValue::Object, "object");
    if (!found)
        return std::nullopt;
    QMap<QString, QString> texts;
    const QJsonObject object = found->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            const QString path = pathOf(key) + QLatin1Char('.') + it.key();
            record(QStringLiteral("expected string at '%1' but found %2").arg(path, jsonTypeName(it.value())),
                Problem{Failure::wrongType, path, QStringLiteral("string"), it.value()});
            return std::nullopt;
        }
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

std::optional<QJsonObject> StrictJsonReader::requiredObject(QAnyStringView key)
{
    if (const auto found = typed(key, true, QJsonValue::Object, "object"))
        return found->toObject();
    return std::nullopt;
}

std::optional<QJsonObject> StrictJsonReader::optionalObject(QAnyStringView key)
{
    if (const auto found = typed(key, false, QJsonValue::Object, "object"))
        return found->toObject();
    return std::nullopt;
}

} // namespace velmo
