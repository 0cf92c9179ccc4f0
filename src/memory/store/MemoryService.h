#pragma once
// The single gateway to the memory graph. Every write is checked against the
// effective ontology, recorded as one accepted or rejected transaction, saved
// in one SQL transaction with its changes, announced with memoryDidWrite and
// answered ok or rejected; it never throws. Reads never fail their caller: a
// failed fetch reads as nothing. Main thread only.
#include "memory/ontology/AnyCodable.h"
#include "memory/ontology/Ontology.h"
#include "memory/ontology/OntologyMerger.h"
#include "memory/store/MemoryFailure.h"
#include "memory/store/MemoryGraphStore.h"
#include "memory/store/MemoryWriteContext.h"

#include <QHash>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class ModelContext;
class MemoryLayerSource;

// One entity of a batched registration.
struct EntityDraft {
    QString typeName;
    AttributeMap attributes;
    QStringList labels;
    std::optional<QString> bodyPath;
};

// The answer to a batched write: every draft accepted (one answer each, in
// order), or the first rejected draft's answer, with nothing of the batch
// written but that rejection's record.
struct MemoryBatchWriteResult {
    QList<MemoryWriteResult> accepted;
    std::optional<qsizetype> rejectedIndex;
    MemoryWriteResult rejection;
    bool isOk() const { return !rejectedIndex; }
};

class MemoryService {
public:
    enum class RelationDirection { outgoing, incoming, both };

    // Works on the store behind the app's main context; reads and writes nothing yet.
    explicit MemoryService(ModelContext& context);
    explicit MemoryService(QSqlDatabase database);
    ~MemoryService();
    MemoryService(const MemoryService&) = delete;
    MemoryService& operator=(const MemoryService&) = delete;

    // Stores the built-in core, the template baseline (when given) and the
    // organisation overlay when missing, then forgets the cached merge. The
    // baseline given here is the only template layer that is merged until the
    // next bootstrap.
    std::optional<MemoryFailure> bootstrap(const std::optional<Ontology>& templateBaseline = std::nullopt);

    // The merge of the stored layers, cached until a bootstrap or a type registration.
    Result<Ontology, MemoryFailure> effectiveOntology();
    Result<OntologyMerger::MergeResult, MemoryFailure> mergeResult();

    // Writes.
    MemoryWriteResult registerEntity(const QString& typeName, const AttributeMap& attributes,
                                     const QStringList& labels, const std::optional<QString>& bodyPath,
                                     const MemoryWriteContext& context,
                                     const std::optional<QString>& note = std::nullopt);
    // Several entities in one SQL transaction, each with its own transaction
    // record, for callers that write many at once.
    MemoryBatchWriteResult registerEntities(const QList<EntityDraft>& drafts, const MemoryWriteContext& context,
                                            const std::optional<QString>& note = std::nullopt);
    MemoryWriteResult updateEntity(const QString& id, const AttributeMap& patch, const MemoryWriteContext& context,
                                   const std::optional<QString>& note = std::nullopt);
    MemoryWriteResult deleteEntity(const QString& id, const MemoryWriteContext& context,
                                   const std::optional<QString>& note = std::nullopt);
    MemoryWriteResult registerRelation(const QString& typeName, const QString& sourceId, const QString& targetId,
                                       std::optional<double> weight, const AttributeMap& attributes,
                                       const MemoryWriteContext& context,
                                       const std::optional<QString>& note = std::nullopt);
    MemoryWriteResult registerEntityType(const EntityType& definition, const MemoryWriteContext& context,
                                         const std::optional<QString>& note = std::nullopt);
    MemoryWriteResult registerRelationType(const RelationType& definition, const MemoryWriteContext& context,
                                           const std::optional<QString>& note = std::nullopt);

    // Graph reads.
    std::optional<MemoryEntity> getEntity(const QString& id) const;
    // Newest updatedAt first; type, deletion and labels filter before the limit.
    // A limit of zero or below gives nothing.
    QList<MemoryEntity> queryGraph(const std::optional<QString>& typeName, const std::optional<QStringList>& labels,
                                   std::optional<int> limit, bool includeDeleted) const;
    // Outgoing then incoming; a relation from the entity to itself is in both parts under `both`.
    QList<MemoryRelation> getRelations(const QString& entityId, RelationDirection direction,
                                       bool includeDeleted) const;

