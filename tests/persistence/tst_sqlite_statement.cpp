// Texts bound to a cached statement reach SQLite as the same UTF-8 that
// QString::toUtf8 gives, whether they fit the statement's reused text buffer
// or not, and however many runs the statement has had; the cache answers
// every SQL text with that text's own statement.
#include "persistence/ModelSchema.h"
#include "persistence/SqliteStatement.h"
#include "persistence/StoredColumn.h"

#include <QTest>

#include <sqlite3.h>

using namespace velmo;

class TestSqliteStatement : public QObject {
    Q_OBJECT
private slots:
    void textsRoundTripThroughEveryRun_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ascii") << QStringList{QStringLiteral("agent-1"), QStringLiteral("B37A-11")};
        QTest::newRow("empty is a value") << QStringList{QStringLiteral(""), QStringLiteral("x")};
        QTest::newRow("accents, scripts, emoji")
            << QStringList{QStringLiteral("Grüße"), QStringLiteral("日本語のテキスト"), QStringLiteral("🙂 ok 🚀")};
        QTest::newRow("lone surrogates")
            << QStringList{QString(QChar(0xD800)) + QStringLiteral("a"), QStringLiteral("b") + QChar(0xDC00)};
        // Past the reused buffer: held on their own.
        QTest::newRow("long texts") << QStringList{QString(70000, u'é'), QString(200, u'a'), QString(90000, u'z')};
    }

    void textsRoundTripThroughEveryRun()
    {
        QFETCH(QStringList, texts);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt* raw = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT ?1 || '|' || ?2 || '|' || ?3, length(CAST(?1 AS BLOB))", -1, &raw,
                                    nullptr),
                 SQLITE_OK);
        SqliteStatement statement(db, raw);
        const QString third = texts.value(2, QStringLiteral("end"));
        // The first run grows the buffer; later runs use it.
        for (int run = 0; run < 3; ++run) {
            statement.bindAll(texts[0], texts[1], third);
            QVERIFY(statement.next());
            QCOMPARE(statement.bytes(0), texts[0].toUtf8() + '|' + texts[1].toUtf8() + '|' + third.toUtf8());
            QCOMPARE(statement.integer(1), texts[0].toUtf8().size());
            statement.reset();
        }
        // A null text binds SQL NULL.
        statement.bindAll(QString(), texts[1], third);
        QVERIFY(statement.next());
        QVERIFY(statement.isNull(0));
        statement.reset();
        sqlite3_close_v2(db);
    }

    // The cache finds recent statements by their text's buffer: a text freed
    // and another built in its place must still get its own statement.
    void eachTextGetsItsOwnStatement()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        {
            SqliteStatementCache cache(db);
            const auto selected = [&](int number) -> qint64 {
                const QString sql = QStringLiteral("SELECT %1").arg(number); // freed on return
                SqliteStatement* statement = cache.statement(sql);
                if (!statement || !statement->next())
                    return -1;
                const qint64 value = statement->integer(0);
                statement->reset();
                return value;
            };
            for (int pass = 0; pass < 2; ++pass)
                for (int number = 0; number < 40; ++number)
                    QCOMPARE(selected(number), qint64(number));
            // Equal texts in other buffers share one statement.
            const QString literal = QStringLiteral("SELECT 7");
            QCOMPARE(cache.statement(literal), cache.statement(QStringLiteral("SELECT %1").arg(7)));
        }
        sqlite3_close_v2(db);
    }

    // A column's UTF-8 view holds the bytes of its text, whatever it stores.
    void utf8ViewsHoldTheColumnsText()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt* raw = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT 'Grüße 🙂', '', NULL, 5, 5.75, '[\"a\"]', CAST('x' AS BLOB)", -1, &raw,
                                    nullptr),
                 SQLITE_OK);
        SqliteStatement statement(db, raw);
        QVERIFY(statement.next());
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            const QByteArray text = statement.text(column).toUtf8();
            QCOMPARE(statement.utf8(column), QByteArrayView(text));
        }
        QCOMPARE(statement.utf8(0), QByteArrayView("Grüße 🙂"));
        QVERIFY(statement.utf8(2).isEmpty());
        statement.reset();
        sqlite3_close_v2(db);
    }

    // Reading a column straight into its field's value gives what decoding
    // the column's value gives, for every field type and whatever the column
    // holds: what the store writes, and what older stores or other writers
    // may have left.
    void storedColumnsReadAsTheirDecodedValues()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt* raw = nullptr;
        const char* columns = "SELECT 5, 0, -7, 5.75, 5.0, '5', 'x', '', '2026-03-01T10:00:00.000Z', "
                              "'2026-03-01T12:00:00+02:00', 'not a date', '[\"a\",\"b\"]', "
                              "'{6F9619FF-8B86-D011-B42D-00CF4FC964FF}', x'00ff41', x'', CAST('Grüße' AS BLOB), "
                              "'Grüße 🙂', NULL";
        QCOMPARE(sqlite3_prepare_v2(db, columns, -1, &raw, nullptr), SQLITE_OK);
        SqliteStatement statement(db, raw);
        QVERIFY(statement.next());
        const FieldType types[] = {FieldType::text,  FieldType::integer,    FieldType::real,
                                   FieldType::boolean, FieldType::date,     FieldType::bytes,
                                   FieldType::stringList, FieldType::uuid,  FieldType::reference};
        for (const FieldType type : types) {
            ModelField field;
            field.name = QStringLiteral("f");
            field.type = type;
            for (int column = 0; column < sqlite3_column_count(raw); ++column) {
                const QVariant expected =
                    statement.isNull(column) ? QVariant() : decodeColumn(field, statement.value(column));
                const QVariant read = readStoredColumn(field, statement, column);
                const QByteArray where = "field type " + QByteArray::number(int(type)) + ", column "
                    + QByteArray::number(column);
                QVERIFY2(read.metaType() == expected.metaType(), where.constData());
                QVERIFY2(read == expected, where.constData());
                QVERIFY2(read.isNull() == expected.isNull(), where.constData());
                if (expected.metaType().id() == QMetaType::QString)
                    QVERIFY2(read.toString().isNull() == expected.toString().isNull(), where.constData());
                if (expected.metaType().id() == QMetaType::QByteArray)
                    QVERIFY2(read.toByteArray().isNull() == expected.toByteArray().isNull(), where.constData());
            }
        }
        statement.reset();
        sqlite3_close_v2(db);
    }
};

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlite_statement.moc"
