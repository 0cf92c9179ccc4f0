#pragma once
// One finding of a check of the memory graph against its ontology, and the
// ordered list of findings a check returns.
#include "memory/ontology/AnyCodable.h"

#include <QList>
#include <optional>

namespace velmo {

struct ValidationError {
    // Declaration order is fixed; the kebab-case raw values are what agents,
    // logs and stored transactions see.
    enum class ErrorCode {
        invalidName, nameTooLong, reservedName, nameCollision, tooManyAttributes, nestingTooDeep,
        unknownPrimitive, missingRelationType, missingEntityType, invalidExtends, invalidValidPair,
        attributeShapeConflict, requiredMissing, typeMismatch, outOfRange, patternMismatch, enumViolation,
        uniqueViolation, invalidReference, stringTooLong, markdownTooLong, arrayLengthOutOfRange,
        unknownAttribute, invalidWeight, invalidPair, invalidLabels
    };

    QString path;
    ErrorCode code = ErrorCode::typeMismatch;
    QString message;
    std::optional<QMap<QString, AnyCodable>> context;

    bool operator==(const ValidationError&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<ValidationError, CodingError> fromJson(const QJsonValue& json);
};

// A finding without context, as the rules and the memory service's write checks report them.
inline ValidationError finding(const QString& path, ValidationError::ErrorCode code, const QString& message)
{
    return {path, code, message, std::nullopt};
}

const QList<ValidationError::ErrorCode>& allErrorCodes();
QString rawValue(ValidationError::ErrorCode code);
std::optional<ValidationError::ErrorCode> errorCodeFromRaw(const QString& raw);

struct ValidationResult {
    bool isValid = true;
    QList<ValidationError> errors;

    // The shared valid result.
    static const ValidationResult& ok();
    static ValidationResult failed(const ValidationError& error);
    // Valid exactly when the list is empty.
    static ValidationResult from(const QList<ValidationError>& errors);

    ValidationResult merging(const ValidationResult& other) const;

    bool operator==(const ValidationResult&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<ValidationResult, CodingError> fromJson(const QJsonValue& json);
};

// A rejected write's error list: one JSON array of error objects.
Result<QByteArray, CodingError> encodeValidationErrors(const QList<ValidationError>& errors);
Result<QList<ValidationError>, CodingError> decodeValidationErrors(const QByteArray& json);

// Doubles in messages: shortest form that reads back, with ".0" on whole values ("5.0", "0.25").
QString formatDouble(double value);

} // namespace velmo
