#pragma once
// The memory graph's tables in the app's SQLite store: the four record tables
// and two lookup tables (live attribute values for the uniqueness check, and
// the entities each transaction affected for the audit read). Every value goes
// in as a bound parameter; a save is one SQL transaction that rolls back whole.
#include "memory/store/MemoryRecords.h"

#include <QJsonValue>
#include <QList>
#include <QSqlDatabase>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// What one memory write changes; saved together or not at all.
struct MemoryStoreBatch {
    QList<MemoryEntity> entities;          // inserted or rewritten by id
    QList<MemoryRelation> relations;       // inserted or rewritten by id
    QList<MemoryWriteTransaction> transactions; // appended
    QList<MemoryOntologyRecord> ontologyRecords; // inserted or rewritten by id
    // Entities of this batch that are new (fresh ids): inserted without an
    // upsert and without clearing value-index rows they cannot have yet.
    QStringList newEntityIds;

    bool isEmpty() const
    {
        return entities.isEmpty() && relations.isEmpty() && transactions.isEmpty() && ontologyRecords.isEmpty();
    }
};

struct EntityFetch {
    std::optional<QString> typeName;  // exact type, or every type
    bool includeDeleted = false;
    std::optional<int> limit;         // applied after the type and live filters
};

class SqliteStatementCache;
class MemoryEntityListing;
class MemoryRelationListing;
class MemoryTransactionListing;

class MemoryGraphStore {
public:
    // Works on an open connection to the app's store (or any SQLite file).
    explicit MemoryGraphStore(QSqlDatabase database);

    // Creates the tables and their indexes when missing. False with the
    // database's error text when that fails.
    static bool createSchema(QSqlDatabase& database, QString* error = nullptr);
    bool createSchema(QString* error = nullptr);

    QSqlDatabase database() const { return m_database; }

    // Reads: a failed fetch reads as nothing or as an empty list.
    std::optional<MemoryEntity> entity(const QString& id) const;
    QList<MemoryEntity> entities(const EntityFetch& fetch) const; // newest updatedAt first
    QList<MemoryEntity> entitiesByIds(const QStringList& ids) const; // newest updatedAt first
    // Live entities of a type whose top-level attribute may equal the value;
    // callers confirm each candidate with the value equality they need.
    QStringList entitiesWithAttributeValue(const QString& typeName, const QString& attribute,
                                           const QJsonValue& value) const;

    // Type names of the entities with these ids, deleted ones included; ids
    // no entity has are left out.
    QHash<QString, QString> entityTypeNames(const QStringList& ids) const;
    // The rows of a list, newest updatedAt first, visited one by one while
    // the read runs; a visit must not start the same read again.
    void visitEntityListings(bool includeDeleted, const std::function<void(const MemoryEntityListing&)>& visit) const;

    std::optional<MemoryRelation> relation(const QString& id) const;
    QList<MemoryRelation> relations(bool includeDeleted) const; // newest createdAt first
    QList<MemoryRelation> relationsFrom(const QString& entityId) const;
    QList<MemoryRelation> relationsTo(const QString& entityId) const;
    // relationsFrom and then relationsTo, in one statement.
    QList<MemoryRelation> relationsAt(const QString& entityId) const;
    // As visitEntityListings, newest createdAt first.
    void visitRelationListings(bool includeDeleted,
                               const std::function<void(const MemoryRelationListing&)>& visit) const;

    std::optional<MemoryWriteTransaction> transaction(const QString& id) const;
    QList<MemoryWriteTransaction> transactions(std::optional<int> limit = std::nullopt) const; // newest first
    // As visitEntityListings, newest first; only the newest `limit` when given.
    void visitTransactionListings(std::optional<int> limit,
                                  const std::function<void(const MemoryTransactionListing&)>& visit) const;
    qint64 transactionCount() const;
    QList<MemoryWriteTransaction> transactionsAffectingEntity(const QString& entityId) const; // newest first

    std::optional<MemoryOntologyRecord> ontologyRecord(const QString& id) const;
    QList<MemoryOntologyRecord> ontologyRecords() const;

    // Just what the palette needs: (id, typeName) of live entities and
    // (sourceId, targetId) of live relations, newest first.
    QList<std::pair<QString, QString>> liveEntityTypes() const;
    QList<std::pair<QString, QString>> liveRelationEnds() const;

    // Counts of live entities and relations per type name.
    QHash<QString, int> liveEntityTypeCounts() const;
    QHash<QString, int> liveRelationTypeCounts() const;

    // One SQL transaction; on failure everything is rolled back and the
    // database's error text is returned. Inside a write transaction the batch
    // is a part of it; when it fails the transaction cannot commit.
    std::optional<QString> save(const MemoryStoreBatch& batch);

    // A write transaction (BEGIN IMMEDIATE): it holds the store's write lock
    // from the start, so what a write reads to validate itself cannot be
    // changed by another connection before it commits. Rolled back unless
    // committed. Not nested.
    class WriteTransaction {
    public:
        explicit WriteTransaction(MemoryGraphStore& store);
        ~WriteTransaction();
        WriteTransaction(const WriteTransaction&) = delete;
        WriteTransaction& operator=(const WriteTransaction&) = delete;
        bool isOpen() const { return m_open; }
        // The database's error text when BEGIN or COMMIT failed.
        QString error() const { return m_error; }
        // False, rolling back, when a save within it failed or COMMIT failed.
        bool commit();
        // A save within it failed: it can only roll back.
        bool isDoomed() const { return m_store.m_writeFailure.has_value(); }

    private:
        MemoryGraphStore& m_store;
        bool m_open = false;
        QString m_error;
    };

    // The key under which a value is indexed: equal values share a key.
    static QString valueKey(const QJsonValue& value);

private:
    QSqlDatabase m_database;
    // Prepared statements by SQL text, shared by copies of this store.
    std::shared_ptr<SqliteStatementCache> m_statements;
    bool m_inWriteTransaction = false;
    std::optional<QString> m_writeFailure; // a save in the open write transaction failed
};

} // namespace velmo
