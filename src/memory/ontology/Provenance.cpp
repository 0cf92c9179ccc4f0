#include "memory/ontology/Provenance.h"

#include "memory/ontology/EnumText.h"
#include "memory/ontology/OntologyJson.h"

namespace velmo {

QString kindText(ProvenanceSource::Kind kind)
{
    switch (kind) {
    case ProvenanceSource::Kind::builtIn: return QStringLiteral("built_in");
    case ProvenanceSource::Kind::template_: return QStringLiteral("template");
    case ProvenanceSource::Kind::agent: return QStringLiteral("agent");
    case ProvenanceSource::Kind::user: return QStringLiteral("user");
    }
    return {};
}

std::optional<ProvenanceSource::Kind> provenanceKindFromText(const QString& text)
{
    return enumFromText(QList{ProvenanceSource::Kind::builtIn, ProvenanceSource::Kind::template_,
                              ProvenanceSource::Kind::agent, ProvenanceSource::Kind::user},
                        kindText, text);
}

QJsonObject ProvenanceSource::toJson() const
{
    return ontologyjson::write(*this);
}

Result<ProvenanceSource, CodingError> ProvenanceSource::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<ProvenanceSource>([&] { return ontologyjson::readSource(json, {}); });
}

ProvenanceMeta ProvenanceMeta::fresh(const ProvenanceSource& source)
{
    return {source, QDateTime::currentDateTimeUtc(), 1};
}

Result<QJsonObject, CodingError> ProvenanceMeta::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this, {}); });
}

Result<ProvenanceMeta, CodingError> ProvenanceMeta::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<ProvenanceMeta>([&] { return ontologyjson::readProvenance(json, {}); });
}

} // namespace velmo
