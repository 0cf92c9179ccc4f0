#include "memory/store/MemoryGraphStore.h"

#include "core/Iso8601.h"
#include "core/JsonText.h"
#include "memory/store/MemoryEntityListing.h"
#include "memory/store/MemoryRelationListing.h"
#include "memory/store/MemoryStoredDate.h"
#include "memory/store/MemoryTransactionListing.h"
#include "memory/store/MemoryTextList.h"
#include "persistence/SqliteStatement.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace velmo {
namespace {

QDateTime dateAt(const SqliteStatement& q, int column)
{
    return memoryStoredDate(q.utf8(column));
}

std::optional<QDateTime> optionalDate(const SqliteStatement& q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return dateAt(q, column);
}

std::optional<QString> optionalText(const SqliteStatement& q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.text(column);
}

std::optional<QString> bindable(const std::optional<QDateTime>& at)
{
    return at ? std::optional<QString>(isoDateTimeText(*at)) : std::nullopt;
}

// Empty texts and bytes are values, never SQL NULL.
QString textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QByteArray bytesValue(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

// The four record tables come from the object store (MemoryModels.h); these
// are the lookup tables and indexes the graph reads add to them.
// Both are keyed by what they are read by (WITHOUT ROWID), so that a row is
// one B-tree entry; stores made before keep their rowid tables and indexes,
// which answer the same reads.
const char* const kLookupTables[] = {
    // Live top-level attribute values, so a uniqueness check reads only the
    // entities that may hold the same value.
    R"(CREATE TABLE IF NOT EXISTS "MemoryEntityValueIndex" (
        "typeName" TEXT NOT NULL, "attribute" TEXT NOT NULL, "valueKey" TEXT NOT NULL,
        "entityId" TEXT NOT NULL,
        PRIMARY KEY ("typeName", "attribute", "valueKey", "entityId")) WITHOUT ROWID)",
    // The entities each transaction lists as affected, for the audit read.
    R"(CREATE TABLE IF NOT EXISTS "MemoryWriteTransactionEntity" (
        "transactionId" TEXT NOT NULL, "entityId" TEXT NOT NULL,
        PRIMARY KEY ("entityId", "transactionId")) WITHOUT ROWID)",
};

const char* const kLookupIndexes[] = {
    R"(CREATE INDEX IF NOT EXISTS "MemoryEntity_typeName_updatedAt" ON "MemoryEntity" ("typeName", "updatedAt"))",
    // Value-index rows are removed by their full key, read from the stored row.
    R"(DROP INDEX IF EXISTS "MemoryEntityValueIndex_entity")",
};

const QString kEntityColumns = QStringLiteral(
    R"("id", "typeName", "attributesJSON", "labels", "createdAt", "updatedAt", "createdByAgent",
       "lastUpdatedByAgent", "creationTxnId", "lastUpdateTxnId", "deletedAt", "deletedByAgent",
       "deletionTxnId", "bodyPath")");
const QString kRelationColumns = QStringLiteral(
    R"("id", "typeName", "sourceId", "targetId", "weight", "attributesJSON", "createdAt",
       "createdByAgent", "creationTxnId", "deletedAt", "deletedByAgent", "deletionTxnId")");
const QString kTransactionColumns = QStringLiteral(
    R"("id", "timestamp", "agentId", "executionId", "operation", "inputPayloadJSON", "validationOutcome",
       "validationErrorsJSON", "affectedEntityIds", "affectedRelationIds", "reverted", "revertedAt",
       "revertedByTxnId", "note")");
const QString kOntologyColumns =
    QStringLiteral(R"("id", "version", "extendsId", "contentJSON", "loadedAt", "lastModifiedAt")");

MemoryEntity entityFromRow(const SqliteStatement& q)
{
    MemoryEntity e;
    e.id = q.text(0);
    e.typeName = q.text(1);
    e.attributesJSON = q.bytes(2);
    e.labels = memoryTextListFrom(q.utf8(3));
    e.createdAt = dateAt(q, 4);
    e.updatedAt = dateAt(q, 5);
    e.createdByAgent = q.text(6);
    e.lastUpdatedByAgent = q.text(7);
    e.creationTxnId = q.text(8);
    e.lastUpdateTxnId = q.text(9);
    e.deletedAt = optionalDate(q, 10);
    e.deletedByAgent = optionalText(q, 11);
    e.deletionTxnId = optionalText(q, 12);
    e.bodyPath = optionalText(q, 13);
    return e;
}

