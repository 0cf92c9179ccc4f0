#include "memory/ontology/AttributeDefinition.h"

#include "memory/ontology/OntologyJson.h"

namespace velmo {

Result<QJsonObject, CodingError> AttributeConstraints::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this, {}); });
}

Result<AttributeConstraints, CodingError> AttributeConstraints::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<AttributeConstraints>([&] { return ontologyjson::readConstraints(json, {}); });
}

Result<QJsonObject, CodingError> AttributeDefinition::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this, {}); });
}

Result<AttributeDefinition, CodingError> AttributeDefinition::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<AttributeDefinition>([&] { return ontologyjson::readAttribute(json, {}); });
}

} // namespace velmo
