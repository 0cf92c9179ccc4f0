#include "memory/store/PaletteAssignment.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class PaletteAssignmentTest : public QObject {
    Q_OBJECT
private slots:
    void fallbackSlotIsDjb2OfUtf8Bytes();
    void assignments_data();
    void assignments();
    void noSlotsGivesEmptyMap();
};

void PaletteAssignmentTest::fallbackSlotIsDjb2OfUtf8Bytes()
{
    QCOMPARE(djb2Hash(QString()), quint64(5381));
    QCOMPARE(djb2Hash(QStringLiteral("a")), quint64(5381 * 33 + 97));
    QCOMPARE(fallbackPaletteSlot(QStringLiteral("agent"), 12), 8);
    QCOMPARE(fallbackPaletteSlot(QStringLiteral("document"), 12), 8);
    QCOMPARE(fallbackPaletteSlot(QStringLiteral("routine"), 12), 11);
    // Non-ASCII names hash their UTF-8 bytes, not UTF-16 units.
    quint64 expected = 5381;
    for (const char byte : QByteArray("é"))
        expected = expected * 33 + quint8(byte);
    QCOMPARE(djb2Hash(QStringLiteral("é")), expected);
}

using Slots = QHash<QString, int>;

void PaletteAssignmentTest::assignments_data()
{
    QTest::addColumn<QList<PaletteEntity>>("entities");
    QTest::addColumn<QList<PaletteRelation>>("relations");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<Slots>("expected");

    const QList<PaletteEntity> three{{"A", "agent"}, {"D", "document"}, {"R", "routine"}};
    QTest::newRow("one relation") << three << QList<PaletteRelation>{{"D", "A"}} << 12
                                  << Slots{{"agent", 8}, {"document", 2}, {"routine", 11}};
    QTest::newRow("two relations pull closer")
        << three << QList<PaletteRelation>{{"D", "A"}, {"A", "D"}} << 12
        << Slots{{"agent", 8}, {"document", 0}, {"routine", 11}};
    QTest::newRow("unrelated types share a slot")
        << three << QList<PaletteRelation>{} << 12 << Slots{{"agent", 8}, {"document", 8}, {"routine", 11}};
    QTest::newRow("same-type and dangling relations are ignored")
        << (three + QList<PaletteEntity>{{"A2", "agent"}})
        << QList<PaletteRelation>{{"A", "A2"}, {"D", "gone"}} << 12
        << Slots{{"agent", 8}, {"document", 8}, {"routine", 11}};
    QTest::newRow("one slot") << three << QList<PaletteRelation>{{"D", "A"}} << 1
                              << Slots{{"agent", 0}, {"document", 0}, {"routine", 0}};
    QTest::newRow("no entities") << QList<PaletteEntity>{} << QList<PaletteRelation>{} << 12 << Slots{};
}

void PaletteAssignmentTest::assignments()
{
    QFETCH(QList<PaletteEntity>, entities);
    QFETCH(QList<PaletteRelation>, relations);
    QFETCH(int, slotCount);
    QFETCH(Slots, expected);
    QCOMPARE(assignPaletteSlots(entities, relations, slotCount), expected);
}

void PaletteAssignmentTest::noSlotsGivesEmptyMap()
{
    const QList<PaletteEntity> entities{{"A", "agent"}};
    QVERIFY(assignPaletteSlots(entities, {}, 0).isEmpty());
    QVERIFY(assignPaletteSlots(entities, {}, -3).isEmpty());
}

VELMO_TEST_MAIN(PaletteAssignmentTest)
#include "tst_palette_assignment.moc"
