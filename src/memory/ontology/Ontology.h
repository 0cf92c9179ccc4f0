#pragma once
// One ontology layer (the built-in core, a template, the organisation
// overlay) or the merged effective ontology.
#include "memory/ontology/EntityType.h"
#include "memory/ontology/RelationType.h"

namespace velmo {

struct Ontology {
    QString id;
    QString version;
    std::optional<QString> extends;
    QMap<QString, EntityType> entityTypes;
    QMap<QString, RelationType> relationTypes;
    ProvenanceMeta provenance;

    // No extends, no types, provenance {source, now, revision 1}.
    static Ontology empty(const QString& id, const QString& version, const ProvenanceSource& source);

    bool operator==(const Ontology&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<Ontology, CodingError> fromJson(const QJsonValue& json);
    // Compact JSON text of the whole document, as the layer records store it.
    Result<QByteArray, CodingError> encode() const;
    static Result<Ontology, CodingError> decode(const QByteArray& json);
};

} // namespace velmo
