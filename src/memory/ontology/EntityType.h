#pragma once
// One kind of entity (node) of the memory graph.
#include "memory/ontology/AttributeDefinition.h"
#include "memory/ontology/Provenance.h"

namespace velmo {

struct EntityType {
    QString name;
    QString label;
    QString plural;
    std::optional<QString> extends;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> colorHint;
    AttributeDefinitions attributes;
    QStringList validOutgoingRelations;
    QStringList validIncomingRelations;
    ProvenanceMeta provenance;

    bool operator==(const EntityType&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<EntityType, CodingError> fromJson(const QJsonValue& json);
    // Compact JSON text of one document, as template files and agents carry it.
    Result<QByteArray, CodingError> encode() const;
    static Result<EntityType, CodingError> decode(const QByteArray& json);
};

} // namespace velmo
