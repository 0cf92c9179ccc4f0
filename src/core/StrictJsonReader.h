#pragma once
// Reads JSON objects field by field with strict rules: required keys present
// and non-null, exact JSON types (no number for a text, no 0/1 for a Boolean,
// no fraction for an integer). The first failure is kept with the key path
// where it happened ("command.params.url"); later reads on a failed reader do
// nothing. A key that is missing or null counts as absent. For JSON where an
// odd field should not lose a whole record, see LooseJsonFields.h.
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class StrictJsonReader {
public:
    // `path` names the object being read ("command.params"); empty at the top.
    StrictJsonReader(const QJsonObject& object, QString path);

    std::optional<QString> requiredString(const char* key);
    std::optional<QString> optionalString(const char* key);
    std::optional<bool> requiredBool(const char* key);
    std::optional<bool> optionalBool(const char* key);
    std::optional<qint64> optionalInteger(const char* key);
    std::optional<double> optionalNumber(const char* key);
    std::optional<QStringList> optionalStringArray(const char* key);
    // An object whose every value is a string.
    std::optional<QMap<QString, QString>> optionalStringMap(const char* key);
    std::optional<QJsonObject> requiredObject(const char* key);
    // Absent or null gives an object-less success (nullopt without failing).
    std::optional<QJsonObject> optionalObject(const char* key);

    // What went wrong first: a required key absent, or a value of the wrong
    // JSON type (a fraction or an out-of-range number where an integer belongs).
    enum class Failure { none, missingKey, wrongType };

    bool failed() const { return !m_error.isEmpty(); }
    Failure failure() const { return m_failure; }
    const QString& error() const { return m_error; }
    QString pathOf(const char* key) const;

    // Failure text for a key whose value was read elsewhere.
    void fail(const QString& message, Failure failure = Failure::wrongType);

private:
    // Present and not null; records "missing" when absent and `required`.
    std::optional<QJsonValue> value(const char* key, bool required);
    // As value(), and of JSON type `type`; records "expected <expected>" otherwise.
    std::optional<QJsonValue> typed(const char* key, bool required, QJsonValue::Type type, const char* expected);
    void typeMismatch(const char* key, const char* expected, const QJsonValue& found);

    QJsonObject m_object;
    QString m_path;
    QString m_error;
    Failure m_failure = Failure::none;
};

// "string", "number", "object"... for error texts.
QString jsonTypeName(const QJsonValue& value);

} // namespace velmo
