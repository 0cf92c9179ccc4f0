// The JSON preview's rows: fragments, key order, summaries, folding as row
// removes and inserts, and parse errors.
#include "files/viewer/JsonTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace velmo;

namespace {

QStringList rowTexts(const JsonTreeModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i);
        const QString key = at.data(JsonTreeModel::KeyRole).toString();
        out << QString(at.data(JsonTreeModel::DepthRole).toInt(), u' ') + (key.isEmpty() ? QString() : key + ": ")
                + at.data(JsonTreeModel::ValueTextRole).toString();
    }
    return out;
}

} // namespace

class TestJsonTreeModel : public QObject {
    Q_OBJECT
private slots:
    void documents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("string fragment") << "\"hi\"" << QStringList{"\"hi\""};
        QTest::newRow("number fragment") << " 42 " << QStringList{"42"};
        QTest::newRow("true fragment") << "true" << QStringList{"true"};
        QTest::newRow("null fragment") << "null" << QStringList{"null"};
        QTest::newRow("empty object") << "{}" << QStringList{"{ 0 keys }"};
        QTest::newRow("empty array") << "[]" << QStringList{"[ 0 items ]"};
        QTest::newRow("one each") << "{\"a\":[1]}" << QStringList{"{ 1 key }", " a: [ 1 item ]", "  [0]: 1"};
        QTest::newRow("key order")
            << "{\"a2\":1,\"a10\":2,\"a\":3,\"B\":4}"
            << QStringList{"{ 4 keys }", " B: 4", " a: 3", " a10: 2", " a2: 1"};
        // U+1F600 sorts after U+FFFD by code point, before it by UTF-16 units.
        QTest::newRow("beyond the BMP")
            << QString::fromUtf8("{\"\xF0\x9F\x98\x80\":1,\"\xEF\xBF\xBD\":2}")
            << QStringList{"{ 2 keys }", QString::fromUtf8(" \xEF\xBF\xBD: 2"), QString::fromUtf8(" \xF0\x9F\x98\x80: 1")};
        QTest::newRow("booleans apart from numbers")
            << "[true,1,false,0]" << QStringList{"[ 4 items ]", " [0]: true", " [1]: 1", " [2]: false", " [3]: 0"};
        QTest::newRow("nested arrays count from zero")
            << "[[\"x\"]]" << QStringList{"[ 1 item ]", " [0]: [ 1 item ]", "  [0]: \"x\""};
        QTest::newRow("numbers in their own digits")
            << "[3.14159,0.1,-2.5e-7,1e21,100.0,9007199254740993,-42]"
            << QStringList{"[ 7 items ]", " [0]: 3.14159", " [1]: 0.1", " [2]: -2.5e-07", " [3]: 1e+21", " [4]: 100",
                           " [5]: 9007199254740993", " [6]: -42"};
        QTest::newRow("quotes verbatim") << "\"a\\\"b\\nc\"" << QStringList{"\"a\"b\nc\""};
    }
    void documents()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        JsonTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDocument(parseJsonTree(text));
        QVERIFY(model.parseError().isEmpty());
        QCOMPARE(rowTexts(model), rows);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing comma") << "{\"a\":1,}";
        QTest::newRow("two values") << "1, 2";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("json5") << "{a:1}";
    }
    void errors()
    {
        QFETCH(QString, text);
        JsonTreeModel model;
        model.setDocument(parseJsonTree(text));
        QVERIFY(!model.parseError().isEmpty());
        QCOMPARE(model.rowCount(), 0);
    }

    void foldingRemovesAndInsertsRows()
    {
        JsonTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDocument(parseJsonTree("{\"a\":{\"b\":[1,2]},\"c\":3}"));
        QCOMPARE(model.rowCount(), 6);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.toggleExpanded(2); // b
        QCOMPARE(model.rowCount(), 4);
        model.toggleExpanded(0); // root
        QCOMPARE(rowTexts(model), QStringList{"{ 2 keys }"});
        QCOMPARE(model.index(0).data(JsonTreeModel::ExpandedRole).toBool(), false);
        model.toggleExpanded(0); // every descendant comes back unfolded
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        model.toggleExpanded(5); // a scalar: nothing
        QCOMPARE(model.rowCount(), 6);
    }

    void contentParsesOnAWorker()
    {
        JsonTreeModel model;
        QSignalSpy parsed(&model, &JsonTreeModel::parsed);
        model.setContent("[1,2,3]");
        QVERIFY(parsed.wait());
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.complete() || QSignalSpy(&model, &JsonTreeModel::completed).wait());
    }

    // A large document arrives in batches; folds made while it streams in hold
    // for the values that arrive later.
    void foldsHoldWhileBatchesArrive_data()
    {
        QTest::addColumn<int>("foldRow");
        QTest::addColumn<int>("rowsWhenComplete");
        QTest::newRow("the streaming array") << 1 << 5; // root, a, b, b[0], b[1]
        QTest::newRow("the root") << 0 << 1;
    }
    void foldsHoldWhileBatchesArrive()
    {
        QFETCH(int, foldRow);
        QString text = "{\"a\":[";
        for (int i = 0; i < 5000; ++i)
            text += (i ? "," : "") + QString::number(i);
        text += "],\"b\":[1,2]}";
        JsonTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        int rowsAtFirst = -1;
        connect(&model, &JsonTreeModel::parsed, &model, [&] {
            rowsAtFirst = model.rowCount();
            model.toggleExpanded(foldRow);
        });
        QSignalSpy completed(&model, &JsonTreeModel::completed);
        model.setContent(text);
        QVERIFY(completed.wait(10000));
        QVERIFY(rowsAtFirst > 0 && rowsAtFirst <= int(JsonTreeModel::firstBatch));
        QFETCH(int, rowsWhenComplete);
        QCOMPARE(model.rowCount(), rowsWhenComplete);

        // Unfolding brings back exactly the rows of the whole document.
        model.toggleExpanded(foldRow);
        JsonTreeModel whole;
        whole.setDocument(parseJsonTree(text));
        QCOMPARE(rowTexts(model), rowTexts(whole));
        QCOMPARE(model.rowCount(), 5005);
    }

    void aNewDocumentReplacesOneStillArriving()
    {
        QString big = "[";
        for (int i = 0; i < 200000; ++i)
            big += (i ? "," : "") + QString::number(i);
        big += "]";
        JsonTreeModel model;
        QSignalSpy completed(&model, &JsonTreeModel::completed);
        model.setContent(big);
        model.setContent("{\"x\":1}");
        QVERIFY(completed.wait(10000));
        // The first document's worker has ended, and what it sent comes before what is posted now.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        bool delivered = false;
        QMetaObject::invokeMethod(&model, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(delivered);
        QCOMPARE(rowTexts(model), (QStringList{"{ 1 key }", " x: 1"}));
        QCOMPARE(completed.size(), 1);
    }
};

QTEST_MAIN(TestJsonTreeModel)
#include "tst_json_tree_model.moc"
