#pragma once
// Strict readers and writers for the ontology's JSON records. Inside the
// codec a failure unwinds as a JsonFailure; the public toJson/fromJson
// functions catch it and hand back a CodingError, so it never leaves the area.
#include "core/Result.h"
#include "core/StrictJsonReader.h"
#include "memory/ontology/CodingError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace velmo::jsonfields {

struct JsonFailure {
    CodingError error;
};

[[noreturn]] void fail(CodingError::Kind kind, const QString& path, const QString& detail);

// One JSON object being read, with the path of the record it holds: the
// shared strict reader underneath, its failures thrown as this codec's errors.
class ObjectReader {
public:
    ObjectReader(const QJsonValue& value, QString path);

    const QString& path() const { return m_path; }
    QString pathOf(const QString& key) const { return codingPath(m_path, key); }

    // The member, present and not null; its JSON kind is checked by the typed readers below.
    QJsonValue required(const QString& key, const QString& expected) const;
    // The member, absent for a missing key and for null.
    std::optional<QJsonValue> optional(const QString& key) const;

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    bool boolean(const QString& key) const;
    double number(const QString& key) const;
    std::optional<double> optionalNumber(const QString& key) const;
    qint64 integer(const QString& key) const;
    QDateTime date(const QString& key) const;
    QJsonObject object(const QString& key) const;
    QJsonArray array(const QString& key) const;
    QStringList stringList(const QString& key) const;

private:
    [[noreturn]] void raise(const QString& expected = {}) const;
    template <typename T>
    T take(std::optional<T> value) const;

    QString m_path;
    // Reads mark the reader failed; the first failure is thrown at once.
    mutable StrictJsonReader m_reader;
};

QString expectString(const QJsonValue& value, const QString& path);
QJsonValue finiteNumber(double value, const QString& path);
QJsonValue referenceDate(const QDateTime& time, const QString& path);

// Runs a throwing reader or writer and turns its failure into a Result.
template <typename T, typename Function>
Result<T, CodingError> guarded(Function&& function)
{
    try {
        return function();
    } catch (const JsonFailure& failure) {
        return failure.error;
    }
}

// Parses text into one JSON value (object or array at the top level).
QJsonValue parseDocument(const QByteArray& json);
QByteArray compactText(const QJsonObject& object);

} // namespace velmo::jsonfields
