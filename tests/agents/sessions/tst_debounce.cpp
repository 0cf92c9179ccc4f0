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
