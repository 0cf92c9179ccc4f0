// A keyed list model brought from one list to another: the rows end as asked,
// and every step is a well-formed model change, repeated keys included.
#include "core/KeyedRows.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace velmo;

namespace {

struct TextRow {
    QString key;
    QString text;
    friend bool operator==(const TextRow&, const TextRow&) = default;
};

class TextRows : public KeyedRows<TextRow> {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
            return {};
        return m_rows[index.row()].key + ':' + m_rows[index.row()].text;
    }
    void set(const QList<TextRow>& rows) { applyRows(rows); }
};

// "a b:x c" is three rows keyed a, b and c; b's text is "x".
QList<TextRow> parseRows(const QString& spec)
{
    QList<TextRow> rows;
    for (const QString& word : spec.split(' ', Qt::SkipEmptyParts))
        rows.append({word.section(':', 0, 0), word.section(':', 1)});
    return rows;
}

QString shown(const TextRows& model)
{
    QStringList words;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString text = model.data(model.index(i), Qt::DisplayRole).toString();
        words.append(text.endsWith(':') ? text.chopped(1) : text);
    }
    return words.join(' ');
}

} // namespace

class TestKeyedRows : public QObject {
    Q_OBJECT

private slots:
    void endsAsAsked_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("insert into empty") << "" << "a b c";
        QTest::newRow("remove all") << "a b c" << "";
        QTest::newRow("reorder") << "a b c d" << "d b a c";
        QTest::newRow("insert, remove and move") << "a b c d" << "e c a f";
        QTest::newRow("same keys, changed text") << "a b" << "a:x b:y";
        QTest::newRow("a key added twice") << "a" << "a a";
        QTest::newRow("a repeated key added last") << "a b" << "a b a";
        QTest::newRow("a repeated key ahead of its first") << "a b" << "b a b";
        QTest::newRow("a repeated key removed once") << "a b a" << "a b";
        QTest::newRow("a repeated key removed entirely") << "a a b a" << "b";
        QTest::newRow("repeated keys reordered") << "a b a c b" << "b b c a a";
        QTest::newRow("repeated keys with new texts") << "a:1 a:2" << "b a:3 a:4 a:5";
        QTest::newRow("only repeats") << "x x x" << "y x y x";
    }

    void endsAsAsked()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TextRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(parseRows(before));
        QCOMPARE(shown(model), before);
        model.set(parseRows(after));
        QCOMPARE(shown(model), after);
        QCOMPARE(model.rows(), parseRows(after));
    }

    // New rows that stand together arrive as one insert: a long list reaches
    // a view in one change, not one per row.
    void newRowsArriveInRuns_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::newRow("into empty") << "" << "a b c d e" << 1;
        QTest::newRow("on top") << "d e" << "a b c d e" << 1;
        QTest::newRow("at the end") << "a b" << "a b c d e" << 1;
        QTest::newRow("between kept rows") << "b d" << "a b c d e" << 3;
        QTest::newRow("a repeated key's new rows") << "a" << "a a a b" << 1;
        QTest::newRow("after a moved row") << "c a" << "a b x c d" << 2;
    }
    void newRowsArriveInRuns()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        TextRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(parseRows(before));
        int seen = 0;
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&] { ++seen; });
        model.set(parseRows(after));
        QCOMPARE(shown(model), after);
        QCOMPARE(seen, inserts);
    }

    // A list sharing the model's rows: handed back unchanged it redraws
    // nothing, with one row changed that row alone; the lists stay apart.
    void sharedListsRedrawOnlyWhatChanged()
    {
        TextRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<TextRow> first = parseRows("a b c");
        model.set(first);
        int changed = 0;
        connect(&model, &QAbstractItemModel::dataChanged, this, [&] { ++changed; });
        model.set(first);
        model.set(model.rows());
        QCOMPARE(changed, 0);
        QList<TextRow> edited = model.rows();
        edited[1].text = QStringLiteral("x");
        model.set(edited);
        QCOMPARE(changed, 1);
        QCOMPARE(shown(model), QStringLiteral("a b:x c"));
        model.set(parseRows("c a"));
        QCOMPARE(first, parseRows("a b c"));
        QCOMPARE(edited, parseRows("a b:x c"));
        QCOMPARE(shown(model), QStringLiteral("c a"));
    }

    // Rows that stay are moved or updated, never taken out and made again.
    void keptRowsAreNotRemoved()
    {
        TextRows model;
        model.set(parseRows("a b a"));
        int removed = 0;
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        model.set(parseRows("a a b"));
        QCOMPARE(removed, 0);
        QCOMPARE(shown(model), QStringLiteral("a a b"));
    }
};

QTEST_GUILESS_MAIN(TestKeyedRows)
#include "tst_keyed_rows.moc"
