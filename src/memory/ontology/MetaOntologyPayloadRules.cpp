// The payload checks of the rule book: labels, entity attribute maps,
// relation writes, and the value checks both share.
#include "memory/ontology/MetaOntologyRules.h"

#include "core/Iso8601.h"
#include "memory/ontology/PatternCache.h"
#include "platform/TextMetrics.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

namespace velmo::MetaOntologyRules {

namespace {

using Code = ValidationError::ErrorCode;
constexpr double kTwoTo63 = 9223372036854775808.0;

qsizetype characterCount(const QString& text, qsizetype limit)
{
    // Never more characters than UTF-16 units: texts within the limit need no counting.
    return text.size() <= limit ? text.size() : graphemeCount(text);
}

QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// Full date, "T", time to the second and a zone ("Z" or a signed hh:mm), no fraction.
bool isInternetDateTime(const QString& text)
{
    return readIsoDateTime(text, IsoFraction::refused).has_value();
}

bool isUrl(const QString& text)
{
    return !text.isEmpty() && QUrl(text, QUrl::StrictMode).isValid();
}

bool isWholeInt64(double value)
{
    return std::isfinite(value) && value == std::round(value) && value >= -kTwoTo63 && value < kTwoTo63;
}

QString quotedList(const QStringList& values)
{
    QStringList quoted;
    for (QString value : values) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted.append(QLatin1Char('"') + value + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

AnyCodable::Array textArray(const QStringList& texts)
{
    AnyCodable::Array array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

QList<ValidationError> validateText(const AnyCodable& value, const QString& path, qsizetype limit, Code tooLong,
    const QString& kindName, const QString& expected)
{
    if (value.kind() != AnyCodable::Kind::string)
        return {typeMismatchError(path, expected, value)};
    const qsizetype count = characterCount(value.toString(), limit);
    if (count <= limit)
        return {};
    return {finding(path, tooLong,
        QStringLiteral("%1 exceeds %2 chars (got %3).").arg(kindName, QString::number(limit), QString::number(count)))};
}

QList<ValidationError> validateObject(const AnyCodable& value, const AttributeShape& shape, const QString& path)
{
    if (value.kind() != AnyCodable::Kind::object)
        return {typeMismatchError(path, QStringLiteral("object"), value)};
    QList<ValidationError> errors;
    const AnyCodable::Object& members = value.toObject();
    for (auto it = shape.fields().cbegin(); it != shape.fields().cend(); ++it) {
        const auto member = members.constFind(it.key());
        if (member != members.cend())
            errors += validateValue(*member, it.value(), path + QLatin1Char('.') + it.key());
    }
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        if (!shape.fields().contains(it.key()))
            errors.append(finding(path + QLatin1Char('.') + it.key(), Code::unknownAttribute,
                QStringLiteral("Object has unexpected key `%1`; allowed: %2.")
                    .arg(it.key(), QStringList(shape.fields().keys()).join(QStringLiteral(", ")))));
    return errors;
}

QList<ValidationError> validateEnumeration(const AnyCodable& value, const AttributeShape& shape, const QString& path)
{
    if (value.kind() != AnyCodable::Kind::string)
        return {typeMismatchError(path, QStringLiteral("string (enum)"), value)};
    const QString text = value.toString();
    if (shape.values().contains(text))
        return {};
    ValidationError error = finding(path, Code::enumViolation,
        QStringLiteral("Value `%1` is not one of %2.").arg(text, quotedList(shape.values())));
    error.context = AttributeMap{{QStringLiteral("allowed"), textArray(shape.values())}, {QStringLiteral("got"), text}};
    return {error};
}

QList<ValidationError> validateBounds(double number, const AttributeConstraints& constraints, const QString& path)
{
    QList<ValidationError> errors;
    if (constraints.min && number < *constraints.min) {
        ValidationError error = finding(path, Code::outOfRange,
            QStringLiteral("Value %1 is below min %2.").arg(formatDouble(number), formatDouble(*constraints.min)));
        error.context = AttributeMap{{QStringLiteral("min"), *constraints.min}, {QStringLiteral("got"), number}};
        errors.append(error);
    }
    if (constraints.max && number > *constraints.max) {
        ValidationError error = finding(path, Code::outOfRange,
            QStringLiteral("Value %1 exceeds max %2.").arg(formatDouble(number), formatDouble(*constraints.max)));
        error.context = AttributeMap{{QStringLiteral("max"), *constraints.max}, {QStringLiteral("got"), number}};
        errors.append(error);
    }
    return errors;
}

QList<ValidationError> validateArrayLength(qsizetype count, const AttributeConstraints& constraints, const QString& path)
{
    QList<ValidationError> errors;
    const QString n = QString::number(count);
    if (constraints.min && double(count) < *constraints.min)
        errors.append(finding(path, Code::arrayLengthOutOfRange,
            QStringLiteral("Array length %1 is below min %2.").arg(n, formatDouble(*constraints.min))));
    if (constraints.max && double(count) > *constraints.max)
        errors.append(finding(path, Code::arrayLengthOutOfRange,
            QStringLiteral("Array length %1 exceeds max %2.").arg(n, formatDouble(*constraints.max))));
    if (count > maxArrayLength)
        errors.append(finding(path, Code::arrayLengthOutOfRange,
            QStringLiteral("Array length %1 exceeds runtime hard cap 4096.").arg(n)));
    return errors;
}

struct AttributeMessages {
    QString required; // "%1" key, "%2" type
    QString unknown;
};

QList<ValidationError> validateAttributeMap(const AttributeMap& attributes, const AttributeDefinitions& definitions,
    const QString& typeName, const AttributeMessages& messages)
{
    QList<ValidationError> errors;
    for (auto it = definitions.cbegin(); it != definitions.cend(); ++it) {
        const AttributeConstraints& constraints = it.value().constraints;
        const auto given = attributes.constFind(it.key());
        const bool present = given != attributes.cend() && !given->isNull();
        if (constraints.required && !present && !constraints.defaultValue)
            errors.append(finding(QStringLiteral("attributes.") + it.key(), Code::requiredMissing,
                messages.required.arg(it.key(), typeName)));
    }
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString path = QStringLiteral("attributes.") + it.key();
        const auto definition = definitions.constFind(it.key());
        if (definition == definitions.cend()) {
            errors.append(finding(path, Code::unknownAttribute, messages.unknown.arg(it.key(), typeName)));
            continue;
        }
        errors += validateValue(it.value(), definition->shape, path);
        errors += validateConstraints(it.value(), definition->constraints, definition->shape, path);
    }
    return errors;
}

QString pairText(const QString& source, const QString& target)
{
    return source + QStringLiteral(" \u2192 ") + target;
}

QList<ValidationError> validateWeight(const RelationType& type, std::optional<double> weight)
{
    if (!weight) {
        if (!type.weightRequired)
            return {};
        return {finding(QStringLiteral("weight"), Code::requiredMissing,
            QStringLiteral("Relation type `%1` requires a weight.").arg(type.name))};
    }
    if (!type.weightRange || type.weightRange->contains(*weight))
        return {};
    return {finding(QStringLiteral("weight"), Code::invalidWeight,
        QStringLiteral("Weight %1 is outside allowed range [%2, %3] for relation type `%4`.")
            .arg(formatDouble(*weight), formatDouble(type.weightRange->min), formatDouble(type.weightRange->max),
                type.name))};
}

QList<ValidationError> validatePair(const RelationType& type, const QString& sourceType, const QString& targetType)
{
    if (type.validPairs.isEmpty())
        return {};
    AnyCodable::Array expected;
    for (const RelationPair& pair : type.validPairs) {
        if (pair.sourceType == sourceType && pair.targetType == targetType)
            return {};
        expected.append(pairText(pair.sourceType, pair.targetType));
    }
    ValidationError error = finding(QStringLiteral("pair"), Code::invalidPair,
        QStringLiteral("Relation type `%1` does not allow (%2).").arg(type.name, pairText(sourceType, targetType)));
    error.context = AttributeMap{
        {QStringLiteral("expected_pairs"), expected}, {QStringLiteral("got"), pairText(sourceType, targetType)}};
    return {error};
}

} // namespace

ValidationResult validateLabels(const QStringList& labels)
{
    QList<ValidationError> errors;
    if (labels.size() > maxLabelsPerEntity)
        errors.append(finding(QStringLiteral("labels"), Code::invalidLabels,
            QStringLiteral("Entity has %1 labels; max is 32.").arg(labels.size())));
    for (qsizetype i = 0; i < labels.size(); ++i)
        if (characterCount(labels[i], maxLabelLength) > maxLabelLength)
            errors.append(finding(QStringLiteral("labels[%1]").arg(i), Code::invalidLabels,
                QStringLiteral("Label `%1\u2026` is longer than 64 chars.").arg(leadingCharacters(labels[i], 40))));
    return ValidationResult::from(errors);
}

ValidationResult validateEntityAttributes(const AttributeMap& attributes, const EntityType& type)
{
    return ValidationResult::from(validateAttributeMap(attributes, type.attributes, type.name,
        {QStringLiteral("Required attribute `%1` missing on entity type `%2`."),
            QStringLiteral("Unknown attribute `%1` on entity type `%2`.")}));
}

ValidationResult validateRelation(const RelationType& type, const QString& sourceType, const QString& targetType,
    std::optional<double> weight, const AttributeMap& attributes)
{
    QList<ValidationError> errors = validateWeight(type, weight);
    errors += validatePair(type, sourceType, targetType);
    errors += validateAttributeMap(attributes, type.attributes, type.name,
        {QStringLiteral("Required relation attribute `%1` missing on relation type `%2`."),
            QStringLiteral("Unknown relation attribute `%1` on relation type `%2`.")});
    return ValidationResult::from(errors);
}

QList<ValidationError> validateValue(const AnyCodable& value, const AttributeShape& shape, const QString& path)
{
    if (value.isNull())
        return {};
    switch (shape.kind()) {
    case AttributeShape::Kind::scalar:
        return validateScalar(value, shape.primitive(), path);
    case AttributeShape::Kind::array: {
        if (value.kind() != AnyCodable::Kind::array)
            return {typeMismatchError(path, QStringLiteral("array"), value)};
        QList<ValidationError> errors;
        const AnyCodable::Array& elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i)
            errors += validateValue(elements[i], shape.element(), codingPath(path, i));
        return errors;
    }
    case AttributeShape::Kind::object:
        return validateObject(value, shape, path);
    case AttributeShape::Kind::enumeration:
        return validateEnumeration(value, shape, path);
    case AttributeShape::Kind::reference:
        if (value.kind() != AnyCodable::Kind::string)
            return {typeMismatchError(path, QStringLiteral("string (entity id)"), value)};
        return {};
    }
    return {};
}

QList<ValidationError> validateScalar(const AnyCodable& value, AttributePrimitive primitive, const QString& path)
{
    const AnyCodable::Kind kind = value.kind();
    switch (primitive) {
    case AttributePrimitive::string:
        return validateText(value, path, maxStringLength, Code::stringTooLong, QStringLiteral("String"),
            QStringLiteral("string"));
    case AttributePrimitive::markdown:
        return validateText(value, path, maxMarkdownLength, Code::markdownTooLong, QStringLiteral("Markdown"),
            QStringLiteral("markdown string"));
    case AttributePrimitive::integer:
        // A whole double passes only while it still fits a 64-bit integer.
        if (kind == AnyCodable::Kind::integer || (kind == AnyCodable::Kind::double_ && isWholeInt64(value.toDouble())))
            return {};
        return {typeMismatchError(path, QStringLiteral("integer"), value)};
    case AttributePrimitive::number:
        if (value.isNumber())
            return {};
        return {typeMismatchError(path, QStringLiteral("number"), value)};
    case AttributePrimitive::boolean:
        if (kind == AnyCodable::Kind::boolean)
            return {};
        return {typeMismatchError(path, QStringLiteral("boolean"), value)};
    case AttributePrimitive::datetime:
        if (kind == AnyCodable::Kind::dateTime || (kind == AnyCodable::Kind::string && isInternetDateTime(value.toString())))
            return {};
        return {typeMismatchError(path, QStringLiteral("datetime (ISO 8601)"), value)};
    case AttributePrimitive::url:
        if (kind != AnyCodable::Kind::string)
            return {typeMismatchError(path, QStringLiteral("url string"), value)};
        if (isUrl(value.toString()))
            return {};
        return {finding(path, Code::typeMismatch, QStringLiteral("Value `%1` is not a valid URL.").arg(value.toString()))};
    }
    return {};
}

QList<ValidationError> validateConstraints(
    const AnyCodable& value, const AttributeConstraints& constraints, const AttributeShape& shape, const QString& path)
{
    if (value.isNull())
        return {};
    QList<ValidationError> errors;
    const bool numericShape = shape.kind() == AttributeShape::Kind::scalar
        && (shape.primitive() == AttributePrimitive::number || shape.primitive() == AttributePrimitive::integer);
    if (numericShape && value.isNumber())
        errors += validateBounds(value.toDouble(), constraints, path);
    if (constraints.pattern && value.kind() == AnyCodable::Kind::string
        && !PatternCache::shared().search(*constraints.pattern, value.toString()))
        errors.append(finding(path, Code::patternMismatch,
            QStringLiteral("String does not match required pattern `%1`.").arg(*constraints.pattern)));
    if (shape.kind() == AttributeShape::Kind::array && value.kind() == AnyCodable::Kind::array)
        errors += validateArrayLength(value.toArray().size(), constraints, path);
    return errors;
}

ValidationError typeMismatchError(const QString& path, const QString& expected, const AnyCodable& value)
{
    ValidationError error = finding(path, Code::typeMismatch,
        QStringLiteral("Expected %1, got %2.").arg(expected, value.typeName()));
    error.context = AttributeMap{{QStringLiteral("expected"), expected}, {QStringLiteral("got"), value.typeName()}};
    return error;
}

} // namespace velmo::MetaOntologyRules
