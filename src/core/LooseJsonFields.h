#pragma once
// Lenient reads for JSON whose producers vary (the agent tools' event lines):
// a field of the wrong JSON type counts as absent, so one odd field never
// loses the rest of an event. Records that must be exact use StrictJsonReader.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// A JSON number as a signed 64-bit integer when it is whole and in range.
// Casting a double outside the range is undefined behaviour, so every reader
// of outside numbers converts through here.
std::optional<qint64> wholeInt64(double number);
std::optional<qint64> wholeInt64(const QJsonValue& value);

} // namespace velmo

namespace velmo::loosejson {

// The text under `key`.
std::optional<QString> text(const QJsonObject& object, const char* key);
// The array under `key` when every element is an object.
std::optional<QList<QJsonObject>> objectList(const QJsonObject& object, const char* key);
// The number under `key` when it is a whole number within the signed 64-bit
// range; any other number (a fraction, 1e300, -1e19) counts as absent.
std::optional<qint64> integer(const QJsonObject& object, const char* key);

} // namespace velmo::loosejson
