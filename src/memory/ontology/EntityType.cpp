#include "memory/ontology/EntityType.h"

#include "memory/ontology/OntologyJson.h"

namespace velmo {

Result<QJsonObject, CodingError> EntityType::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this, {}); });
}

Result<EntityType, CodingError> EntityType::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<EntityType>([&] { return ontologyjson::readEntityType(json, {}); });
}

Result<QByteArray, CodingError> EntityType::encode() const
{
    return jsonfields::guarded<QByteArray>([&] { return jsonfields::compactText(ontologyjson::write(*this, {})); });
}

Result<EntityType, CodingError> EntityType::decode(const QByteArray& json)
{
    return jsonfields::guarded<EntityType>(
        [&] { return ontologyjson::readEntityType(jsonfields::parseDocument(json), {}); });
}

} // namespace velmo
