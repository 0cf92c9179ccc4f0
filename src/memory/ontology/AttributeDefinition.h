#pragma once
// One attribute of an entity or relation type: its name, shape and constraints.
#include "memory/ontology/AnyCodable.h"
#include "memory/ontology/AttributeShape.h"

#include <QMap>
#include <optional>

namespace velmo {

struct AttributeConstraints {
    bool required = false;
    bool unique = false;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<QString> pattern;
    std::optional<AnyCodable> defaultValue; // JSON key "default"; never null
    std::optional<QString> description;

    bool operator==(const AttributeConstraints&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<AttributeConstraints, CodingError> fromJson(const QJsonValue& json);
};

struct AttributeDefinition {
    QString name;
    AttributeShape shape = AttributeShape::scalar(AttributePrimitive::string);
    AttributeConstraints constraints;

    bool operator==(const AttributeDefinition&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<AttributeDefinition, CodingError> fromJson(const QJsonValue& json);
};

// Attribute name to definition; the key is meant to equal the definition's name.
using AttributeDefinitions = QMap<QString, AttributeDefinition>;

} // namespace velmo
