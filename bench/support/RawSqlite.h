#pragma once
// The honest baseline of the data-path benchmarks: SQLite through its own C
// API, with the store's settings (a WAL file, synchronous=NORMAL), prepared
// statements and values bound by position.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <sqlite3.h>
#include <vector>

class RawSqlite {
public:
    // Opened as Qt's SQLite driver opens the app's connections, without
    // SQLite's own lock around every call (each connection is used by one
    // thread): otherwise every column read here pays a lock the app's do not.
    explicit RawSqlite(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            qFatal("bench: cannot open %s", qPrintable(path));
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
    }
    ~RawSqlite()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    void exec(const QByteArray& sql) { exec(sql.constData()); }
    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("bench: %s: %s", sql, error);
    }

    // Kept for the connection's life.
    sqlite3_stmt* prepare(const QByteArray& sql) { return prepare(sql.constData()); }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            qFatal("bench: %s: %s", sql, sqlite3_errmsg(m_db));
        m_statements.push_back(statement);
        return statement;
    }

    // Every table, index and trigger of another database file (the store's),
    // so that rows written here pay for the same schema.
    void copySchemaOf(const QString& path)
    {
        sqlite3* source = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* entries = nullptr;
        sqlite3_prepare_v2(source,
            "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
            "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END",
            -1, &entries, nullptr);
        exec("BEGIN");
        while (sqlite3_step(entries) == SQLITE_ROW)
            exec(reinterpret_cast<const char*>(sqlite3_column_text(entries, 0)));
        exec("COMMIT");
        sqlite3_finalize(entries);
        sqlite3_close(source);
    }

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// Pages the connection has written to its WAL file since the last call
// (the first call counts from the connection's start).
inline int pagesWrittenSince(sqlite3* connection)
{
    int current = 0, highest = 0;
    sqlite3_db_status(connection, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
    return current;
}

// Binding by position from 1, as SQLite counts; the bytes must outlive the step.
inline void bindText(sqlite3_stmt* statement, int index, const QByteArray& utf8)
{
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

inline void bindBlob(sqlite3_stmt* statement, int index, const QByteArray& bytes)
{
    sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
}

// A value the store binds (as encodeColumn gives it), bound as the store binds
// it; `held` keeps its bytes until the step.
inline void bindValue(sqlite3_stmt* statement, int index, const QVariant& value, QByteArray& held)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(statement, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        held = value.toByteArray();
        bindBlob(statement, index, held);
        break;
    default:
        if (value.isNull()) {
            sqlite3_bind_null(statement, index);
        } else {
            held = value.toString().toUtf8();
            bindText(statement, index, held);
        }
    }
}

// Runs a statement that returns no rows and makes it ready for the next run.
inline void stepDone(sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("bench: %s", sqlite3_errmsg(sqlite3_db_handle(statement)));
    sqlite3_reset(statement);
}
