#pragma once
// The compact JSON that answers carry for a stored attribute text: the text
// as AnyCodable reads it (integral numbers within 64 bits as integers, other
// numbers as doubles) and Qt's compact writer writes it back (keys sorted at
// every level), or {} when the text does not read as an attribute object.
// Written straight from the text: a stored text that already has that form,
// as the store's own writes give it, is copied as it stands.
#include <QByteArray>

namespace velmo::memorypayload {

void appendAttributesJson(QByteArray& out, const QByteArray& stored);

} // namespace velmo::memorypayload
