// Output bytes into lines: split on bytes, decoded per line, over-long lines
// dropped whole; handed over as a list or one by one, with the same lines.
#include "agents/providers/OutputLineSplitter.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestOutputLineSplitter : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void overlongLineIsDroppedAlone_data();
    void overlongLineIsDroppedAlone();
    void listedLinesOutliveTheRead();
};

namespace {

// The lines of `reads` taken one by one, decoded as the list form decodes them.
QStringList linesOneByOne(OutputLineSplitter& splitter, const QList<QByteArray>& reads)
{
    QStringList lines;
    for (const QByteArray& read : reads)
        splitter.appendBytes(read, [&lines](const QByteArray& line) { lines.append(QString::fromUtf8(line)); });
    return lines;
}

} // namespace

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

    OutputLineSplitter oneByOne;
    QCOMPARE(linesOneByOne(oneByOne, reads), lines);
    QCOMPARE(oneByOne.flush(), flushed);
}

void TestOutputLineSplitter::overlongLineIsDroppedAlone_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("dropped");
    QTest::newRow("across reads") << QList<QByteArray>{"short\n0123", "456789abc", "def\nnext\n"}
                                  << QStringList{"short", "next"} << 1;
    QTest::newRow("within one read") << QList<QByteArray>{"short\n0123456789abcdef\nnext\n"}
                                     << QStringList{"short", "next"} << 1;
    QTest::newRow("at the cap is kept") << QList<QByteArray>{"01234567\n012345678\n"} << QStringList{"01234567"} << 1;
    QTest::newRow("cap reached across reads") << QList<QByteArray>{"0123", "4567\n0123", "45678\nx\n"}
                                              << QStringList{"01234567", "x"} << 1;
}

void TestOutputLineSplitter::overlongLineIsDroppedAlone()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, lines);
    QFETCH(int, dropped);
    OutputLineSplitter splitter(8);
    int told = 0; // the owner hears of each drop once, as it is found
    splitter.setDropHandler([&told] { ++told; });
    QStringList got;
    for (const QByteArray& read : reads)
        got += splitter.append(read);
    QCOMPARE(got, lines);
    QCOMPARE(splitter.droppedLines(), dropped);
    QCOMPARE(told, dropped);

    OutputLineSplitter oneByOne(8);
    QCOMPARE(linesOneByOne(oneByOne, reads), lines);
    QCOMPARE(oneByOne.droppedLines(), dropped);
}

// Lines handed over one by one may point into the read; the list keeps its own copies.
void TestOutputLineSplitter::listedLinesOutliveTheRead()
{
    OutputLineSplitter splitter;
    QByteArray read("first\nsecond\nthi");
    const QByteArrayList lines = splitter.appendBytes(read);
    read.fill('x');
    QCOMPARE(lines, QByteArrayList({"first", "second"}));
    QCOMPARE(splitter.flushBytes(), QByteArrayList({"thi"}));
}

VELMO_TEST_MAIN(TestOutputLineSplitter)
#include "tst_output_line_splitter.moc"
