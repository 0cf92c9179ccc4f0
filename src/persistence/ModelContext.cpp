#include "persistence/ModelContext.h"

#include "core/Log.h"
#include "persistence/ObjectStore.h"
#include "persistence/SqlText.h"
#include "persistence/SqliteStatement.h"
#include "persistence/StoredColumn.h"
#include "persistence/StoredRowReader.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace velmo {

namespace {

constexpr int kBindChunk = 500;
// Room made ahead for a limited fetch's objects; a larger limit grows as rows come.
constexpr int kReservedRows = 1000;
// Entries a class's identity map may gain past its live ones before a sweep.
constexpr qsizetype kPruneSlack = 256;

bool keepsLinks(const ModelSchema& schema)
{
    return std::any_of(schema.fields.cbegin(), schema.fields.cend(), [](const ModelField& f) { return f.isStoreMaintained(); });
}

StoreFailure saveFailure(const QSqlError& error)
{
    const QString text = error.text();
    const bool constraint = text.contains(QLatin1String("constraint failed"), Qt::CaseInsensitive);
    return StoreFailure{constraint ? StoreError::constraintFailed : StoreError::saveFailed, text};
}

StoreFailure saveFailure(const QString& text)
{
    const bool constraint = text.contains(QLatin1String("constraint failed"), Qt::CaseInsensitive);
    return StoreFailure{constraint ? StoreError::constraintFailed : StoreError::saveFailed, text};
}

QString orderBy(const QList<SortDescriptor>& sortBy)
{
    QStringList terms;
    for (const SortDescriptor& s : sortBy)
        terms.append(sql::quoted(s.field) + (s.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    terms.append(QStringLiteral("pk ASC")); // equal keys keep the order records were stored in
    return terms.join(QStringLiteral(", "));
}

} // namespace

struct ModelContext::SavePlan {
    QSqlDatabase db;
    std::shared_ptr<SqliteStatementCache> statements;
    QList<qint64> assignedIds;                  // inserts, in order: the record each one now stands for
    QSet<QString> classes;                      // classes whose records changed
    QSet<QString> removedClasses;
    QHash<QString, SqliteStatement*> findQueries;
    QHash<QString, QSet<qint64>> savedIds;      // records written by this save, per class

    // What inserting objects of one class takes, worked out once per save.
    struct InsertShape {
        const ModelSchema* schema = nullptr;
        QList<int> writable;
        SqliteStatement* insert = nullptr; // null when it cannot be prepared
    };
    QHash<const ModelSchema*, InsertShape> insertShapes;

    // One prepared statement per class and kind, reused across the save; its
    // text is built only the first time.
    template <typename Text>
    SqliteStatement* prepared(QHash<QString, SqliteStatement*>& cache, const QString& className, const Text& text)
    {
        auto it = cache.find(className);
        if (it == cache.end()) {
            SqliteStatement* statement = statements->statement(text());
            if (!statement)
                return nullptr;
            it = cache.insert(className, statement);
        }
        return *it;
    }

    InsertShape& insertShape(const ModelSchema& schema)
    {
        auto it = insertShapes.find(&schema);
        if (it == insertShapes.end())
            it = insertShapes.insert(&schema, InsertShape{&schema, sql::writableFields(schema),
                                                          statements->statement(sql::insertStatement(schema))});
        return *it;
    }
};

ModelContext::ModelContext(ObjectStore& store) : m_store(&store) {}

ModelContext::~ModelContext()
{
    for (auto& byId : m_loaded)
        for (auto& weak : byId)
            if (auto object = weak.lock())
                object->m_context = nullptr;
    for (auto& object : m_inserted)
        object->m_context = nullptr;
}

std::shared_ptr<StoredObject> ModelContext::loaded(const QString& className, qint64 pk) const
{
    return m_loaded.value(className).value(pk).lock();
}

void ModelContext::insert(const std::shared_ptr<StoredObject>& object)
{
    if (!object || object->m_deleted)
        return;
    if (object->m_context && object->m_context != this) {
        logError(app) << QStringLiteral("persistence: object of %1 belongs to another context; not inserted")
                                 .arg(object->className());
        return;
    }
    if (object->m_persistentId > 0 || m_insertedSet.contains(object.get()))
        return;
    if (!m_store->schema(object->className())) {
        logError(app) << QStringLiteral("persistence: unknown model class %1; not inserted").arg(object->className());
        return;
    }
    object->m_context = this;
    m_inserted.append(object);
    m_insertedSet.insert(object.get());
}

void ModelContext::remove(const std::shared_ptr<StoredObject>& object)
{
    if (!object || object->m_context != this)
        return;
    if (object->m_persistentId == 0) {
        m_inserted.removeAll(object);
        m_insertedSet.remove(object.get());
        object->m_context = nullptr;
        return;
    }
    if (!m_removedSet.contains(object.get())) {
        m_removed.append(object);
        m_removedSet.insert(object.get());
    }
    m_changed.remove(object.get());
}

void ModelContext::objectDidChange(StoredObject* object)
{
    if (object->m_persistentId > 0 && !isPendingRemoval(object))
        m_changed.insert(object, object->shared_from_this());
}

bool ModelContext::hasChanges() const
{
    return !m_inserted.isEmpty() || !m_changed.isEmpty() || !m_removed.isEmpty();
}

bool ModelContext::isPendingRemoval(const StoredObject* object) const
{
    return m_removedSet.contains(object);
}

bool ModelContext::hasPendingChanges(const QString& className) const
{
    auto ofClass = [&className](const auto& o) { return o->className() == className; };
    return std::any_of(m_inserted.begin(), m_inserted.end(), ofClass)
        || std::any_of(m_removed.begin(), m_removed.end(), ofClass)
        || std::any_of(m_changed.begin(), m_changed.end(), ofClass);
}

std::shared_ptr<StoredObject> ModelContext::materialize(const ModelSchema& schema, const SqliteStatement& row,
                                                        StoredRowReader& reader, LoadedObjects*& byId)
{
    const qint64 pk = row.integer(0);
    if (auto existing = byId->value(pk).lock()) {
        FieldValues values(schema.fields.size());
        reader.read(row, values);
        existing->refreshFromStore(values);
        noteLinks(*existing);
        byId = &m_loaded[schema.className]; // its observers may have fetched meanwhile, which can move the map
        return existing;
    }
    // A new object's values are read straight into it.
    std::shared_ptr<StoredObject> object = schema.make ? schema.make() : std::make_shared<StoredObject>(schema);
    reader.read(row, object->m_values);
    object->m_persistentId = pk;
    object->m_context = this;
    byId->insert(pk, object);
    noteLinks(*object);
    noteAdded(schema.className, 1);
    return object;
}

void ModelContext::noteAdded(const QString& className, qsizetype count)
{
    LoadedGrowth& growth = m_loadedGrowth[className];
    growth.added += count;
    if (growth.added > growth.kept + kPruneSlack)
        pruneExpired(className);
}

void ModelContext::pruneExpired(const QString& className)
{
    auto& byId = m_loaded[className];
    byId.removeIf([](const auto& entry) { return entry.value().expired(); });
    m_loadedGrowth[className] = LoadedGrowth{0, byId.size()};
    if (auto unlinked = m_unlinked.find(className); unlinked != m_unlinked.end()) {
        unlinked->removeIf([&byId](qint64 pk) { return !byId.contains(pk); });
        if (unlinked->isEmpty())
            m_unlinked.erase(unlinked);
    }
}

void ModelContext::noteLinks(const StoredObject& object)
{
    const ModelSchema& schema = object.schema();
    if (!keepsLinks(schema))
        return;
    bool waits = false;
    for (int i = 0; i < schema.fields.size() && !waits; ++i) {
        const ModelField& f = schema.fields[i];
        waits = f.isStoreMaintained() && !object.m_values[i].isValid() && object.m_values[schema.indexOf(f.linkedBy)].isValid();
    }
    if (waits) {
        m_unlinked[schema.className].insert(object.m_persistentId);
    } else if (auto unlinked = m_unlinked.find(schema.className); unlinked != m_unlinked.end()) {
        unlinked->remove(object.m_persistentId);
        if (unlinked->isEmpty())
            m_unlinked.erase(unlinked);
    }
}

Result<ModelContext::ObjectList, StoreFailure> ModelContext::fetch(const QString& className, const FetchDescriptor& descriptor)
{
    const ModelSchema* schema = m_store->schema(className);
    if (!schema)
        return StoreFailure{StoreError::unknownClass, className};
    Predicate::Sql where;
    if (auto failure = descriptor.predicate.toSql(*schema, &where))
        return *failure;
    for (const SortDescriptor& s : descriptor.sortBy)
        if (schema->indexOf(s.field) < 0)
            return StoreFailure{StoreError::unknownField, className + QLatin1Char('.') + s.field};

    // With unsaved changes of the class the limit is applied after merging them.
    const bool pending = hasPendingChanges(className);
    QString text = m_store->selectFrom(*schema) + QStringLiteral(" WHERE ") + where.text + QStringLiteral(" ORDER BY ")
        + orderBy(descriptor.sortBy);
    const bool limited = descriptor.limit && !pending;
    if (limited)
        text += QStringLiteral(" LIMIT ?");

    // Statements are kept by text (so fetches of one shape reuse theirs).
    const auto statements = SqliteStatementCache::of(m_store->database());
    std::unique_ptr<SqliteStatement> oneOff;
    SqliteStatement* query = statements->statement(text, &oneOff);
    if (!query)
        return StoreFailure{StoreError::queryFailed, statements->lastError()};
    int column = 0;
    for (const QVariant& v : where.values)
        query->bind(column++, v);
    if (limited)
        query->bind(column, qint64(std::max(0, *descriptor.limit)));
    ObjectList objects;
    StoredRowReader reader(*schema);
    LoadedObjects* byId = &m_loaded[className];
    if (limited) {
        const int expected = std::clamp(*descriptor.limit, 0, kReservedRows);
        objects.reserve(expected);
        byId->reserve(byId->size() + expected);
    }
    while (query->next())
        objects.append(materialize(*schema, *query, reader, byId));
    const bool failed = query->failed();
    const QString error = query->error();
    query->reset();
    if (failed)
        return StoreFailure{StoreError::queryFailed, error};
    if (!pending)
        return objects;
    return mergePending(*schema, std::move(objects), descriptor);
}

ModelContext::ObjectList ModelContext::mergePending(const ModelSchema& schema, ObjectList stored,
                                                    const FetchDescriptor& descriptor) const
{
    ObjectList merged;
    for (const auto& object : stored)
        if (!isPendingRemoval(object.get()) && (!object->hasChanges() || descriptor.predicate.matches(*object)))
            merged.append(object);
    for (const auto& object : m_changed)
        if (object->className() == schema.className && !merged.contains(object) && descriptor.predicate.matches(*object))
            merged.append(object);
    for (const auto& object : m_inserted)
        if (object->className() == schema.className && descriptor.predicate.matches(*object))
            merged.append(object);

    auto key = [](const StoredObject& o) { return o.m_persistentId > 0 ? o.m_persistentId : std::numeric_limits<qint64>::max(); };
    std::stable_sort(merged.begin(), merged.end(), [&](const auto& a, const auto& b) {
        for (const SortDescriptor& s : descriptor.sortBy) {
            const ModelField& field = *schema.field(s.field);
            const int order = compareStoredValues(encodeColumn(field, a->value(s.field)), encodeColumn(field, b->value(s.field)));
            if (order != 0)
                return s.ascending ? order < 0 : order > 0;
        }
        return key(*a) < key(*b);
    });
    if (descriptor.limit && merged.size() > *descriptor.limit)
        merged.resize(std::max(0, *descriptor.limit));
    return merged;
}

Result<qint64, StoreFailure> ModelContext::fetchCount(const QString& className, const Predicate& predicate)
{
    const ModelSchema* schema = m_store->schema(className);
    if (!schema)
        return StoreFailure{StoreError::unknownClass, className};
    if (hasPendingChanges(className)) {
        auto all = fetch(className, FetchDescriptor{predicate, {}, std::nullopt});
        if (!all)
            return all.error();
        return qint64(all.value().size());
    }
    Predicate::Sql where;
    if (auto failure = predicate.toSql(*schema, &where))
        return *failure;
    QSqlQuery query(m_store->database());
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(sql::quoted(className), where.text)))
        return StoreFailure{StoreError::queryFailed, query.lastError().text()};
    for (const QVariant& v : where.values)
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return StoreFailure{StoreError::queryFailed, query.lastError().text()};
    return query.value(0).toLongLong();
}

