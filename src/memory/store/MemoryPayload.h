#pragma once
// The input payload of a write: its inputs under the operation's keys, as one
// compact JSON object with sorted keys; empty when a value cannot be written.
#include "memory/ontology/AnyCodable.h"

namespace velmo {

inline QByteArray encodePayload(const AttributeMap& inputs)
{
    const auto encoded = encodeAttributesJSON(inputs);
    return encoded ? encoded.value() : QByteArray();
}

} // namespace velmo
