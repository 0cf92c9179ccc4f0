#pragma once
// Folds prioritised ontology layers into the one effective ontology: a type
// of a higher layer replaces, whole, the type of the same name below it.
#include "memory/ontology/Ontology.h"
#include "memory/ontology/ValidationError.h"

namespace velmo::OntologyMerger {

struct Layer {
    Ontology ontology;
    qint64 priority = 0;

    bool operator==(const Layer&) const = default;
};

struct Override {
    enum class Kind { entityType, relationType };

    Kind kind = Kind::entityType;
    QString name;
    ProvenanceSource winningSource;
    ProvenanceSource losingSource;

    bool operator==(const Override&) const = default;
};

QString kindText(Override::Kind kind);
std::optional<Override::Kind> overrideKindFromText(const QString& text);

struct MergeResult {
    Ontology effective;
    QList<Override> overrides;
    QList<ValidationError> errors;

    bool isValid() const { return errors.isEmpty(); }
};

// Never fails: findings of the post-merge validation go to `errors`.
MergeResult merge(const QList<Layer>& layers);

} // namespace velmo::OntologyMerger
