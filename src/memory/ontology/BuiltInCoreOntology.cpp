#include "memory/ontology/BuiltInCoreOntology.h"

namespace velmo::BuiltInCoreOntology {

namespace {

AttributeDefinition attribute(const QString& name, const AttributeShape& shape, bool required, bool unique,
    const QString& description, std::optional<AnyCodable> defaultValue = std::nullopt)
{
    AttributeConstraints constraints;
    constraints.required = required;
    constraints.unique = unique;
    constraints.defaultValue = std::move(defaultValue);
    constraints.description = description;
    return {name, shape, constraints};
}

AttributeShape text()
{
    return AttributeShape::scalar(AttributePrimitive::string);
}

AttributeDefinitions keyed(const QList<AttributeDefinition>& definitions)
{
    AttributeDefinitions map;
    for (const AttributeDefinition& definition : definitions)
        map.insert(definition.name, definition);
    return map;
}

EntityType entityType(const QString& name, const QString& label, const QString& icon, const QString& color,
    const QString& description, const AttributeDefinitions& attributes, const QStringList& incoming,
    const ProvenanceMeta& provenance)
{
    EntityType type;
    type.name = name;
    type.label = label;
    type.plural = label + QLatin1Char('s');
    type.description = description;
    type.icon = icon;
    type.colorHint = color;
    type.attributes = attributes;
    type.validOutgoingRelations = {QStringLiteral("references"), QStringLiteral("authored_by")};
    type.validIncomingRelations = incoming;
    type.provenance = provenance;
    return type;
}

EntityType document(const ProvenanceMeta& provenance)
{
    const QStringList kinds{QStringLiteral("markdown"), QStringLiteral("json"), QStringLiteral("yaml"),
        QStringLiteral("text"), QStringLiteral("other")};
    return entityType(QStringLiteral("document"), QStringLiteral("Document"), QStringLiteral("doc.text"),
        QStringLiteral("#8E8E93"),
        QStringLiteral("A file-bodied artifact (markdown, JSON, etc.) tracked in the graph by metadata. "
                       "The actual prose lives at `bodyPath`."),
        keyed({attribute(QStringLiteral("title"), text(), true, false, QStringLiteral("Human-readable title.")),
            attribute(QStringLiteral("kind"), AttributeShape::enumeration(kinds), true, false,
                QStringLiteral("File format kind."), AnyCodable(QStringLiteral("markdown"))),
            attribute(QStringLiteral("summary"), AttributeShape::scalar(AttributePrimitive::markdown), false, false,
                QStringLiteral("Optional summary used by retrieval and the inspector."))}),
        {QStringLiteral("references"), QStringLiteral("authored_by")}, provenance);
}

EntityType agent(const ProvenanceMeta& provenance)
{
    return entityType(QStringLiteral("agent"), QStringLiteral("Agent"), QStringLiteral("person.crop.square"),
        QStringLiteral("#5856D6"),
        QStringLiteral("References a Velmo agent identity (department/agent-id). "
                       "The agent's full definition lives in `_agents.md`."),
        keyed({attribute(QStringLiteral("agent_id"), text(), true, true,
                   QStringLiteral("Slugged id, e.g. voice-of-customer/social-onboarding-scout.")),
            attribute(QStringLiteral("department"), text(), false, false, QStringLiteral("Department slug.")),
            attribute(QStringLiteral("name"), text(), false, false,
                QStringLiteral("Display name, e.g. \"Social Onboarding Scout\"."))}),
        {QStringLiteral("authored_by")}, provenance);
}

EntityType routine(const ProvenanceMeta& provenance)
{
    return entityType(QStringLiteral("routine"), QStringLiteral("Routine"), QStringLiteral("list.bullet.rectangle"),
        QStringLiteral("#FF9500"),
        QStringLiteral("A routine markdown file under a department's `knowledge/routines/`. "
                       "The body lives in the file at `bodyPath`."),
        keyed({attribute(QStringLiteral("routine_id"), text(), true, true, QStringLiteral("Slugged id within department.")),
            attribute(QStringLiteral("department"), text(), false, false, QStringLiteral("Owning department.")),
            attribute(QStringLiteral("name"), text(), false, false, QStringLiteral("Human-readable name."))}),
        {QStringLiteral("references"), QStringLiteral("authored_by")}, provenance);
}

RelationType references(const ProvenanceMeta& provenance)
{
    RelationType type;
    type.name = QStringLiteral("references");
    type.label = QStringLiteral("references");
    type.description = QStringLiteral("Generic directed reference. Use when one entity points at another but the "
                                      "relation has no richer meaning.");
    type.directed = true;
    type.weightRequired = false;
    type.render = RenderHint{EdgeStyle::thin, std::nullopt};
    type.provenance = provenance;
    return type;
}

RelationType authoredBy(const ProvenanceMeta& provenance)
{
    RelationType type;
    type.name = QStringLiteral("authored_by");
    type.label = QStringLiteral("authored by");
    type.description = QStringLiteral("Source entity was authored by an agent. Source = any; Target = agent.");
    type.directed = true;
    type.weightRequired = false;
    type.attributes = keyed({attribute(QStringLiteral("at"), AttributeShape::scalar(AttributePrimitive::datetime), false,
        false, QStringLiteral("When the authoring happened."))});
    type.validPairs = {{QStringLiteral("document"), QStringLiteral("agent")},
        {QStringLiteral("routine"), QStringLiteral("agent")}};
    type.render = RenderHint{EdgeStyle::dashed, std::nullopt};
    type.provenance = provenance;
    return type;
}

} // namespace

Ontology ontology()
{
    const ProvenanceMeta provenance = ProvenanceMeta::fresh(ProvenanceSource::builtIn());
    Ontology layer{layerId, version, std::nullopt, {}, {}, provenance};
    for (const EntityType& type : {document(provenance), agent(provenance), routine(provenance)})
        layer.entityTypes.insert(type.name, type);
    for (const RelationType& type : {references(provenance), authoredBy(provenance)})
        layer.relationTypes.insert(type.name, type);
    return layer;
}

} // namespace velmo::BuiltInCoreOntology