MemoryRelation relationFromRow(const SqliteStatement& q)
{
    MemoryRelation r;
    r.id = q.text(0);
    r.typeName = q.text(1);
    r.sourceId = q.text(2);
    r.targetId = q.text(3);
    if (!q.isNull(4))
        r.weight = q.real(4);
    r.attributesJSON = q.bytes(5);
    r.createdAt = dateAt(q, 6);
    r.createdByAgent = q.text(7);
    r.creationTxnId = q.text(8);
    r.deletedAt = optionalDate(q, 9);
    r.deletedByAgent = optionalText(q, 10);
    r.deletionTxnId = optionalText(q, 11);
    return r;
}

MemoryWriteTransaction transactionFromRow(const SqliteStatement& q)
{
    MemoryWriteTransaction t;
    t.id = q.text(0);
    t.timestamp = dateAt(q, 1);
    t.agentId = q.text(2);
    t.executionId = q.text(3);
    t.operation = q.text(4);
    t.inputPayloadJSON = q.bytes(5);
    t.validationOutcome = q.text(6);
    if (!q.isNull(7))
        t.validationErrorsJSON = q.bytes(7);
    t.affectedEntityIds = memoryTextListFrom(q.utf8(8));
    t.affectedRelationIds = memoryTextListFrom(q.utf8(9));
    t.reverted = q.integer(10) != 0;
    t.revertedAt = optionalDate(q, 11);
    t.revertedByTxnId = optionalText(q, 12);
    t.note = optionalText(q, 13);
    return t;
}

MemoryOntologyRecord ontologyFromRow(const SqliteStatement& q)
{
    MemoryOntologyRecord o;
    o.id = q.text(0);
    o.version = q.text(1);
    o.extendsId = optionalText(q, 2);
    o.contentJSON = q.bytes(3);
    o.loadedAt = dateAt(q, 4);
    o.lastModifiedAt = dateAt(q, 5);
    return o;
}

} // namespace

namespace {

// Runs a prepared select with positional values; false when it fails.
bool runQuery(QSqlQuery& query, const QString& sql, const QVariantList& values = {})
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const auto& value : values)
        query.addBindValue(value);
    return query.exec();
}

// The values of reads are texts and numbers.
void bindValue(SqliteStatement& statement, int index, const QVariant& value)
{
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        statement.bind(index, value.toLongLong());
    else
        statement.bind(index, value.toString());
}

template <typename Row, typename Decode>
QList<Row> selectRows(SqliteStatementCache& statements, const QString& sql, const QVariantList& values, Decode decode)
{
    SqliteStatement* query = statements.statement(sql);
    if (!query)
        return {};
    for (int i = 0; i < values.size(); ++i)
        bindValue(*query, i, values[i]);
    QList<Row> rows;
    while (query->next())
        rows.emplaceBack(decode(*query));
    query->reset(); // a cached statement must not hold its read open
    return rows;
}

template <typename Visit>
void visitRows(SqliteStatementCache& statements, const QString& sql, Visit visit, const QVariantList& values = {})
{
    SqliteStatement* query = statements.statement(sql);
    if (!query)
        return;
    for (int i = 0; i < values.size(); ++i)
        bindValue(*query, i, values[i]);
    while (query->next())
        visit(*query);
    query->reset(); // a cached statement must not hold its read open
}

// The query of one row of `table` by id; `table` and `columns` are the
// store's own constants. Callers keep the text, built once.
QString byIdSql(const char* table, const QString& columns)
{
    return QStringLiteral(R"(SELECT %1 FROM "%2" WHERE "id" = ? LIMIT 1)").arg(columns, QLatin1String(table));
}

template <typename Row, typename Decode>
std::optional<Row> selectById(SqliteStatementCache& statements, const QString& sql, const QString& id, Decode decode)
{
    SqliteStatement* query = statements.statement(sql);
    if (!query)
        return std::nullopt;
    query->bind(0, id);
    std::optional<Row> row;
    if (query->next())
        row = decode(*query);
    query->reset(); // a cached statement must not hold its read open
    return row;
}

// A canonical text of a JSON value under which every equal value falls:
// numbers as doubles, strings in NFC, object keys sorted.
QJsonValue canonicalValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        return QJsonValue(number == 0.0 ? 0.0 : number);
    }
    case QJsonValue::String:
        return QJsonValue(value.toString().normalized(QString::NormalizationForm_C));
    case QJsonValue::Array: {
        QJsonArray items;
        for (const auto& item : value.toArray())
            items.append(canonicalValue(item));
        return items;
    }
    case QJsonValue::Object: {
        QJsonObject members;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key().normalized(QString::NormalizationForm_C), canonicalValue(it.value()));
        return members;
    }
    default:
        return value;
    }
}

