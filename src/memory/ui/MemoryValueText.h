#pragma once
// The text a memory view shows for one attribute value: texts bare, numbers in
// their shortest form, dates as the detail rows show them, lists and maps as
// pretty JSON in the memory views' own layout.
#include "memory/ontology/AnyCodable.h"

#include <QString>

namespace velmo {

QString formatAttributeValue(const AnyCodable& value);

// The shortest text that reads back as the same double, always with a
// fraction or an exponent (2 gives "2.0", 0.00001 gives "1e-05").
QString shortestDoubleText(double value);

// Pretty JSON: two spaces per level, `"key" : value`, "/" escaped as "\/",
// members in the map's own order. Empty when a value cannot be written as JSON.
std::optional<QString> prettyMemoryJson(const AnyCodable& value);

} // namespace velmo
