#pragma once
// Lenient reads for JSON whose producers vary (the agent tools' event lines):
// a field of the wrong JSON type counts as absent, so one odd field never
// loses the rest of an event. Records that must be exact use StrictJsonReader.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmo::loosejson {

// The text under `key`.
std::optional<QString> text(const QJsonObject& object, const char* key);
// The array under `key` when every element is an object.
std::optional<QList<QJsonObject>> objectList(const QJsonObject& object, const char* key);

} // namespace velmo::loosejson