Result<qint64, StoreFailure> ModelContext::removeAll(const QString& className, const Predicate& predicate)
{
    auto matches = fetch(className, FetchDescriptor{predicate, {}, std::nullopt});
    if (!matches)
        return matches.error();
    for (const auto& object : matches.value())
        remove(object);
    return qint64(matches.value().size());
}

std::optional<StoreFailure> ModelContext::save()
{
    if (!hasChanges())
        return std::nullopt;
    SavePlan plan;
    plan.db = m_store->database();
    plan.statements = SqliteStatementCache::of(plan.db);
    if (!plan.db.transaction())
        return StoreFailure{StoreError::saveFailed, plan.db.lastError().text()};
    std::optional<StoreFailure> failure = writeInserts(plan);
    if (!failure)
        failure = writeUpdates(plan);
    if (!failure)
        failure = writeRemovals(plan);
    plan.insertShapes.clear();
    plan.findQueries.clear();
    if (!failure && !plan.db.commit())
        failure = saveFailure(plan.db.lastError()); // deferred reference checks fail here
    if (failure) {
        plan.db.rollback();
        logError(app) << QStringLiteral("persistence: save rolled back: ") + failure->description();
        return failure;
    }
    finishSave(plan);
    return std::nullopt;
}

void ModelContext::rollback()
{
    for (const auto& object : std::as_const(m_inserted))
        object->m_context = nullptr;
    m_inserted.clear();
    m_insertedSet.clear();
    m_removed.clear();
    m_removedSet.clear();
    const auto changed = std::exchange(m_changed, {});
    for (const auto& object : changed) {
        object->m_changed.clear();
        const ModelSchema& schema = object->schema();
        QSqlQuery query(m_store->database());
        query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE pk = ?").arg(sql::selectColumns(schema), sql::quoted(schema.className)));
        query.addBindValue(object->m_persistentId);
        if (!query.exec() || !query.next()) {
            // Gone from the store (or unreadable): the object no longer stands for a record.
            object->m_deleted = query.isActive();
            if (object->m_deleted) {
                m_loaded[schema.className].remove(object->m_persistentId);
                m_unlinked[schema.className].remove(object->m_persistentId);
                object->m_context = nullptr;
            }
            continue;
        }
        FieldValues values;
        values.reserve(schema.fields.size());
        for (int i = 0; i < schema.fields.size(); ++i)
            values.append(query.isNull(i + 1) ? QVariant() : decodeColumn(schema.fields[i], query.value(i + 1)));
        object->refreshFromStore(values);
        noteLinks(*object);
    }
}

