#include "memory/ontology/Ontology.h"

#include "memory/ontology/OntologyJson.h"

namespace velmo {

Ontology Ontology::empty(const QString& id, const QString& version, const ProvenanceSource& source)
{
    return {id, version, std::nullopt, {}, {}, ProvenanceMeta::fresh(source)};
}

Result<QJsonObject, CodingError> Ontology::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this); });
}

Result<Ontology, CodingError> Ontology::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<Ontology>([&] { return ontologyjson::readOntology(json); });
}

Result<QByteArray, CodingError> Ontology::encode() const
{
    return jsonfields::guarded<QByteArray>([&] { return jsonfields::compactText(ontologyjson::write(*this)); });
}

Result<Ontology, CodingError> Ontology::decode(const QByteArray& json)
{
    return jsonfields::guarded<Ontology>([&] { return ontologyjson::readOntology(jsonfields::parseDocument(json)); });
}

} // namespace velmo
