#include "memory/ontology/MetaOntologyRules.h"

#include "memory/ontology/PatternCache.h"
#include "platform/BoundedRegex.h"
#include "platform/TextMetrics.h"

namespace velmo::MetaOntologyRules {

namespace {

using Code = ValidationError::ErrorCode;

// Whole-text match, so that "name\n" fails as well.
bool matchesNamePattern(const QString& name)
{
    static const std::optional<BoundedRegex> regex = [] {
        auto compiled = BoundedRegex::compile(typeNamePattern);
        return compiled ? std::optional<BoundedRegex>(compiled.value()) : std::nullopt;
    }();
    return regex && regex->matchesWhole(name);
}

bool longerThan(const QString& text, int limit)
{
    // A text has at most as many characters as UTF-16 units: short texts need no counting.
    return text.size() > limit && graphemeCount(text) > limit;
}

QList<ValidationError> validateAttributeEntries(const AttributeDefinitions& attributes, const Ontology& ontology)
{
    QList<ValidationError> errors;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const AttributeDefinition& definition = it.value();
        if (it.key() != definition.name)
            errors.append(finding(QStringLiteral("attributes.") + it.key(), Code::nameCollision,
                QStringLiteral("Map key `%1` does not match attribute name `%2`.").arg(it.key(), definition.name)));
        errors += validateAttributeDefinition(definition, QStringLiteral("attributes.") + definition.name, ontology);
        if (definition.constraints.pattern)
            PatternCache::shared().prepare(*definition.constraints.pattern);
    }
    return errors;
}

QList<ValidationError> validateAttributeCount(
    const AttributeDefinitions& attributes, const QString& typeKind)
{
    if (attributes.size() <= maxAttributesPerType)
        return {};
    return {finding(QStringLiteral("attributes"), Code::tooManyAttributes,
        QStringLiteral("%1 type has %2 attributes; max is 64.").arg(typeKind, QString::number(attributes.size())))};
}

QList<ValidationError> validateRelationList(
    const EntityType& definition, const QStringList& relations, const Ontology& ontology, const QString& direction)
{
    QList<ValidationError> errors;
    const QString path = direction == QLatin1String("outgoing") ? QStringLiteral("validOutgoingRelations")
                                                                : QStringLiteral("validIncomingRelations");
    for (const QString& relation : relations)
        if (!ontology.relationTypes.contains(relation))
            errors.append(finding(path, Code::missingRelationType,
                QStringLiteral("Entity type `%1` lists %2 relation `%3`, which is not defined in the ontology.")
                    .arg(definition.name, direction, relation)));
    return errors;
}

QList<ValidationError> validatePairs(const RelationType& definition, const Ontology& ontology)
{
    QList<ValidationError> errors;
    for (qsizetype i = 0; i < definition.validPairs.size(); ++i) {
        const RelationPair& pair = definition.validPairs[i];
        const QString path = QStringLiteral("validPairs[%1].").arg(i);
        if (!ontology.entityTypes.contains(pair.sourceType))
            errors.append(finding(path + QStringLiteral("sourceType"), Code::invalidValidPair,
                QStringLiteral("Relation type `%1` lists pair source `%2`, which is not a defined entity type.")
                    .arg(definition.name, pair.sourceType)));
        if (!ontology.entityTypes.contains(pair.targetType))
            errors.append(finding(path + QStringLiteral("targetType"), Code::invalidValidPair,
                QStringLiteral("Relation type `%1` lists pair target `%2`, which is not a defined entity type.")
                    .arg(definition.name, pair.targetType)));
    }
    return errors;
}

} // namespace

const QSet<QString>& reservedTypeNames()
{
    static const QSet<QString> names{QStringLiteral("entity"), QStringLiteral("relation"), QStringLiteral("type"),
        QStringLiteral("ontology"), QStringLiteral("attribute"), QStringLiteral("memory")};
    return names;
}