class Saver {
public:
    explicit Saver(SqliteStatementCache& statements) : m_statements(statements) {}

    bool run(const MemoryStoreBatch& batch)
    {
        for (const auto& entity : batch.entities)
            if (!saveEntity(entity, batch.newEntityIds.contains(entity.id)))
                return false;
        for (const auto& relation : batch.relations)
            if (!saveRelation(relation))
                return false;
        for (const auto& txn : batch.transactions)
            if (!insertTransaction(txn, batch))
                return false;
        for (const auto& record : batch.ontologyRecords)
            if (!saveOntologyRecord(record))
                return false;
        return true;
    }

    QString error() const { return m_error; }

    // Adds the value-index rows of a live entity.
    bool indexValues(const MemoryEntity& e)
    {
        if (!e.isLive())
            return true;
        return forEachValue(e.attributesJSON, [&](const QString& attribute, const QString& key) {
            return exec(QStringLiteral(R"(INSERT OR IGNORE INTO "MemoryEntityValueIndex" ("typeName", "attribute",
                            "valueKey", "entityId") VALUES (?,?,?,?))"),
                        e.typeName, attribute, key, e.id);
        });
    }

private:
    template <typename... Values>
    bool exec(const QString& sql, const Values&... values)
    {
        SqliteStatement* query = m_statements.statement(sql);
        if (!query) {
            m_error = m_statements.lastError();
            return false;
        }
        query->bindAll(values...);
        if (query->exec())
            return true;
        m_error = query->error();
        return false;
    }

    // The value-index rows of an entity are those of its stored row: they go
    // by their own keys (no index by entity id to keep up on every write).
    bool unindexStoredValues(const QString& id)
    {
        SqliteStatement* stored = m_statements.statement(
            QStringLiteral(R"(SELECT "typeName", "attributesJSON" FROM "MemoryEntity" WHERE "id" = ? AND "deletedAt" IS NULL)"));
        if (!stored) {
            m_error = m_statements.lastError();
            return false;
        }
        stored->bind(0, id);
        QString typeName;
        QByteArray attributes;
        if (stored->next()) {
            typeName = stored->text(0);
            attributes = stored->bytes(1);
        }
        const bool failed = stored->failed();
        m_error = stored->error();
        stored->reset();
        if (failed)
            return false;
        return forEachValue(attributes, [&](const QString& attribute, const QString& key) {
            return exec(QStringLiteral(R"(DELETE FROM "MemoryEntityValueIndex" WHERE "typeName" = ? AND "attribute" = ?
                            AND "valueKey" = ? AND "entityId" = ?)"),
                        typeName, attribute, key, id);
        });
    }

    template <typename Visit>
    static bool forEachValue(const QByteArray& attributesJSON, Visit visit)
    {
        if (attributesJSON.isEmpty())
            return true;
        const QJsonObject attributes = QJsonDocument::fromJson(attributesJSON).object();
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            if (!it.value().isNull() && !visit(it.key(), MemoryGraphStore::valueKey(it.value())))
                return false;
        return true;
    }

    bool saveEntity(const MemoryEntity& e, bool isNew)
    {
        static const QString insertSql =
            QStringLiteral(R"(INSERT INTO "MemoryEntity" (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?))").arg(kEntityColumns);
        static const QString upsertSql = QStringLiteral(R"(INSERT INTO "MemoryEntity" (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)
            ON CONFLICT("id") DO UPDATE SET "typeName"=excluded."typeName",
            "attributesJSON"=excluded."attributesJSON", "labels"=excluded."labels",
            "createdAt"=excluded."createdAt", "updatedAt"=excluded."updatedAt",
            "createdByAgent"=excluded."createdByAgent", "lastUpdatedByAgent"=excluded."lastUpdatedByAgent",
            "creationTxnId"=excluded."creationTxnId", "lastUpdateTxnId"=excluded."lastUpdateTxnId",
            "deletedAt"=excluded."deletedAt", "deletedByAgent"=excluded."deletedByAgent",
            "deletionTxnId"=excluded."deletionTxnId", "bodyPath"=excluded."bodyPath")")
                                          .arg(kEntityColumns);
        if (!isNew && !unindexStoredValues(e.id))
            return false;
        return exec(isNew ? insertSql : upsertSql, textValue(e.id), textValue(e.typeName), bytesValue(e.attributesJSON),
                    memoryTextListJSON(e.labels), isoDateTimeText(e.createdAt), isoDateTimeText(e.updatedAt),
                    textValue(e.createdByAgent), textValue(e.lastUpdatedByAgent), textValue(e.creationTxnId),
                    textValue(e.lastUpdateTxnId), bindable(e.deletedAt), e.deletedByAgent, e.deletionTxnId,
                    e.bodyPath)
            && indexValues(e);
    }

    bool saveRelation(const MemoryRelation& r)
    {
        static const QString sql = QStringLiteral(R"(INSERT INTO "MemoryRelation" (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)
            ON CONFLICT("id") DO UPDATE SET "typeName"=excluded."typeName", "sourceId"=excluded."sourceId",
            "targetId"=excluded."targetId", "weight"=excluded."weight",
            "attributesJSON"=excluded."attributesJSON", "createdAt"=excluded."createdAt",
            "createdByAgent"=excluded."createdByAgent", "creationTxnId"=excluded."creationTxnId",
            "deletedAt"=excluded."deletedAt", "deletedByAgent"=excluded."deletedByAgent",
            "deletionTxnId"=excluded."deletionTxnId")")
                                .arg(kRelationColumns);
        const std::optional<double> weight = r.weight;
        return exec(sql, textValue(r.id), textValue(r.typeName), textValue(r.sourceId), textValue(r.targetId), weight,
                    bytesValue(r.attributesJSON), isoDateTimeText(r.createdAt), textValue(r.createdByAgent),
                    textValue(r.creationTxnId), bindable(r.deletedAt), r.deletedByAgent, r.deletionTxnId);
    }

    // A new entity's row names the transaction that created it, which the
    // audit read follows: that link is not stored a second time.
    static bool createdBy(const QString& entityId, const MemoryWriteTransaction& t, const MemoryStoreBatch& batch)
    {
        if (!batch.newEntityIds.contains(entityId))
            return false;
        return std::any_of(batch.entities.cbegin(), batch.entities.cend(), [&](const MemoryEntity& e) {
            return e.id == entityId && e.creationTxnId == t.id;
        });
    }

    bool insertTransaction(const MemoryWriteTransaction& t, const MemoryStoreBatch& batch)
    {
        static const QString sql =
            QStringLiteral(R"(INSERT INTO "MemoryWriteTransaction" (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?))")
                .arg(kTransactionColumns);
        const QByteArray errors = t.validationErrorsJSON ? bytesValue(*t.validationErrorsJSON) : QByteArray();
        if (!exec(sql, textValue(t.id), isoDateTimeText(t.timestamp), textValue(t.agentId), textValue(t.executionId),
                  textValue(t.operation), bytesValue(t.inputPayloadJSON), textValue(t.validationOutcome), errors,
                  memoryTextListJSON(t.affectedEntityIds), memoryTextListJSON(t.affectedRelationIds), t.reverted ? 1 : 0,
                  bindable(t.revertedAt), t.revertedByTxnId, t.note))
            return false;
        static const QString linkSql = QStringLiteral(
            R"(INSERT OR IGNORE INTO "MemoryWriteTransactionEntity" ("transactionId", "entityId") VALUES (?,?))");
        for (const auto& entityId : t.affectedEntityIds)
            if (!createdBy(entityId, t, batch) && !exec(linkSql, t.id, entityId))
                return false;
        return true;
    }

    bool saveOntologyRecord(const MemoryOntologyRecord& o)
    {
        static const QString sql = QStringLiteral(R"(INSERT INTO "MemoryOntologyRecord" (%1) VALUES (?,?,?,?,?,?)
            ON CONFLICT("id") DO UPDATE SET "version"=excluded."version", "extendsId"=excluded."extendsId",
            "contentJSON"=excluded."contentJSON", "loadedAt"=excluded."loadedAt",
            "lastModifiedAt"=excluded."lastModifiedAt")")
                                .arg(kOntologyColumns);
        return exec(sql, textValue(o.id), textValue(o.version), o.extendsId, bytesValue(o.contentJSON),
                    isoDateTimeText(o.loadedAt), isoDateTimeText(o.lastModifiedAt));
    }

    SqliteStatementCache& m_statements;
    QString m_error;
};

} // namespace

