#include "persistence/ObjectStore.h"

#include "core/Log.h"
#include "core/PrivatePath.h"
#include "persistence/ModelRegistry.h"
#include "persistence/SqlText.h"
#include "persistence/SqliteStatement.h"
#include "persistence/WalCheckpointer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

// Stores open on several threads at once: two that drew the same number
// would share a connection name, and the second would drop the first's.
std::atomic<int> g_connectionCounter = 0;

std::optional<StoreFailure> run(QSqlDatabase& db, const QString& sql, StoreError error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return std::nullopt;
    return StoreFailure{error, query.lastError().text()};
}

std::optional<StoreFailure> checkReferences(const QList<const ModelSchema*>& classes)
{
    QHash<QString, const ModelSchema*> byName;
    for (const ModelSchema* s : classes) {
        if (!s->isWellFormed())
            return StoreFailure{StoreError::schemaFailed, QStringLiteral("ill-formed class ") + s->className};
        byName.insert(s->className, s);
    }
    for (const ModelSchema* s : classes) {
        for (const ModelField& f : s->fields) {
            if (f.type != FieldType::reference)
                continue;
            const ModelSchema* target = byName.value(f.targetClass);
            if (!target || target->uniqueFieldIndex() < 0 || target->fields[target->uniqueFieldIndex()].name != QLatin1String("id"))
                return StoreFailure{StoreError::schemaFailed, s->className + QLatin1Char('.') + f.name
                                        + QStringLiteral(" refers to a class without a unique \"id\"")};
            if (!f.linkedBy.isEmpty() && s->indexOf(f.linkedBy) < 0)
                return StoreFailure{StoreError::schemaFailed, s->className + QLatin1Char('.') + f.linkedBy};
        }
    }
    return std::nullopt;
}

// The store is made 0600 before SQLite opens it: SQLite gives its -wal and
// -shm the store's own mode. Those an older build left wider are tightened.
// A file whose mode cannot be set (another user's) is opened as before, and the log says so.
void keepPrivate(const QString& path)
{
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const bool made = file == path ? PrivatePath::makeFile(file) : PrivatePath::tightenFile(file);
        if (!made)
            logWarning(app) << QStringLiteral("persistence: cannot make %1 private: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

} // namespace

ObjectStore::ObjectStore(QString path, QString connectionName, QList<const ModelSchema*> classes)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName)), m_classes(std::move(classes))
{
    for (const ModelSchema* s : m_classes)
        m_selectFrom.insert(s, QStringLiteral("SELECT %1 FROM %2").arg(sql::selectColumns(*s), sql::quoted(s->className)));
    m_mainContext = std::make_unique<ModelContext>(*this);
}

ObjectStore::~ObjectStore()
{
    m_mainContext.reset();
    m_checkpointer.reset();
    SqliteStatementCache::release(m_connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

ObjectStore::OpenResult ObjectStore::open(const QString& path)
{
    return open(path, ModelRegistry::shared().classes());
}

ObjectStore::OpenResult ObjectStore::open(const QString& path, const QList<const ModelSchema*>& classes)
{
    if (auto failure = checkReferences(classes))
        return *failure;
    const QFileInfo info(path);
    if (!PrivatePath::makeFolder(info.absolutePath()))
        return StoreFailure{StoreError::openFailed, QStringLiteral("cannot create folder ") + info.absolutePath()};
    if (info.exists() && !info.isFile())
        return StoreFailure{StoreError::openFailed, QStringLiteral("not a file: ") + path};
    keepPrivate(info.absoluteFilePath());

    const QString name = QStringLiteral("velmo.store.%1").arg(++g_connectionCounter);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name).setDatabaseName(info.absoluteFilePath());
    std::unique_ptr<ObjectStore> store(new ObjectStore(info.absoluteFilePath(), name, classes));
    if (auto failure = store->prepare())
        return *failure;
    logInfo(app) << QStringLiteral("persistence: store opened with %1 model classes").arg(classes.size());
    return store;
}

QString ObjectStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + QLatin1String(kFileName);
}

ObjectStore::OpenResult ObjectStore::openDefault()
{
    return open(defaultPath());
}

bool ObjectStore::removeStoreFiles(const QString& path)
{
    bool ok = true;
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (QFile::exists(file) && !QFile::remove(file))
            ok = false;
    return ok;
}

QSqlDatabase ObjectStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int ObjectStore::completedCheckpoints() const
{
    return m_checkpointer ? m_checkpointer->completedCheckpoints() : 0;
}

const ModelSchema* ObjectStore::schema(const QString& className) const
{
    for (const ModelSchema* s : m_classes)
        if (s->className == className)
            return s;
    return nullptr;
}

