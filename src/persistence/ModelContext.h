#pragma once
// A context on the object store: it hands out one object per stored record,
// keeps inserted, changed and removed objects until the next save, and saves
// them in one SQL transaction that rolls back completely on failure (the
// unsaved changes then stay in the context). Fetches see unsaved changes.
// Contexts live on the main thread.
#include "core/Result.h"
#include "persistence/Predicate.h"
#include "persistence/StoreError.h"
#include "persistence/StoredObject.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <memory>

namespace velmo {

class ObjectStore;
class SqliteStatement;
class StoredRowReader;

class ModelContext : public QObject {
    Q_OBJECT
public:
    explicit ModelContext(ObjectStore& store);
    ~ModelContext() override;

    ObjectStore& store() const { return *m_store; }

    using ObjectList = QList<std::shared_ptr<StoredObject>>;

    // A new object becomes a record at the next save. Inserting an object whose
    // unique value is already stored updates that record instead.
    void insert(const std::shared_ptr<StoredObject>& object);
    // The record is deleted at the next save (references follow their delete rules).
    void remove(const std::shared_ptr<StoredObject>& object);

    Result<ObjectList, StoreFailure> fetch(const QString& className, const FetchDescriptor& descriptor = {});
    Result<qint64, StoreFailure> fetchCount(const QString& className, const Predicate& predicate = {});
    // Removes every match; returns how many.
    Result<qint64, StoreFailure> removeAll(const QString& className, const Predicate& predicate);

    template <typename T>
    Result<QList<std::shared_ptr<T>>, StoreFailure> fetch(const FetchDescriptor& descriptor = {})
    {
        auto result = fetch(T::modelSchema().className, descriptor);
        if (!result)
            return result.error();
        QList<std::shared_ptr<T>> typed;
        typed.reserve(result.value().size());
        for (auto& object : result.value()) // moved: no count goes up and down again
            typed.append(std::static_pointer_cast<T>(std::move(object)));
        return typed;
    }

    template <typename T>
    Result<std::shared_ptr<T>, StoreFailure> fetchFirst(const Predicate& predicate, const QList<SortDescriptor>& sortBy = {})
    {
        auto result = fetch<T>(FetchDescriptor{predicate, sortBy, 1});
        if (!result)
            return result.error();
        return result.value().isEmpty() ? std::shared_ptr<T>() : result.value().first();
    }

    bool hasChanges() const;
    // Writes every pending change in one transaction; nullopt when saved.
    std::optional<StoreFailure> save();
    // Drops every pending insert, change and removal, and reloads the changed
    // objects from the store, so a change whose save failed is never written
    // by a later save of this context.
    void rollback();

signals:
    // Emitted after a successful save that changed records of these classes.
    void didSave(const QStringList& classNames);

private:
    friend class StoredObject;
    void objectDidChange(StoredObject* object);

    struct SavePlan;
    using LoadedObjects = QHash<qint64, std::weak_ptr<StoredObject>>;
    // The object of the statement's current row, from the identity map (of
    // the class, which `byId` points at) or new.
    std::shared_ptr<StoredObject> materialize(const ModelSchema& schema, const SqliteStatement& row,
                                              StoredRowReader& reader, LoadedObjects*& byId);
    bool hasPendingChanges(const QString& className) const;
    bool isPendingRemoval(const StoredObject* object) const;
    ObjectList mergePending(const ModelSchema& schema, ObjectList stored, const FetchDescriptor& descriptor) const;
    std::optional<StoreFailure> writeInserts(SavePlan& plan);
    // Binds these fields of the object in order from the first parameter.
    static std::optional<StoreFailure> bindValues(SqliteStatement& statement, const StoredObject& object,
                                                  const QList<int>& fields);
    // The stored record holding this object's unique value; -1 when none.
    qint64 storedRecordWithUniqueValue(SavePlan& plan, const StoredObject& object);
    std::optional<StoreFailure> writeUpdates(SavePlan& plan);
    std::optional<StoreFailure> writeRemovals(SavePlan& plan);
    void finishSave(SavePlan& plan);
    void refreshReferences(SavePlan& plan);
    QList<qint64> referenceCandidates(const ModelSchema& schema, const QList<int>& refs, const SavePlan& plan) const;
    // Counts entries added to a class's identity map; once they outnumber the
    // live entries its last sweep left, the map drops the entries whose
    // objects nobody holds any more. A sweep is paid for by the additions
    // before it, and one class's sweep never walks another class's map.
    void noteAdded(const QString& className, qsizetype count);
    void pruneExpired(const QString& className);
    // Notes whether a loaded object still waits for the target of a reference
    // the store keeps (its link field is set, the reference is not).
    void noteLinks(const StoredObject& object);
    std::shared_ptr<StoredObject> loaded(const QString& className, qint64 pk) const;

    ObjectStore* m_store;
    QHash<QString, LoadedObjects> m_loaded;
    ObjectList m_inserted;
    QSet<StoredObject*> m_insertedSet; // membership of m_inserted in constant time
    QHash<StoredObject*, std::shared_ptr<StoredObject>> m_changed;
    ObjectList m_removed;
    QSet<const StoredObject*> m_removedSet;
    struct LoadedGrowth {
        qsizetype added = 0; // entries added since the last sweep
        qsizetype kept = 0;  // live entries the last sweep left
    };
    QHash<QString, LoadedGrowth> m_loadedGrowth;
    // Per class, the loaded objects waiting for a reference's target: with
    // the records saved now, the only ones whose references a save can have
    // changed, unless it removed a target.
    QHash<QString, QSet<qint64>> m_unlinked;
};

} // namespace velmo
