#include "memory/ontology/AnyCodable.h"

#include "core/Iso8601.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

CodingError unsupportedValue(const QString& path)
{
    return {CodingError::Kind::dataCorrupted, path, QStringLiteral("AnyCodable: unsupported value")};
}

CodingError cannotEncode(const QString& path, const QString& typeName)
{
    return {CodingError::Kind::invalidValue, path, QStringLiteral("AnyCodable: cannot encode value of type ") + typeName};
}

bool isWholeInt64(double value)
{
    return std::isfinite(value) && value == std::trunc(value) && value >= -kTwoTo63 && value < kTwoTo63;
}

// The JSON reader keeps integral literals as 64-bit integers and everything else as doubles.
AnyCodable readNumber(const QJsonValue& json)
{
    const QVariant held = json.toVariant();
    if (held.typeId() == QMetaType::LongLong)
        return AnyCodable(held.toLongLong());
    const double value = json.toDouble();
    if (isWholeInt64(value))
        return AnyCodable(qint64(value));
    return AnyCodable(value);
}

bool isFlatScalar(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::boolean:
    case AnyCodable::Kind::integer:
    case AnyCodable::Kind::double_:
    case AnyCodable::Kind::string:
        return true;
    default:
        return false;
    }
}

// Booleans with Booleans, numbers by value across integer and double, strings canonically.
bool flatScalarsEqual(const AnyCodable& left, const AnyCodable& right)
{
    if (left.isNumber() && right.isNumber()) {
        if (left.kind() == AnyCodable::Kind::integer && right.kind() == AnyCodable::Kind::integer)
            return left.toInteger() == right.toInteger();
        return left.toDouble() == right.toDouble();
    }
    if (left.kind() != right.kind())
        return false;
    if (left.kind() == AnyCodable::Kind::boolean)
        return left.toBool() == right.toBool();
    return left.toString().normalized(QString::NormalizationForm_C)
        == right.toString().normalized(QString::NormalizationForm_C);
}

bool flatArraysEqual(const AnyCodable::Array& left, const AnyCodable::Array& right)
{
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i)
        if (!flatScalarsEqual(left[i], right[i]))
            return false;
    return true;
}

bool flatObjectsEqual(const AnyCodable::Object& left, const AnyCodable::Object& right)
{
    if (left.size() != right.size())
        return false;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const auto other = right.constFind(it.key());
        if (other == right.cend() || !flatScalarsEqual(it.value(), other.value()))
            return false;
    }
    return true;
}

template <typename Container>
bool allFlat(const Container& values)
{
    return std::all_of(values.cbegin(), values.cend(), isFlatScalar);
}

} // namespace

AnyCodable AnyCodable::unsupported(const QString& typeName)
{
    AnyCodable value;
    value.m_value = Unsupported{typeName};
    return value;
}

AnyCodable AnyCodable::fromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return value.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QUrl:
        return value.toUrl();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Array elements;
        for (const QVariant& element : value.toList())
            elements.append(fromVariant(element));
        return elements;
    }
    case QMetaType::QVariantMap: {
        Object members;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            members.insert(it.key(), fromVariant(it.value()));
        return members;
    }
    case QMetaType::QJsonValue:
        return fromJsonValue(value.toJsonValue());
    case QMetaType::QJsonObject:
        return fromJsonValue(value.toJsonObject());
    case QMetaType::QJsonArray:
        return fromJsonValue(value.toJsonArray());
    default:
        return unsupported(QString::fromLatin1(value.typeName()));
    }
}

AnyCodable AnyCodable::fromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const QVariant held = value.toVariant();
        if (held.typeId() == QMetaType::LongLong)
            return held.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        Array elements;
        for (const QJsonValue& element : value.toArray())
            elements.append(fromJsonValue(element));
        return elements;
    }
    case QJsonValue::Object:
        return Object(wrapAttributes(value.toObject()));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    }
    return {};
}

