// A crashed process leaves its stack on standard error and still ends by the
// signal that crashed it: the test runs itself as the crashing child.
#include "core/FatalSignalTrace.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Named so the stack can be checked for it.
[[gnu::noinline]] void crashInsideNamedFunction(const QByteArray& how)
{
    if (how == "--abort")
        std::abort();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

int runCrashingChild(const QByteArray& how)
{
    velmo::installFatalSignalTrace();
    crashInsideNamedFunction(how);
    return 0;
}

// The signal comes from outside while this thread holds the allocator's lock,
// as a kill of the app can land: trimming a heap full of free holes holds it
// through many system calls, so most signals arrive inside.
[[gnu::noinline]] int runChildKilledWhileAllocating()
{
    velmo::installFatalSignalTrace();
    std::vector<void*> blocks(4000);
    for (void*& block : blocks)
        block = std::malloc(8192);
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        std::free(blocks[i]);
    const pthread_t allocating = pthread_self();
    std::thread killer([allocating] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(allocating, SIGSEGV);
    });
    killer.detach();
    for (;;) {
        for (std::size_t i = 0; i < blocks.size(); i += 2)
            static_cast<volatile char*>(blocks[i + 1])[0] = 1;
        malloc_trim(0);
    }
}

} // namespace

class TestFatalSignalTrace : public QObject {
    Q_OBJECT
private slots:
    void aCrashPrintsItsStackAndEndsByItsSignal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("a write through a null pointer") << "--segv" << int(SIGSEGV) << QByteArray("crashInsideNamedFunction");
        QTest::newRow("an abort") << "--abort" << int(SIGABRT) << QByteArray("crashInsideNamedFunction");
        QTest::newRow("a kill while the allocator is locked")
            << "--killed-while-allocating" << int(SIGSEGV) << QByteArray("runChildKilledWhileAllocating");
    }
    void aCrashPrintsItsStackAndEndsByItsSignal()
    {
        QFETCH(QString, how);
        QFETCH(int, signalNumber);
        QFETCH(QByteArray, frame);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {how});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), signalNumber);
        QVERIFY2(output.contains(QByteArray("=== velmo: fatal signal ") + QByteArray::number(signalNumber)), output.constData());
        QVERIFY2(output.contains("=== velmo: end of stack ==="), output.constData());
        if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
            QSKIP("gdb is needed to name the frames (scripts/setup installs it)");
        QVERIFY2(output.contains(frame), output.constData());
        QVERIFY2(output.contains(" main ("), output.constData());
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--segv" || QByteArray(argv[1]) == "--abort"))
        return runCrashingChild(argv[1]);
    if (argc == 2 && QByteArray(argv[1]) == "--killed-while-allocating")
        return runChildKilledWhileAllocating();
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestFatalSignalTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fatal_signal_trace.moc"
