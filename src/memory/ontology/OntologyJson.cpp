#include "memory/ontology/OntologyJson.h"

namespace velmo::ontologyjson {

using jsonfields::fail;
using jsonfields::ObjectReader;

namespace {

void putOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

QJsonArray stringArray(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

// A map of records as one object, each member written at its own path.
template <typename Map>
QJsonObject writeMembers(const Map& members, const QString& path)
{
    QJsonObject object;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        object.insert(it.key(), write(it.value(), codingPath(path, it.key())));
    return object;
}

// Every member of the object under `key`, each read at its own path.
template <typename Map, typename Read>
Map readMembers(const ObjectReader& reader, const QString& key, Read read)
{
    const QString path = reader.pathOf(key);
    const QJsonObject object = reader.object(key);
    Map members;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.insert(it.key(), read(it.value(), codingPath(path, it.key())));
    return members;
}

// The record in the object under `key`, which must be present.
template <typename Read>
auto readNested(const ObjectReader& reader, const QString& key, Read read)
{
    return read(reader.required(key, QStringLiteral("an object")), reader.pathOf(key));
}

// The enum value named by the text under `key`; a name no value has is corrupted data.
template <typename Enum>
Enum readNamed(const ObjectReader& reader, const QString& key, std::optional<Enum> (*fromText)(const QString&),
               const QString& what)
{
    const QString text = reader.string(key);
    const auto value = fromText(text);
    if (!value)
        fail(CodingError::Kind::dataCorrupted, reader.pathOf(key), QStringLiteral("unknown %1 \"%2\"").arg(what, text));
    return *value;
}

} // namespace

QJsonObject write(const ProvenanceSource& source)
{
    QJsonObject object{{QStringLiteral("kind"), kindText(source.kind)}};
    if (source.kind == ProvenanceSource::Kind::template_)
        object.insert(QStringLiteral("name"), source.payload);
    else if (source.kind == ProvenanceSource::Kind::agent)
        object.insert(QStringLiteral("id"), source.payload);
    return object;
}

QJsonObject write(const ProvenanceMeta& meta, const QString& path)
{
    return {
        {QStringLiteral("addedBy"), write(meta.addedBy)},
        {QStringLiteral("addedAt"), jsonfields::referenceDate(meta.addedAt, codingPath(path, QStringLiteral("addedAt")))},
        {QStringLiteral("version"), meta.version},
    };
}

QJsonObject write(const AttributeShape& shape)
{
    QJsonObject object{{QStringLiteral("kind"), shapeKindText(shape.kind())}};
    switch (shape.kind()) {
    case AttributeShape::Kind::scalar:
        object.insert(QStringLiteral("primitive"), primitiveText(shape.primitive()));
        break;
    case AttributeShape::Kind::array:
        object.insert(QStringLiteral("element"), write(shape.element()));
        break;
    case AttributeShape::Kind::object: {
        QJsonObject fields;
        for (auto it = shape.fields().cbegin(); it != shape.fields().cend(); ++it)
            fields.insert(it.key(), write(it.value()));
        object.insert(QStringLiteral("fields"), fields);
        break;
    }
    case AttributeShape::Kind::enumeration:
        object.insert(QStringLiteral("values"), stringArray(shape.values()));
        break;
    case AttributeShape::Kind::reference:
        object.insert(QStringLiteral("entityType"), shape.entityType());
        break;
    }
    return object;
}

QJsonObject write(const AttributeConstraints& constraints, const QString& path)
{
    QJsonObject object{{QStringLiteral("required"), constraints.required}, {QStringLiteral("unique"), constraints.unique}};
    if (constraints.min)
        object.insert(QStringLiteral("min"), jsonfields::finiteNumber(*constraints.min, codingPath(path, QStringLiteral("min"))));
    if (constraints.max)
        object.insert(QStringLiteral("max"), jsonfields::finiteNumber(*constraints.max, codingPath(path, QStringLiteral("max"))));
    putOptional(object, QStringLiteral("pattern"), constraints.pattern);
    if (constraints.defaultValue) {
        auto value = constraints.defaultValue->write(codingPath(path, QStringLiteral("default")));
        if (!value)
            throw jsonfields::JsonFailure{value.error()};
        object.insert(QStringLiteral("default"), value.value());
    }
    putOptional(object, QStringLiteral("description"), constraints.description);
    return object;
}

QJsonObject write(const AttributeDefinition& definition, const QString& path)
{
    return {
        {QStringLiteral("name"), definition.name},
        {QStringLiteral("shape"), write(definition.shape)},
        {QStringLiteral("constraints"), write(definition.constraints, codingPath(path, QStringLiteral("constraints")))},
    };
}

QJsonObject write(const EntityType& type, const QString& path)
{
    QJsonObject object{
        {QStringLiteral("name"), type.name},
        {QStringLiteral("label"), type.label},
        {QStringLiteral("plural"), type.plural},
        {QStringLiteral("attributes"), writeMembers(type.attributes, codingPath(path, QStringLiteral("attributes")))},
        {QStringLiteral("validOutgoingRelations"), stringArray(type.validOutgoingRelations)},
        {QStringLiteral("validIncomingRelations"), stringArray(type.validIncomingRelations)},
        {QStringLiteral("provenance"), write(type.provenance, codingPath(path, QStringLiteral("provenance")))},
    };
    putOptional(object, QStringLiteral("extends"), type.extends);
    putOptional(object, QStringLiteral("description"), type.description);
    putOptional(object, QStringLiteral("icon"), type.icon);
    putOptional(object, QStringLiteral("colorHint"), type.colorHint);
    return object;
}

QJsonObject write(const RelationType& type, const QString& path)
{
    QJsonArray pairs;
    for (const RelationPair& pair : type.validPairs)
        pairs.append(QJsonObject{{QStringLiteral("sourceType"), pair.sourceType}, {QStringLiteral("targetType"), pair.targetType}});
    QJsonObject object{
        {QStringLiteral("name"), type.name},
        {QStringLiteral("label"), type.label},
        {QStringLiteral("directed"), type.directed},
        {QStringLiteral("weightRequired"), type.weightRequired},
        {QStringLiteral("attributes"), writeMembers(type.attributes, codingPath(path, QStringLiteral("attributes")))},
        {QStringLiteral("validPairs"), pairs},
        {QStringLiteral("provenance"), write(type.provenance, codingPath(path, QStringLiteral("provenance")))},
    };
    putOptional(object, QStringLiteral("description"), type.description);
    if (type.weightRange) {
        const QString rangePath = codingPath(path, QStringLiteral("weightRange"));
        object.insert(QStringLiteral("weightRange"),
            QJsonObject{{QStringLiteral("min"), jsonfields::finiteNumber(type.weightRange->min, codingPath(rangePath, QStringLiteral("min")))},
                {QStringLiteral("max"), jsonfields::finiteNumber(type.weightRange->max, codingPath(rangePath, QStringLiteral("max")))}});
    }
    if (type.render) {
        QJsonObject render{{QStringLiteral("style"), edgeStyleText(type.render->style)}};
        putOptional(render, QStringLiteral("color"), type.render->color);
        object.insert(QStringLiteral("render"), render);
    }
    return object;
}

QJsonObject write(const Ontology& ontology)
{
    QJsonObject object{
        {QStringLiteral("id"), ontology.id},
        {QStringLiteral("version"), ontology.version},
        {QStringLiteral("entityTypes"), writeMembers(ontology.entityTypes, QStringLiteral("entityTypes"))},
        {QStringLiteral("relationTypes"), writeMembers(ontology.relationTypes, QStringLiteral("relationTypes"))},
        {QStringLiteral("provenance"), write(ontology.provenance, QStringLiteral("provenance"))},
    };
    putOptional(object, QStringLiteral("extends"), ontology.extends);
    return object;
}

ProvenanceSource readSource(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    const auto kind = readNamed(reader, QStringLiteral("kind"), provenanceKindFromText, QStringLiteral("provenance kind"));
    switch (kind) {
    case ProvenanceSource::Kind::template_:
        return ProvenanceSource::templateNamed(reader.string(QStringLiteral("name")));
    case ProvenanceSource::Kind::agent:
        return ProvenanceSource::agent(reader.string(QStringLiteral("id")));
    default:
        return {kind, {}};
    }
}

ProvenanceMeta readProvenance(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    ProvenanceMeta meta;
    meta.addedBy = readNested(reader, QStringLiteral("addedBy"), readSource);
    meta.addedAt = reader.date(QStringLiteral("addedAt"));
    meta.version = reader.integer(QStringLiteral("version"));
    return meta;
}

AttributeShape readShape(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    switch (readNamed(reader, QStringLiteral("kind"), shapeKindFromText, QStringLiteral("shape kind"))) {
    case AttributeShape::Kind::scalar:
        return AttributeShape::scalar(
            readNamed(reader, QStringLiteral("primitive"), primitiveFromText, QStringLiteral("primitive")));
    case AttributeShape::Kind::array:
        return AttributeShape::array(readNested(reader, QStringLiteral("element"), readShape));
    case AttributeShape::Kind::object:
        return AttributeShape::object(readMembers<AttributeShape::Fields>(reader, QStringLiteral("fields"), readShape));
    case AttributeShape::Kind::enumeration:
        return AttributeShape::enumeration(reader.stringList(QStringLiteral("values")));
    case AttributeShape::Kind::reference:
        return AttributeShape::reference(reader.string(QStringLiteral("entityType")));
    }
    return AttributeShape::scalar(AttributePrimitive::string);
}

AttributeConstraints readConstraints(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    AttributeConstraints constraints;
    constraints.required = reader.boolean(QStringLiteral("required"));
    constraints.unique = reader.boolean(QStringLiteral("unique"));
    constraints.min = reader.optionalNumber(QStringLiteral("min"));
    constraints.max = reader.optionalNumber(QStringLiteral("max"));
    constraints.pattern = reader.optionalString(QStringLiteral("pattern"));
    if (const auto value = reader.optional(QStringLiteral("default"))) {
        auto wrapped = AnyCodable::read(*value, reader.pathOf(QStringLiteral("default")));
        if (!wrapped)
            throw jsonfields::JsonFailure{wrapped.error()};
        constraints.defaultValue = wrapped.value();
    }
    constraints.description = reader.optionalString(QStringLiteral("description"));
    return constraints;
}

AttributeDefinition readAttribute(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    AttributeDefinition definition;
    definition.name = reader.string(QStringLiteral("name"));
    definition.shape = readNested(reader, QStringLiteral("shape"), readShape);
    definition.constraints = readNested(reader, QStringLiteral("constraints"), readConstraints);
    return definition;
}

EntityType readEntityType(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    EntityType type;
    type.name = reader.string(QStringLiteral("name"));
    type.label = reader.string(QStringLiteral("label"));
    type.plural = reader.string(QStringLiteral("plural"));
    type.extends = reader.optionalString(QStringLiteral("extends"));
    type.description = reader.optionalString(QStringLiteral("description"));
    type.icon = reader.optionalString(QStringLiteral("icon"));
    type.colorHint = reader.optionalString(QStringLiteral("colorHint"));
    type.attributes = readMembers<AttributeDefinitions>(reader, QStringLiteral("attributes"), readAttribute);
    type.validOutgoingRelations = reader.stringList(QStringLiteral("validOutgoingRelations"));
    type.validIncomingRelations = reader.stringList(QStringLiteral("validIncomingRelations"));
    type.provenance = readNested(reader, QStringLiteral("provenance"), readProvenance);
    return type;
}

namespace {

WeightRange readWeightRange(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    return {reader.number(QStringLiteral("min")), reader.number(QStringLiteral("max"))};
}

RelationPair readPair(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    return {reader.string(QStringLiteral("sourceType")), reader.string(QStringLiteral("targetType"))};
}

RenderHint readRender(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    const EdgeStyle style = readNamed(reader, QStringLiteral("style"), edgeStyleFromText, QStringLiteral("edge style"));
    return {style, reader.optionalString(QStringLiteral("color"))};
}

} // namespace

RelationType readRelationType(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    RelationType type;
    type.name = reader.string(QStringLiteral("name"));
    type.label = reader.string(QStringLiteral("label"));
    type.description = reader.optionalString(QStringLiteral("description"));
    type.directed = reader.boolean(QStringLiteral("directed"));
    type.weightRequired = reader.boolean(QStringLiteral("weightRequired"));
    if (const auto range = reader.optional(QStringLiteral("weightRange")))
        type.weightRange = readWeightRange(*range, reader.pathOf(QStringLiteral("weightRange")));
    type.attributes = readMembers<AttributeDefinitions>(reader, QStringLiteral("attributes"), readAttribute);
    const QString pairsPath = reader.pathOf(QStringLiteral("validPairs"));
    const QJsonArray pairs = reader.array(QStringLiteral("validPairs"));
    for (qsizetype i = 0; i < pairs.size(); ++i)
        type.validPairs.append(readPair(pairs.at(i), codingPath(pairsPath, i)));
    if (const auto render = reader.optional(QStringLiteral("render")))
        type.render = readRender(*render, reader.pathOf(QStringLiteral("render")));
    type.provenance = readNested(reader, QStringLiteral("provenance"), readProvenance);
    return type;
}

Ontology readOntology(const QJsonValue& json)
{
    const ObjectReader reader(json, {});
    Ontology ontology;
    ontology.id = reader.string(QStringLiteral("id"));
    ontology.version = reader.string(QStringLiteral("version"));
    ontology.extends = reader.optionalString(QStringLiteral("extends"));
    ontology.entityTypes = readMembers<QMap<QString, EntityType>>(reader, QStringLiteral("entityTypes"), readEntityType);
    ontology.relationTypes =
        readMembers<QMap<QString, RelationType>>(reader, QStringLiteral("relationTypes"), readRelationType);
    ontology.provenance = readNested(reader, QStringLiteral("provenance"), readProvenance);
    return ontology;
}

} // namespace velmo::ontologyjson
