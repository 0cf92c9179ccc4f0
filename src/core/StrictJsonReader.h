#pragma once
// Reads JSON objects field by field with strict rules: required keys present
// and non-null, exact JSON types (no number for a text, no 0/1 for a Boolean,
// no fraction for an integer). The first failure is kept with the key path
// where it happened ("command.params.url"); later reads on a failed reader do
// nothing. A key that is missing or null counts as absent. For JSON where an
// odd field should not lose a whole record, see LooseJsonFields.h.
#include <QAnyStringView>
#include <QJsonArray>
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
    // Reads the object found at `key` of the object `parent` reads; the
    // parent and the key's text must outlive this reader. Its path is built
    // only for a failure text.
    StrictJsonReader(const QJsonObject& object, const StrictJsonReader& parent, QAnyStringView key);

    // Present and not null, of any JSON type.
    std::optional<QJsonValue> requiredValue(QAnyStringView key);
    std::optional<QJsonValue> optionalValue(QAnyStringView key);
    std::optional<QString> requiredString(QAnyStringView key);
    std::optional<QString> optionalString(QAnyStringView key);
    std::optional<bool> requiredBool(QAnyStringView key);
    std::optional<bool> optionalBool(QAnyStringView key);
    std::optional<qint64> requiredInteger(QAnyStringView key);
    std::optional<qint64> optionalInteger(QAnyStringView key);
    std::optional<double> requiredNumber(QAnyStringView key);
    std::optional<double> optionalNumber(QAnyStringView key);
    std::optional<QJsonArray> requiredArray(QAnyStringView key);
    std::optional<QStringList> requiredStringArray(QAnyStringView key);
    std::optional<QStringList> optionalStringArray(QAnyStringView key);
    // An object whose every value is a string.
    std::optional<QMap<QString, QString>> optionalStringMap(QAnyStringView key);
    std::optional<QJsonObject> requiredObject(QAnyStringView key);
    // Absent or null gives an object-less success (nullopt without failing).
    std::optional<QJsonObject> optionalObject(QAnyStringView key);

    // What went wrong first: a required key absent, or a value of the wrong
    // JSON type (a fraction or an out-of-range number where an integer belongs).
    enum class Failure { none, missingKey, wrongType };

    // The first failure taken apart, for readers that word their own errors:
    // the key path, the JSON type expected there ("string", "integer"...) and
    // the value found (undefined for a missing key, null for a null one).
    struct Problem {
        Failure failure = Failure::none;
        QString path;
        QString expected;
        QJsonValue found = QJsonValue::Undefined;
    };

    bool failed() const { return !m_error.isEmpty(); }
    Failure failure() const { return m_problem.failure; }
    const Problem& problem() const { return m_problem; }
    const QString& error() const { return m_error; }
    QString pathOf(QAnyStringView key) const;
    // The path of the object being read.
    QString path() const;

    // Failure text for a key whose value was read elsewhere.
    void fail(const QString& message, Failure failure = Failure::wrongType);

private:
    void record(const QString& message, Problem problem);
    // Present and not null; records "missing" when absent and `required`.
    std::optional<QJsonValue> value(QAnyStringView key, bool required, const char* expected = "");
    // As value(), and of JSON type `type`; records "expected <expected>" otherwise.
    std::optional<QJsonValue> typed(QAnyStringView key, bool required, QJsonValue::Type type, const char* expected);
    std::optional<qint64> integer(QAnyStringView key, bool required);
    std::optional<QStringList> stringArray(QAnyStringView key, bool required);
    void typeMismatch(QAnyStringView key, const char* expected, const QJsonValue& found);

    QJsonObject m_object;
    QString m_path;
    const StrictJsonReader* m_parent = nullptr;
    QAnyStringView m_key;
    QString m_error;
    Problem m_problem;
};

// "string", "number", "object"... for error texts.
QString jsonTypeName(const QJsonValue& value);

} // namespace velmo
