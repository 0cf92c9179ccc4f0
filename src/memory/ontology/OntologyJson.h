#pragma once
// The JSON form of every ontology record. These functions unwind with
// jsonfields::JsonFailure; the records' toJson/fromJson wrap them.
#include "memory/ontology/JsonFields.h"
#include "memory/ontology/Ontology.h"

namespace velmo::ontologyjson {

QJsonObject write(const ProvenanceSource& source);
QJsonObject write(const ProvenanceMeta& meta, const QString& path);
QJsonObject write(const AttributeShape& shape);
QJsonObject write(const AttributeConstraints& constraints, const QString& path);
QJsonObject write(const AttributeDefinition& definition, const QString& path);
QJsonObject write(const EntityType& type, const QString& path);
QJsonObject write(const RelationType& type, const QString& path);
QJsonObject write(const Ontology& ontology);

ProvenanceSource readSource(const QJsonValue& json, const QString& path);
ProvenanceMeta readProvenance(const QJsonValue& json, const QString& path);
AttributeShape readShape(const QJsonValue& json, const QString& path);
AttributeConstraints readConstraints(const QJsonValue& json, const QString& path);
AttributeDefinition readAttribute(const QJsonValue& json, const QString& path);
EntityType readEntityType(const QJsonValue& json, const QString& path);
RelationType readRelationType(const QJsonValue& json, const QString& path);
Ontology readOntology(const QJsonValue& json);

} // namespace velmo::ontologyjson