    // Audit and meta-ontology.
    static QList<MemoryWriteTransaction> transactionsAffecting(const QList<MemoryWriteTransaction>& transactions,
                                                               const QString& entityId);
    QList<MemoryWriteTransaction> auditEntity(const QString& entityId) const; // newest first
    static QMap<QString, AnyCodable> getMetaOntology();

    // View support.
    QList<MemoryEntity> fetchEntities(bool includeDeleted) const;
    QList<MemoryRelation> fetchRelations(bool includeDeleted) const;
    static QList<MemoryEntity> liveEntities(const QList<MemoryEntity>& entities);
    static QList<MemoryRelation> liveRelations(const QList<MemoryRelation>& relations);
    QHash<QString, int> paletteAssignments(int slotCount) const;
    // Newest first; a limit of zero or below gives nothing.
    QList<MemoryWriteTransaction> fetchTransactions(std::optional<int> limit = std::nullopt) const;
    qint64 transactionCount() const;
    std::optional<MemoryRelation> relationById(const QString& id) const;
    std::optional<MemoryWriteTransaction> transactionById(const QString& id) const;
    Result<QList<OntologyMerger::Layer>, MemoryFailure> ontologyLayers() const;
    QHash<QString, int> entityTypeCounts() const;
    QHash<QString, int> relationTypeCounts() const;

    MemoryGraphStore& graphStore() { return m_store; }
    const MemoryGraphStore& graphStore() const { return m_store; }

private:
    // A resolution with a type has no errors; one without has exactly one.
    struct EntityTypeResolution {
        std::optional<EntityType> type;
        QList<ValidationError> errors;
    };

    EntityTypeResolution resolveEntityType(const QString& typeName);
    // Runs a write inside one store write transaction: its validation reads
    // and its save see one state of the graph that no other connection can
    // change meanwhile. Logs and announces what it wrote after the commit.
    MemoryWriteResult inWriteTransaction(const std::function<MemoryWriteResult()>& write);
    void announcePendingWrites();
    void forgetPendingWrites();
    MemoryWriteResult writeEntity(const EntityDraft& draft, const MemoryWriteContext& context,
                                  const std::optional<QString>& note);
    static QByteArray entityPayload(const EntityDraft& draft);
    static QByteArray entityPayload(const EntityDraft& draft, const QByteArray& attributesJSON);
    static QString rejectionOutcome(const QList<ValidationError>& errors);
    static ValidationError storeFinding(const QString& error);
    MemoryWriteResult recordRejection(const QString& operation, const QByteArray& inputPayload,
                                      const MemoryWriteContext& context, const QList<ValidationError>& errors,
                                      const std::optional<QString>& note);
    // Saves the write's changes with its accepted transaction in one SQL
    // transaction, then logs and announces it.
    MemoryWriteResult commitAccepted(const QString& operation, const QString& txnId, const QString& resultId,
                                     const QByteArray& inputPayload, MemoryStoreBatch batch,
                                     const QStringList& affectedEntityIds, const QStringList& affectedRelationIds,
                                     const MemoryWriteContext& context, const std::optional<QString>& note,
                                     const QString& logLine);
    MemoryWriteResult registerType(const QString& operation, const QString& name, const QByteArray& payload,
                                   const MemoryWriteContext& context, const std::optional<QString>& note,
                                   ValidationError::ErrorCode loadFailureCode,
                                   const std::function<QList<ValidationError>(const Ontology&)>& validate,
                                   const std::function<void(Ontology&)>& addToOverlay, const QString& logLine);
    Result<Ontology, MemoryFailure> loadOrgOverlay();

    // A write whose attributes cannot be encoded or decoded: "<failure>: <why>" at "attributes".
    static ValidationError attributesFinding(const QString& failure, const CodingError& error);
    QList<ValidationError> referenceErrors(const AttributeMap& attributes, const EntityType& type) const;
    QList<ValidationError> checkReference(const AnyCodable& value, const AttributeShape& shape,
                                          const QString& path) const;
    QList<ValidationError> uniquenessErrors(const AttributeMap& attributes, const EntityType& type,
                                            const std::optional<QString>& excludingId) const;
    static AttributeMap applyAttributeDefaults(const AttributeMap& attributes, const EntityType& type);

    MemoryGraphStore m_store;
    std::unique_ptr<MemoryLayerSource> m_layers;
    std::optional<OntologyMerger::MergeResult> m_cachedEffective;
    // Accepted writes of the open write transaction, logged after its commit.
    QStringList m_pendingLogLines;
    bool m_announce = false; // memoryDidWrite is due after the commit
};

} // namespace velmo
