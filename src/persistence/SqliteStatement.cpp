#include "persistence/SqliteStatement.h"

#include <QHash>
#include <algorithm>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QThreadStorage>
#include <sqlite3.h>

namespace velmo {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index + 1);
}

void SqliteStatement::bind(int index, const QString& text)
{
    if (text.isNull())
        return bindNull(index);
    // The store's text is UTF-8: handing SQLite UTF-8 saves its own conversion.
    // The bytes stay alive until the next reset.
    const qsizetype room = text.size() * 3; // at most three UTF-8 bytes per UTF-16 unit
    // Surrogates go through toUtf8, whose replacement of a lone one the
    // encoder does not share: the stored bytes stay those of every release.
    const bool fits = m_textsUsed + room <= m_texts.size();
    if (fits && bindAscii(index, text))
        return;
    if (!fits || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); })) {
        if (!fits)
            m_textsWanted = std::max(m_textsWanted, m_textsUsed + room);
        m_held.append(text.toUtf8());
        const QByteArray& bytes = m_held.last();
        sqlite3_bind_text(m_statement, index + 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        return;
    }
    static const QStringEncoder::Flags kFlags = QStringEncoder::Flag::Stateless;
    QStringEncoder utf8(QStringEncoder::Utf8, kFlags);
    char* start = m_texts.data() + m_textsUsed;
    char* end = utf8.appendToBuffer(start, text);
    m_textsUsed += end - start;
    sqlite3_bind_text(m_statement, index + 1, start, int(end - start), SQLITE_STATIC);
}

bool SqliteStatement::bindAscii(int index, const QString& text)
{
    // Ids, dates and type names are ASCII, whose UTF-8 is one byte per unit:
    // copied in one pass, without the general encoder's set-up.
    char* const start = m_texts.data() + m_textsUsed;
    char* out = start;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return false; // what was written is overwritten by the general path
        *out++ = char(unit);
    }
    m_textsUsed += out - start;
    sqlite3_bind_text(m_statement, index + 1, start, int(out - start), SQLITE_STATIC);
    return true;
}

void SqliteStatement::bind(int index, const QByteArray& bytes)
{
    if (bytes.isNull())
        return bindNull(index);
    m_held.append(bytes);
    sqlite3_bind_blob(m_statement, index + 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
}

void SqliteStatement::bind(int index, qint64 number)
{
    sqlite3_bind_int64(m_statement, index + 1, number);
}

void SqliteStatement::bind(int index, double number)
{
    sqlite3_bind_double(m_statement, index + 1, number);
}

void SqliteStatement::bind(int index, const std::optional<QString>& text)
{
    if (!text)
        return bindNull(index);
    bind(index, text->isNull() ? QStringLiteral("") : *text);
}

void SqliteStatement::bind(int index, const std::optional<double>& number)
{
    if (!number)
        return bindNull(index);
    bind(index, *number);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return bind(index, value.toByteArray());
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
        return bind(index, value.toDouble());
    case QMetaType::QDateTime:
        return bind(index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bind(index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bind(index, value.toString());
    }
}

bool SqliteStatement::exec()
{
    m_failed = false;
    m_error.clear();
    int status;
    while ((status = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    if (status != SQLITE_DONE)
        noteError();
    reset();
    return !m_failed;
}

bool SqliteStatement::next()
{
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE)
        noteError();
    return false;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_held.clear();
    m_textsUsed = 0;
    constexpr qsizetype kMaxTexts = 64 * 1024; // longer texts are held on their own
    if (m_textsWanted > m_texts.size() && m_texts.size() < kMaxTexts)
        m_texts.resize(std::min(kMaxTexts, std::max(m_textsWanted, 2 * m_texts.size())));
    m_textsWanted = 0;
}

void SqliteStatement::noteError()
{
    m_failed = true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int SqliteStatement::storageClass(int column) const
{
    return sqlite3_column_type(m_statement, column);
}

// One call into SQLite fewer per column: the value is read first,
// and its type asked only when no pointer came back (NULL, an empty blob).
QString SqliteStatement::text(int column) const
{
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!characters)
        return isNull(column) ? QString() : QStringLiteral("");
    return QString::fromUtf8(characters, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::bytes(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    if (!data)
        return isNull(column) ? QByteArray() : QByteArray("");
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(characters, characters ? sqlite3_column_bytes(m_statement, column) : 0);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_BLOB:
        return bytes(column);
    case SQLITE_NULL:
        return QVariant();
    default:
        return text(column);
    }
}

qint64 SqliteStatement::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteStatement::changes() const
{
    return sqlite3_changes(m_db);
}

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.isOpen() && database.driver() ? database.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
}

namespace {
// Caches by connection name; a connection belongs to one thread.
QThreadStorage<QHash<QString, std::shared_ptr<SqliteStatementCache>>> g_caches;
} // namespace

std::shared_ptr<SqliteStatementCache> SqliteStatementCache::of(const QSqlDatabase& database)
{
    auto& caches = g_caches.localData();
    auto& cache = caches[database.connectionName()];
    sqlite3* db = sqliteHandle(database);
    // A connection reopened under the same name has a new handle: the old
    // statements go (their connection could not close while they lived).
    if (cache && cache->m_db != db) {
        cache->finalizeAll();
        cache->m_db = nullptr;
        cache.reset();
    }
    if (!cache)
        cache = std::make_shared<SqliteStatementCache>(db);
    return cache;
}

void SqliteStatementCache::release(const QString& connectionName)
{
    if (!g_caches.hasLocalData())
        return;
    if (auto cache = g_caches.localData().take(connectionName)) {
        cache->finalizeAll();
        cache->m_db = nullptr;
    }
}

SqliteStatementCache::~SqliteStatementCache()
{
    finalizeAll();
}

void SqliteStatementCache::finalizeAll()
{
    for (auto& slot : m_recent)
        slot = {};
    m_statements.clear();
}

SqliteStatement* SqliteStatementCache::recent(const QString& sql) const
{
    for (const auto& slot : m_recent)
        if (slot.statement && slot.text.constData() == sql.constData() && slot.text.size() == sql.size())
            return slot.statement;
    return nullptr;
}

void SqliteStatementCache::remember(const QString& sql, SqliteStatement* statement)
{
    m_recent[m_nextRecent] = {sql, statement};
    m_nextRecent = (m_nextRecent + 1) % kRecentSlots;
}

SqliteStatement* SqliteStatementCache::statement(const QString& sql, std::unique_ptr<SqliteStatement>* overflow)
{
    if (!m_db) {
        m_lastError = QStringLiteral("the connection is not open");
        return nullptr;
    }
    if (SqliteStatement* hit = recent(sql))
        return hit;
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        remember(sql, found->second.get());
        return found->second.get();
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                             &prepared, nullptr)
        != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(prepared);
        return nullptr;
    }
    if (overflow && m_statements.size() >= kCapacity) {
        *overflow = std::make_unique<SqliteStatement>(m_db, prepared);
        return overflow->get();
    }
    SqliteStatement* kept = m_statements.emplace(sql, std::make_unique<SqliteStatement>(m_db, prepared)).first->second.get();
    remember(sql, kept);
    return kept;
}

} // namespace velmo
