// The test's watchdog, on programs that stall or leave a child on purpose:
// what it reports and that it ends them before ctest's kill. A report runs on
// its own thread while the test goes on (a blocking call that returns in the
// middle of it): what a source's text reads must be there for every call the
// report makes.
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

constexpr char kStallInAStep[] = "--stall-in-a-step";
constexpr char kPassLeavingAChild[] = "--pass-leaving-a-child";
constexpr char kChildPidFile[] = "VELMO_WATCHDOG_TEST_CHILD_PID_FILE";
// Enough threads, each deep enough, that gdb writes far more than a pipe holds.
constexpr int kDeepThreads = 98;
constexpr int kDepth = 60;

int g_never[2] = {-1, -1};

void blockForEver()
{
    char byte = 0;
    while (::read(g_never[0], &byte, 1) != 0) {
    }
}

// A frame of its own at each depth: the local read after the call keeps the
// compiler from folding the calls into a loop.
[[gnu::noinline]] int descendThenBlock(int depth)
{
    volatile char frame[32] = {};
    frame[0] = char(depth);
    if (depth > 0)
        descendThenBlock(depth - 1);
    else
        blockForEver();
    return frame[0];
}

[[gnu::noinline]] void stallInTheNamedFunction()
{
    blockForEver();
}

class StallingTest : public QObject {
    Q_OBJECT
private slots:
    void stallsInAStep()
    {
        [[maybe_unused]] const int made = ::pipe(g_never);
        for (int i = 0; i < kDeepThreads; ++i)
            std::thread([] { descendThenBlock(kDepth); }).detach();
        const velmo::test::ReportSource watched(QStringLiteral("the stalled program's text"), [] {
            return QByteArray("what the stalled program watched\n");
        });
        const velmo::test::Step step(QStringLiteral("the step that never comes"));
        stallInTheNamedFunction();
    }
    void passesLeavingAChild()
    {
        qint64 pid = 0;
        QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &pid));
        QFile file(qEnvironmentVariable(kChildPidFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(pid));
    }
};

struct WatchedRun {
    QByteArray output;
    bool ended = false;
    int exitCode = -1;
};

// Runs this program in `mode` as a watched test whose deadline comes a few seconds from now.
WatchedRun runWatched(const char* mode, const QProcessEnvironment& extra = {})
{
    // A timeout of 300 s keeps 75 s for the report: the run started 222 s ago.
    constexpr int timeout = 300;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMO_TEST_TIMEOUT"), QString::number(timeout));
    env.insert(QStringLiteral("VELMO_TEST_STARTED_MS"), QString::number(QDateTime::currentMSecsSinceEpoch() - 222000));
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    WatchedRun run;
    run.ended = velmo::test::waitForStep(QStringLiteral("the watched program's end"),
        [&] { return child.state() == QProcess::NotRunning; }, 150000);
    run.output = child.readAll();
    if (!run.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return run;
}

} // namespace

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

    // A program stalled in a step, with many deep threads: the report names
    // the test and its step, prints what it watched and every thread's stack,
    // the main thread's too, and ends the program before ctest would.
    void aStalledTestIsReportedWithItsStacks()
    {
        const WatchedRun run = runWatched(kStallInAStep);
        QVERIFY2(run.ended, ("the stalled program was not ended:\n" + run.output.right(4000)).constData());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("FAIL! stallsInAStep(): the test still ran"), run.output.left(4000).constData());
        QVERIFY2(run.output.contains("at step 'the step that never comes'"), run.output.left(4000).constData());
        QVERIFY2(run.output.contains("what the stalled program watched"), run.output.left(4000).constData());
        QVERIFY2(run.output.count("descendThenBlock") >= kDeepThreads * 30, run.output.right(4000).constData());
        QVERIFY2(run.output.contains("stallInTheNamedFunction"), run.output.right(4000).constData());
        QVERIFY2(run.output.contains("=== end of stacks"), run.output.right(4000).constData());
    }

    // A program that passed but left a child holding its output: ctest would
    // wait for that child until its timeout and say only "Timeout".
    void aChildHoldingThePassedTestsOutputIsNamedAndEnded()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        QProcessEnvironment extra;
        extra.insert(QString::fromLatin1(kChildPidFile), pidFile);
        const WatchedRun run = runWatched(kPassLeavingAChild, extra);
        QFile file(pidFile);
        const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
        const auto ended = qScopeGuard([pid] {
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        });
        QVERIFY2(pid > 0, run.output.constData());
        QVERIFY2(run.ended, run.output.constData());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("still hold its output open"), run.output.constData());
        const QByteArray named = "process " + QByteArray::number(pid) + ": ";
        const qsizetype at = run.output.indexOf(named);
        QVERIFY2(at >= 0 && run.output.mid(at, run.output.indexOf('\n', at) - at).endsWith("sleep 600"), run.output.constData());
        VELMO_VERIFY_STEP(QStringLiteral("the left child's end"),
            !QFileInfo::exists(QStringLiteral("/proc/%1/fd/1").arg(pid)), 30000);
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && (qstrcmp(argv[1], kStallInAStep) == 0 || qstrcmp(argv[1], kPassLeavingAChild) == 0)) {
        QCoreApplication app(argc, argv);
        StallingTest test;
        const char* function = qstrcmp(argv[1], kStallInAStep) == 0 ? "stallsInAStep" : "passesLeavingAChild";
        char* arguments[] = {argv[0], const_cast<char*>(function)};
        return QTest::qExec(&test, 2, arguments);
    }
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestTestWatchdog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_test_watchdog.moc"
