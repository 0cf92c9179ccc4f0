#pragma once
// Strict reads of optional JSON keys: a key that is missing or null is absent,
// a key of the wrong JSON type makes the whole record undecodable.
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::json {

template <typename T>
struct Field {
    bool valid = true;          // false: present with the wrong type
    std::optional<T> value;     // absent when missing or null
};

bool isAbsent(const QJsonValue& value);
// An integral JSON number that fits in 64 bits.
std::optional<qint64> toInteger(const QJsonValue& value);

Field<QString> string(const QJsonObject& object, const QString& key);
Field<qint64> integer(const QJsonObject& object, const QString& key);
Field<bool> boolean(const QJsonObject& object, const QString& key);
Field<QStringList> stringList(const QJsonObject& object, const QString& key);
Field<QMap<QString, QString>> stringMap(const QJsonObject& object, const QString& key);

} // namespace velmo::json