Result<AnyCodable, CodingError> AnyCodable::read(const QJsonValue& json, const QString& path)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return AnyCodable();
    case QJsonValue::Bool:
        return AnyCodable(json.toBool());
    case QJsonValue::Double:
        if (!std::isfinite(json.toDouble()))
            return unsupportedValue(path);
        return readNumber(json);
    case QJsonValue::String:
        return AnyCodable(json.toString());
    case QJsonValue::Array: {
        Array elements;
        const QJsonArray array = json.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto element = read(array.at(i), codingPath(path, i));
            if (!element)
                return unsupportedValue(path); // reported at the array, not the element
            elements.append(element.value());
        }
        return AnyCodable(std::move(elements));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = json.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            auto member = read(it.value(), codingPath(path, it.key()));
            if (!member)
                return unsupportedValue(path);
            members.insert(it.key(), member.value());
        }
        return AnyCodable(std::move(members));
    }
    case QJsonValue::Undefined:
        break;
    }
    return unsupportedValue(path);
}

Result<QJsonValue, CodingError> AnyCodable::write(const QString& path) const
{
    switch (kind()) {
    case Kind::null:
        return QJsonValue(QJsonValue::Null);
    case Kind::boolean:
        return QJsonValue(toBool());
    case Kind::integer:
        return QJsonValue(toInteger());
    case Kind::double_:
        if (!std::isfinite(toDouble()))
            return cannotEncode(path, typeName());
        return QJsonValue(toDouble());
    case Kind::string:
        return QJsonValue(toString());
    case Kind::dateTime:
        if (!toDateTime().isValid())
            return cannotEncode(path, typeName());
        return QJsonValue(isoDateTimeTextWholeSeconds(toDateTime()));
    case Kind::url:
        return QJsonValue(toUrl().toString(QUrl::FullyEncoded));
    case Kind::array: {
        QJsonArray array;
        const Array& elements = toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            auto element = elements[i].write(codingPath(path, i));
            if (!element)
                return element.error();
            array.append(element.value());
        }
        return QJsonValue(array);
    }
    case Kind::object: {
        QJsonObject object;
        const Object& members = toObject();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            auto member = it.value().write(codingPath(path, it.key()));
            if (!member)
                return member.error();
            object.insert(it.key(), member.value());
        }
        return QJsonValue(object);
    }
    case Kind::unsupported:
        return cannotEncode(path, unsupportedTypeName());
    }
    return cannotEncode(path, typeName());
}

AnyCodable::Kind AnyCodable::kind() const
{
    return static_cast<Kind>(m_value.index());
}

bool AnyCodable::toBool() const
{
    const bool* held = std::get_if<bool>(&m_value);
    return held && *held;
}

qint64 AnyCodable::toInteger() const
{
    if (const qint64* held = std::get_if<qint64>(&m_value))
        return *held;
    if (const double* held = std::get_if<double>(&m_value))
        return isWholeInt64(*held) ? qint64(*held) : 0;
    return 0;
}

double AnyCodable::toDouble() const
{
    if (const double* held = std::get_if<double>(&m_value))
        return *held;
    if (const qint64* held = std::get_if<qint64>(&m_value))
        return double(*held);
    return 0;
}

QString AnyCodable::toString() const
{
    const QString* held = std::get_if<QString>(&m_value);
    return held ? *held : QString();
}

QDateTime AnyCodable::toDateTime() const
{
    const QDateTime* held = std::get_if<QDateTime>(&m_value);
    return held ? *held : QDateTime();
}

QUrl AnyCodable::toUrl() const
{
    const QUrl* held = std::get_if<QUrl>(&m_value);
    return held ? *held : QUrl();
}

const AnyCodable::Array& AnyCodable::toArray() const
{
    static const Array empty;
    const auto* held = std::get_if<std::shared_ptr<const Array>>(&m_value);
    return held ? **held : empty;
}

const AnyCodable::Object& AnyCodable::toObject() const
{
    static const Object empty;
    const auto* held = std::get_if<std::shared_ptr<const Object>>(&m_value);
    return held ? **held : empty;
}

QString AnyCodable::unsupportedTypeName() const
{
    const Unsupported* held = std::get_if<Unsupported>(&m_value);
    return held ? held->typeName : QString();
}

QString AnyCodable::typeName() const
{
    switch (kind()) {
    case Kind::null: return QStringLiteral("Null");
    case Kind::boolean: return QStringLiteral("Bool");
    case Kind::integer: return QStringLiteral("Int");
    case Kind::double_: return QStringLiteral("Double");
    case Kind::string: return QStringLiteral("String");
    case Kind::array: return QStringLiteral("Array<Any>");
    case Kind::object: return QStringLiteral("Dictionary<String, Any>");
    case Kind::dateTime: return QStringLiteral("Date");
    case Kind::url: return QStringLiteral("URL");
    case Kind::unsupported: return unsupportedTypeName();
    }
    return {};
}

