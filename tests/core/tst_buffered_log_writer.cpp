// Log lines written off the logging thread: same texts, same order, none lost
// at a normal exit or before a fatal message.
#include "core/AppLogging.h"
#include "core/BufferedLogWriter.h"
#include "core/Log.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

using namespace velmo;

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 3000;

QStringList g_earlierHandlerLines;

void earlierHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_earlierHandlerLines.append(message);
}

// Lines "<prefix> <n>" in the order given, from a log that interleaves others.
QList<int> numbersAfter(const QStringList& lines, const QString& prefix)
{
    QList<int> numbers;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            numbers.append(line.mid(prefix.size()).toInt());
    }
    return numbers;
}

QList<int> zeroTo(int count)
{
    QList<int> numbers;
    for (int n = 0; n < count; ++n)
        numbers.append(n);
    return numbers;
}

// Lines the child logs; where its reader lags, several pipes full.
int childLines(const QByteArray& how)
{
    return how == "--lagging-reader" ? kLinesPerThread * 10 : kLinesPerThread;
}

// Another run of this executable: it logs through the app's logging and ends
// as `how` says, without flushing on its own. Behind a lagging reader its
// standard error is non-blocking, as a node child that shares it makes it.
int runChild(const QByteArray& how)
{
    if (how == "--lagging-reader")
        ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
    configureAppLogging();
    for (int n = 0; n < childLines(how); ++n)
        logInfo(browser) << QStringLiteral("child %1").arg(n);
    if (how == "--fatal")
        qFatal("child: the end");
    return 0;
}

} // namespace

class TestBufferedLogWriter : public QObject {
    Q_OBJECT

private slots:
    void linesFromManyThreadsKeepTheirTextsAndOrder()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        qSetMessagePattern(QStringLiteral("%{message}"));
        const QtMessageHandler before = qInstallMessageHandler(earlierHandler);
        installBufferedLogWriter(file.handle());
        QList<QThread*> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.append(QThread::create([t] {
                for (int n = 0; n < kLinesPerThread; ++n)
                    logInfo(memory) << QStringLiteral("thread %1: %2").arg(t).arg(n);
            }));
            threads.last()->start();
        }
        logWarning(mcp) << QStringLiteral("config: something odd");
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        flushLogLines();
        QFile written(file.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kThreads * kLinesPerThread + 1);
        QVERIFY(lines.contains(QStringLiteral("[Mcp] config: something odd")));
        for (int t = 0; t < kThreads; ++t)
            QCOMPARE(numbersAfter(lines, QStringLiteral("[Memory] thread %1: ").arg(t)), zeroTo(kLinesPerThread));

        // Uninstalled, the handler from before writes the lines again.
        uninstallBufferedLogWriter();
        logInfo(chat) << QStringLiteral("after");
        qInstallMessageHandler(before);
        QCOMPARE(g_earlierHandlerLines, QStringList{QStringLiteral("[Chat] after")});
        QCOMPARE(written.readAll(), QByteArray());
    }

    void nothingIsLostWhenTheProcessEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<bool>("crashes");
        QTest::newRow("returning from main") << "--exit" << QString() << false;
        QTest::newRow("a fatal message") << "--fatal" << "child: the end" << true;
        QTest::newRow("a reader that lags behind a non-blocking pipe") << "--lagging-reader" << QString() << false;
    }

    void nothingIsLostWhenTheProcessEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, lastLine);
        QFETCH(bool, crashes);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {how});
        QVERIFY(child.waitForStarted());
        // Nothing is read for a while: the pipe fills.
        QThread::msleep(1500);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);
        QStringList lines = QString::fromUtf8(child.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lastLine.isEmpty())
            QCOMPARE(lines.takeLast(), lastLine);
        QCOMPARE(numbersAfter(lines, QStringLiteral("[Browser] child ")), zeroTo(childLines(how.toUtf8())));
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--exit" || QByteArray(argv[1]) == "--fatal" || QByteArray(argv[1]) == "--lagging-reader"))
        return runChild(argv[1]);
    velmo::test::isolateHome();
    QCoreApplication app(argc, argv);
    TestBufferedLogWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_buffered_log_writer.moc"
