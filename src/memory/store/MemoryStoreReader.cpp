#include "memory/store/MemoryStoreReader.h"

#include "core/Log.h"
#include "persistence/SqliteStatement.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>

namespace velmo {
namespace {

QAtomicInteger<quint64> g_readerCounter;

bool hasOwnFile(const QString& path)
{
    return !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file::memory:"));
}

} // namespace

MemoryStoreReader::MemoryStoreReader(const MemoryService& service)
    : m_path(service.graphStore().database().databaseName())
    , m_connectionName(QStringLiteral("velmo.memory.reader.%1").arg(++g_readerCounter))
{
    if (!hasOwnFile(m_path))
        m_inline = &service;
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

MemoryStoreReader::~MemoryStoreReader()
{
    if (m_inline)
        return;
    m_pool.start([this] {
        if (!m_service)
            return;
        m_service.reset();
        SqliteStatementCache::release(m_connectionName);
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    });
    m_pool.waitForDone();
}

const MemoryService& MemoryStoreReader::workerService()
{
    if (m_inline)
        return *m_inline;
    if (!m_service) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        // The store may be named by a SQLite URI (as the object store names its file).
        const bool uri = m_path.startsWith(QLatin1String("file:"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                             + (uri ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
        // A connection that does not open reads as nothing, like any failed read.
        if (!db.open())
            logWarning(memory) << QStringLiteral("reader: cannot open the store to read: ") + db.lastError().text();
        m_service = std::make_unique<MemoryService>(db);
    }
    return *m_service;
}

} // namespace velmo
