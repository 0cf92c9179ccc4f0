#pragma once
// Counts the SQL statements a connection runs, through SQLite's own trace hook.
// Made and destroyed on the connection's thread.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

#include <atomic>

namespace velmo::test {

class SqlStatementCounter {
public:
    explicit SqlStatementCounter(const QSqlDatabase& database)
        : m_handle(*static_cast<sqlite3* const*>(database.driver()->handle().constData()))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &SqlStatementCounter::traced, this);
    }
    ~SqlStatementCounter() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    SqlStatementCounter(const SqlStatementCounter&) = delete;
    SqlStatementCounter& operator=(const SqlStatementCounter&) = delete;

    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    static int traced(unsigned, void* context, void*, void*)
    {
        ++static_cast<SqlStatementCounter*>(context)->m_count;
        return 0;
    }

    sqlite3* m_handle;
    std::atomic<int> m_count = 0; // a reader's worker counts while the test thread reads
};

} // namespace velmo::test
