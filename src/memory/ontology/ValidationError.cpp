#include "memory/ontology/ValidationError.h"

#include "memory/ontology/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace velmo {

using jsonfields::ObjectReader;

namespace {

const char* const kRawValues[] = {"invalid-name", "name-too-long", "reserved-name", "name-collision",
    "too-many-attributes", "nesting-too-deep", "unknown-primitive", "missing-relation-type", "missing-entity-type",
    "invalid-extends", "invalid-valid-pair", "attribute-shape-conflict", "required-missing", "type-mismatch",
    "out-of-range", "pattern-mismatch", "enum-violation", "unique-violation", "invalid-reference", "string-too-long",
    "markdown-too-long", "array-length-out-of-range", "unknown-attribute", "invalid-weight", "invalid-pair",
    "invalid-labels"};

QJsonObject writeError(const ValidationError& error, const QString& path)
{
    QJsonObject object{{QStringLiteral("path"), error.path}, {QStringLiteral("code"), rawValue(error.code)},
        {QStringLiteral("message"), error.message}};
    if (error.context) {
        auto context = AnyCodable(AnyCodable::Object(*error.context)).write(codingPath(path, QStringLiteral("context")));
        if (!context)
            throw jsonfields::JsonFailure{context.error()};
        object.insert(QStringLiteral("context"), context.value());
    }
    return object;
}

ValidationError readError(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    ValidationError error;
    error.path = reader.string(QStringLiteral("path"));
    const QString raw = reader.string(QStringLiteral("code"));
    const auto code = errorCodeFromRaw(raw);
    if (!code)
        jsonfields::fail(CodingError::Kind::dataCorrupted, reader.pathOf(QStringLiteral("code")),
            QStringLiteral("unknown error code \"%1\"").arg(raw));
    error.code = *code;
    error.message = reader.string(QStringLiteral("message"));
    if (const auto context = reader.optional(QStringLiteral("context"))) {
        if (!context->isObject())
            jsonfields::fail(CodingError::Kind::typeMismatch, reader.pathOf(QStringLiteral("context")),
                QStringLiteral("an object"));
        auto wrapped = AnyCodable::read(*context, reader.pathOf(QStringLiteral("context")));
        if (!wrapped)
            throw jsonfields::JsonFailure{wrapped.error()};
        error.context = wrapped.value().toObject();
    }
    return error;
}

QJsonArray writeErrors(const QList<ValidationError>& errors, const QString& path)
{
    QJsonArray array;
    for (qsizetype i = 0; i < errors.size(); ++i)
        array.append(writeError(errors[i], codingPath(path, i)));
    return array;
}

QList<ValidationError> readErrors(const QJsonValue& json, const QString& path)
{
    if (!json.isArray())
        jsonfields::fail(CodingError::Kind::typeMismatch, path, QStringLiteral("an array"));
    const QJsonArray array = json.toArray();
    QList<ValidationError> errors;
    for (qsizetype i = 0; i < array.size(); ++i)
        errors.append(readError(array.at(i), codingPath(path, i)));
    return errors;
}

} // namespace

const QList<ValidationError::ErrorCode>& allErrorCodes()
{
    static const QList<ValidationError::ErrorCode> all = [] {
        QList<ValidationError::ErrorCode> codes;
        for (int i = 0; i < int(std::size(kRawValues)); ++i)
            codes.append(static_cast<ValidationError::ErrorCode>(i));
        return codes;
    }();
    return all;
}

QString rawValue(ValidationError::ErrorCode code)
{
    return QString::fromLatin1(kRawValues[int(code)]);
}

std::optional<ValidationError::ErrorCode> errorCodeFromRaw(const QString& raw)
{
    for (int i = 0; i < int(std::size(kRawValues)); ++i)
        if (raw == QLatin1String(kRawValues[i]))
            return static_cast<ValidationError::ErrorCode>(i);
    return std::nullopt;
}

Result<QJsonObject, CodingError> ValidationError::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return writeError(*this, {}); });
}

Result<ValidationError, CodingError> ValidationError::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<ValidationError>([&] { return readError(json, {}); });
}

const ValidationResult& ValidationResult::ok()
{
    static const ValidationResult shared; // thread-safe one-time initialisation
    return shared;
}

ValidationResult ValidationResult::failed(const ValidationError& error)
{
    return {false, {error}};
}

ValidationResult ValidationResult::from(const QList<ValidationError>& errors)
{
    if (errors.isEmpty())
        return ok();
    return {false, errors};
}

ValidationResult ValidationResult::merging(const ValidationResult& other) const
{
    return {isValid && other.isValid, errors + other.errors};
}

Result<QJsonObject, CodingError> ValidationResult::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] {
        return QJsonObject{{QStringLiteral("isValid"), isValid},
            {QStringLiteral("errors"), writeErrors(errors, QStringLiteral("errors"))}};
    });
}

Result<ValidationResult, CodingError> ValidationResult::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<ValidationResult>([&] {
        const ObjectReader reader(json, {});
        ValidationResult result;
        result.isValid = reader.boolean(QStringLiteral("isValid"));
        result.errors = readErrors(reader.array(QStringLiteral("errors")), QStringLiteral("errors"));
        return result;
    });
}

Result<QByteArray, CodingError> encodeValidationErrors(const QList<ValidationError>& errors)
{
    return jsonfields::guarded<QByteArray>(
        [&] { return QJsonDocument(writeErrors(errors, {})).toJson(QJsonDocument::Compact); });
}

Result<QList<ValidationError>, CodingError> decodeValidationErrors(const QByteArray& json)
{
    return jsonfields::guarded<QList<ValidationError>>([&] { return readErrors(jsonfields::parseDocument(json), {}); });
}

QString formatDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    const double magnitude = std::abs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    QString text = QString::number(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
    if (plain && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace velmo
