#pragma once
// The one local object store: a SQLite file ("default.store" in the app data
// folder, WAL journal, foreign keys on) with one table per stored model class.
// Work goes through a ModelContext: fetch, insert, remove, save.
//
// How to add a model class:
//  1. Describe it as a ModelSchema: class name (also its table name), fields
//     in declaration order (name, FieldType, optional, unique, default, and
//     for references the target class and delete rule), and `make`, which
//     returns an empty object (a StoredObject subclass with typed accessors
//     over value()/setValue(), or leave it unset for a plain StoredObject).
//  2. Register it before the store opens:
//        ModelRegistry::shared().add(MyRecord::modelSchema());
//     A registering .cpp may do this from a static initialiser; keep a symbol
//     of that file referenced by the app, or call a register function from
//     the area's set-up code, since the linker drops unreferenced objects.
//  3. Open the store: ObjectStore::openDefault() (the app) or
//     ObjectStore::open(path) (tests); tables, missing columns, indexes and
//     reference triggers are created on open, indexes the classes no longer
//     declare are dropped. Nothing is migrated otherwise.
#include "core/Result.h"
#include "persistence/ModelContext.h"
#include "persistence/ModelSchema.h"
#include "persistence/StoreError.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <memory>

namespace velmo {

class WalCheckpointer;

class ObjectStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSchemaVersion = "1.0.0";
    static constexpr const char* kFileName = "default.store";

    using OpenResult = Result<std::unique_ptr<ObjectStore>, StoreFailure>;

    // Opens (creating when missing) the store at path with the given classes,
    // by default every registered class. A file that exists but cannot be read
    // as a store fails; it is never replaced by an empty one.
    static OpenResult open(const QString& path);
    static OpenResult open(const QString& path, const QList<const ModelSchema*>& classes);
    // "default.store" in the app data location.
    static QString defaultPath();
    static OpenResult openDefault();
    // Deletes the store file and its "-wal" and "-shm" companions (factory reset).
    static bool removeStoreFiles(const QString& path);

    ~ObjectStore() override;

    QString filePath() const { return m_path; }
    const ModelSchema* schema(const QString& className) const;
    // "SELECT pk, <every field> FROM <table>" of one of the store's classes:
    // how every fetch of the class starts, written once.
    QString selectFrom(const ModelSchema& schema) const;
    QStringList classNames() const;
    // The context views and services share; lives as long as the store.
    ModelContext& mainContext() { return *m_mainContext; }
    // A further context on the same store (its own identity map and changes).
    std::unique_ptr<ModelContext> makeContext();

    QSqlDatabase database() const;
    // Checkpoints the background worker has completed on this store's log.
    int completedCheckpoints() const;

signals:
    // A context saved changes to records of these classes.
    void didChange(const QStringList& classNames);

private:
    friend class ModelContext;
    ObjectStore(QString path, QString connectionName, QList<const ModelSchema*> classes);
    std::optional<StoreFailure> prepare();
    std::optional<StoreFailure> prepareClass(const ModelSchema& schema);
    std::optional<StoreFailure> dropUndeclaredIndexes(const ModelSchema& schema);

    QString m_path;
    QString m_connectionName;
    QList<const ModelSchema*> m_classes;
    QHash<const ModelSchema*, QString> m_selectFrom;
    std::unique_ptr<ModelContext> m_mainContext;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};

} // namespace velmo