std::optional<StoreFailure> ModelContext::writeInserts(SavePlan& plan)
{
    plan.assignedIds.reserve(m_inserted.size());
    SavePlan::InsertShape* shape = nullptr;
    for (const auto& object : m_inserted) {
        const ModelSchema& schema = object->schema();
        // Objects of one class mostly come in a run: the class's shape is
        // looked up again only where the class changes.
        if (!shape || shape->schema != &schema) {
            shape = &plan.insertShape(schema);
            if (!shape->insert)
                return StoreFailure{StoreError::saveFailed, schema.className};
            plan.classes.insert(schema.className);
        }
        // Upsert: an equal unique value means the stored record is updated.
        // New records are the common case, so the insert goes first and the
        // stored record is looked up only when the insert met it.
        SqliteStatement& insert = *shape->insert;
        if (auto invalid = bindValues(insert, *object, shape->writable)) {
            insert.reset();
            return invalid;
        }
        if (!insert.exec())
            return saveFailure(insert.error());
        if (insert.changes() > 0) {
            plan.assignedIds.append(insert.lastInsertId());
            continue;
        }
        const qint64 existing = storedRecordWithUniqueValue(plan, *object);
        if (existing < 0)
            return StoreFailure{StoreError::saveFailed, schema.className};
        QSqlQuery update(plan.db);
        update.prepare(sql::updateStatement(schema, shape->writable));
        for (int i : shape->writable)
            update.addBindValue(encodeColumn(schema.fields[i], object->m_values[i]));
        update.addBindValue(existing);
        if (!update.exec())
            return saveFailure(update.lastError());
        plan.assignedIds.append(existing);
    }
    return std::nullopt;
}

