#pragma once
// Who added a layer or a type, when, and which revision it is.
#include "core/Result.h"
#include "memory/ontology/CodingError.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

struct ProvenanceSource {
    enum class Kind { builtIn, template_, agent, user };

    Kind kind = Kind::builtIn;
    QString payload; // the template's name or the agent's id; empty for the other kinds

    static ProvenanceSource builtIn() { return {Kind::builtIn, {}}; }
    static ProvenanceSource templateNamed(const QString& name) { return {Kind::template_, name}; }
    static ProvenanceSource agent(const QString& id) { return {Kind::agent, id}; }
    static ProvenanceSource user() { return {Kind::user, {}}; }

    bool operator==(const ProvenanceSource&) const = default;

    QJsonObject toJson() const;
    static Result<ProvenanceSource, CodingError> fromJson(const QJsonValue& json);
};

// "built_in", "template", "agent", "user"; absent for any other text.
QString kindText(ProvenanceSource::Kind kind);
std::optional<ProvenanceSource::Kind> provenanceKindFromText(const QString& text);

struct ProvenanceMeta {
    ProvenanceSource addedBy;
    QDateTime addedAt;
    qint64 version = 1;

    // {source, now, revision 1}
    static ProvenanceMeta fresh(const ProvenanceSource& source);

    bool operator==(const ProvenanceMeta&) const = default;

    Result<QJsonObject, CodingError> toJson() const;
    static Result<ProvenanceMeta, CodingError> fromJson(const QJsonValue& json);
};

} // namespace velmo
