// Awaiting a signal's next emission: the waiter resumes once, from the event
// loop, and an emission queued for a waiter that has already gone on resumes
// nothing.
#include "core/NextEmission.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QTest>

using namespace velmo;

namespace {

class Beacon : public QObject {
    Q_OBJECT
signals:
    void flashed();
};

// Waits for one flash, then counts and ends: its frame is gone after that.
QCoro::Task<> countOneFlash(Beacon* beacon, int* resumed)
{
    NextEmission flash(beacon, &Beacon::flashed);
    co_await flash;
    ++*resumed;
}

} // namespace

class TestNextEmission : public QObject {
    Q_OBJECT

private slots:
    void resumesOnceFromTheEventLoop()
    {
        Beacon beacon;
        int resumed = 0;
        QCoro::Task<> waiting = countOneFlash(&beacon, &resumed);
        emit beacon.flashed();
        QCOMPARE(resumed, 0); // not inside the emission
        // A second emission before the loop turns queues another call for the
        // same waiter; by the time it comes the waiter's frame has ended.
        emit beacon.flashed();
        QTRY_COMPARE(resumed, 1);
        QTest::qWait(50);
        QCOMPARE(resumed, 1);
        QVERIFY(waiting.isReady());
    }
};

VELMO_TEST_MAIN(TestNextEmission)
#include "tst_next_emission.moc"
