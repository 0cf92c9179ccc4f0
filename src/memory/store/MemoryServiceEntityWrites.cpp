// register_entity, update_entity and delete_entity, with the reference,
// uniqueness and default checks that need the stored graph.
#include "memory/store/MemoryService.h"

#include "memory/ontology/MetaOntologyRules.h"
#include "memory/store/MemoryPayload.h"

#include "core/JsonText.h"
#include "core/NotificationHub.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>

namespace velmo {

using Code = ValidationError::ErrorCode;

namespace {

QString sortedKeyList(const AttributeMap& patch)
{
    QStringList quoted;
    for (const auto& key : patch.keys()) // QMap keys come sorted
        quoted.append(QLatin1Char('"') + key + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QByteArray MemoryService::entityPayload(const EntityDraft& draft)
{
    const auto attributes = encodeAttributesJSON(draft.attributes);
    return entityPayload(draft, attributes ? attributes.value() : QByteArray());
}

QByteArray MemoryService::entityPayload(const EntityDraft& draft, const QByteArray& attributesJSON)
{
    // Every write records its input: when the parts around the attributes
    // are plain texts, the payload is their text around the attributes' own,
    // the bytes the general encoding below gives.
    const auto plain = [](const QString& text) { return isPlainJsonText(text); };
    if (!attributesJSON.isEmpty() && plain(draft.typeName) && std::all_of(draft.labels.cbegin(), draft.labels.cend(), plain)
        && (!draft.bodyPath || plain(*draft.bodyPath))) {
        qsizetype size = attributesJSON.size() + draft.typeName.size() + 64;
        for (const auto& label : draft.labels)
            size += label.size() + 3;
        QByteArray out;
        out.reserve(size + (draft.bodyPath ? draft.bodyPath->size() : 0));
        const auto appendText = [&out](const QString& text) {
            out += '"';
            for (const QChar c : text)
                out += char(c.unicode());
            out += '"';
        };
        out += "{\"attributes\":";
        out += attributesJSON;
        out += ",\"body_path\":";
        if (draft.bodyPath)
            appendText(*draft.bodyPath);
        else
            out += "null";
        out += ",\"labels\":[";
        for (qsizetype i = 0; i < draft.labels.size(); ++i) {
            if (i > 0)
                out += ',';
            appendText(draft.labels[i]);
        }
        out += "],\"type_name\":";
        appendText(draft.typeName);
        out += '}';
        return out;
    }
    AnyCodable::Array labelValues;
    for (const auto& label : draft.labels)
        labelValues.append(label);
    return encodePayload({{QStringLiteral("type_name"), draft.typeName},
                          {QStringLiteral("attributes"), AnyCodable(draft.attributes)},
                          {QStringLiteral("labels"), AnyCodable(labelValues)},
                          {QStringLiteral("body_path"), draft.bodyPath ? AnyCodable(*draft.bodyPath) : AnyCodable()}});
}

MemoryWriteResult MemoryService::registerEntity(const QString& typeName, const AttributeMap& attributes,
                                                const QStringList& labels, const std::optional<QString>& bodyPath,
                                                const MemoryWriteContext& context,
                                                const std::optional<QString>& note)
{
    const EntityDraft draft{typeName, attributes, labels, bodyPath};
    return inWriteTransaction([&] { return writeEntity(draft, context, note); });
}

MemoryBatchWriteResult MemoryService::registerEntities(const QList<EntityDraft>& drafts,
                                                       const MemoryWriteContext& context,
                                                       const std::optional<QString>& note)
{
    MemoryBatchWriteResult answer;
    std::optional<MemoryGraphStore::WriteTransaction> transaction;
    transaction.emplace(m_store);
    if (!transaction->isOpen()) {
        answer.rejectedIndex = 0;
        answer.rejection = MemoryWriteResult::rejected({storeFinding(transaction->error())}, newMemoryId());
        return answer;
    }
    // Each draft is checked against the graph with the drafts before it
    // already written, so that two drafts cannot share a unique value.
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        MemoryWriteResult result = writeEntity(drafts[i], context, note);
        if (result.isOk()) {
            answer.accepted.append(result);
            continue;
        }
        // Nothing of the batch stays; a rejection by the checks is recorded,
        // a failed save leaves nothing at all.
        const bool saveFailed = transaction->isDoomed();
        transaction.reset();
        forgetPendingWrites();
        answer.accepted.clear();
        answer.rejectedIndex = i;
        answer.rejection = result;
        if (saveFailed)
            return answer;
        const auto errorsJSON = encodeValidationErrors(result.errors);
        MemoryStoreBatch record;
        record.transactions.append(MemoryWriteTransaction::create(
            result.txnId, QDateTime::currentDateTimeUtc(), context.agentId, context.executionId,
            QStringLiteral("register_entity"), entityPayload(drafts[i]), rejectionOutcome(result.errors),
            errorsJSON ? std::optional<QByteArray>(errorsJSON.value()) : std::nullopt, {}, {}, note));
        m_store.save(record);
        emit NotificationHub::shared().memoryDidWrite();
        return answer;
    }
    if (!transaction->commit()) {
        forgetPendingWrites();
        answer.accepted.clear();
        answer.rejectedIndex = 0;
        answer.rejection = MemoryWriteResult::rejected({storeFinding(transaction->error())}, newMemoryId());
        return answer;
    }
    announcePendingWrites();
    return answer;
}

MemoryWriteResult MemoryService::writeEntity(const EntityDraft& draft, const MemoryWriteContext& context,
                                             const std::optional<QString>& note)
{
    const QString operation = QStringLiteral("register_entity");
    const QString& typeName = draft.typeName;
    const AttributeMap& attributes = draft.attributes;
    const QStringList& labels = draft.labels;
    const std::optional<QString>& bodyPath = draft.bodyPath;
    const auto encodedInput = encodeAttributesJSON(attributes);
    const QByteArray payload = entityPayload(draft, encodedInput ? encodedInput.value() : QByteArray());

    const auto resolution = resolveEntityType(typeName);
    if (!resolution.type)
        return recordRejection(operation, payload, context, resolution.errors, note);
    const EntityType& type = *resolution.type;

    QList<ValidationError> errors = MetaOntologyRules::validateLabels(labels).errors;
    errors += MetaOntologyRules::validateEntityAttributes(attributes, type).errors;
    errors += referenceErrors(attributes, type);
    errors += uniquenessErrors(attributes, type, std::nullopt);
    if (!errors.isEmpty())
        return recordRejection(operation, payload, context, errors, note);

    const AttributeMap stored = applyAttributeDefaults(attributes, type);
    const auto encoded = stored == attributes && encodedInput ? encodedInput : encodeAttributesJSON(stored);
    if (!encoded)
        return recordRejection(operation, payload, context,
                               {attributesFinding(QStringLiteral("Failed to encode attributes"), encoded.error())}, note);

    const QString txnId = newMemoryId();
    const QString entityId = newMemoryId();
    MemoryStoreBatch batch;
    batch.entities.append(MemoryEntity::create(entityId, typeName, encoded.value(), labels, context.agentId, txnId,
                                               bodyPath, QDateTime::currentDateTimeUtc()));
    batch.newEntityIds.append(entityId);
    return commitAccepted(operation, txnId, entityId, payload, batch, {entityId}, {}, context, note,
                          QString(u"service: register_entity ok type=" % typeName % u" id=" % entityId % u" by="
                                  % context.agentId)); // one allocation
}

MemoryWriteResult MemoryService::updateEntity(const QString& id, const AttributeMap& patch,
                                              const MemoryWriteContext& context, const std::optional<QString>& note)
{
    return inWriteTransaction([&] {
        const QString operation = QStringLiteral("update_entity");
        const QByteArray payload =
            encodePayload({{QStringLiteral("id"), id}, {QStringLiteral("attributes"), AnyCodable(patch)}});

        auto entity = getEntity(id);
        if (!entity || !entity->isLive())
            return recordRejection(
                operation, payload, context,
                {finding(QStringLiteral("id"), Code::invalidReference,
                         QStringLiteral("Entity `%1` does not exist or is deleted.").arg(id))},
                note);

        const auto resolution = resolveEntityType(entity->typeName);
        if (!resolution.type)
            return recordRejection(operation, payload, context, resolution.errors, note);
        const EntityType& type = *resolution.type;

        const auto stored = entity->decodedAttributes();
        if (!stored)
            return recordRejection(operation, payload, context,
                                   {attributesFinding(QStringLiteral("Failed to decode existing attributes"), stored.error())},
                                   note);

        AttributeMap merged = stored.value();
        for (auto it = patch.cbegin(); it != patch.cend(); ++it)
            merged.insert(it.key(), it.value()); // shallow: a patched key replaces its value whole

        QList<ValidationError> errors = MetaOntologyRules::validateEntityAttributes(merged, type).errors;
        errors += referenceErrors(merged, type);
        errors += uniquenessErrors(merged, type, id);
        if (!errors.isEmpty())
            return recordRejection(operation, payload, context, errors, note);

        const auto encoded = encodeAttributesJSON(merged);
        if (!encoded)
            return recordRejection(operation, payload, context,
                                   {attributesFinding(QStringLiteral("Failed to encode merged attributes"), encoded.error())},
                                   note);

        const QString txnId = newMemoryId();
        entity->attributesJSON = encoded.value();
        entity->updatedAt = QDateTime::currentDateTimeUtc();
        entity->lastUpdatedByAgent = context.agentId;
        entity->lastUpdateTxnId = txnId;
        MemoryStoreBatch batch;
        batch.entities.append(*entity);
        return commitAccepted(operation, txnId, id, payload, batch, {id}, {}, context, note,
                              QStringLiteral("service: update_entity ok id=%1 keys=%2").arg(id, sortedKeyList(patch)));
    });
}

MemoryWriteResult MemoryService::deleteEntity(const QString& id, const MemoryWriteContext& context,
                                              const std::optional<QString>& note)
{
    return inWriteTransaction([&] {
        const QString operation = QStringLiteral("delete_entity");
        const QByteArray payload = encodePayload({{QStringLiteral("id"), id}});

        auto entity = getEntity(id);
        if (!entity || !entity->isLive())
            return recordRejection(
                operation, payload, context,
                {finding(QStringLiteral("id"), Code::invalidReference,
                         QStringLiteral("Entity `%1` does not exist or is already deleted.").arg(id))},
                note);

        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString txnId = newMemoryId();
        MemoryStoreBatch batch;
        QStringList cascaded;
        QSet<QString> seen;
        // Outgoing then incoming, live ones only; a relation to itself counts once.
        for (auto relation : liveRelations(m_store.relationsFrom(id) + m_store.relationsTo(id))) {
            if (seen.contains(relation.id))
                continue;
            seen.insert(relation.id);
            cascaded.append(relation.id);
            relation.deletedAt = now;
            relation.deletedByAgent = context.agentId;
            relation.deletionTxnId = txnId;
            batch.relations.append(relation);
        }
        entity->deletedAt = now;
        entity->deletedByAgent = context.agentId;
        entity->deletionTxnId = txnId;
        batch.entities.append(*entity);
        return commitAccepted(operation, txnId, id, payload, batch, {id}, cascaded, context, note,
                              QStringLiteral("service: delete_entity ok id=%1 cascadedRelations=%2")
                                  .arg(id)
                                  .arg(cascaded.size()));
    });
}

QList<ValidationError> MemoryService::referenceErrors(const AttributeMap& attributes, const EntityType& type) const
{
    QList<ValidationError> errors;
    for (const auto& definition : type.attributes) {
        if (definition.shape.kind() != AttributeShape::Kind::reference
            && definition.shape.kind() != AttributeShape::Kind::array
            && definition.shape.kind() != AttributeShape::Kind::object)
            continue; // a scalar holds no reference
        const auto value = attributes.constFind(definition.name);
        if (value != attributes.cend())
            errors += checkReference(*value, definition.shape,
                                     QStringLiteral("attributes.") + definition.name);
    }
    return errors;
}

QList<ValidationError> MemoryService::checkReference(const AnyCodable& value, const AttributeShape& shape,
                                                     const QString& path) const
{
    if (value.isNull())
        return {};
    QList<ValidationError> errors;
    switch (shape.kind()) {
    case AttributeShape::Kind::array:
        if (value.kind() == AnyCodable::Kind::array) {
            const auto& items = value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i)
                errors += checkReference(items[i], shape.element(), QStringLiteral("%1[%2]").arg(path).arg(i));
        }
        break;
    case AttributeShape::Kind::object:
        if (value.kind() == AnyCodable::Kind::object) {
            const auto& members = value.toObject();
            for (auto field = shape.fields().cbegin(); field != shape.fields().cend(); ++field)
                errors += checkReference(members.value(field.key()), field.value(),
                                         path + QLatin1Char('.') + field.key());
        }
        break;
    case AttributeShape::Kind::reference: {
        if (value.kind() != AnyCodable::Kind::string)
            break;
        const QString id = value.toString();
        const auto target = getEntity(id);
        if (!target)
            errors.append(finding(path, Code::invalidReference,
                                  QStringLiteral("Referenced entity `%1` does not exist.").arg(id)));
        else if (!target->isLive())
            errors.append(finding(path, Code::invalidReference,
                                  QStringLiteral("Referenced entity `%1` is soft-deleted.").arg(id)));
        else if (target->typeName != shape.entityType())
            errors.append(finding(path, Code::invalidReference,
                                  QStringLiteral("Reference type mismatch: expected `%1`, got `%2`.")
                                      .arg(shape.entityType(), target->typeName)));
        break;
    }
    default:
        break;
    }
    return errors;
}

QList<ValidationError> MemoryService::uniquenessErrors(const AttributeMap& attributes, const EntityType& type,
                                                       const std::optional<QString>& excludingId) const
{
    AttributeMap candidates;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const auto definition = type.attributes.constFind(it.key());
        if (definition != type.attributes.cend() && definition->constraints.unique && !it.value().isNull())
            candidates.insert(it.key(), it.value());
    }
    if (candidates.isEmpty())
        return {};

