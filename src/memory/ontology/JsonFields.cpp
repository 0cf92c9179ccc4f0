#include "memory/ontology/JsonFields.h"

#include "memory/ontology/ReferenceDate.h"

#include <QJsonDocument>
#include <cmath>

namespace velmo::jsonfields {

namespace {

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void mismatch(const QString& path, const QString& expected, const QJsonValue& found)
{
    fail(CodingError::Kind::typeMismatch, path, expected + QStringLiteral(", found ") + kindName(found));
}

bool isInt64(const QJsonValue& value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

void fail(CodingError::Kind kind, const QString& path, const QString& detail)
{
    throw JsonFailure{CodingError{kind, path, detail}};
}

ObjectReader::ObjectReader(const QJsonValue& value, QString path)
    : m_path(std::move(path))
{
    if (value.isNull() || value.isUndefined())
        fail(CodingError::Kind::valueNotFound, m_path, QStringLiteral("an object"));
    if (!value.isObject())
        mismatch(m_path, QStringLiteral("an object"), value);
    m_object = value.toObject();
}

QJsonValue ObjectReader::required(const QString& key, const QString& expected) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        fail(CodingError::Kind::keyNotFound, pathOf(key), expected);
    if (it.value().isNull())
        fail(CodingError::Kind::valueNotFound, pathOf(key), expected);
    return it.value();
}

std::optional<QJsonValue> ObjectReader::optional(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value;
}

QString ObjectReader::string(const QString& key) const
{
    return expectString(required(key, QStringLiteral("a string")), pathOf(key));
}

std::optional<QString> ObjectReader::optionalString(const QString& key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    return expectString(*value, pathOf(key));
}

bool ObjectReader::boolean(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("a Boolean"));
    if (!value.isBool())
        mismatch(pathOf(key), QStringLiteral("a Boolean"), value);
    return value.toBool();
}

double ObjectReader::number(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("a number"));
    if (!value.isDouble())
        mismatch(pathOf(key), QStringLiteral("a number"), value);
    return value.toDouble();
}

std::optional<double> ObjectReader::optionalNumber(const QString& key) const
{
    const auto value = optional(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        mismatch(pathOf(key), QStringLiteral("a number"), *value);
    return value->toDouble();
}

qint64 ObjectReader::integer(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("an integer"));
    if (!value.isDouble())
        mismatch(pathOf(key), QStringLiteral("an integer"), value);
    if (!isInt64(value))
        fail(CodingError::Kind::dataCorrupted, pathOf(key),
            QStringLiteral("number %1 does not fit a 64-bit integer").arg(value.toDouble()));
    return value.toInteger();
}

QDateTime ObjectReader::date(const QString& key) const
{
    const std::optional<QDateTime> time = fromReferenceSeconds(number(key));
    if (!time)
        fail(CodingError::Kind::dataCorrupted, pathOf(key), QStringLiteral("not a point in time"));
    return *time;
}

QJsonObject ObjectReader::object(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("an object"));
    if (!value.isObject())
        mismatch(pathOf(key), QStringLiteral("an object"), value);
    return value.toObject();
}

QJsonArray ObjectReader::array(const QString& key) const
{
    const QJsonValue value = required(key, QStringLiteral("an array"));
    if (!value.isArray())
        mismatch(pathOf(key), QStringLiteral("an array"), value);
    return value.toArray();
}

QStringList ObjectReader::stringList(const QString& key) const
{
    const QJsonArray values = array(key);
    QStringList texts;
    texts.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i).isNull())
            fail(CodingError::Kind::valueNotFound, codingPath(pathOf(key), i), QStringLiteral("a string"));
        texts.append(expectString(values.at(i), codingPath(pathOf(key), i)));
    }
    return texts;
}

QString expectString(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        mismatch(path, QStringLiteral("a string"), value);
    return value.toString();
}

QJsonValue finiteNumber(double value, const QString& path)
{
    if (!std::isfinite(value))
        fail(CodingError::Kind::invalidValue, path, QStringLiteral("number %1 cannot be written as JSON").arg(value));
    return QJsonValue(value);
}

QJsonValue referenceDate(const QDateTime& time, const QString& path)
{
    if (!time.isValid())
        fail(CodingError::Kind::invalidValue, path, QStringLiteral("invalid point in time"));
    return QJsonValue(toReferenceSeconds(time));
}

QJsonValue parseDocument(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(CodingError::Kind::malformedJson, {}, error.errorString() + QStringLiteral(" at offset ")
                + QString::number(error.offset));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QByteArray compactText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace velmo::jsonfields
