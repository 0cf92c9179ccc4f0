// Output bytes into lines: split on bytes, decoded per line, over-long lines
// dropped whole.
#include "agents/providers/OutputLineSplitter.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestOutputLineSplitter : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void overlongLineIsDroppedAlone();
};

void TestOutputLineSplitter::split_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("flushed");
    QTest::newRow("several lines in one read") << QList<QByteArray>{"a\nb\nc\n"} << QStringList{"a", "b", "c"}
                                               << QStringList{};
    QTest::newRow("line across reads") << QList<QByteArray>{"ab", "c\nd"} << QStringList{"abc"} << QStringList{"d"};
    QTest::newRow("character across reads") << QList<QByteArray>{"\xc3", "\xa9\n"} << QStringList{"é"}
                                            << QStringList{};
    QTest::newRow("blank, empty, invalid") << QList<QByteArray>{" \t\n\n\xff\xfe\nok\n"} << QStringList{"ok"}
                                           << QStringList{};
    QTest::newRow("carriage return stays") << QList<QByteArray>{"x\r\n"} << QStringList{"x\r"} << QStringList{};
}

void TestOutputLineSplitter::split()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, flushed);
    OutputLineSplitter splitter;
    QStringList got;
    for (const QByteArray& read : reads)
        got += splitter.append(read);
    QCOMPARE(got, lines);
    QCOMPARE(splitter.flush(), flushed);
}

void TestOutputLineSplitter::overlongLineIsDroppedAlone()
{
    OutputLineSplitter splitter(8);
    QStringList got = splitter.append("short\n0123");
    got += splitter.append("456789abc");
    got += splitter.append("def\nnext\n");
    QCOMPARE(got, QStringList({"short", "next"}));
    QCOMPARE(splitter.droppedLines(), 1);
}

VELMO_TEST_MAIN(TestOutputLineSplitter)
#include "tst_output_line_splitter.moc"