QString ObjectStore::selectFrom(const ModelSchema& schema) const
{
    const auto found = m_selectFrom.constFind(&schema);
    return found != m_selectFrom.cend()
        ? *found
        : QStringLiteral("SELECT %1 FROM %2").arg(sql::selectColumns(schema), sql::quoted(schema.className));
}

QStringList ObjectStore::classNames() const
{
    QStringList names;
    for (const ModelSchema* s : m_classes)
        names.append(s->className);
    return names;
}

std::unique_ptr<ModelContext> ObjectStore::makeContext()
{
    return std::make_unique<ModelContext>(*this);
}

std::optional<StoreFailure> ObjectStore::prepare()
{
    QSqlDatabase db = database();
    if (!db.open())
        return StoreFailure{StoreError::openFailed, db.lastError().text()};
    // A file that is not a SQLite database fails here, before anything is written.
    QSqlQuery journal(db);
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !journal.next())
        return StoreFailure{StoreError::openFailed, journal.lastError().text()};
    if (journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return StoreFailure{StoreError::openFailed, QStringLiteral("WAL journal unavailable")};
    journal.finish();
    for (const char* pragma : {"PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL", "PRAGMA busy_timeout=5000"})
        if (auto failure = run(db, QLatin1String(pragma), StoreError::openFailed))
            return failure;
    if (sqlite3* handle = sqliteHandle(db))
        m_checkpointer = std::make_unique<WalCheckpointer>(handle, m_path);

    // Takes the write lock at once: a deferred transaction that reads the
    // schema first cannot upgrade to writing once another connection (a
    // second process on the same store) has committed, and SQLite refuses it
    // without waiting.
    if (auto failure = run(db, QStringLiteral("BEGIN IMMEDIATE"), StoreError::openFailed))
        return failure;
    auto failure = run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS velmo_store_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
                       StoreError::schemaFailed);
    if (!failure)
        failure = run(db, QStringLiteral("INSERT OR IGNORE INTO velmo_store_meta (key, value) VALUES ('schemaVersion', '%1')")
                              .arg(QLatin1String(kSchemaVersion)), StoreError::schemaFailed);
    for (const ModelSchema* s : m_classes) {
        if (failure)
            break;
        failure = prepareClass(*s);
    }
    if (failure) {
        db.rollback();
        return failure;
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        return StoreFailure{StoreError::schemaFailed, text};
    }
    return std::nullopt;
}

std::optional<StoreFailure> ObjectStore::prepareClass(const ModelSchema& schema)
{
    QSqlDatabase db = database();
    if (auto failure = run(db, sql::createTable(schema), StoreError::schemaFailed))
        return failure;

    QSet<QString> existing;
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sql::quoted(schema.className))))
        return StoreFailure{StoreError::schemaFailed, columns.lastError().text()};
    while (columns.next())
        existing.insert(columns.value(1).toString());
    columns.finish();
    for (const ModelField& field : schema.fields) {
        if (existing.contains(field.name))
            continue;
        if (field.unique || (!field.optional && !field.defaultValue.isValid()))
            return StoreFailure{StoreError::schemaFailed, QStringLiteral("stored table %1 lacks the column %2")
                                                              .arg(schema.className, field.name)};
        if (auto failure = run(db, sql::addColumn(schema, field), StoreError::schemaFailed))
            return failure;
        logInfo(app) << QStringLiteral("persistence: added column %1.%2").arg(schema.className, field.name);
    }
    for (const QString& statement : sql::indexesAndTriggers(schema))
        if (auto failure = run(db, statement, StoreError::schemaFailed))
            return failure;
    return dropUndeclaredIndexes(schema);
}

std::optional<StoreFailure> ObjectStore::dropUndeclaredIndexes(const ModelSchema& schema)
{
    // An index the class no longer declares costs every insert a B-tree
    // write; dropping it leaves the rows as they are.
    QSqlDatabase db = database();
    QSqlQuery indexes(db);
    if (!indexes.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?")))
        return StoreFailure{StoreError::schemaFailed, indexes.lastError().text()};
    indexes.addBindValue(schema.className);
    if (!indexes.exec())
        return StoreFailure{StoreError::schemaFailed, indexes.lastError().text()};
    const QStringList declared = sql::declaredIndexNames(schema);
    QStringList stale;
    while (indexes.next()) {
        const QString name = indexes.value(0).toString();
        if (sql::isStoreIndexName(schema, name) && !declared.contains(name))
            stale.append(name);
    }
    indexes.finish();
    for (const QString& name : stale) {
        if (auto failure = run(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(sql::quoted(name)), StoreError::schemaFailed))
            return failure;
        logInfo(app) << QStringLiteral("persistence: dropped index %1").arg(name);
    }
    return std::nullopt;
}

} // namespace velmo