std::optional<StoreFailure> ModelContext::bindValues(SqliteStatement& statement, const StoredObject& object,
                                                     const QList<int>& fields)
{
    const ModelSchema& schema = object.schema();
    int column = 0;
    for (int i : fields) {
        bool ok = true;
        statement.bind(column++, encodeColumn(schema.fields[i], object.m_values[i], &ok));
        if (!ok)
            return StoreFailure{StoreError::invalidValue, schema.className + QLatin1Char('.') + schema.fields[i].name};
    }
    return std::nullopt;
}

qint64 ModelContext::storedRecordWithUniqueValue(SavePlan& plan, const StoredObject& object)
{
    const ModelSchema& schema = object.schema();
    const int unique = schema.uniqueFieldIndex();
    if (unique < 0)
        return -1;
    SqliteStatement* find = plan.prepared(plan.findQueries, schema.className, [&] {
        return QStringLiteral("SELECT pk FROM %1 WHERE %2 = ?")
            .arg(sql::quoted(schema.className), sql::quoted(schema.fields[unique].name));
    });
    if (!find)
        return -1;
    find->bind(0, encodeColumn(schema.fields[unique], object.m_values[unique]));
    const qint64 existing = find->next() ? find->integer(0) : -1;
    find->reset();
    return existing;
}

