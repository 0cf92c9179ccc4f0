#pragma once
// A record's values in field order. A class of up to nine fields keeps them
// inside its object, so making an object takes no allocation for them.
#include <QVarLengthArray>
#include <QVariant>

namespace velmo {

using FieldValues = QVarLengthArray<QVariant, 9>;

} // namespace velmo