bool AnyCodable::operator==(const AnyCodable& other) const
{
    const Kind left = kind();
    const Kind right = other.kind();
    if (left == Kind::null && right == Kind::null)
        return true;
    if (left == right && isFlatScalar(*this))
        return flatScalarsEqual(*this, other);
    if (left == Kind::array && right == Kind::array && allFlat(toArray()) && allFlat(other.toArray()))
        return flatArraysEqual(toArray(), other.toArray());
    if (left == Kind::object && right == Kind::object && allFlat(toObject()) && allFlat(other.toObject()))
        return flatObjectsEqual(toObject(), other.toObject());
    const auto leftJson = write();
    const auto rightJson = other.write();
    return leftJson && rightJson && writeJsonText(leftJson.value()) == writeJsonText(rightJson.value());
}

QByteArray writeJsonText(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {

// A string Qt's compact writer copies as it stands: printable ASCII without
// quotes or backslashes.
bool writePlainString(const QString& text, QByteArray& out)
{
    // Written in place: a plain text is one byte per character.
    const qsizetype start = out.size();
    out.resize(start + text.size() + 2);
    char* next = out.data() + start;
    *next++ = '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == u'"' || u == u'\\') {
            out.truncate(start);
            return false;
        }
        *next++ = char(u);
    }
    *next = '"';
    return true;
}

// The text Qt's compact writer gives for values whose form is plain (null,
// booleans, integers, plain strings, and arrays and objects of them);
// false for any other value. Memory writes encode a few such maps each.
bool writePlainJson(const AnyCodable& value, QByteArray& out)
{
    switch (value.kind()) {
    case AnyCodable::Kind::null:
        out += "null";
        return true;
    case AnyCodable::Kind::boolean:
        out += value.toBool() ? "true" : "false";
        return true;
    case AnyCodable::Kind::integer:
        out += QByteArray::number(value.toInteger());
        return true;
    case AnyCodable::Kind::string:
        return writePlainString(value.toString(), out);
    case AnyCodable::Kind::array: {
        out += '[';
        const AnyCodable::Array& elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            if (i > 0)
                out += ',';
            if (!writePlainJson(elements[i], out))
                return false;
        }
        out += ']';
        return true;
    }
    case AnyCodable::Kind::object: {
        // QMap and QJsonObject both order plain keys by their UTF-16 code units.
        out += '{';
        const AnyCodable::Object& members = value.toObject();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            if (it != members.cbegin())
                out += ',';
            if (!writePlainString(it.key(), out))
                return false;
            out += ':';
            if (!writePlainJson(it.value(), out))
                return false;
        }
        out += '}';
        return true;
    }
    default:
        return false;
    }
}

} // namespace

Result<QByteArray, CodingError> encodeAttributesJSON(const AttributeMap& attributes)
{
    QByteArray plain;
    if (writePlainJson(AnyCodable(AnyCodable::Object(attributes)), plain))
        return plain;
    // QJsonObject keeps its keys sorted, so the text comes out with sorted keys at every level.
    auto json = AnyCodable(AnyCodable::Object(attributes)).write();
    if (!json)
        return json.error();
    return QJsonDocument(json.value().toObject()).toJson(QJsonDocument::Compact);
}

Result<AttributeMap, CodingError> decodeAttributesJSON(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return CodingError{CodingError::Kind::malformedJson, {}, parseError.errorString()};
    if (!document.isObject())
        return CodingError{CodingError::Kind::typeMismatch, {}, QStringLiteral("a JSON object")};
    AttributeMap attributes;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto value = AnyCodable::read(it.value(), it.key());
        if (!value)
            return value.error();
        attributes.insert(it.key(), value.value());
    }
    return attributes;
}

AttributeMap wrapAttributes(const QJsonObject& object)
{
    AttributeMap attributes;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        attributes.insert(it.key(), AnyCodable::fromJsonValue(it.value()));
    return attributes;
}

AttributeMap wrapAttributes(const QVariantMap& values)
{
    AttributeMap attributes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        attributes.insert(it.key(), AnyCodable::fromVariant(it.value()));
    return attributes;
}

} // namespace velmo
