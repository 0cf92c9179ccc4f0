#include "memory/ontology/RelationType.h"

#include "memory/ontology/EnumText.h"
#include "memory/ontology/OntologyJson.h"

namespace velmo {

QString edgeStyleText(EdgeStyle style)
{
    switch (style) {
    case EdgeStyle::thin: return QStringLiteral("thin");
    case EdgeStyle::bold: return QStringLiteral("bold");
    case EdgeStyle::dashed: return QStringLiteral("dashed");
    case EdgeStyle::dotted: return QStringLiteral("dotted");
    }
    return {};
}

std::optional<EdgeStyle> edgeStyleFromText(const QString& text)
{
    return enumFromText(QList{EdgeStyle::thin, EdgeStyle::bold, EdgeStyle::dashed, EdgeStyle::dotted}, edgeStyleText,
                        text);
}

Result<QJsonObject, CodingError> RelationType::toJson() const
{
    return jsonfields::guarded<QJsonObject>([&] { return ontologyjson::write(*this, {}); });
}

Result<RelationType, CodingError> RelationType::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<RelationType>([&] { return ontologyjson::readRelationType(json, {}); });
}

Result<QByteArray, CodingError> RelationType::encode() const
{
    return jsonfields::guarded<QByteArray>([&] { return jsonfields::compactText(ontologyjson::write(*this, {})); });
}

Result<RelationType, CodingError> RelationType::decode(const QByteArray& json)
{
    return jsonfields::guarded<RelationType>(
        [&] { return ontologyjson::readRelationType(jsonfields::parseDocument(json), {}); });
}

} // namespace velmo
