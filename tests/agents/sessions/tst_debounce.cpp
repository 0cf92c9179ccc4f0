// The trailing debounce behind thread updates and organization reloads.
#include "agents/sessions/thread/Debounce.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

using namespace velmo;

class TestDebounce : public QObject {
    Q_OBJECT

private slots:
    void aBurstFiresOnceOnItsOwn()
    {
        Debounce debounce(20);
        QSignalSpy fired(&debounce, &Debounce::fired);
        debounce.arm();
        debounce.arm();
        QVERIFY(debounce.isPending());
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!debounce.isPending());
        QVERIFY(!debounce.flush());
    }

    void theMaximumWaitBoundsAStreamButNotALoneArm()
    {
        qint64 now = 0;
        Debounce debounce(30, 100);
        debounce.hold();
        debounce.setClock([&now] { return now; });
        QSignalSpy fired(&debounce, &Debounce::fired);
        const auto firstDueAfter = [&](int armEveryMs) {
            const qint64 from = now;
            while (!debounce.fireIfDue()) {
                if ((now - from) % armEveryMs == 0)
                    debounce.arm();
                ++now;
            }
            return now - from;
        };
        QCOMPARE(firstDueAfter(10), 100); // arms every 10 ms: the maximum wait
        QCOMPARE(firstDueAfter(10), 100); // the stream goes on: a maximum wait after the last shot
        now += 1000;
        QCOMPARE(firstDueAfter(1000), 30); // a lone arm after a quiet spell: the trailing delay
        QCOMPARE(fired.count(), 3);
    }

    void aHeldDebounceFiresOnlyWhenFlushed()
    {
        Debounce debounce(0);
        debounce.hold();
        QSignalSpy fired(&debounce, &Debounce::fired);
        QVERIFY(!debounce.flush()); // nothing pending
        debounce.arm();
        debounce.arm();
        QCoreApplication::processEvents();
        QCOMPARE(fired.count(), 0);
        QVERIFY(debounce.flush());
        QCOMPARE(fired.count(), 1);
        QVERIFY(!debounce.flush());

        debounce.arm();
        debounce.cancel();
        QVERIFY(!debounce.isPending());
        QVERIFY(!debounce.flush());
        QCOMPARE(fired.count(), 1);
    }
};

VELMO_TEST_MAIN(TestDebounce)
#include "tst_debounce.moc"
