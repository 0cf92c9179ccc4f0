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

[[noreturn]] void outOfRange(const QString& path, const QJsonValue& found)
{
    fail(CodingError::Kind::dataCorrupted, path,
        QStringLiteral("number %1 does not fit a 64-bit integer").arg(found.toDouble()));
}

// "string" as this codec words it: "a string".
QString withArticle(const QString& jsonType)
{
    if (jsonType == QLatin1String("boolean"))
        return QStringLiteral("a Boolean");
    const bool vowel = jsonType.startsWith(QLatin1Char('a')) || jsonType.startsWith(QLatin1Char('i'))
        || jsonType.startsWith(QLatin1Char('o'));
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + jsonType;
}

} // namespace

void fail(CodingError::Kind kind, const QString& path, const QString& detail)
{
    throw JsonFailure{CodingError{kind, path, detail}};
}

ObjectReader::ObjectReader(const QJsonValue& value, QString path)
    : m_path(std::move(path)), m_reader({}, m_path)
{
    if (value.isNull() || value.isUndefined())
        fail(CodingError::Kind::valueNotFound, m_path, QStringLiteral("an object"));
    if (!value.isObject())
        mismatch(m_path, QStringLiteral("an object"), value);
    m_reader = StrictJsonReader(value.toObject(), m_path);
}

// The shared reader's first failure in this codec's words: a missing key, a
// null value, a number that is no 64-bit integer, or a mismatched type.
void ObjectReader::raise(const QString& expected) const
{
    const StrictJsonReader::Problem& problem = m_reader.problem();
    const QString wanted = expected.isEmpty() ? withArticle(problem.expected) : expected;
    if (problem.found.isUndefined())
        fail(CodingError::Kind::keyNotFound, problem.path, wanted);
    if (problem.found.isNull())
        fail(CodingError::Kind::valueNotFound, problem.path, wanted);
    if (problem.expected == QLatin1String("integer") && problem.found.isDouble())
        outOfRange(problem.path, problem.found);
    mismatch(problem.path, wanted, problem.found);
}

template <typename T>
T ObjectReader::take(std::optional<T> value) const
{
    if (!value)
        raise();
    return std::move(*value);
}

QJsonValue ObjectReader::required(const QString& key, const QString& expected) const
{
    auto value = m_reader.requiredValue(key);
    if (!value)
        raise(expected);
    return *value;
}

std::optional<QJsonValue> ObjectReader::optional(const QString& key) const { return m_reader.optionalValue(key); }

QString ObjectReader::string(const QString& key) const { return take(m_reader.requiredString(key)); }

std::optional<QString> ObjectReader::optionalString(const QString& key) const
{
    auto value = m_reader.optionalString(key);
    if (m_reader.failed())
        raise();
    return value;
}

bool ObjectReader::boolean(const QString& key) const { return take(m_reader.requiredBool(key)); }

double ObjectReader::number(const QString& key) const { return take(m_reader.requiredNumber(key)); }

std::optional<double> ObjectReader::optionalNumber(const QString& key) const
{
    auto value = m_reader.optionalNumber(key);
    if (m_reader.failed())
        raise();
    return value;
}

qint64 ObjectReader::integer(const QString& key) const { return take(m_reader.requiredInteger(key)); }

QDateTime ObjectReader::date(const QString& key) const
{
    const std::optional<QDateTime> time = fromReferenceSeconds(number(key));
    if (!time)
        fail(CodingError::Kind::dataCorrupted, pathOf(key), QStringLiteral("not a point in time"));
    return *time;
}

QJsonObject ObjectReader::object(const QString& key) const { return take(m_reader.requiredObject(key)); }

QJsonArray ObjectReader::array(const QString& key) const { return take(m_reader.requiredArray(key)); }

QStringList ObjectReader::stringList(const QString& key) const { return take(m_reader.requiredStringArray(key)); }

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
