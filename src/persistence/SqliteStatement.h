#pragma once
// A prepared statement run through SQLite's own interface on a connection
// that Qt SQL opened. Hot paths use it: Qt SQL's binding builds a placeholder
// name and a hash entry for every value it binds, which costs more than the
// insert itself. Values are always bound, never spliced into the SQL text.
#include <QByteArray>
#include <QHashFunctions>
#include <QSqlDatabase>
#include <QString>
#include <QUtf8StringView>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace velmo {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binding by position from 0. A null QString or QByteArray binds SQL NULL
    // (as Qt SQL does); an empty one binds an empty value.
    void bindNull(int index);
    void bind(int index, const QString& text);
    void bind(int index, const QByteArray& bytes);
    void bind(int index, qint64 number);
    void bind(int index, int number) { bind(index, qint64(number)); }
    void bind(int index, double number);
    void bind(int index, const std::optional<QString>& text);
    void bind(int index, const std::optional<double>& number);
    // A value as Qt SQL's SQLite driver binds it.
    void bind(int index, const QVariant& value);

    template <typename... Values>
    void bindAll(const Values&... values)
    {
        int index = 0;
        (bind(index++, values), ...);
    }

    // Runs a statement that returns no rows; false with error() set when it fails.
    bool exec();
    // Steps to the next row; false at the end or on an error (see failed()).
    bool next();
    bool failed() const { return m_failed; }
    // Ends the run and clears its bindings, so that the statement holds no
    // read open and keeps no value alive.
    void reset();
    QString error() const { return m_error; }

    bool isNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int storageClass(int column) const;
    QString text(int column) const;       // a null value reads as a null QString
    QByteArray bytes(int column) const;   // text values read as their UTF-8 bytes
    // The column's text as UTF-8 where SQLite holds it, without a copy: valid
    // until the statement steps, resets or reads the column as another type.
    // Empty for NULL.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // A column as Qt SQL's SQLite driver reads it: integer, double, bytes or text.
    QVariant value(int column) const;
    // The rowid of the connection's last insert.
    qint64 lastInsertId() const;
    // Rows the connection's last statement inserted, changed or deleted.
    int changes() const;

private:
    void noteError();
    bool bindAscii(int index, const QString& text); // false, binding nothing, for other texts

    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    bool m_failed = false;
    QString m_error;
    QVarLengthArray<QByteArray, 16> m_held; // bound values SQLite reads without copying
    // Bound texts as UTF-8, side by side in one buffer kept from run to run,
    // so that binding a text allocates nothing. A text that does not fit is
    // held on its own, and the buffer grows (up to a bound) at the next reset.
    QByteArray m_texts;
    qsizetype m_textsUsed = 0;
    qsizetype m_textsWanted = 0;
};

// The SQLite connection under an open Qt SQL connection; null for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& database);

// The prepared statements of one connection by SQL text, kept for the
// connection's life. The object store releases them before it closes its
// connection, since SQLite cannot close a connection with statements left.
class SqliteStatementCache {
public:
    // The cache of this open connection, shared by everyone using it.
    static std::shared_ptr<SqliteStatementCache> of(const QSqlDatabase& database);
    // Finalizes the connection's statements; later calls get no statement.
    static void release(const QString& connectionName);

    explicit SqliteStatementCache(sqlite3* db) : m_db(db) {}
    ~SqliteStatementCache();

    // The statement, reset and ready to bind; null when it cannot be prepared
    // (lastError() says why) or the connection was released. Texts built
    // from varying shapes pass `overflow`: once the cache is full, they are
    // prepared into it for one use instead of being kept.
    SqliteStatement* statement(const QString& sql, std::unique_ptr<SqliteStatement>* overflow = nullptr);
    QString lastError() const { return m_lastError; }

private:
    static constexpr size_t kCapacity = 256;
    void finalizeAll();
    SqliteStatement* recent(const QString& sql) const;
    void remember(const QString& sql, SqliteStatement* statement);

    // Statement texts are long and looked up on every run: the hash reads
    // their length and both ends (where texts of one table differ), not all
    // of it; the map's equality check still compares the whole text.
    struct TextHash {
        size_t operator()(const QString& text) const
        {
            constexpr qsizetype kEnd = 48;
            const QStringView view(text);
            if (view.size() <= 2 * kEnd)
                return qHash(view);
            return qHashMulti(0, view.size(), view.first(kEnd), view.last(kEnd));
        }
    };

    // The statements used last, by their text's buffer: hot paths pass the
    // same static text on every run, so a hit compares two pointers instead
    // of hashing and comparing the text. A slot holds its text, so that
    // buffer cannot be freed and reused for another text meanwhile.
    struct RecentSlot {
        QString text;
        SqliteStatement* statement = nullptr;
    };
    static constexpr int kRecentSlots = 8;

    sqlite3* m_db;
    std::unordered_map<QString, std::unique_ptr<SqliteStatement>, TextHash> m_statements;
    RecentSlot m_recent[kRecentSlots];
    int m_nextRecent = 0;
    QString m_lastError;
};

} // namespace velmo
