// A crashed process leaves its stack on standard error and still ends by the
// signal that crashed it: the test runs itself as the crashing child. Under
// AddressSanitizer the sanitizer's own handler reports instead.
#include "core/FatalSignalTrace.h"
#include "support/PrintedFrames.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Named so the stack can be checked for it.
[[gnu::noinline]] void crashInsideNamedFunction(const QByteArray& how)
{
    if (how == "--abort")
        std::abort();
    // Not null, which the undefined behaviour sanitizer would stop first.
    volatile int* nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(16));
    *nowhere = 1;
}

int runCrashingChild(const QByteArray& how)
{
    velmo::installFatalSignalTrace();
    crashInsideNamedFunction(how);
    return 0;
}

// gdb here never ends (the test puts a stand-in on PATH): the process still
// ends by its signal once the limit passes.
int runChildWithStuckDebugger()
{
    velmo::installFatalSignalTrace(std::chrono::seconds(2));
    crashInsideNamedFunction("--segv");
    return 0;
}

// The signal comes from outside while this thread holds the allocator's lock,
// as a kill of the app can land. malloc_stats prints with the arena's lock
// held; here it prints into a pipe that is full and that nobody reads, so the
// thread waits inside the allocator, its lock held, until the signal comes
// (the test checks that its stack says so). The handler writes to the real
// standard error, which the stream no longer names.
[[gnu::noinline]] int runChildKilledWhileAllocating()
{
    velmo::installFatalSignalTrace();
    int full[2];
    if (::pipe(full) != 0)
        return 2;
    ::fcntl(full[1], F_SETPIPE_SZ, 4096);
    ::fcntl(full[1], F_SETFL, O_NONBLOCK);
    const char filler[512] = {};
    while (::write(full[1], filler, sizeof filler) > 0) {
    }
    ::fcntl(full[1], F_SETFL, 0);
    FILE* nowhere = ::fdopen(full[1], "w");
    if (!nowhere)
        return 2;
    ::setvbuf(nowhere, nullptr, _IONBF, 0);
    const pthread_t allocating = pthread_self();
    std::thread killer([allocating] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pthread_kill(allocating, SIGSEGV);
    });
    killer.detach();
    stderr = nowhere;
    malloc_stats();
    // A sanitizer's allocator prints elsewhere and returns: the signal lands here.
    for (;;)
        ::pause();
}

volatile int g_noDepthLimit = INT_MAX;

// Large frames, so the overflow comes after a few hundred of them.
[[gnu::noinline]] int recurseWithoutEnd(int depth)
{
    volatile char frame[16 * 1024];
    frame[depth % sizeof frame] = char(depth);
    if (depth >= g_noDepthLimit)
        return frame[0];
    return recurseWithoutEnd(depth + 1) + frame[0];
}

// A stack overflow on a thread started after the install, the way the app's
// threads start.
int runChildOverflowingOnAThread(const QByteArray& how)
{
    velmo::installFatalSignalTrace();
    const auto overflow = [] { recurseWithoutEnd(0); };
    if (how == "--overflow-on-std-thread") {
        std::thread thread(overflow);
        thread.join();
    } else if (how == "--overflow-on-qthread") {
        QThread* thread = QThread::create(overflow);
        thread->start();
        thread->wait();
    } else {
        QThreadPool::globalInstance()->start(overflow);
        QThreadPool::globalInstance()->waitForDone();
    }
    return 0;
}

// The crash comes while another thread is inside dlopen, holding the loader's
// lock: a handler that asks the loader for names (backtrace_symbols_fd,
// dladdr) waits for that lock without end.
constexpr auto kStalledReportLimit = std::chrono::seconds(20);
// The bound of the reports that cannot be written at all.
constexpr auto kBlockedReportLimit = std::chrono::seconds(2);

int runChildCrashingWhileAnotherThreadLoads()
{
    velmo::installFatalSignalTrace(kStalledReportLimit);
    int loading[2];
    if (::pipe(loading) != 0)
        return 2;
    qputenv("VELMO_STALLED_LOAD_FD", QByteArray::number(loading[1]));
    std::thread([] { ::dlopen(VELMO_STALLED_LOAD_MODULE, RTLD_NOW); }).detach();
    char loaded = 0;
    if (::read(loading[0], &loaded, 1) != 1)
        return 2;
    crashInsideNamedFunction("--segv");
    return 0;
}