std::optional<StoreFailure> ModelContext::writeUpdates(SavePlan& plan)
{
    for (const auto& object : m_changed) {
        const ModelSchema& schema = object->schema();
        const QList<int> fields = object->m_changed.indexes();
        if (fields.isEmpty())
            continue;
        QSqlQuery update(plan.db);
        update.prepare(sql::updateStatement(schema, fields));
        for (int i : fields) {
            bool ok = true;
            update.addBindValue(encodeColumn(schema.fields[i], object->m_values[i], &ok));
            if (!ok)
                return StoreFailure{StoreError::invalidValue, schema.className + QLatin1Char('.') + schema.fields[i].name};
        }
        update.addBindValue(object->m_persistentId);
        if (!update.exec())
            return saveFailure(update.lastError());
        if (update.numRowsAffected() == 0)
            return StoreFailure{StoreError::recordDeleted, schema.className};
        plan.classes.insert(schema.className);
    }
    return std::nullopt;
}

std::optional<StoreFailure> ModelContext::writeRemovals(SavePlan& plan)
{
    for (const auto& object : m_removed) {
        QSqlQuery remove(plan.db);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(sql::quoted(object->className())));
        remove.addBindValue(object->m_persistentId);
        if (!remove.exec())
            return saveFailure(remove.lastError());
        plan.classes.insert(object->className());
        plan.removedClasses.insert(object->className());
    }
    return std::nullopt;
}

void ModelContext::finishSave(SavePlan& plan)
{
    const ModelSchema* schema = nullptr;
    QHash<qint64, std::weak_ptr<StoredObject>>* byId = nullptr;
    QSet<qint64>* saved = nullptr;
    for (qsizetype n = 0; n < plan.assignedIds.size(); ++n) { // ids in the order of the inserts
        const std::shared_ptr<StoredObject> object = m_inserted.at(n);
        const qint64 pk = plan.assignedIds[n];
        if (&object->schema() != schema) { // the maps are looked up again where the class changes
            schema = &object->schema();
            byId = &m_loaded[schema->className];
            saved = &plan.savedIds[schema->className];
        }
        if (const auto found = byId->constFind(pk); found != byId->cend()) {
            if (auto previous = found->lock(); previous && previous != object) {
                // The insert updated a record this context had loaded: it now has the new values.
                previous->m_changed.clear();
                previous->refreshFromStore(object->m_values);
                previous->m_context = nullptr;
                // Its observers may have fetched meanwhile, which can move the map.
                byId = &m_loaded[schema->className];
            }
        }
        object->m_persistentId = pk;
        object->m_changed.clear();
        byId->insert(pk, object);
        saved->insert(pk);
    }
    for (auto it = plan.savedIds.cbegin(); it != plan.savedIds.cend(); ++it)
        noteAdded(it.key(), it.value().size());
    for (const auto& object : m_removed) {
        object->m_deleted = true;
        m_loaded[object->className()].remove(object->m_persistentId);
        m_unlinked[object->className()].remove(object->m_persistentId);
        object->m_context = nullptr;
    }
    for (const auto& object : m_changed) {
        object->m_changed.clear();
        plan.savedIds[object->className()].insert(object->m_persistentId);
    }
    m_inserted.clear();
    m_insertedSet.clear();
    m_changed.clear();
    m_removed.clear();
    m_removedSet.clear();

    refreshReferences(plan);
    const QStringList classes(plan.classes.begin(), plan.classes.end());
    emit didSave(classes);
    emit m_store->didChange(classes);
}

