// register_relation and the two type registrations, which extend the
// organisation overlay "org".
#include "memory/store/MemoryService.h"

#include "memory/ontology/MetaOntologyRules.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "memory/store/MemoryLayerSource.h"
#include "memory/store/MemoryPayload.h"

#include <QJsonDocument>

namespace velmo {

using Code = ValidationError::ErrorCode;

namespace {

// The definition's JSON form read back as a generic object and wrapped value
// by value; just its name when that fails.
template <typename Definition>
QByteArray definitionPayload(const Definition& definition)
{
    const auto json = definition.toJson();
    if (json)
        return encodePayload(wrapAttributes(json.value()));
    return encodePayload({{QStringLiteral("name"), definition.name}});
}

// Agents cannot claim another source: a registered type carries the
// registering agent and the time it was registered.
ProvenanceMeta stampedProvenance(const ProvenanceMeta& given, const MemoryWriteContext& context)
{
    ProvenanceMeta stamped = given;
    stamped.addedBy = ProvenanceSource::agent(context.agentId);
    stamped.addedAt = QDateTime::currentDateTimeUtc();
    return stamped;
}

} // namespace

MemoryWriteResult MemoryService::registerRelation(const QString& typeName, const QString& sourceId,
                                                  const QString& targetId, std::optional<double> weight,
                                                  const AttributeMap& attributes, const MemoryWriteContext& context,
                                                  const std::optional<QString>& note)
{
    return inWriteTransaction([&] {
        const QString operation = QStringLiteral("register_relation");
        const QByteArray payload = encodePayload({{QStringLiteral("type_name"), typeName},
                                                  {QStringLiteral("source_id"), sourceId},
                                                  {QStringLiteral("target_id"), targetId},
                                                  {QStringLiteral("weight"), weight ? AnyCodable(*weight) : AnyCodable()},
                                                  {QStringLiteral("attributes"), AnyCodable(attributes)}});

        const auto ontology = effectiveOntology();
        if (!ontology)
            return recordRejection(operation, payload, context,
                                   {finding(QStringLiteral("type_name"), Code::missingRelationType,
                                            QStringLiteral("Failed to load ontology: ") + ontology.error().description())},
                                   note);
        const auto type = ontology.value().relationTypes.constFind(typeName);
        if (type == ontology.value().relationTypes.cend())
            return recordRejection(operation, payload, context,
                                   {finding(QStringLiteral("type_name"), Code::missingRelationType,
                                            QStringLiteral("Relation type `%1` is not defined.").arg(typeName))},
                                   note);
        const auto source = getEntity(sourceId);
        if (!source || !source->isLive())
            return recordRejection(operation, payload, context,
                                   {finding(QStringLiteral("source_id"), Code::invalidReference,
                                            QStringLiteral("Source entity `%1` does not exist or is deleted.").arg(sourceId))},
                                   note);
        const auto target = getEntity(targetId);
        if (!target || !target->isLive())
            return recordRejection(operation, payload, context,
                                   {finding(QStringLiteral("target_id"), Code::invalidReference,
                                            QStringLiteral("Target entity `%1` does not exist or is deleted.").arg(targetId))},
                                   note);
        const auto validation =
            MetaOntologyRules::validateRelation(*type, source->typeName, target->typeName, weight, attributes);
        if (!validation.isValid)
            return recordRejection(operation, payload, context, validation.errors, note);

        const auto encoded = encodeAttributesJSON(attributes);
        if (!encoded)
            return recordRejection(operation, payload, context,
                                   {attributesFinding(QStringLiteral("Failed to encode attributes"), encoded.error())}, note);

        const QString txnId = newMemoryId();
        const QString relationId = newMemoryId();
        MemoryStoreBatch batch;
        batch.relations.append(MemoryRelation::create(relationId, typeName, sourceId, targetId, weight, encoded.value(),
                                                      context.agentId, txnId, QDateTime::currentDateTimeUtc()));
        return commitAccepted(operation, txnId, relationId, payload, batch, {}, {relationId}, context, note,
                              QStringLiteral("service: register_relation ok type=%1 %2 → %3")
                                  .arg(typeName, sourceId, targetId));
    });
}

MemoryWriteResult MemoryService::registerEntityType(const EntityType& definition, const MemoryWriteContext& context,
                                                    const std::optional<QString>& note)
{
    EntityType stamped = definition;
    stamped.provenance = stampedProvenance(definition.provenance, context);
    return registerType(
        QStringLiteral("register_entity_type"), definition.name, definitionPayload(definition), context, note,
        Code::missingEntityType,
        [&](const Ontology& effective) { return MetaOntologyRules::validateEntityType(stamped, effective).errors; },
        [&](Ontology& overlay) {
            overlay.entityTypes.insert(stamped.name, stamped);
            overlay.provenance.addedBy = stamped.provenance.addedBy;
        },
        QStringLiteral("service: register_entity_type ok name=%1 by=%2").arg(definition.name, context.agentId));
}

MemoryWriteResult MemoryService::registerRelationType(const RelationType& definition,
                                                      const MemoryWriteContext& context,
                                                      const std::optional<QString>& note)
{
    RelationType stamped = definition;
    stamped.provenance = stampedProvenance(definition.provenance, context);
    return registerType(
        QStringLiteral("register_relation_type"), definition.name, definitionPayload(definition), context, note,
        Code::missingRelationType,
        [&](const Ontology& effective) { return MetaOntologyRules::validateRelationType(stamped, effective).errors; },
        [&](Ontology& overlay) {
            overlay.relationTypes.insert(stamped.name, stamped);
            overlay.provenance.addedBy = stamped.provenance.addedBy;
        },
        QStringLiteral("service: register_relation_type ok name=%1").arg(definition.name));
}

MemoryWriteResult MemoryService::registerType(const QString& operation, const QString& name,
                                              const QByteArray& payload, const MemoryWriteContext& context,
                                              const std::optional<QString>& note, Code loadFailureCode,
                                              const std::function<QList<ValidationError>(const Ontology&)>& validate,
                                              const std::function<void(Ontology&)>& addToOverlay,
                                              const QString& logLine)
{
    return inWriteTransaction([&] {
        const auto effective = effectiveOntology();
        if (!effective)
            return recordRejection(operation, payload, context,
                                   {finding(QString(), loadFailureCode,
                                            QStringLiteral("Failed to load ontology: ") + effective.error().description())},
                                   note);
        const auto errors = validate(effective.value());
        if (!errors.isEmpty())
            return recordRejection(operation, payload, context, errors, note);

        const auto persistFailure = [&](const QString& error) {
            return finding(QString(), Code::typeMismatch, QStringLiteral("Failed to persist overlay: ") + error);
        };
        auto overlay = loadOrgOverlay();
        if (!overlay)
            return recordRejection(operation, payload, context, {persistFailure(overlay.error().description())}, note);
        Ontology updated = overlay.value();
        addToOverlay(updated);
        updated.provenance.addedAt = QDateTime::currentDateTimeUtc();
        updated.provenance.version = overlay.value().provenance.version + 1;
        auto record = m_layers->overlayRecord(updated);
        if (!record)
            return recordRejection(operation, payload, context, {persistFailure(record.error())}, note);

        // The overlay and the registration's transaction are saved together: a
        // failed save leaves neither, is not logged and is not announced.
        const QString txnId = newMemoryId();
        MemoryStoreBatch batch;
        batch.ontologyRecords.append(record.value());
        batch.transactions.append(MemoryWriteTransaction::create(
            txnId, QDateTime::currentDateTimeUtc(), context.agentId, context.executionId, operation, payload,
            QStringLiteral("ok"), std::nullopt, {}, {}, note));
        if (const auto error = m_store.save(batch))
            return MemoryWriteResult::rejected({persistFailure(*error)}, txnId);

        m_cachedEffective.reset();
        m_pendingLogLines.append(logLine);
        return MemoryWriteResult::accepted(name, txnId);
    });
}

Result<Ontology, MemoryFailure> MemoryService::loadOrgOverlay()
{
    const auto findOverlay = [this]() -> Result<std::optional<Ontology>, MemoryFailure> {
        auto layers = ontologyLayers();
        if (!layers)
            return layers.error();
        for (const auto& layer : layers.value())
            if (layer.ontology.id == QLatin1String("org"))
                return std::optional<Ontology>(layer.ontology);
        return std::optional<Ontology>();
    };
    auto found = findOverlay();
    if (!found)
        return found.error();
    if (found.value())
        return *found.value();
    if (auto failure = m_layers->bootstrapOrgOverlay())
        return *failure;
    found = findOverlay();
    if (!found)
        return found.error();
    if (found.value())
        return *found.value();
    return MemoryFailure{MemoryError::overlayMissing, {}};
}

} // namespace velmo