    // Only the live entities of the type that the value index names as
    // possible holders are read, newest first.
    QStringList holderIds;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const auto json = it.value().write();
        if (!json)
            continue; // an unwritable value equals nothing stored
        for (const auto& holder : m_store.entitiesWithAttributeValue(type.name, it.key(), json.value()))
            if (!holderIds.contains(holder))
                holderIds.append(holder);
    }

    QList<ValidationError> errors;
    for (const auto& other : m_store.entitiesByIds(holderIds)) {
        if (!other.isLive() || other.typeName != type.name || (excludingId && other.id == *excludingId))
            continue;
        const auto held = other.decodedAttributes();
        if (!held)
            continue;
        for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
            const auto value = held.value().constFind(it.key());
            if (value != held.value().cend() && *value == it.value())
                errors.append(finding(QStringLiteral("attributes.") + it.key(), Code::uniqueViolation,
                                      QStringLiteral("Attribute `%1` must be unique on entity type `%2`; entity "
                                                     "`%3` already has this value.")
                                          .arg(it.key(), type.name, other.id)));
        }
    }
    return errors;
}

AttributeMap MemoryService::applyAttributeDefaults(const AttributeMap& attributes, const EntityType& type)
{
    AttributeMap result = attributes;
    for (const auto& definition : type.attributes) {
        if (!definition.constraints.defaultValue)
            continue;
        const auto value = result.constFind(definition.name);
        if (value == result.cend() || value->isNull())
            result.insert(definition.name, *definition.constraints.defaultValue);
    }
    return result;
}

} // namespace velmo
