// Texts bound to a cached statement reach SQLite as the same UTF-8 that
// QString::toUtf8 gives, whether they fit the statement's reused text buffer
// or not, and however many runs the statement has had; the cache answers
// every SQL text with that text's own statement.
#include "persistence/ModelSchema.h"
#include "persistence/SqliteStatement.h"
#include "persistence/StoredColumn.h"
#include "persistence/StoredRowReader.h"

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
    // A fetch's row reader gives every row what reading each column on its
    // own gives, while it hands a repeated short text on from row to row:
    // texts that repeat, change, go empty or NULL, hold a NUL or come as
    // another storage class, and every other kind of column at its limits.
    void rowsReadAsTheirColumnsOnTheirOwn()
    {
        const ModelSchema schema{QStringLiteral("Row"),
                                 {{.name = QStringLiteral("thread"), .type = FieldType::text},
                                  {.name = QStringLiteral("key"), .type = FieldType::text, .unique = true},
                                  {.name = QStringLiteral("link"), .type = FieldType::reference},
                                  {.name = QStringLiteral("count"), .type = FieldType::integer},
                                  {.name = QStringLiteral("cost"), .type = FieldType::real},
                                  {.name = QStringLiteral("flag"), .type = FieldType::boolean},
                                  {.name = QStringLiteral("at"), .type = FieldType::date},
                                  {.name = QStringLiteral("data"), .type = FieldType::bytes},
                                  {.name = QStringLiteral("tags"), .type = FieldType::stringList},
                                  {.name = QStringLiteral("uuid"), .type = FieldType::uuid}},
                                 {}};
        const char* rows = R"(SELECT 0, * FROM (VALUES
            ('T', 'a', 'T', 9223372036854775807, 1.5, 1, '2026-03-01T10:00:00.000Z', x'00ff', '["a"]',
             '6F9619FF-8B86-D011-B42D-00CF4FC964FF'),
            ('T', 'b', 'T', -9223372036854775808, 0.0, 0, '2026-03-01T10:00:00.000Z', x'', '[]',
             '6F9619FF-8B86-D011-B42D-00CF4FC964FF'),
            ('Grüße 🙂', 'Grüße 🙂', 'Grüße 🙂', 0, NULL, NULL, '2026-02-30T10:00:00.000Z', NULL, NULL, NULL),
            ('Grüße 🙂', '', NULL, NULL, 5, 5, '2026-03-01T12:00:00+02:00', CAST('Grüße' AS BLOB), '["a","b"]',
             '{6F9619FF-8B86-D011-B42D-00CF4FC964FF}'),
            ('', '', '', '7', '5.5', '1', '', 'text', 'x', 'not a uuid'),
            ('', NULL, '', 7, 5.5, 1, NULL, '', '', ''),
            (5, 5, 5, 7.0, 5, 2, 20260301, 5, 5, 5),
            ('5', '5', '5', 7, 5.0, 0, '2026-03-01T10:00:00.000Z', x'35', '["5"]', NULL),
            (CAST(x'610062' AS TEXT), 'x', CAST(x'610062' AS TEXT), 1, 1, 1, NULL, NULL, NULL, NULL),
            (CAST(x'610063' AS TEXT), 'y', CAST(x'610062' AS TEXT), 1, 1, 1, NULL, NULL, NULL, NULL),
            (CAST(x'6100' AS TEXT), 'z', 'a', 1, 1, 1, NULL, NULL, NULL, NULL),
            (replace(hex(zeroblob(100)), '0', 'é'), 'l1', replace(hex(zeroblob(100)), '0', 'é'),
             1, 1, 1, NULL, NULL, NULL, NULL),
            (replace(hex(zeroblob(100)), '0', 'é'), 'l2', replace(hex(zeroblob(100)), '0', 'e'),
             1, 1, 1, NULL, NULL, NULL, NULL),
            ('T', 'c', 'T', 1, 1, 1, NULL, NULL, NULL, NULL)))";
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt* raw = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, rows, -1, &raw, nullptr), SQLITE_OK);
        SqliteStatement statement(db, raw);
        // Each column on its own first: a column read as one type may read
        // differently afterwards, so the reader gets a run of its own.
        QList<QVariantList> expected;
        while (statement.next()) {
            QVariantList values;
            for (int i = 0; i < schema.fields.size(); ++i)
                values.append(readStoredColumn(schema.fields[i], statement, i + 1));
            expected.append(values);
        }
        statement.reset();
        StoredRowReader reader(schema);
        for (int row = 0; row < expected.size(); ++row) {
            QVERIFY(statement.next());
            FieldValues values(schema.fields.size());
            reader.read(statement, values);
            for (int i = 0; i < schema.fields.size(); ++i) {
                const QVariant& want = expected[row][i];
                const QByteArray where = "row " + QByteArray::number(row) + ", field " + schema.fields[i].name.toUtf8();
                QVERIFY2(values[i].metaType() == want.metaType(), where.constData());
                QVERIFY2(values[i] == want, where.constData());
                QVERIFY2(values[i].isNull() == want.isNull(), where.constData());
                if (want.metaType().id() == QMetaType::QString) {
                    QVERIFY2(values[i].toString().isNull() == want.toString().isNull(), where.constData());
                    QVERIFY2(values[i].toString().size() == want.toString().size(), where.constData());
                }
            }
        }
        QVERIFY(!statement.next());
        statement.reset();
        sqlite3_close_v2(db);
    }
};

QTEST_GUILESS_MAIN(TestSqliteStatement)
#include "tst_sqlite_statement.moc"
