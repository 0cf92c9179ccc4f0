#include "memory/store/PaletteAssignment.h"
#include "memory/ui/MemoryTypeColor.h"
#include "memory/ui/MemoryValueText.h"
#include "ui/theme/StylePalette.h"

#include <QtTest>

using namespace velmo;

class MemoryViewHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void valueText_data()
    {
        QTest::addColumn<AnyCodable>("value");
        QTest::addColumn<QString>("text");
        using Array = AnyCodable::Array;
        using Object = AnyCodable::Object;
        QTest::newRow("null") << AnyCodable() << "null";
        QTest::newRow("text null") << AnyCodable("null") << "null";
        QTest::newRow("bare text") << AnyCodable("a/b \"c\"") << "a/b \"c\"";
        QTest::newRow("text in list") << AnyCodable(Array{AnyCodable("a/b")}) << "[\n  \"a\\/b\"\n]";
        QTest::newRow("empty list") << AnyCodable(Array{}) << "[]";
        QTest::newRow("empty map") << AnyCodable(Object{}) << "{}";
        QTest::newRow("null item") << AnyCodable(Array{AnyCodable(), AnyCodable(qint64(1))}) << "[\n  null,\n  1\n]";
        QTest::newRow("nested") << AnyCodable(Object{{"a", AnyCodable(Array{AnyCodable(true)})}, {"b", AnyCodable(2.5)}})
                                << "{\n  \"a\" : [\n    true\n  ],\n  \"b\" : 2.5\n}";
        QTest::newRow("2.0") << AnyCodable(2.0) << "2.0";
        QTest::newRow("0.5") << AnyCodable(0.5) << "0.5";
        QTest::newRow("1e-05") << AnyCodable(0.00001) << "1e-05";
        QTest::newRow("negative integer") << AnyCodable(qint64(-42)) << "-42";
        QTest::newRow("bool") << AnyCodable(false) << "false";
        QTest::newRow("html stays literal") << AnyCodable("<b>x</b>") << "<b>x</b>";
    }
    void valueText()
    {
        QFETCH(AnyCodable, value);
        QFETCH(QString, text);
        QCOMPARE(formatAttributeValue(value), text);
    }

    void nonFiniteInsideListFallsBackToDescription()
    {
        const auto text = formatAttributeValue(AnyCodable(AnyCodable::Array{AnyCodable(qInf())}));
        QCOMPARE(text, QStringLiteral("[inf]"));
    }

    void typeSlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("abc") << "abc" << 3;
        QTest::newRow("agent") << "agent" << 8;
        QTest::newRow("document") << "document" << 8;
        QTest::newRow("routine") << "routine" << 11;
        QTest::newRow("decision_record") << "decision_record" << 5;
        QTest::newRow("meeting_transcript") << "meeting_transcript" << 3;
    }
    void typeSlot()
    {
        QFETCH(QString, name);
        QFETCH(int, slot);
        QCOMPARE(memoryTypeSlot(name), slot);
        QCOMPARE(memoryTypeColor(name, LayoutStyle::matrix), stylePalette(LayoutStyle::matrix).graphPalette[slot]);
    }

    void assignedSlotWins()
    {
        const QHash<QString, int> assignments{{QStringLiteral("agent"), 14}};
        QCOMPARE(memoryTypeSlot(QStringLiteral("agent"), assignments), 2);
        QCOMPARE(memoryTypeSlot(QStringLiteral("routine"), assignments), 11);
        QCOMPARE(memoryTypeColor(QStringLiteral("agent"), LayoutStyle::deepOcean, assignments),
                 stylePalette(LayoutStyle::deepOcean).graphPalette[2]);
    }
};

QTEST_GUILESS_MAIN(MemoryViewHelpersTest)
#include "tst_memory_view_helpers.moc"
