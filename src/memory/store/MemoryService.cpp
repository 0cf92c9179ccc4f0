// The service object, its bootstrap and ontology cache, type resolution and
// the write protocol shared by the six writes.
#include "memory/store/MemoryService.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "memory/store/MemoryLayerSource.h"
#include "memory/store/MemoryModels.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"

namespace velmo {

namespace {
// The app links this file, so the four memory classes are registered before
// the store opens and its file holds their tables from the first start.
const bool kMemoryModelsRegistered = (registerMemoryModels(), true);
} // namespace

MemoryService::MemoryService(ModelContext& context) : MemoryService(context.store().database()) {}

MemoryService::MemoryService(QSqlDatabase database)
    : m_store(std::move(database))
    , m_layers(std::make_unique<MemoryLayerSource>(m_store))
{
}

MemoryService::~MemoryService() = default;

std::optional<MemoryFailure> MemoryService::bootstrap(const std::optional<Ontology>& templateBaseline)
{
    QString schemaError;
    if (!m_store.createSchema(&schemaError))
        return MemoryFailure{MemoryError::storeFailed, schemaError};
    if (auto failure = m_layers->bootstrapBuiltInCore())
        return failure;
    if (templateBaseline) {
        if (auto failure = m_layers->bootstrapTemplateBaseline(*templateBaseline))
            return failure;
    }
    if (auto failure = m_layers->bootstrapOrgOverlay())
        return failure;
    m_layers->setActiveTemplate(templateBaseline ? std::optional<QString>(templateBaseline->id) : std::nullopt);
    m_cachedEffective.reset();
    logInfo(memory) << QStringLiteral("service: bootstrap complete");
    return std::nullopt;
}

Result<OntologyMerger::MergeResult, MemoryFailure> MemoryService::mergeResult()
{
    if (m_cachedEffective)
        return *m_cachedEffective;
    auto layers = ontologyLayers();
    if (!layers)
        return layers.error();
    m_cachedEffective = OntologyMerger::merge(layers.value());
    return *m_cachedEffective;
}

Result<Ontology, MemoryFailure> MemoryService::effectiveOntology()
{
    auto merged = mergeResult();
    if (!merged)
        return merged.error();
    return merged.value().effective;
}

Result<QList<OntologyMerger::Layer>, MemoryFailure> MemoryService::ontologyLayers() const
{
    return m_layers->loadLayers();
}

MemoryService::EntityTypeResolution MemoryService::resolveEntityType(const QString& typeName)
{
    using Code = ValidationError::ErrorCode;
    if (!m_cachedEffective) {
        // Loads and keeps the merged ontology, which every write then reads in place.
        const auto merged = mergeResult();
        if (!merged)
            return {std::nullopt,
                    {{QStringLiteral("type_name"), Code::missingEntityType,
                      QStringLiteral("Failed to load ontology: ") + merged.error().description(), std::nullopt}}};
    }
    const auto& entityTypes = m_cachedEffective->effective.entityTypes;
    const auto found = entityTypes.constFind(typeName);
    if (found == entityTypes.cend())
        return {std::nullopt,
                {{QStringLiteral("type_name"), Code::missingEntityType,
                  QStringLiteral("Entity type `%1` is not defined in the effective ontology.").arg(typeName),
                  std::nullopt}}};
    return {*found, {}};
}

ValidationError MemoryService::attributesFinding(const QString& failure, const CodingError& error)
{
    return finding(QStringLiteral("attributes"), ValidationError::ErrorCode::typeMismatch,
                   failure + QStringLiteral(": ") + describe(error));
}

MemoryWriteResult MemoryService::recordRejection(const QString& operation, const QByteArray& inputPayload,
                                                 const MemoryWriteContext& context,
                                                 const QList<ValidationError>& errors,
                                                 const std::optional<QString>& note)
{
    const QString txnId = newMemoryId();
    const auto errorsJSON = encodeValidationErrors(errors);
    MemoryStoreBatch batch;
    batch.transactions.append(MemoryWriteTransaction::create(
        txnId, QDateTime::currentDateTimeUtc(), context.agentId, context.executionId, operation, inputPayload,
        rejectionOutcome(errors), errorsJSON ? std::optional<QByteArray>(errorsJSON.value()) : std::nullopt, {}, {},
        note));
    m_store.save(batch); // a rejection is answered even when its record cannot be saved

    logWarning(memory) << QStringLiteral("service: %1 REJECTED — %2 error(s) by=%3").arg(operation).arg(errors.size()).arg(context.agentId);
    for (const auto& error : errors)
        logWarning(memory) << QStringLiteral("    [%1] %2: %3").arg(rawValue(error.code), error.path, error.message);
    m_announce = true;
    return MemoryWriteResult::rejected(errors, txnId);
}

QString MemoryService::rejectionOutcome(const QList<ValidationError>& errors)
{
    return QStringLiteral("rejected: ") + (errors.isEmpty() ? QStringLiteral("unknown") : rawValue(errors.first().code));
}

ValidationError MemoryService::storeFinding(const QString& error)
{
    return {QString(), ValidationError::ErrorCode::typeMismatch, QStringLiteral("SQLite save failed: ") + error,
            std::nullopt};
}

MemoryWriteResult MemoryService::inWriteTransaction(const std::function<MemoryWriteResult()>& write)
{
    MemoryGraphStore::WriteTransaction transaction(m_store);
    if (!transaction.isOpen())
        return MemoryWriteResult::rejected({storeFinding(transaction.error())}, newMemoryId());
    const MemoryWriteResult result = write();
    if (!transaction.commit()) {
        // A rejection is answered and announced even when its record cannot
        // be saved; a failed save of an accepted write is answered only.
        const bool recordedRejection = !result.isOk() && m_announce;
        forgetPendingWrites();
        if (recordedRejection)
            emit NotificationHub::shared().memoryDidWrite();
        if (!result.isOk())
            return result;
        return MemoryWriteResult::rejected({storeFinding(transaction.error())}, result.txnId);
    }
    announcePendingWrites();
    return result;
}

void MemoryService::announcePendingWrites()
{
    for (const QString& line : std::exchange(m_pendingLogLines, {}))
        logInfo(memory) << line;
    if (std::exchange(m_announce, false))
        emit NotificationHub::shared().memoryDidWrite();
}

void MemoryService::forgetPendingWrites()
{
    // What the rolled-back writes registered is gone: the merged ontology is read again.
    m_cachedEffective.reset();
    m_pendingLogLines.clear();
    m_announce = false;
}

MemoryWriteResult MemoryService::commitAccepted(const QString& operation, const QString& txnId,
                                                const QString& resultId, const QByteArray& inputPayload,
                                                MemoryStoreBatch batch, const QStringList& affectedEntityIds,
                                                const QStringList& affectedRelationIds,
                                                const MemoryWriteContext& context,
                                                const std::optional<QString>& note, const QString& logLine)
{
    batch.transactions.append(MemoryWriteTransaction::create(
        txnId, QDateTime::currentDateTimeUtc(), context.agentId, context.executionId, operation, inputPayload,
        QStringLiteral("ok"), std::nullopt, affectedEntityIds, affectedRelationIds, note));
    // The changes and their transaction are one SQL transaction: a failed save
    // leaves neither behind, is not logged and is not announced.
    if (const auto error = m_store.save(batch))
        return MemoryWriteResult::rejected({storeFinding(*error)}, txnId);
    m_pendingLogLines.append(logLine);
    m_announce = true;
    return MemoryWriteResult::accepted(resultId, txnId);
}

} // namespace velmo