// Standard error is a pipe nobody reads, already full: the report's first
// write blocks, and only the bound on the whole handler ends the process.
int runChildWhoseReportCannotBeWritten()
{
    velmo::installFatalSignalTrace(kBlockedReportLimit);
    int full[2];
    if (::pipe2(full, O_NONBLOCK) != 0)
        return 2;
    const QByteArray filler(4096, 'x');
    while (::write(full[1], filler.constData(), filler.size()) > 0) {
    }
    ::fcntl(full[1], F_SETFL, 0);
    ::dup2(full[1], STDERR_FILENO);
    crashInsideNamedFunction("--segv");
    return 0;
}

// Every descriptor is taken as well: the handler can make no pipe for a
// supervisor, and its own bound alone ends the process.
int runChildWithNoDescriptorLeftAndReportBlocked()
{
    velmo::installFatalSignalTrace(kBlockedReportLimit);
    int full[2];
    if (::pipe2(full, O_NONBLOCK) != 0)
        return 2;
    const QByteArray filler(4096, 'x');
    while (::write(full[1], filler.constData(), filler.size()) > 0) {
    }
    ::fcntl(full[1], F_SETFL, 0);
    ::dup2(full[1], STDERR_FILENO);
    const rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
        return 2;
    while (::dup(STDIN_FILENO) >= 0) {
    }
    if (errno != EMFILE)
        return 2;
    crashInsideNamedFunction("--segv");
    return 0;
}

const QByteArrayList kChildModes = {"--segv", "--abort", "--killed-while-allocating", "--stuck-debugger",
    "--overflow-on-std-thread", "--overflow-on-qthread", "--overflow-on-pool-thread", "--crash-while-loading",
    "--report-cannot-be-written", "--no-descriptor-left"};

