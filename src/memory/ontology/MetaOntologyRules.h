#pragma once
// The rule book of the memory ontology: its fixed limits, and the pure checks
// of names, type definitions and attribute payloads. Every check collects all
// of its findings in a fixed order; none stops at the first.
#include "memory/ontology/Ontology.h"
#include "memory/ontology/ValidationError.h"

#include <QSet>

namespace velmo::MetaOntologyRules {

inline const QString typeNamePattern = QStringLiteral("^[a-z][a-z0-9_]*$");
inline const QString attributeNamePattern = QStringLiteral("^[a-z][a-z0-9_]*$");
inline constexpr int typeNameMaxLength = 64;
inline constexpr int attributeNameMaxLength = 64;
inline constexpr int maxAttributesPerType = 64;
inline constexpr int maxNestingDepth = 3;
inline constexpr int maxLabelsPerEntity = 32;
inline constexpr int maxLabelLength = 64;
inline constexpr int maxStringLength = 1024;
inline constexpr int maxMarkdownLength = 65536;
inline constexpr int maxArrayLength = 4096;
// "entity", "relation", "type", "ontology", "attribute", "memory"; exact and case-sensitive.
const QSet<QString>& reservedTypeNames();

// Names and definitions.
QList<ValidationError> validateTypeName(const QString& name, const QString& path);
QList<ValidationError> validateAttributeName(const QString& name, const QString& path);
QList<ValidationError> validateAttributeDefinition(
    const AttributeDefinition& definition, const QString& path, const Ontology& ontology);
QList<ValidationError> validateShape(const AttributeShape& shape, const QString& path, const Ontology& ontology);
// The definition is checked against the ontology as given, without itself.
// Its attribute patterns are compiled here, once, for the payload checks.
ValidationResult validateEntityType(const EntityType& definition, const Ontology& ontology);
ValidationResult validateRelationType(const RelationType& definition, const Ontology& ontology);

// Payloads.
ValidationResult validateLabels(const QStringList& labels);
ValidationResult validateEntityAttributes(const AttributeMap& attributes, const EntityType& type);
ValidationResult validateRelation(const RelationType& type, const QString& sourceType, const QString& targetType,
    std::optional<double> weight, const AttributeMap& attributes);
QList<ValidationError> validateValue(const AnyCodable& value, const AttributeShape& shape, const QString& path);
QList<ValidationError> validateScalar(const AnyCodable& value, AttributePrimitive primitive, const QString& path);
QList<ValidationError> validateConstraints(
    const AnyCodable& value, const AttributeConstraints& constraints, const AttributeShape& shape, const QString& path);
ValidationError typeMismatchError(const QString& path, const QString& expected, const AnyCodable& value);

} // namespace velmo::MetaOntologyRules