MemoryGraphStore::MemoryGraphStore(QSqlDatabase database)
    : m_database(std::move(database)), m_statements(SqliteStatementCache::of(m_database))
{
}

namespace {

bool tableExists(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery query(db);
    return runQuery(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
        && query.next();
}

bool execAll(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    for (const auto& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

QStringList statementList(const char* const* begin, const char* const* end)
{
    QStringList statements;
    for (auto it = begin; it != end; ++it)
        statements.append(QString::fromUtf8(*it));
    return statements;
}

} // namespace

bool MemoryGraphStore::createSchema(QSqlDatabase& database, QString* error)
{
    // Lookup tables added to a store that already holds records are filled from them.
    const bool fill = !tableExists(database, QStringLiteral("MemoryEntityValueIndex"))
        || !tableExists(database, QStringLiteral("MemoryWriteTransactionEntity"));
    if (!execAll(database, statementList(std::begin(kLookupTables), std::end(kLookupTables)), error)
        || !execAll(database, statementList(std::begin(kLookupIndexes), std::end(kLookupIndexes)), error))
        return false;
    if (!fill)
        return true;
    if (!database.transaction())
        return false;
    Saver saver(*SqliteStatementCache::of(database));
    bool filled = execAll(database,
                          {QStringLiteral(R"(DELETE FROM "MemoryEntityValueIndex")"),
                           QStringLiteral(R"(DELETE FROM "MemoryWriteTransactionEntity")"),
                           QStringLiteral(R"(INSERT OR IGNORE INTO "MemoryWriteTransactionEntity" ("transactionId", "entityId")
                               SELECT t."id", j.value FROM "MemoryWriteTransaction" t, json_each(t."affectedEntityIds") j)")},
                          error);
    const MemoryGraphStore store(database);
    for (const auto& entity : store.entities({}))
        filled = filled && saver.indexValues(entity);
    if (!filled || !database.commit()) {
        if (error && error->isEmpty())
            *error = saver.error();
        database.rollback();
        return false;
    }
    return true;
}

bool MemoryGraphStore::createSchema(QString* error)
{
    return createSchema(m_database, error);
}

std::optional<MemoryEntity> MemoryGraphStore::entity(const QString& id) const
{
    static const QString sql = byIdSql("MemoryEntity", kEntityColumns);
    return selectById<MemoryEntity>(*m_statements, sql, id, entityFromRow);
}

QList<MemoryEntity> MemoryGraphStore::entities(const EntityFetch& fetch) const
{
    QStringList conditions;
    QVariantList values;
    if (fetch.typeName) {
        conditions.append(QStringLiteral(R"("typeName" = ?)"));
        values.append(*fetch.typeName);
    }
    if (!fetch.includeDeleted)
        conditions.append(QStringLiteral(R"("deletedAt" IS NULL)"));
    QString sql = QStringLiteral(R"(SELECT %1 FROM "MemoryEntity")").arg(kEntityColumns);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(R"( ORDER BY "updatedAt" DESC, rowid DESC)");
    if (fetch.limit) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(*fetch.limit);
    }
    return selectRows<MemoryEntity>(*m_statements, sql, values, entityFromRow);
}

QList<MemoryEntity> MemoryGraphStore::entitiesByIds(const QStringList& ids) const
{
    if (ids.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    for (const auto& id : ids) {
        marks.append(QStringLiteral("?"));
        values.append(id);
    }
    return selectRows<MemoryEntity>(
        *m_statements,
        QStringLiteral(R"(SELECT %1 FROM "MemoryEntity" WHERE "id" IN (%2) ORDER BY "updatedAt" DESC, rowid DESC)")
            .arg(kEntityColumns, marks.join(QLatin1Char(','))),
        values, entityFromRow);
}

QStringList MemoryGraphStore::entitiesWithAttributeValue(const QString& typeName, const QString& attribute,
                                                         const QJsonValue& value) const
{
    return selectRows<QString>(*m_statements,
                               QStringLiteral(R"(SELECT DISTINCT "entityId" FROM "MemoryEntityValueIndex"
                                   WHERE "typeName" = ? AND "attribute" = ? AND "valueKey" = ?)"),
                               {typeName, attribute, valueKey(value)},
                               [](const SqliteStatement& q) { return q.text(0); });
}

QHash<QString, QString> MemoryGraphStore::entityTypeNames(const QStringList& ids) const
{
    // A few ids are read by id; many are cheaper as one read of every type.
    constexpr qsizetype kReadById = 200;
    QHash<QString, QString> types;
    if (ids.isEmpty())
        return types;
    const auto keep = [&](const SqliteStatement& q) { types.insert(q.text(0), q.text(1)); };
    if (ids.size() <= kReadById) {
        std::unique_ptr<SqliteStatement> overflow; // the text's shape varies with the count
        SqliteStatement* query = m_statements->statement(
            QStringLiteral(R"(SELECT "id", "typeName" FROM "MemoryEntity" WHERE "id" IN (%1))")
                .arg(QStringLiteral("?,").repeated(ids.size()).chopped(1)),
            &overflow);
        if (!query)
            return types;
        for (int i = 0; i < ids.size(); ++i)
            query->bind(i, ids[i]);
        while (query->next())
            keep(*query);
        query->reset();
        return types;
    }
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    static const QString everyType = QStringLiteral(R"(SELECT "id", "typeName" FROM "MemoryEntity")");
    visitRows(*m_statements, everyType, [&](const SqliteStatement& q) {
        if (const QString id = q.text(0); wanted.contains(id))
            types.insert(id, q.text(1));
    });
    return types;
}

namespace {
// A list's rows newest first: the live ones only when asked for, and the
// newest few only when limited (by the statement's one value).
QString listingSql(const QString& columns, const char* table, const char* timeColumn, bool liveOnly,
                   bool limited = false)
{
    return QStringLiteral(R"(SELECT %1 FROM "%2"%3 ORDER BY "%4" DESC, rowid DESC%5)")
        .arg(columns, QLatin1String(table), liveOnly ? QStringLiteral(R"( WHERE "deletedAt" IS NULL)") : QString(),
             QLatin1String(timeColumn), limited ? QStringLiteral(" LIMIT ?") : QString());
}
} // namespace

void MemoryGraphStore::visitEntityListings(bool includeDeleted,
                                           const std::function<void(const MemoryEntityListing&)>& visit) const
{
    visitRows(*m_statements, listingSql(MemoryEntityListing::columns(), "MemoryEntity", "updatedAt", !includeDeleted),
              [&](const SqliteStatement& q) { visit(MemoryEntityListing(q)); });
}

QList<MemoryRelation> MemoryGraphStore::relationsAt(const QString& entityId) const
{
    static const QString sql = QStringLiteral(R"(SELECT %1 FROM "MemoryRelation" WHERE "sourceId" = ?1
        UNION ALL SELECT %1 FROM "MemoryRelation" WHERE "targetId" = ?1)")
                                   .arg(kRelationColumns);
    return selectRows<MemoryRelation>(*m_statements, sql, {entityId}, relationFromRow);
}

void MemoryGraphStore::visitRelationListings(bool includeDeleted,
                                             const std::function<void(const MemoryRelationListing&)>& visit) const
{
    visitRows(*m_statements,
              listingSql(MemoryRelationListing::columns(), "MemoryRelation", "createdAt", !includeDeleted),
              [&](const SqliteStatement& q) { visit(MemoryRelationListing(q)); });
}

std::optional<MemoryRelation> MemoryGraphStore::relation(const QString& id) const
{
    static const QString sql = byIdSql("MemoryRelation", kRelationColumns);
    return selectById<MemoryRelation>(*m_statements, sql, id, relationFromRow);
}

QList<MemoryRelation> MemoryGraphStore::relations(bool includeDeleted) const
{
    const QString filter = includeDeleted ? QString() : QStringLiteral(R"( WHERE "deletedAt" IS NULL)");
    return selectRows<MemoryRelation>(
        *m_statements,
        QStringLiteral(R"(SELECT %1 FROM "MemoryRelation"%2 ORDER BY "createdAt" DESC, rowid DESC)")
            .arg(kRelationColumns, filter),
        {}, relationFromRow);
}

QList<MemoryRelation> MemoryGraphStore::relationsFrom(const QString& entityId) const
{
    return selectRows<MemoryRelation>(
        *m_statements, QStringLiteral(R"(SELECT %1 FROM "MemoryRelation" WHERE "sourceId" = ?)").arg(kRelationColumns),
        {entityId}, relationFromRow);
}

QList<MemoryRelation> MemoryGraphStore::relationsTo(const QString& entityId) const
{
    return selectRows<MemoryRelation>(
        *m_statements, QStringLiteral(R"(SELECT %1 FROM "MemoryRelation" WHERE "targetId" = ?)").arg(kRelationColumns),
        {entityId}, relationFromRow);
}

std::optional<MemoryWriteTransaction> MemoryGraphStore::transaction(const QString& id) const
{
    static const QString sql = byIdSql("MemoryWriteTransaction", kTransactionColumns);
    return selectById<MemoryWriteTransaction>(*m_statements, sql, id, transactionFromRow);
}

QList<MemoryWriteTransaction> MemoryGraphStore::transactions(std::optional<int> limit) const
{
    QString sql = QStringLiteral(R"(SELECT %1 FROM "MemoryWriteTransaction" ORDER BY "timestamp" DESC, rowid DESC)")
                      .arg(kTransactionColumns);
    QVariantList values;
    if (limit) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(*limit);
    }
    return selectRows<MemoryWriteTransaction>(*m_statements, sql, values, transactionFromRow);
}

void MemoryGraphStore::visitTransactionListings(
    std::optional<int> limit, const std::function<void(const MemoryTransactionListing&)>& visit) const
{
    static const QString all =
        listingSql(MemoryTransactionListing::columns(), "MemoryWriteTransaction", "timestamp", false);
    static const QString newest =
        listingSql(MemoryTransactionListing::columns(), "MemoryWriteTransaction", "timestamp", false, true);
    visitRows(
        *m_statements, limit ? newest : all, [&](const SqliteStatement& q) { visit(MemoryTransactionListing(q)); },
        limit ? QVariantList{*limit} : QVariantList());
}

qint64 MemoryGraphStore::transactionCount() const
{
    static const QString sql = QStringLiteral(R"(SELECT COUNT(*) FROM "MemoryWriteTransaction")");
    const auto counts = selectRows<qint64>(*m_statements, sql, {}, [](const SqliteStatement& q) { return q.integer(0); });
    return counts.value(0);
}

QList<MemoryWriteTransaction> MemoryGraphStore::transactionsAffectingEntity(const QString& entityId) const
{
    // The stored links, and the transaction the entity's row names as its
    // creator when that transaction lists the entity (stores written before
    // hold that link too; IN takes each transaction once).
    static const QString sql = QStringLiteral(R"(SELECT %1 FROM "MemoryWriteTransaction" WHERE "id" IN (
            SELECT "transactionId" FROM "MemoryWriteTransactionEntity" WHERE "entityId" = ?1
            UNION ALL
            SELECT t."id" FROM "MemoryEntity" e JOIN "MemoryWriteTransaction" t ON t."id" = e."creationTxnId"
            WHERE e."id" = ?1 AND EXISTS (SELECT 1 FROM json_each(t."affectedEntityIds") j WHERE j.value = ?1))
            ORDER BY "timestamp" DESC, rowid DESC)")
                                   .arg(kTransactionColumns);
    return selectRows<MemoryWriteTransaction>(
        *m_statements,
        sql, {entityId}, transactionFromRow);
}

std::optional<MemoryOntologyRecord> MemoryGraphStore::ontologyRecord(const QString& id) const
{
    static const QString sql = byIdSql("MemoryOntologyRecord", kOntologyColumns);
    return selectById<MemoryOntologyRecord>(*m_statements, sql, id, ontologyFromRow);
}

QList<MemoryOntologyRecord> MemoryGraphStore::ontologyRecords() const
{
    return selectRows<MemoryOntologyRecord>(
        *m_statements, QStringLiteral(R"(SELECT %1 FROM "MemoryOntologyRecord" ORDER BY rowid)").arg(kOntologyColumns),
        {}, ontologyFromRow);
}

namespace {
QHash<QString, int> countByType(const QSqlDatabase& db, const QString& table)
{
    QHash<QString, int> counts;
    QSqlQuery query(db);
    if (!runQuery(query, QStringLiteral(R"(SELECT "typeName", COUNT(*) FROM "%1" WHERE "deletedAt" IS NULL
                                           GROUP BY "typeName")")
                             .arg(table)))
        return {};
    while (query.next())
        counts.insert(query.value(0).toString(), query.value(1).toInt());
    return counts;
}
} // namespace

namespace {
QList<std::pair<QString, QString>> selectPairs(SqliteStatementCache& statements, const QString& sql)
{
    return selectRows<std::pair<QString, QString>>(statements, sql, {}, [](const SqliteStatement& q) {
        return std::pair<QString, QString>(q.text(0), q.text(1));
    });
}
} // namespace

QList<std::pair<QString, QString>> MemoryGraphStore::liveEntityTypes() const
{
    return selectPairs(*m_statements, QStringLiteral(R"(SELECT "id", "typeName" FROM "MemoryEntity"
        WHERE "deletedAt" IS NULL ORDER BY "updatedAt" DESC, rowid DESC)"));
}

QList<std::pair<QString, QString>> MemoryGraphStore::liveRelationEnds() const
{
    return selectPairs(*m_statements, QStringLiteral(R"(SELECT "sourceId", "targetId" FROM "MemoryRelation"
        WHERE "deletedAt" IS NULL ORDER BY "createdAt" DESC, rowid DESC)"));
}

QHash<QString, int> MemoryGraphStore::liveEntityTypeCounts() const
{
    return countByType(m_database, QStringLiteral("MemoryEntity"));
}

QHash<QString, int> MemoryGraphStore::liveRelationTypeCounts() const
{
    return countByType(m_database, QStringLiteral("MemoryRelation"));
}

std::optional<QString> MemoryGraphStore::save(const MemoryStoreBatch& batch)
{
    if (batch.isEmpty())
        return std::nullopt;
    Saver saver(*m_statements);
    if (m_inWriteTransaction) {
        // A part that fails dooms the whole transaction (no savepoint: it
        // would copy every page the part touches into a statement journal).
        if (saver.run(batch))
            return std::nullopt;
        m_writeFailure = saver.error();
        return saver.error();
    }
    WriteTransaction transaction(*this);
    if (!transaction.isOpen())
        return transaction.error();
    if (!saver.run(batch))
        return saver.error(); // the transaction rolls back
    if (!transaction.commit())
        return transaction.error();
    return std::nullopt;
}

MemoryGraphStore::WriteTransaction::WriteTransaction(MemoryGraphStore& store) : m_store(store)
{
    if (store.m_inWriteTransaction) {
        m_error = QStringLiteral("a write transaction is already open");
        return;
    }
    SqliteStatement* begin = store.m_statements->statement(QStringLiteral("BEGIN IMMEDIATE"));
    if (!begin || !begin->exec()) {
        m_error = begin ? begin->error() : store.m_statements->lastError();
        return;
    }
    m_open = true;
    store.m_inWriteTransaction = true;
    store.m_writeFailure.reset();
}

MemoryGraphStore::WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    if (SqliteStatement* rollback = m_store.m_statements->statement(QStringLiteral("ROLLBACK")))
        rollback->exec();
    m_store.m_inWriteTransaction = false;
}

bool MemoryGraphStore::WriteTransaction::commit()
{
    if (!m_open)
        return false;
    if (m_store.m_writeFailure) {
        m_error = *m_store.m_writeFailure;
        return false; // the destructor rolls back
    }
    SqliteStatement* commit = m_store.m_statements->statement(QStringLiteral("COMMIT"));
    if (!commit || !commit->exec()) {
        m_error = commit ? commit->error() : m_store.m_statements->lastError();
        return false; // the destructor rolls back
    }
    m_open = false;
    m_store.m_inWriteTransaction = false;
    return true;
}

QString MemoryGraphStore::valueKey(const QJsonValue& value)
{
    // Made for every attribute of every write: one hasher per thread, fed
    // in pieces, and the first twelve bytes of its digest written as hex.
    thread_local QCryptographicHash hash(QCryptographicHash::Sha1);
    // A write looks its unique values up and then indexes them: the last
    // plain text's key is kept for the second time it is asked for.
    thread_local QString lastPlainText;
    thread_local QString lastPlainKey;
    QString plainText;
    if (value.isString()) {
        plainText = value.toString();
        if (!lastPlainKey.isEmpty() && plainText == lastPlainText)
            return lastPlainKey;
        if (!isPlainJsonText(plainText))
            plainText = QString();
    }
    hash.reset();
    if (!plainText.isNull()) {
        // A plain text is its own canonical form; its JSON is the text in quotes.
        hash.addData("[\"");
        hash.addData(plainText.toLatin1());
        hash.addData("\"]");
    } else {
        QJsonArray wrapper{canonicalValue(value)};
        hash.addData(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
    }
    const QByteArrayView digest = hash.resultView();
    static constexpr char kDigits[] = "0123456789abcdef";
    QString key(24, Qt::Uninitialized);
    QChar* out = key.data();
    for (int i = 0; i < 12; ++i) {
        const auto byte = uchar(digest[i]);
        *out++ = QLatin1Char(kDigits[byte >> 4]);
        *out++ = QLatin1Char(kDigits[byte & 0x0F]);
    }
    if (!plainText.isNull()) {
        lastPlainText = plainText;
        lastPlainKey = key;
    }
    return key;
}

} // namespace velmo
