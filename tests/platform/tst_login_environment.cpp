#include "platform/LoginEnvironment.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

using namespace velmo;

class TestLoginEnvironment : public QObject {
    Q_OBJECT
private slots:
    void parsesNulSeparatedRecords()
    {
        const QByteArray output("PATH=/usr/bin\0MULTI=line one\nline two\0EQ=a=b\0=bad\0", 51);
        const QProcessEnvironment env = LoginEnvironment::parseEnvZero(output);
        QCOMPARE(env.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
        QCOMPARE(env.value(QStringLiteral("MULTI")), QStringLiteral("line one\nline two"));
        QCOMPARE(env.value(QStringLiteral("EQ")), QStringLiteral("a=b"));
        QCOMPARE(env.keys().size(), 3);
    }

    void capturesTheLoginShellsVariables()
    {
        // A login shell reads ~/.profile: what it exports reaches the captured environment.
        QFile profile(QDir::homePath() + QStringLiteral("/.profile"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("export VELMO_PROFILE_MARK='from profile'\n");
        profile.close();
        const auto env = LoginEnvironment::capture(QStringLiteral("/bin/sh"), 5000);
        QVERIFY(env);
        QCOMPARE(env->value(QStringLiteral("VELMO_PROFILE_MARK")), QStringLiteral("from profile"));
    }

    // A profile that prints (a greeting, a fortune, a line without its end)
    // changes no variable: the capture is the one a silent profile gives.
    void whatTheProfilePrintsIsNoVariable_data()
    {
        QTest::addColumn<QByteArray>("printing");
        QTest::newRow("a greeting") << QByteArray("echo 'Welcome back'\n");
        QTest::newRow("a line with =") << QByteArray("echo 'mail: unread=3'\n");
        QTest::newRow("no line end") << QByteArray("printf 'Welcome'\n");
    }
    void whatTheProfilePrintsIsNoVariable()
    {
        QFETCH(QByteArray, printing);
        const auto captureWith = [](const QByteArray& profileText) {
            QFile profile(QDir::homePath() + QStringLiteral("/.profile"));
            if (!profile.open(QIODevice::WriteOnly) || profile.write(profileText) != profileText.size())
                return std::optional<QProcessEnvironment>();
            profile.close();
            return LoginEnvironment::capture(QStringLiteral("/bin/sh"), 5000);
        };
        const QByteArray exports("export VELMO_PROFILE_MARK='from profile'\n");
        const auto silent = captureWith(exports);
        QVERIFY(silent);
        const auto printed = captureWith(printing + exports);
        QVERIFY(printed);
        QCOMPARE(printed->keys(), silent->keys());
        QCOMPARE(printed->value(QStringLiteral("PATH")), silent->value(QStringLiteral("PATH")));
    }

    // A profile that hangs gives no capture, and what it started ends with the
    // shell: a set-up's wait captures again every few seconds.
    void aHangingProfileLeavesNothingRunning()
    {
        QFile profile(QDir::homePath() + QStringLiteral("/.profile"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("sleep 61.25\n");
        profile.close();
        const auto hung = LoginEnvironment::capture(QStringLiteral("/bin/sh"), 500);
        profile.remove();
        QVERIFY(!hung);
        const auto sleeping = [] {
            QProcess pgrep;
            pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-u"), QString::number(::getuid()),
                                                  QStringLiteral("-f"), QStringLiteral("^sleep 61.25$")});
            return pgrep.waitForFinished(5000) && pgrep.exitCode() == 0;
        };
        QVERIFY(QTest::qWaitFor([&] { return !sleeping(); }, 2000));
    }

    void failingShellGivesNothing()
    {
        QVERIFY(!LoginEnvironment::capture(QStringLiteral("/nonexistent/shell"), 2000));
        QVERIFY(!LoginEnvironment::capture(QStringLiteral("/bin/false"), 2000));
    }

    void sharedCaptureIsOneAwaitableResult()
    {
        LoginEnvironment::startCapture();
        QFuture<QProcessEnvironment> first = LoginEnvironment::shared();
        QFuture<QProcessEnvironment> second = LoginEnvironment::shared();
        // The capture runs on a worker thread; the caller's thread only observes it.
        QTRY_VERIFY_WITH_TIMEOUT(first.isFinished(), 15000);
        QVERIFY(second.isFinished());
        QVERIFY(first.result().contains(QStringLiteral("PATH")));
        QCOMPARE(second.result(), first.result());
    }

    // The set-up captures again while it waits for a tool; a capture that
    // fails then leaves the one that worked, not the app's own PATH.
    void aFailedRecaptureKeepsTheLastCapture()
    {
        const auto recaptureWith = [](const QByteArray& profileText) {
            QFile profile(QDir::homePath() + QStringLiteral("/.profile"));
            if (!profile.open(QIODevice::WriteOnly) || profile.write(profileText) != profileText.size())
                return QProcessEnvironment();
            profile.close();
            QFuture<QProcessEnvironment> captured = LoginEnvironment::recapture();
            QTest::qWaitFor([&] { return captured.isFinished(); }, 15000);
            return captured.isFinished() ? captured.result() : QProcessEnvironment();
        };
        const QString mark = QStringLiteral("VELMO_PROFILE_MARK");
        QCOMPARE(recaptureWith("export VELMO_PROFILE_MARK='first capture'\n").value(mark), QStringLiteral("first capture"));
        QCOMPARE(recaptureWith("exit 3\n").value(mark), QStringLiteral("first capture"));
        QVERIFY(LoginEnvironment::shared().isFinished());
        QCOMPARE(LoginEnvironment::shared().result().value(mark), QStringLiteral("first capture"));
    }

    void childrenNeverInheritTheAppsSecrets()
    {
        QProcessEnvironment base;
        base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
        base.insert(QStringLiteral("VELMO_API_TOKEN"), QStringLiteral("secret"));
        const QProcessEnvironment child = LoginEnvironment::forChild(base);
        QVERIFY(!child.contains(QStringLiteral("VELMO_API_TOKEN")));
        QCOMPARE(child.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
    }

    void programsAreLookedForOnTheLoginPathThenTheAppsOwn_data()
    {
        QTest::addColumn<QString>("loginPath");
        QTest::addColumn<QString>("ownPath");
        QTest::addColumn<QStringList>("searched");
        QTest::newRow("login first, own folders it lacks after") << "/a:/b" << "/b:/c" << QStringList{"/a", "/b", "/c"};
        QTest::newRow("the same folders") << "/a:/b" << "/b:/a" << QStringList{"/a", "/b"};
        QTest::newRow("no login PATH") << "" << "/c" << QStringList{"/c"};
        QTest::newRow("no own PATH") << "/a" << "" << QStringList{"/a"};
        QTest::newRow("empty entries skipped") << "/a::" << ":/c" << QStringList{"/a", "/c"};
    }

    void programsAreLookedForOnTheLoginPathThenTheAppsOwn()
    {
        QFETCH(QString, loginPath);
        QFETCH(QString, ownPath);
        QFETCH(QStringList, searched);
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", ownPath.toUtf8());
        QProcessEnvironment login;
        if (!loginPath.isEmpty())
            login.insert(QStringLiteral("PATH"), loginPath);
        const QStringList found = LoginEnvironment::programSearchPath(login);
        qputenv("PATH", saved);
        QCOMPARE(found, searched);
    }

    // Withheld at start-up, a secret stays readable by the app but is gone from
    // what any child inherits, even one started with the default environment.
    void withheldSecretsReachNoChild()
    {
        qputenv("VELMO_API_TOKEN", "secret-token-value");
        LoginEnvironment::withholdSecrets();
        QCOMPARE(LoginEnvironment::secret(QStringLiteral("VELMO_API_TOKEN")), QStringLiteral("secret-token-value"));
        QVERIFY(!qEnvironmentVariableIsSet("VELMO_API_TOKEN"));
        QProcess child;
        child.start(QStringLiteral("env"), {});
        QVERIFY(child.waitForFinished(5000));
        const QByteArray variables = child.readAllStandardOutput();
        QVERIFY(variables.contains("PATH="));
        QVERIFY(!variables.contains("secret-token-value"));
    }
};

VELMO_TEST_MAIN(TestLoginEnvironment)
#include "tst_login_environment.moc"
