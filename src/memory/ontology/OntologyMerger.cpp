#include "memory/ontology/OntologyMerger.h"

#include "memory/ontology/MetaOntologyRules.h"

#include <algorithm>

namespace velmo::OntologyMerger {

namespace {

template <typename Type>
void fold(const QMap<QString, Type>& types, Override::Kind kind, QMap<QString, Type>& effective,
    QMap<QString, ProvenanceSource>& sources, QList<Override>& overrides)
{
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        const ProvenanceSource& source = it.value().provenance.addedBy;
        const auto previous = sources.constFind(it.key());
        if (previous != sources.cend())
            overrides.append({kind, it.key(), source, previous.value()});
        effective.insert(it.key(), it.value());
        sources.insert(it.key(), source);
    }
}

void appendRewritten(QList<ValidationError>& errors, const ValidationResult& result, const QString& prefix)
{
    for (ValidationError error : result.errors) {
        error.path = prefix + error.path;
        errors.append(error);
    }
}

QList<ValidationError> validateEffective(const Ontology& effective)
{
    QList<ValidationError> errors;
    for (const EntityType& type : effective.entityTypes)
        appendRewritten(errors, MetaOntologyRules::validateEntityType(type, effective),
            QStringLiteral("entityTypes.") + type.name + QLatin1Char('.'));
    for (const RelationType& type : effective.relationTypes)
        appendRewritten(errors, MetaOntologyRules::validateRelationType(type, effective),
            QStringLiteral("relationTypes.") + type.name + QLatin1Char('.'));
    return errors;
}

} // namespace

QString kindText(Override::Kind kind)
{
    return kind == Override::Kind::entityType ? QStringLiteral("entityType") : QStringLiteral("relationType");
}

std::optional<Override::Kind> overrideKindFromText(const QString& text)
{
    if (text == QLatin1String("entityType"))
        return Override::Kind::entityType;
    if (text == QLatin1String("relationType"))
        return Override::Kind::relationType;
    return std::nullopt;
}

MergeResult merge(const QList<Layer>& layers)
{
    QList<Layer> sorted = layers;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Layer& a, const Layer& b) { return a.priority < b.priority; });

    MergeResult result;
    QMap<QString, ProvenanceSource> entitySources;
    QMap<QString, ProvenanceSource> relationSources;
    for (const Layer& layer : sorted) {
        fold(layer.ontology.entityTypes, Override::Kind::entityType, result.effective.entityTypes, entitySources,
            result.overrides);
        fold(layer.ontology.relationTypes, Override::Kind::relationType, result.effective.relationTypes,
            relationSources, result.overrides);
    }
    result.effective.id = QStringLiteral("effective");
    result.effective.version = QStringLiteral("merged");
    result.effective.provenance = ProvenanceMeta::fresh(ProvenanceSource::builtIn());
    result.errors = validateEffective(result.effective);
    return result;
}

} // namespace velmo::OntologyMerger
