// The real executable: start-up, shutdown order on SIGTERM, a second launch,
// a factory reset and a store that cannot be opened.
#include "support/TestEnvironment.h"

#include "../AppHome.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>

namespace {

// One isolated home per run: settings, store and the single-instance socket.
struct AppHome {
    QTemporaryDir dir;
    QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString settingsFile() const { return dir.filePath(QStringLiteral("config/Velmo/Velmo/settings.json")); }
    QString storeFile() const { return dir.filePath(QStringLiteral("data/Velmo/Velmo/default.store")); }

    void writeSettings(const QByteArray& json) const
    {
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    void start(QProcess& app, const QStringList& arguments = {}) const
    {
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(dir);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("org.velmo.Velmo.*=true"));
        env.insert(QStringLiteral("VELMO_TEST_MARKER"), marker);
        env.remove(QStringLiteral("DISPLAY"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VELMO_APP_BINARY), arguments);
        QVERIFY(app.waitForStarted());
    }

    // Processes still carrying this run's marker: children the app left behind.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString pidDir = it.next();
            QFile environ(pidDir + QStringLiteral("/environ"));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().contains(marker.toUtf8()))
                found << QFileInfo(pidDir).fileName();
        }
        return found;
    }
};

void terminate(QProcess& app)
{
    ::kill(pid_t(app.processId()), SIGTERM);
    QVERIFY(app.waitForFinished(15000));
}

} // namespace

class TestAppLifecycle : public QObject {
    Q_OBJECT
private slots:
    void startsTheEnvironmentAndStopsItInOrder()
    {
        AppHome home;
        home.writeSettings(R"({"isClaudeSetupComplete": true, "enableAnalytics": false, "autoReclaimPorts": false})");
        QProcess app;
        const velmo::test::AppOutput appOutput(app);
        const velmo::test::AppCrashReport report(app, appOutput);
        home.start(app);
        QVERIFY2(appOutput.waitFor(QStringLiteral("panels shown"), "delegate: app initialized and panels shown", 20000),
                 velmo::test::stepFailure().constData());
        QVERIFY(appOutput.contains("[App] Starting browser bridge server..."));
        QVERIFY(QFile::exists(home.storeFile()));
        terminate(app);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QByteArray output = appOutput.text();
        const QList<QByteArray> order{"app: received signal 15", "[Hotkey] stopped listening for hotkeys",
            "[App] Browser bridge server stopped", "workspaces torn down",
            "[App] app: terminated cleanly"};
        qsizetype previous = -1;
        for (const QByteArray& line : order) {
            const qsizetype at = output.indexOf(line, previous + 1);
            QVERIFY2(at > previous, (line + "\n" + output).constData());
            previous = at;
        }
        QTRY_VERIFY2(home.leftovers().isEmpty(), qPrintable(home.leftovers().join(u' ')));
    }

    void secondLaunchShowsTheRunningApp()
    {
        AppHome home;
        QProcess first;
        const velmo::test::AppOutput output(first);
        const velmo::test::AppCrashReport report(first, output);
        home.start(first);
        QVERIFY2(output.waitFor(QStringLiteral("hotkeys grabbed"), "delegate: hotkey manager started", 20000),
                 velmo::test::stepFailure().constData());
        QProcess second;
        const velmo::test::AppOutput secondOutput(second);
        const velmo::test::AppCrashReport secondReport(second, secondOutput);
        home.start(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(secondOutput.contains("app: Velmo is already running"));
        QVERIFY2(output.waitFor(QStringLiteral("the first app shown again"), "delegate: showApp called", 5000),
                 output.text().constData());
        terminate(first);
        QCOMPARE(first.exitCode(), 0);
    }

    void factoryResetStartsFresh()
    {
        AppHome home;
        home.writeSettings(R"({"developerMode": false, "selectedAIProvider": "codex"})");
        QDir().mkpath(QFileInfo(home.storeFile()).absolutePath());
        QFile store(home.storeFile());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("not a database");
        store.close();
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        home.start(app, {QStringLiteral("-factoryReset")});
        QVERIFY2(output.waitFor(QStringLiteral("hotkeys grabbed"), "delegate: hotkey manager started", 20000),
                 velmo::test::stepFailure().constData());
        QVERIFY2(output.contains("Factory reset complete — app will start fresh"), output.text().constData());
        terminate(app);
        QCOMPARE(app.exitCode(), 0);
        QFile settings(home.settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray json = settings.readAll();
        QVERIFY2(!json.contains("developerMode") && !json.contains("codex"), json.constData());
    }

    // A store the app cannot open, or cannot even lock, ends the start in a
    // window that names the file and the reason; what is there is left as it
    // is and Quit ends the app.
    void unreadableStoreIsShownInAWindow_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << false << QStringLiteral("file is not a database");
        QTest::newRow("its folder cannot be made") << true << QStringLiteral("cannot lock it: ");
    }
    void unreadableStoreIsShownInAWindow()
    {
        QFETCH(bool, folderIsAFile);
        QFETCH(QString, reason);
        const QByteArray contents(4096, 'x');
        AppHome home;
        const QString folderPath = QFileInfo(home.storeFile()).absolutePath();
        QDir().mkpath(folderIsAFile ? QFileInfo(folderPath).absolutePath() : folderPath);
        // Where the store would be, or a file where its folder would be.
        QFile store(folderIsAFile ? folderPath : home.storeFile());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(contents);
        store.close();
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        home.start(app);
        QVERIFY2(output.waitFor(QStringLiteral("the store's failure shown in a window"),
                     "app: showing \"Velmo cannot open its data\"", 30000),
            (velmo::test::stepFailure() + '\n' + output.text()).constData());
        const QByteArray shown = output.text().mid(output.text().indexOf("app: showing"));
        QVERIFY2(shown.contains(home.storeFile().toUtf8()) && shown.contains(reason.toUtf8()), output.text().constData());
        QCOMPARE(app.state(), QProcess::Running);
        terminate(app);
        QCOMPARE(app.exitCode(), 1);
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), contents);
        if (folderIsAFile)
            return;
        const QDir folder = QFileInfo(home.storeFile()).absoluteDir();
        // Nothing was made of the store (no journal, no -wal or -shm); the lock that
        // kept a second app off it stays beside it.
        QCOMPARE(folder.entryList(QDir::Files), (QStringList{QStringLiteral("default.store"), QStringLiteral("default.store.lock")}));
    }
};

VELMO_TEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
