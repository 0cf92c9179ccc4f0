#pragma once
// Small builders for ontology values used across the ontology tests.
#include "memory/ontology/Ontology.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace velmo::test {

inline ProvenanceMeta provenanceAt(double seconds, ProvenanceSource source = ProvenanceSource::builtIn())
{
    return {source, QDateTime::fromMSecsSinceEpoch(978307200000 + qint64(seconds * 1000), QTimeZone::utc()), 1};
}

inline AttributeDefinition attribute(const QString& name, const AttributeShape& shape, bool required = false)
{
    AttributeDefinition definition{name, shape, {}};
    definition.constraints.required = required;
    return definition;
}

inline AttributeDefinition textAttribute(const QString& name, bool required = false)
{
    return attribute(name, AttributeShape::scalar(AttributePrimitive::string), required);
}

inline EntityType entityType(const QString& name, const QList<AttributeDefinition>& attributes = {},
    ProvenanceSource source = ProvenanceSource::builtIn())
{
    EntityType type;
    type.name = name;
    type.label = name;
    type.plural = name + QLatin1Char('s');
    for (const AttributeDefinition& definition : attributes)
        type.attributes.insert(definition.name, definition);
    type.provenance = provenanceAt(1000, source);
    return type;
}

inline RelationType relationType(const QString& name, const QList<RelationPair>& pairs = {},
    ProvenanceSource source = ProvenanceSource::builtIn())
{
    RelationType type;
    type.name = name;
    type.label = name;
    type.validPairs = pairs;
    type.provenance = provenanceAt(1000, source);
    return type;
}

inline Ontology layer(const QString& id, const QList<EntityType>& entities, const QList<RelationType>& relations = {})
{
    Ontology ontology{id, QStringLiteral("1.0.0"), std::nullopt, {}, {}, provenanceAt(5)};
    for (const EntityType& type : entities)
        ontology.entityTypes.insert(type.name, type);
    for (const RelationType& type : relations)
        ontology.relationTypes.insert(type.name, type);
    return ontology;
}

inline QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace velmo::test