QList<qint64> ModelContext::referenceCandidates(const ModelSchema& schema, const QList<int>& refs, const SavePlan& plan) const
{
    // Removing a target may have cascaded to or nullified any loaded record; otherwise
    // only records saved now, or links still waiting for their target, can have changed:
    // those are known without walking every loaded object of the class.
    bool targetRemoved = false;
    for (int i : refs)
        targetRemoved = targetRemoved || plan.removedClasses.contains(schema.fields[i].targetClass);
    QList<qint64> ids;
    const auto& byId = m_loaded[schema.className];
    if (targetRemoved) {
        for (auto it = byId.cbegin(); it != byId.cend(); ++it)
            if (!it.value().expired())
                ids.append(it.key());
        return ids;
    }
    QSet<qint64> chosen = plan.savedIds.value(schema.className);
    chosen.unite(m_unlinked.value(schema.className));
    for (qint64 id : std::as_const(chosen))
        if (const auto found = byId.constFind(id); found != byId.cend() && !found->expired())
            ids.append(id);
    return ids;
}

void ModelContext::refreshReferences(SavePlan& plan)
{
    for (const QString& className : m_store->classNames()) {
        const ModelSchema& schema = *m_store->schema(className);
        QList<int> refs;
        for (int i = 0; i < schema.fields.size(); ++i) {
            const ModelField& f = schema.fields[i];
            if (f.type == FieldType::reference && (plan.classes.contains(f.targetClass) || plan.classes.contains(className)))
                refs.append(i);
        }
        if (refs.isEmpty() || !m_loaded.contains(className))
            continue;
        const QList<qint64> ids = referenceCandidates(schema, refs, plan);
        QSet<qint64> found;
        for (int start = 0; start < ids.size(); start += kBindChunk) {
            const QList<qint64> chunk = ids.mid(start, kBindChunk);
            QStringList columns{QStringLiteral("pk")};
            for (int i : refs)
                columns.append(sql::quoted(schema.fields[i].name));
            QSqlQuery query(m_store->database());
            query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE pk IN (%3)")
                              .arg(columns.join(QStringLiteral(", ")), sql::quoted(className),
                                   QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            for (qint64 id : chunk)
                query.addBindValue(id);
            if (!query.exec())
                return;
            while (query.next()) {
                const qint64 pk = query.value(0).toLongLong();
                found.insert(pk);
                auto object = loaded(className, pk);
                if (!object)
                    continue;
                FieldValues values = object->m_values;
                for (int c = 0; c < refs.size(); ++c)
                    values[refs[c]] = query.isNull(c + 1) ? QVariant() : decodeColumn(schema.fields[refs[c]], query.value(c + 1));
                object->refreshFromStore(values);
                noteLinks(*object);
            }
        }
        for (qint64 id : ids) {
            if (found.contains(id))
                continue;
            if (auto gone = loaded(className, id)) { // removed by a cascade
                gone->m_deleted = true;
                gone->m_context = nullptr;
                m_changed.remove(gone.get());
            }
            m_loaded[className].remove(id);
            m_unlinked[className].remove(id);
            plan.classes.insert(className);
            plan.removedClasses.insert(className);
        }
    }
}

} // namespace velmo
