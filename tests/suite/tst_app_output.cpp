// What a process the tests start (the app) writes reaches the test whole and
// at once, while the test reads late: it is busy in a blocking helper (xdotool,
// gdb) or the machine is loaded. The writer here stands in for the app's
// writers on its standard error: one that waits while it cannot write (the
// log writer, Chromium's threads), one that gives a line up (a non-blocking
// descriptor, as a node child makes a shared one).
#include "support/AppOutput.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Twice what a pipe holds.
constexpr int kLines = 2048;

QByteArray numberedLine(int n)
{
    return QByteArray("line ") + QByteArray::number(n).rightJustified(6, '0') + ' ' + QByteArray(50, 'x') + '\n';
}

// Another run of this program: writes the lines to its standard error as
// `how` says, then leaves a mark that it is through.
int runWriter(const QByteArray& how)
{
    const bool givesUp = how == "--gives-up";
    if (givesUp)
        ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
    for (int n = 0; n < kLines; ++n) {
        const QByteArray line = numberedLine(n);
        ssize_t written = -1;
        do
            written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
        while (written < 0 && errno == EINTR);
        if (written < 0 && !givesUp)
            return 1;
    }
    QFile mark(qEnvironmentVariable("WRITER_MARK"));
    return mark.open(QIODevice::WriteOnly) ? 0 : 1;
}

// Another run of this program: a line written in two parts, a while apart
// (as a writer that logs a line piece by piece), then a last one without its
// end of line, as a process that ends in the middle of one leaves it.
int runSplitWriter()
{
    const auto say = [](const char* text) { return ::write(STDERR_FILENO, text, qstrlen(text)) >= 0; };
    if (!say("GL Type:"))
        return 1;
    QThread::msleep(1500);
    return say(" desktop\n") && say("the last words") ? 0 : 1;
}

} // namespace

class TestAppOutput : public QObject {
    Q_OBJECT
private slots:
    void everyLineArrivesWhileTheTestReadsLate_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("a writer that waits while it cannot write") << QByteArray("--waits");
        QTest::newRow("a writer that gives up a line it cannot write") << QByteArray("--gives-up");
    }
    void everyLineArrivesWhileTheTestReadsLate()
    {
        QFETCH(QByteArray, how);
        QTemporaryDir folder;
        const QString mark = folder.filePath(QStringLiteral("through"));
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WRITER_MARK"), mark);
        writer.setProcessEnvironment(env);
        const velmo::test::AppOutput output(writer);
        writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(how)});
        QVERIFY(writer.waitForStarted());
        // The test's thread is held (no events, nothing read), as in a blocking helper.
        QThread::sleep(3);
        QVERIFY2(QFile::exists(mark), "the writer was still held when the test looked again");
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
        QByteArray expected;
        for (int n = 0; n < kLines; ++n)
            expected += numberedLine(n);
        const QByteArray written = output.text();
        QVERIFY2(written == expected, qPrintable(QStringLiteral("%1 of %2 bytes arrived").arg(written.size()).arg(expected.size())));
    }

    // A test that saw the start of a line reads all of it: a line counts once
    // it is whole, a last line without its end once the process has ended.
    void aLineCountsOnceItIsWhole()
    {
        QProcess writer;
        const velmo::test::AppOutput output(writer);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--splits")});
        QVERIFY(writer.waitForStarted());
        QVERIFY2(output.waitFor(QStringLiteral("the renderer's line"), "GL Type:", 20000), velmo::test::stepFailure().constData());
        QVERIFY2(output.contains("GL Type: desktop\n"), output.text().constData());
        VELMO_VERIFY_STEP(QStringLiteral("the writer ends"), writer.state() == QProcess::NotRunning, 20000);
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY2(output.contains("the last words"), output.text().constData());
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--waits" || QByteArray(argv[1]) == "--gives-up"))
        return runWriter(argv[1]);
    if (argc == 2 && QByteArray(argv[1]) == "--splits")
        return runSplitWriter();
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestAppOutput test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_output.moc"