int runChild(const QByteArray& how)
{
    if (how == "--killed-while-allocating")
        return runChildKilledWhileAllocating();
    if (how == "--stuck-debugger")
        return runChildWithStuckDebugger();
    if (how.startsWith("--overflow-on-"))
        return runChildOverflowingOnAThread(how);
    if (how == "--crash-while-loading")
        return runChildCrashingWhileAnotherThreadLoads();
    if (how == "--report-cannot-be-written")
        return runChildWhoseReportCannotBeWritten();
    if (how == "--no-descriptor-left")
        return runChildWithNoDescriptorLeftAndReportBlocked();
    return runCrashingChild(how);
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
        // What the sanitizer prints instead; empty where it leaves the signal alone.
        QTest::addColumn<QByteArray>("sanitizerReport");
        // A frame the gdb stack must show the signal landed in (the allocator's, with its lock held).
        QTest::addColumn<QByteArray>("landedIn");
        QTest::newRow("a write to an unmapped address")
            << "--segv" << int(SIGSEGV) << QByteArray("crashInsideNamedFunction") << QByteArray("AddressSanitizer: SEGV") << QByteArray();
        QTest::newRow("an abort") << "--abort" << int(SIGABRT) << QByteArray("crashInsideNamedFunction") << QByteArray() << QByteArray();
        QTest::newRow("a kill while the allocator is locked") << "--killed-while-allocating" << int(SIGSEGV)
            << QByteArray("runChildKilledWhileAllocating") << QByteArray("AddressSanitizer: SEGV") << QByteArray("malloc_stats");
        QTest::newRow("a stack overflow on a std::thread") << "--overflow-on-std-thread" << int(SIGSEGV)
            << QByteArray("recurseWithoutEnd") << QByteArray("AddressSanitizer: stack-overflow") << QByteArray();
        QTest::newRow("a stack overflow on a QThread") << "--overflow-on-qthread" << int(SIGSEGV)
            << QByteArray("recurseWithoutEnd") << QByteArray("AddressSanitizer: stack-overflow") << QByteArray();
        QTest::newRow("a stack overflow on a thread of the pool") << "--overflow-on-pool-thread" << int(SIGSEGV)
            << QByteArray("recurseWithoutEnd") << QByteArray("AddressSanitizer: stack-overflow") << QByteArray();
    }
    void aCrashPrintsItsStackAndEndsByItsSignal()
    {
        QFETCH(QString, how);
        QFETCH(int, signalNumber);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, sanitizerReport);
        QFETCH(QByteArray, landedIn);
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {how});
        // Beyond the wait for gdb: a report that froze the process fails here.
        QVERIFY(child.waitForFinished(int(std::chrono::milliseconds(velmo::kCrashDebuggerLimit).count()) + 60000));
        const QByteArray output = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, output.constData());
        if (velmo::kSanitizerReportsCrashes) {
            // The sanitizer ends a crash it reports by abort (abort_on_error).
            QCOMPARE(child.exitCode(), sanitizerReport.isEmpty() ? signalNumber : int(SIGABRT));
            QVERIFY2(output.contains(sanitizerReport), output.constData());
            if (!sanitizerReport.isEmpty())
                QVERIFY2(output.contains(frame), output.constData());
            return;
        }
        QCOMPARE(child.exitCode(), signalNumber);
        QVERIFY2(output.contains(QByteArray("=== velmo: fatal signal ") + QByteArray::number(signalNumber)), output.constData());
        QVERIFY2(velmo::test::printedFrames(output) >= 3, output.constData());
        QVERIFY2(output.contains("=== velmo: end of stack ==="), output.constData());
        QVERIFY2(!output.contains("gdb did not finish"), output.constData());
        if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
            QSKIP("gdb is needed to name the frames (scripts/setup installs it)");
        QVERIFY2(output.contains(frame), output.constData());
        QVERIFY2(output.contains(" main ("), output.constData());
        QVERIFY2(output.contains(landedIn), ("the signal did not land in " + landedIn + ":\n" + output).constData());
    }

    // gdb that never finishes cannot keep a crashed process from ending.
    void aStuckDebuggerIsStoppedAndTheProcessEndsByItsSignal()
    {
        if (velmo::kSanitizerReportsCrashes)
            QSKIP("the sanitizer's report asks no debugger");
        QTemporaryDir bin;
        QFile gdb(bin.filePath(QStringLiteral("gdb")));
        QVERIFY(gdb.open(QIODevice::WriteOnly));
        gdb.write("#!/bin/sh\nexec sleep 600\n");
        gdb.close();
        QVERIFY(gdb.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env = childEnvironment();
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stuck-debugger")});
        // The child waits two seconds for gdb; a wait without end fails here.
        QVERIFY2(child.waitForFinished(60000), "the crashed process waited for gdb without end");
        const QByteArray output = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGSEGV));
        QVERIFY2(velmo::test::printedFrames(output) >= 3, output.constData());
        QVERIFY2(output.contains("=== velmo: gdb did not finish within 2 s; it was stopped ==="), output.constData());
        QVERIFY2(output.contains("=== velmo: end of stack ==="), output.constData());
    }

    // What the crashed process holds or waits on cannot keep its report from
    // ending: the frames are found without the loader, and one bound holds
    // for the whole report, not only for gdb.
    void aReportEndsWhateverTheProcessHolds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("reportReadable");
        QTest::addColumn<int>("limitSeconds"); // the bound the child gave its report
        QTest::newRow("another thread inside dlopen") << "--crash-while-loading" << true << int(kStalledReportLimit.count());
        QTest::newRow("standard error full") << "--report-cannot-be-written" << false << int(kBlockedReportLimit.count());
        QTest::newRow("every descriptor taken, standard error full")
            << "--no-descriptor-left" << false << int(kBlockedReportLimit.count());
    }
    void aReportEndsWhateverTheProcessHolds()
    {
        QFETCH(QString, how);
        QFETCH(bool, reportReadable);
        QFETCH(int, limitSeconds);
        if (velmo::kSanitizerReportsCrashes)
            QSKIP("the sanitizer's own report runs instead");
        QProcess child;
        child.setProcessEnvironment(childEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {how});
        // Its bound, the alarm's few seconds past it, and the start of the child on a loaded
        // machine: a bound grown tenfold ends the report too late.
        const auto bound = std::chrono::seconds(limitSeconds) + std::chrono::seconds(15);
        const bool ended = child.waitForFinished(int(std::chrono::milliseconds(bound).count()));
        const QByteArray output = child.readAllStandardError();
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, (QStringLiteral("the crashed process was still in its report %1 s after its start, its bound %2 s:\n")
                             .arg(bound.count()).arg(limitSeconds).toUtf8() + output).constData());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, output.constData());
        QCOMPARE(child.exitCode(), int(SIGSEGV));
        if (!reportReadable)
            return;
        QVERIFY2(velmo::test::printedFrames(output) >= 3, output.constData());
        // The frames name their objects, found without the loader.
        QVERIFY2(output.contains(QCoreApplication::applicationFilePath().toUtf8() + "(+0x"), output.constData());
        QVERIFY2(output.contains("=== velmo: end of stack ==="), output.constData());
    }

private:
    static QProcessEnvironment childEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The sanitizer's options as the sanitized suite sets them: a report ends by abort.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("abort_on_error=1"));
        return env;
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && kChildModes.contains(QByteArray(argv[1])))
        return runChild(argv[1]);
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestFatalSignalTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fatal_signal_trace.moc"
