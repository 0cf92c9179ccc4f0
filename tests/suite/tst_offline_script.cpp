// scripts/offline runs the suite without a network where the machine allows
// it; where it does not, it says why and goes on with the network, except
// under CI, where it fails. The machine's tools are stood in for on PATH:
// `id` says who runs it, `unshare` fails or is missing; where it works, the
// machine's own namespace runs (as root only). There every name the command's
// processes ask is recorded, and a public one fails the run, naming its test.
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using velmo::test::linkTool;
using velmo::test::writeTool;

namespace {

// Whether this machine gives scripts/offline its private namespace.
bool machineHasNamespaces()
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return false;
    return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("true")}) == 0;
}

} // namespace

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
        QString path = bin.path();
        if (unshare == QLatin1String("works")) {
            if (!machineHasNamespaces())
                QSKIP("the machine gives no private network namespace here (root and unshare)");
            path += QLatin1Char(':') + qEnvironmentVariable("PATH");
        } else if (unshare == QLatin1String("fails")) {
            writeTool(bin.path(), QStringLiteral("unshare"), "echo 'unshare: Operation not permitted' >&2\nexit 1\n");
        }

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), path);
        if (ci)
            env.insert(QStringLiteral("CI"), QStringLiteral("true"));
        const QString ran = bin.filePath(QStringLiteral("ran"));
        QProcess offline;
        offline.setProcessEnvironment(env);
        offline.setWorkingDirectory(bin.path());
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

    // A stand-in `ctest` runs two tests (each a process with a child, as a test
    // starts a tool); whatever name their children ask is recorded with the
    // test, and a public one fails the run, however the tests themselves end.
    void aPublicNameAskedFailsTheRunNamingItsTest_data()
    {
        QTest::addColumn<QByteArray>("firstAsks");
        QTest::addColumn<int>("testsEndWith");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArrayList>("said");
        QTest::addColumn<QByteArrayList>("recorded");
        const QByteArray loopback = "loopback\tA\tvelmo.localhost\ttst_second\t";
        QTest::newRow("a public name")
            << QByteArray("velmo-offline-probe.example.com") << 0 << 1
            << QByteArrayList{"offline: a public name was asked: velmo-offline-probe.example.com (by tst_first; getent hosts "
                              "velmo-offline-probe.example.com)",
                   "every name asked is in "}
            << QByteArrayList{"public\tA\tvelmo-offline-probe.example.com\ttst_first\t", loopback};
        QTest::newRow("a public name, the tests failing")
            << QByteArray("velmo-offline-probe.example.com") << 3 << 3
            << QByteArrayList{"offline: a public name was asked: velmo-offline-probe.example.com (by tst_first"}
            << QByteArrayList{"public\tA\tvelmo-offline-probe.example.com\ttst_first\t"};
        QTest::newRow("names that are no public host") << QByteArray("probe.invalid") << 0 << 0 << QByteArrayList{}
            << QByteArrayList{"reserved\tA\tprobe.invalid\ttst_first\t", loopback};
        QTest::newRow("the tests failing, no public name") << QByteArray("probe.invalid") << 3 << 3 << QByteArrayList{}
            << QByteArrayList{"reserved\tA\tprobe.invalid\ttst_first\t"};
    }
    void aPublicNameAskedFailsTheRunNamingItsTest()
    {
        QFETCH(QByteArray, firstAsks);
        QFETCH(int, testsEndWith);
        QFETCH(int, status);
        QFETCH(QByteArrayList, said);
        QFETCH(QByteArrayList, recorded);
        if (!machineHasNamespaces())
            QSKIP("the machine gives no private network namespace here (root and unshare)");
        QTemporaryDir bin;
        // The second test's child clears its environment, as a test may give
        // a tool its own: its test is still found, by the process tree.
        writeTool(bin.path(), QStringLiteral("ctest"),
            "VELMO_TEST_NAME=tst_first sh -c 'getent hosts " + firstAsks + " >/dev/null; true'\n"
            "VELMO_TEST_NAME=tst_second sh -c 'env -i /usr/bin/getent hosts velmo.localhost >/dev/null; true'\n"
            "exit " + QByteArray::number(testsEndWith) + "\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VELMO_TEST_NAME"));
        env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        const QString record = bin.filePath(QStringLiteral("names.txt"));
        env.insert(QStringLiteral("OFFLINE_NAMES"), record);
        QProcess offline;
        offline.setProcessEnvironment(env);
        offline.setWorkingDirectory(bin.path());
        offline.start(velmo::test::sourceDir() + QStringLiteral("/scripts/offline"), {QStringLiteral("ctest")});
        QVERIFY(offline.waitForFinished(60000));
        const QByteArray output = offline.readAllStandardError();
        QVERIFY2(offline.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(offline.exitCode() == status, output.constData());
        for (const QByteArray& words : said)
            QVERIFY2(output.contains(words), output.constData());
        if (said.isEmpty())
            QVERIFY2(!output.contains("offline:"), output.constData());
        const QByteArray names = velmo::test::readFile(record);
        for (const QByteArray& line : recorded)
            QVERIFY2(names.contains(line), names.constData());
    }
};

VELMO_TEST_MAIN(TestOfflineScript)
#include "tst_offline_script.moc"
