#pragma once
// The four stored records of the memory graph. Each is plain data; the memory
// service is their only writer and every check lives there.
#include "memory/ontology/AnyCodable.h"
#include "memory/ontology/Ontology.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// A typed node with attribute values, labels and an optional body file.
struct MemoryEntity {
    QString id;
    QString typeName;
    QByteArray attributesJSON;
    QStringList labels;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString createdByAgent;
    QString lastUpdatedByAgent;
    QString creationTxnId;
    QString lastUpdateTxnId;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> deletedByAgent;
    std::optional<QString> deletionTxnId;
    std::optional<QString> bodyPath;

    // A new entity: the agent and transaction stand for both creation and last
    // update, the time for both createdAt and updatedAt.
    static MemoryEntity create(const QString& id, const QString& typeName, const QByteArray& attributesJSON,
                               const QStringList& labels, const QString& agentId, const QString& txnId,
                               const std::optional<QString>& bodyPath, const QDateTime& at);

    bool isLive() const { return !deletedAt.has_value(); }
    // The attribute map; fails on bytes that are not one JSON object.
    Result<AttributeMap, CodingError> decodedAttributes() const { return decodeAttributesJSON(attributesJSON); }
};

// A typed, directed, optionally weighted edge between two entities, named by id.
struct MemoryRelation {
    QString id;
    QString typeName;
    QString sourceId;
    QString targetId;
    std::optional<double> weight;
    QByteArray attributesJSON;
    QDateTime createdAt;
    QString createdByAgent;
    QString creationTxnId;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> deletedByAgent;
    std::optional<QString> deletionTxnId;

    static MemoryRelation create(const QString& id, const QString& typeName, const QString& sourceId,
                                 const QString& targetId, std::optional<double> weight,
                                 const QByteArray& attributesJSON, const QString& agentId,
                                 const QString& txnId, const QDateTime& at);

    bool isLive() const { return !deletedAt.has_value(); }
};

// One attempt to change the graph, accepted ("ok") or rejected; append-only.
struct MemoryWriteTransaction {
    QString id;
    QDateTime timestamp;
    QString agentId;
    QString executionId;
    QString operation;
    QByteArray inputPayloadJSON;
    QString validationOutcome;
    std::optional<QByteArray> validationErrorsJSON;
    QStringList affectedEntityIds;
    QStringList affectedRelationIds;
    bool reverted = false;
    std::optional<QDateTime> revertedAt;
    std::optional<QString> revertedByTxnId;
    std::optional<QString> note;

    static MemoryWriteTransaction create(const QString& id, const QDateTime& timestamp, const QString& agentId,
                                         const QString& executionId, const QString& operation,
                                         const QByteArray& inputPayloadJSON, const QString& validationOutcome,
                                         const std::optional<QByteArray>& validationErrorsJSON,
                                         const QStringList& affectedEntityIds,
                                         const QStringList& affectedRelationIds,
                                         const std::optional<QString>& note);

    // Readers test for exactly "ok"; every other outcome is a rejection.
    bool isAccepted() const { return validationOutcome == QLatin1String("ok"); }
};

// One ontology layer: the whole document as JSON plus a few header copies.
struct MemoryOntologyRecord {
    QString id;
    QString version;
    std::optional<QString> extendsId;
    QByteArray contentJSON;
    QDateTime loadedAt;
    QDateTime lastModifiedAt;

    // The stored layer document; only decoding fails on content that is not one.
    Result<Ontology, CodingError> decodedOntology() const { return Ontology::decode(contentJSON); }
};

// A fresh random UUID in upper-case 8-4-4-4-12 form, as ids of entities,
// relations and transactions are written.
QString newMemoryId();

} // namespace velmo
