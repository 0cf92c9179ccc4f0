// scripts/offline runs the suite without a network where the machine allows
// it; where it does not, it says why and goes on with the network, except
// under CI, where it fails. The machine's tools are stood in for on PATH:
// `id` says who runs it, `unshare` works, fails or is missing.
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using velmo::test::linkTool;
using velmo::test::writeTool;

class TestOfflineScript : public QObject {
    Q_OBJECT
private slots:
    void runsOfflineOrSaysWhyAndFailsUnderCI_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("unshare");
        QTest::addColumn<bool>("ci");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("root with a namespace") << "0" << "works" << false << true << QByteArray();
        QTest::newRow("root with a namespace, CI") << "0" << "works" << true << true << QByteArray();
        QTest::newRow("not root") << "1000" << "works" << false << true
            << QByteArray("(it needs root); the command keeps the machine's network");
        QTest::newRow("not root, CI") << "1000" << "works" << true << false
            << QByteArray("(it needs root); under CI the command does not run");
        QTest::newRow("unshare failing") << "0" << "fails" << false << true
            << QByteArray("(unshare -n failed); the command keeps the machine's network");
        QTest::newRow("unshare failing, CI") << "0" << "fails" << true << false
            << QByteArray("(unshare -n failed); under CI the command does not run");
        QTest::newRow("no unshare, CI") << "0" << "missing" << true << false
            << QByteArray("(it needs unshare and ip); under CI the command does not run");
    }
    void runsOfflineOrSaysWhyAndFailsUnderCI()
    {
        QFETCH(QString, uid);
        QFETCH(QString, unshare);
        QFETCH(bool, ci);
        QFETCH(bool, runs);
        QFETCH(QByteArray, said);
        QTemporaryDir bin;
        linkTool(bin.path(), QStringLiteral("bash"));
        linkTool(bin.path(), QStringLiteral("touch"));
        linkTool(bin.path(), QStringLiteral("true"));
        writeTool(bin.path(), QStringLiteral("id"), "echo " + uid.toUtf8() + "\n");
        writeTool(bin.path(), QStringLiteral("ip"), "exit 0\n");
        // The stand-in leaves the namespace out and runs what it was given.
        if (unshare == QLatin1String("works"))
            writeTool(bin.path(), QStringLiteral("unshare"), "shift\nexec \"$@\"\n");
        else if (unshare == QLatin1String("fails"))
            writeTool(bin.path(), QStringLiteral("unshare"), "echo 'unshare: Operation not permitted' >&2\nexit 1\n");

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin.path());
        if (ci)
            env.insert(QStringLiteral("CI"), QStringLiteral("true"));
        const QString ran = bin.filePath(QStringLiteral("ran"));
        QProcess offline;
        offline.setProcessEnvironment(env);
        offline.start(velmo::test::sourceDir() + QStringLiteral("/scripts/offline"), {QStringLiteral("touch"), ran});
        QVERIFY(offline.waitForFinished(30000));
        const QByteArray output = offline.readAllStandardError();
        QVERIFY2(offline.exitStatus() == QProcess::NormalExit, output.constData());
        QCOMPARE(offline.exitCode(), runs ? 0 : 1);
        QCOMPARE(QFile::exists(ran), runs);
        if (said.isEmpty())
            QVERIFY2(output.isEmpty(), output.constData());
        else
            QVERIFY2(output.contains(said), output.constData());
    }
};

VELMO_TEST_MAIN(TestOfflineScript)
#include "tst_offline_script.moc"
