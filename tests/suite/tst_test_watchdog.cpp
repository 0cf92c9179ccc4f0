// A report of the test's watchdog runs on its own thread while the test goes
// on (a blocking call that returns in the middle of it): what a source's text
// reads must be there for every call the report makes.
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

class TestTestWatchdog : public QObject {
    Q_OBJECT
private slots:
    void aSourceStaysWhileAReportReadsIt()
    {
        std::atomic<bool> reading {false};
        std::atomic<bool> askedAfterItsEnd {false};
        const velmo::test::ReportSource slow(QStringLiteral("a text that takes a while"), [&reading] {
            reading = true;
            QThread::msleep(1000);
            return QByteArray("slow\n");
        });
        auto owner = std::make_shared<std::atomic<bool>>(true);
        auto owned = std::make_unique<velmo::test::ReportSource>(QStringLiteral("a text whose owner goes"),
            [owner, &askedAfterItsEnd] {
                if (!*owner)
                    askedAfterItsEnd = true;
                return QByteArray("owned\n");
            });
        std::thread reporter([] { velmo::test::printTestReport("a report on another thread, as the watchdog's (no failure)"); });
        const auto joined = qScopeGuard([&] {
            if (reporter.joinable())
                reporter.join();
        });
        QVERIFY(QTest::qWaitFor([&] { return reading.load(); }, 20000));
        owned.reset();
        *owner = false;
        reporter.join();
        QVERIFY2(!askedAfterItsEnd, "the report asked a source's text after the source had gone");
    }
};

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestTestWatchdog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_test_watchdog.moc"
