#pragma once
// Reads JSON objects field by field with the bridge's strict rules: required
// keys present and non-null, exact JSON types (no number for a text, no 0/1
// for a Boolean, no fraction for an integer). The first failure is kept with
// the key path where it happened; later reads on a failed reader do nothing.
#include <QJsonObject>
#include <QJsonValue>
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
    std::optional<QJsonObject> requiredObject(const char* key);
    // Absent or null gives an object-less success (nullopt without failing).
    std::optional<QJsonObject> optionalObject(const char* key);

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QString pathOf(const char* key) const;

    // Failure text for a key whose value was read elsewhere.
    void fail(const QString& message);

private:
    // Present and not null; records "missing" when absent and `required`.
    std::optional<QJsonValue> value(const char* key, bool required);
    // As value(), and of JSON type `type`; records "expected <expected>" otherwise.
    std::optional<QJsonValue> typed(const char* key, bool required, QJsonValue::Type type, const char* expected);
    void typeMismatch(const char* key, const char* expected, const QJsonValue& found);

    QJsonObject m_object;
    QString m_path;
    QString m_error;
};

// "string", "number", "object"... for error texts.
QString jsonTypeName(const QJsonValue& value);

} // namespace velmo
