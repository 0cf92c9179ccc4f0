// A crashed process leaves its stack on standard error and still ends by the
// signal that crashed it: the test runs itself as the crashing child.
#include "core/FatalSignalTrace.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <cstdlib>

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

} // namespace

class TestFatalSignalTrace : public QObject {
    Q_OBJECT
private slots:
    void aCrashPrintsItsStackAndEndsByItsSignal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("a write through a null pointer") << "--segv" << int(SIGSEGV);
        QTest::newRow("an abort") << "--abort" << int(SIGABRT);
    }
    void aCrashPrintsItsStackAndEndsByItsSignal()
    {
        QFETCH(QString, how);
        QFETCH(int, signalNumber);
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
        QVERIFY2(output.contains("crashInsideNamedFunction"), output.constData());
        QVERIFY2(output.contains(" main ("), output.constData());
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--segv" || QByteArray(argv[1]) == "--abort"))
        return runCrashingChild(argv[1]);
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestFatalSignalTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fatal_signal_trace.moc"
