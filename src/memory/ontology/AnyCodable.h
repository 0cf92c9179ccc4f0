#pragma once
// One dynamically typed JSON value of the memory graph: attribute values,
// constraint defaults, validation contexts and write payloads.
#include "core/Result.h"
#include "memory/ontology/CodingError.h"

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>
#include <concepts>
#include <limits>
#include <memory>
#include <variant>

namespace velmo {

class AnyCodable {
public:
    enum class Kind { null, boolean, integer, double_, string, array, object, dateTime, url, unsupported };
    using Array = QList<AnyCodable>;
    using Object = QMap<QString, AnyCodable>;

    AnyCodable() = default;
    AnyCodable(std::nullptr_t) {}
    AnyCodable(bool value) : m_value(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    AnyCodable(T value)
    {
        if constexpr (std::is_signed_v<T>)
            m_value = qint64(value);
        else if (quint64(value) <= quint64(std::numeric_limits<qint64>::max()))
            m_value = qint64(value);
        else
            m_value = Unsupported{QStringLiteral("UInt64")};
    }
    AnyCodable(float value) : m_value(double(value)) {}
    AnyCodable(double value) : m_value(value) {}
    AnyCodable(const QString& value) : m_value(value) {}
    AnyCodable(const char* value) : m_value(QString::fromUtf8(value)) {}
    AnyCodable(const QDateTime& value) : m_value(value) {}
    AnyCodable(const QUrl& value) : m_value(value) {}
    AnyCodable(Array value) : m_value(std::make_shared<const Array>(std::move(value))) {}
    AnyCodable(Object value) : m_value(std::make_shared<const Object>(std::move(value))) {}

    // A value no JSON writer accepts, named by its type; writing it fails.
    static AnyCodable unsupported(const QString& typeName);
    // Wraps a plain value (as QJsonValue::toVariant or program code gives them);
    // types with no JSON form become unsupported values.
    static AnyCodable fromVariant(const QVariant& value);
    // Wraps a generic JSON value, keeping each member's JSON kind.
    static AnyCodable fromJsonValue(const QJsonValue& value);

    // Reads one JSON value: integers are whole numbers within 64 bits (1, 1.0, 1e2),
    // other numbers doubles. Fails with "AnyCodable: unsupported value".
    static Result<AnyCodable, CodingError> read(const QJsonValue& json, const QString& path = {});
    // Writes the held value; fails on values JSON cannot hold (non-finite doubles,
    // unsupported types).
    Result<QJsonValue, CodingError> write(const QString& path = {}) const;

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isNumber() const { return kind() == Kind::integer || kind() == Kind::double_; }
    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const; // integers converted; 0 for non-numbers
    QString toString() const;
    QDateTime toDateTime() const;
    QUrl toUrl() const;
    const Array& toArray() const;
    const Object& toObject() const;
    QString unsupportedTypeName() const;

    // The type name that type-mismatch findings show ("Bool", "Int", "Double", "String", ...).
    QString typeName() const;

    bool operator==(const AnyCodable& other) const;

private:
    struct Unsupported {
        QString typeName;
    };
    using Value = std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const Array>,
        std::shared_ptr<const Object>, QDateTime, QUrl, Unsupported>;

    Value m_value;
};

using AttributeMap = QMap<QString, AnyCodable>;

// Compact JSON with sorted keys at every level; fails on the first unwritable value.
Result<QByteArray, CodingError> encodeAttributesJSON(const AttributeMap& attributes);
// One JSON object whose members read as AnyCodable values.
Result<AttributeMap, CodingError> decodeAttributesJSON(const QByteArray& json);
// Wraps every member of a generic JSON object.
AttributeMap wrapAttributes(const QJsonObject& object);
AttributeMap wrapAttributes(const QVariantMap& values);

// One JSON value as compact text with sorted keys (a scalar as its literal).
QByteArray writeJsonText(const QJsonValue& value);

} // namespace velmo
