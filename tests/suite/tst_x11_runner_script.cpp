// tests/support/run-x11 gives a command a private display with a window
// manager, or says why not; it never waits without end for either. The
// display server, the window manager and its probe are stood in for on PATH:
// the probe answers, hangs while the first window manager holds the display,
// or never answers.
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using velmo::test::linkTool;
using velmo::test::readFile;
using velmo::test::writeTool;

class TestX11RunnerScript : public QObject {
    Q_OBJECT
private slots:
    void startsAWindowManagerThatAnswersOrSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("windowManagers");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("answering") << QByteArray("exit 0\n") << true << 1 << QByteArray();
        // The first window manager holds the display: the probe's connection waits.
        QTest::newRow("held at the first start")
            << QByteArray("[ \"$(wc -l < \"$STARTS\")\" -ge 2 ] && exit 0\nexec sleep 600\n") << true << 2
            << QByteArray("openbox held the display at its start; starting it again");
        QTest::newRow("never answering") << QByteArray("exec sleep 600\n") << false << 5
            << QByteArray("run-x11: no window manager on :99");
    }
    void startsAWindowManagerThatAnswersOrSaysWhy()
    {
        QFETCH(QByteArray, probe);
        QFETCH(bool, runs);
        QFETCH(int, windowManagers);
        QFETCH(QByteArray, said);
        QTemporaryDir bin;
        for (const char* tool : {"bash", "date", "mktemp", "seq", "sleep", "cat", "head", "rm", "timeout", "touch", "wc"})
            linkTool(bin.path(), QString::fromLatin1(tool));
        const QString starts = bin.filePath(QStringLiteral("starts"));
        // The display server announces display 99 on the descriptor it is given.
        writeTool(bin.path(), QStringLiteral("Xvfb"), "echo 99 >&3\nexec 3>&-\nexec sleep 600\n");
        writeTool(bin.path(), QStringLiteral("openbox"), "echo started >> \"$STARTS\"\nexec sleep 600\n");
        writeTool(bin.path(), QStringLiteral("wmctrl"), probe);

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin.path());
        env.insert(QStringLiteral("STARTS"), starts);
        const QString ran = bin.filePath(QStringLiteral("ran"));
        QProcess runner;
        runner.setProcessEnvironment(env);
        QElapsedTimer took;
        took.start();
        runner.start(velmo::test::sourceDir() + QStringLiteral("/tests/support/run-x11"), {QStringLiteral("touch"), ran});
        const bool ended = runner.waitForFinished(90000);
        const QByteArray output = runner.readAllStandardError();
        if (!ended) {
            runner.kill();
            runner.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("still waiting after %1 s: %2").arg(took.elapsed() / 1000).arg(QString::fromUtf8(output))));
        QVERIFY2(runner.exitStatus() == QProcess::NormalExit, output.constData());
        QCOMPARE(runner.exitCode(), runs ? 0 : 1);
        QCOMPARE(QFile::exists(ran), runs);
        QCOMPARE(readFile(starts).count("started"), windowManagers);
        if (said.isEmpty())
            QVERIFY2(output.isEmpty(), output.constData());
        else
            QVERIFY2(output.contains(said), output.constData());
    }
};

VELMO_TEST_MAIN(TestX11RunnerScript)
#include "tst_x11_runner_script.moc"
