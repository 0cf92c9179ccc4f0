#include "platform/BoundedRegex.h"
#include "platform/TextMetrics.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("combining accent") << QString::fromUtf8("e\u0301") << 1;
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1F5\U0001F1F9") << 1;
        QTest::newRow("family emoji") << QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467") << 1;
        QTest::newRow("empty") << "" << 0;
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(graphemeCount(text), count);
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one line stays") << "a  b\tc" << "a  b\tc";
        QTest::newRow("each break kind") << QString::fromUtf8("a\nb\rc\r\nd\u2028e\u2029f\u0085g\vh\fi")
                                         << "a b c d e f g h i";
        QTest::newRow("blank lines and the blanks beside them") << "a  \n\n \t\n  b" << "a b";
        QTest::newRow("breaks at the ends") << "\nab\n" << " ab ";
        QTest::newRow("empty") << "" << "";
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(velmo::oneLine(text), expected);
    }

    void wholeMatch_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain") << "[a-z]+" << "abc" << true;
        QTest::newRow("trailing newline never passes") << "[a-z]+" << "abc\n" << false;
        QTest::newRow("dollar does not allow a final newline") << "^[a-z]+$" << "abc\n" << false;
        QTest::newRow("prefix only is not whole") << "ab" << "abc" << false;
        QTest::newRow("unicode property") << "\\p{L}+" << QString::fromUtf8("\u00e9t\u00e9") << true;
    }
    void wholeMatch()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const auto regex = BoundedRegex::compile(pattern);
        QVERIFY(regex);
        QCOMPARE(regex.value().matchesWhole(text), matches);
    }

    void dollarNeverMatchesBeforeAFinalNewline()
    {
        const auto regex = BoundedRegex::compile(QStringLiteral("^[A-Z]+$"));
        QVERIFY(regex);
        QVERIFY(regex.value().matchesAnywhere(QStringLiteral("ABC")));
        QVERIFY(!regex.value().matchesAnywhere(QStringLiteral("ABC\n")));
    }

    void catastrophicPatternCountsAsNoMatch()
    {
        const auto regex = BoundedRegex::compile(QStringLiteral("(a+)+$"));
        QVERIFY(regex);
        QVERIFY(!regex.value().matchesAnywhere(QString(40, QLatin1Char('a')) + QLatin1Char('!')));
    }

    void badPatternsAreRefused()
    {
        QCOMPARE(BoundedRegex::compile(QStringLiteral("(unclosed")).error(), RegexError::invalidPattern);
        QCOMPARE(BoundedRegex::compile(QString(2000, QLatin1Char('a'))).error(), RegexError::patternTooLong);
    }
};

VELMO_TEST_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
