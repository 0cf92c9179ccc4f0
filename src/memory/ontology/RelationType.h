#pragma once
// One kind of edge of the memory graph, with its weight range, allowed
// pairs of entity types and drawing hint.
#include "memory/ontology/AttributeDefinition.h"
#include "memory/ontology/Provenance.h"

namespace velmo {

struct WeightRange {
    double min = 0;
    double max = 0;

    // min <= weight <= max; false for NaN weights and bounds.
    bool contains(double weight) const { return min <= weight && weight <= max; }

    bool operator==(const WeightRange&) const = default;
};

struct RelationPair {
    QString sourceType;
    QString targetType;

    bool operator==(const RelationPair&) const = default;
};

enum class EdgeStyle { thin, bold, dashed, dotted };
QString edgeStyleText(EdgeStyle style);
std::optional<EdgeStyle> edgeStyleFromText(const QString& text);

struct RenderHint {
    EdgeStyle style = EdgeStyle::thin;
    std::optional<QString> color;

    bool operator==(const RenderHint&) const = default;
};

struct RelationType {
    QString name;
    QString label;
    std::optional<QString> description;
    bool directed = true;
    bool weightRequired = false;
    std::optional<WeightRange> weightRange;
    AttributeDefinitions attributes;
    QList<RelationPair> validPairs; // empty allows every pair
    std::optional<RenderHint> render;
    ProvenanceMeta provenance;

    bool operator==(const RelationType&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<RelationType, CodingError> fromJson(const QJsonValue& json);
    Result<QByteArray, CodingError> encode() const;
    static Result<RelationType, CodingError> decode(const QByteArray& json);
};

} // namespace velmo
