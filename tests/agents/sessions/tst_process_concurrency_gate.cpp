#include "agents/sessions/ProcessConcurrencyGate.h"
#include "support/AwaitInto.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>

using namespace velmo;

namespace {

// A gate on a hand-driven clock with a record of every decision by label.
struct GateFixture {
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    ProcessConcurrencyGate gate{10, [this] { return now; }};
    QStringList granted;
    QStringList refused;

    void acquire(BootPriority priority, const QString& label)
    {
        gate.acquire(priority, label, [this, label](GateDecision d) {
            if (d.granted())
                granted << label;
            else
                refused << label + ":" + describe(*d.refusal);
        });
    }
    void fill(int count = 10)
    {
        for (int i = 0; i < count; ++i)
            acquire(BootPriority::manual, QStringLiteral("held%1").arg(i));
        granted.clear();
    }
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
};

} // namespace

class TestProcessConcurrencyGate : public QObject {
    Q_OBJECT

private slots:
    void manualBootsNeverWait()
    {
        GateFixture f;
        f.fill(11);
        QCOMPARE(f.gate.activeSlots(), 11);
        QCOMPARE(f.gate.queueLength(), 0);
    }

    void backgroundBootsQueueWhenFull()
    {
        GateFixture f;
        f.fill(9);
        f.acquire(BootPriority::routine, "r1");
        QCOMPARE(f.granted, QStringList{"r1"});
        f.acquire(BootPriority::routine, "r2");
        QCOMPARE(f.gate.queueLength(), 1);
        QCOMPARE(f.gate.activeSlots(), 10);
        f.gate.release();
        QCOMPARE(f.gate.activeSlots(), 10);
        QCOMPARE(f.gate.queueLength(), 0);
        f.settle();
        QCOMPARE(f.granted, (QStringList{"r1", "r2"}));
    }

    void queueOrder_data()
    {
        QTest::addColumn<QStringList>("arrivals"); // "<priority>:<label>"
        QTest::addColumn<QStringList>("grantOrder");
        QTest::newRow("priority beats arrival")
            << QStringList{"redirect:d", "routine:r", "chain:c"} << QStringList{"c", "r", "d"};
        QTest::newRow("first come first served within a priority")
            << QStringList{"routine:r1", "routine:r2", "routine:r3"} << QStringList{"r1", "r2", "r3"};
        QTest::newRow("mixed")
            << QStringList{"redirect:d1", "chain:c1", "redirect:d2", "chain:c2", "routine:r1"}
            << QStringList{"c1", "c2", "r1", "d1", "d2"};
    }

    void queueOrder()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QStringList, grantOrder);
        GateFixture f;
        f.fill();
        for (const auto& arrival : arrivals) {
            const auto parts = arrival.split(':');
            f.acquire(*bootPriorityFromRaw(parts[0]), parts[1]);
        }
        QCOMPARE(f.gate.queueLength(), arrivals.size());
        for (qsizetype i = 0; i < arrivals.size(); ++i) {
            f.gate.release();
            f.settle();
        }
        QCOMPARE(f.granted, grantOrder);
    }

    void freeSlotDoesNotLetANewBootOvertakeAWaiter()
    {
        GateFixture f;
        f.fill();
        f.acquire(BootPriority::chain, "c");
        f.gate.release();
        f.gate.release(); // one slot free while nothing waits
        f.settle();
        f.acquire(BootPriority::routine, "r");
        f.settle();
        QCOMPARE(f.granted, (QStringList{"c", "r"}));

        // A lower priority boot waits behind a queued higher one even with a free slot.
        GateFixture g;
        g.fill();
        g.acquire(BootPriority::routine, "r");
        g.acquire(BootPriority::redirect, "d");
        QCOMPARE(g.gate.queueLength(), 2);
    }

    void expiry_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<int>("waitedSeconds");
        QTest::addColumn<bool>("expires");
        QTest::newRow("routine 301 s") << "routine" << 301 << true;
        QTest::newRow("redirect 301 s") << "redirect" << 301 << true;
        QTest::newRow("routine exactly 300 s") << "routine" << 300 << false;
        QTest::newRow("chain never") << "chain" << 3600 << false;
    }

    void expiry()
    {
        QFETCH(QString, priority);
        QFETCH(int, waitedSeconds);
        QFETCH(bool, expires);
        GateFixture f;
        f.fill();
        f.acquire(*bootPriorityFromRaw(priority), "w");
        f.acquire(BootPriority::redirect, "late");
        f.now = f.now.addSecs(waitedSeconds);
        // The late waiter came in at the same time; only release-time checks matter.
        f.gate.release();
        f.settle();
        if (expires) {
            QVERIFY(f.refused.contains("w:timed out after 300 s in queue"));
            QVERIFY(!f.granted.contains("w"));
        } else {
            QCOMPARE(f.granted, QStringList{"w"});
        }
    }

    void resetRefusesWaitersAndZeroesSlots()
    {
        GateFixture f;
        f.fill();
        f.acquire(BootPriority::chain, "a");
        f.acquire(BootPriority::routine, "b");
        f.acquire(BootPriority::redirect, "c");
        QTest::ignoreMessage(QtInfoMsg, "[Agent] ProcessGate: RESET — cleared 3 queued, slots zeroed");
        f.gate.reset();
        QCOMPARE(f.gate.activeSlots(), 0);
        QCOMPARE(f.gate.queueLength(), 0);
        f.settle();
        QCOMPARE(f.refused, (QStringList{"a:cancelled", "b:cancelled", "c:cancelled"}));

        // Releases after a reset never go below zero.
        f.gate.release();
        QCOMPARE(f.gate.activeSlots(), 0);
    }

    void cancelQueuedKeepsHeldSlots()
    {
        GateFixture f;
        f.fill();
        f.acquire(BootPriority::routine, "r");
        f.gate.cancelQueued();
        QCOMPARE(f.gate.activeSlots(), 10);
        QCOMPARE(f.gate.queueLength(), 0);
        f.settle();
        QCOMPARE(f.refused, QStringList{"r:cancelled"});
    }

    void awaitableForm()
    {
        GateFixture f;
        f.fill();
        std::optional<GateDecision> decision;
        auto task = awaitInto(f.gate.acquireAsync(BootPriority::chain, "c"), &decision);
        QVERIFY(!decision);
        f.gate.release();
        QTRY_VERIFY(decision.has_value());
        QVERIFY(decision->granted());
        QCOMPARE(f.gate.activeSlots(), 10);
    }
};

VELMO_TEST_MAIN(TestProcessConcurrencyGate)
#include "tst_process_concurrency_gate.moc"