QList<ValidationError> validateTypeName(const QString& name, const QString& path)
{
    QList<ValidationError> errors;
    if (longerThan(name, typeNameMaxLength))
        errors.append(finding(path, Code::nameTooLong, QStringLiteral("`%1` is longer than 64 chars.").arg(name)));
    if (!matchesNamePattern(name))
        errors.append(finding(path, Code::invalidName,
            QStringLiteral("`%1` does not match `^[a-z][a-z0-9_]*$`.").arg(name)));
    if (reservedTypeNames().contains(name))
        errors.append(finding(path, Code::reservedName, QStringLiteral("`%1` is reserved.").arg(name)));
    return errors;
}

QList<ValidationError> validateAttributeName(const QString& name, const QString& path)
{
    QList<ValidationError> errors;
    if (longerThan(name, attributeNameMaxLength))
        errors.append(finding(path, Code::nameTooLong,
            QStringLiteral("Attribute name `%1` is longer than 64 chars.").arg(name)));
    if (!matchesNamePattern(name))
        errors.append(finding(path, Code::invalidName,
            QStringLiteral("Attribute name `%1` does not match `^[a-z][a-z0-9_]*$`.").arg(name)));
    return errors;
}

QList<ValidationError> validateAttributeDefinition(
    const AttributeDefinition& definition, const QString& path, const Ontology& ontology)
{
    QList<ValidationError> errors = validateAttributeName(definition.name, path + QStringLiteral(".name"));
    const QString shapePath = path + QStringLiteral(".shape");
    const int depth = definition.shape.nestingDepth();
    if (depth > maxNestingDepth)
        errors.append(finding(shapePath, Code::nestingTooDeep,
            QStringLiteral("Attribute `%1` has nesting depth %2; max is 3.").arg(definition.name, QString::number(depth))));
    errors += validateShape(definition.shape, shapePath, ontology);
    return errors;
}

QList<ValidationError> validateShape(const AttributeShape& shape, const QString& path, const Ontology& ontology)
{
    switch (shape.kind()) {
    case AttributeShape::Kind::array:
        return validateShape(shape.element(), path + QStringLiteral(".element"), ontology);
    case AttributeShape::Kind::object: {
        QList<ValidationError> errors;
        for (auto it = shape.fields().cbegin(); it != shape.fields().cend(); ++it)
            errors += validateShape(it.value(), path + QStringLiteral(".fields.") + it.key(), ontology);
        return errors;
    }
    case AttributeShape::Kind::reference:
        if (ontology.entityTypes.contains(shape.entityType()))
            return {};
        return {finding(path, Code::missingEntityType,
            QStringLiteral("Reference attribute targets entity type `%1`, which is not defined in the ontology.")
                .arg(shape.entityType()))};
    case AttributeShape::Kind::scalar:
    case AttributeShape::Kind::enumeration:
        break;
    }
    return {};
}

ValidationResult validateEntityType(const EntityType& definition, const Ontology& ontology)
{
    QList<ValidationError> errors = validateTypeName(definition.name, QStringLiteral("name"));
    errors += validateAttributeCount(definition.attributes, QStringLiteral("Entity"));
    errors += validateAttributeEntries(definition.attributes, ontology);
    if (definition.extends && !ontology.entityTypes.contains(*definition.extends))
        errors.append(finding(QStringLiteral("extends"), Code::invalidExtends,
            QStringLiteral("Entity type `%1` extends `%2`, which is not defined in the ontology.")
                .arg(definition.name, *definition.extends)));
    errors += validateRelationList(definition, definition.validOutgoingRelations, ontology, QStringLiteral("outgoing"));
    errors += validateRelationList(definition, definition.validIncomingRelations, ontology, QStringLiteral("incoming"));
    return ValidationResult::from(errors);
}

ValidationResult validateRelationType(const RelationType& definition, const Ontology& ontology)
{
    QList<ValidationError> errors = validateTypeName(definition.name, QStringLiteral("name"));
    errors += validateAttributeCount(definition.attributes, QStringLiteral("Relation"));
    errors += validateAttributeEntries(definition.attributes, ontology);
    errors += validatePairs(definition, ontology);
    return ValidationResult::from(errors);
}

} // namespace velmo::MetaOntologyRules
