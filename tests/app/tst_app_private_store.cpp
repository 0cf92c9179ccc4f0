// The real executable keeps what it stores its user's alone, whatever the
// umask, and one app holds the store however close together two start.
#include "support/TestEnvironment.h"

#include "AppHome.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

// Started under the umask most users have, which leaves new files readable by all.
void startApp(QProcess& app, const QProcessEnvironment& env)
{
    app.setProcessEnvironment(env);
    app.setChildProcessModifier([] { ::umask(022); });
    app.start(QStringLiteral(VELMO_APP_BINARY), {});
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The app's own places in the throwaway home and every entry directly inside them.
QStringList wideEntries(const QTemporaryDir& home, const QStringList& required)
{
    QStringList wide;
    for (const QString& relative : required) {
        const QString path = home.filePath(relative);
        const QFileInfo info(path);
        const mode_t wanted = info.isDir() ? kPrivateFolder : kPrivateFile;
        if (!info.exists())
            wide << relative + QStringLiteral(" is missing");
        else if (modeOf(path) != wanted)
            wide << QStringLiteral("%1 is %2").arg(relative).arg(modeOf(path), 4, 8, QLatin1Char('0'));
    }
    for (const QString& folder : {QStringLiteral("config/Velmo/Velmo"), QStringLiteral("data/Velmo/Velmo"), QStringLiteral(".velmo")}) {
        const QDir dir(home.filePath(folder));
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if ((modeOf(entry.filePath()) & 077) != 0 && !entry.isSymLink())
                wide << QStringLiteral("%1/%2 is %3").arg(folder, entry.fileName()).arg(modeOf(entry.filePath()), 4, 8, QLatin1Char('0'));
        }
    }
    wide.removeDuplicates();
    return wide;
}

const QStringList kPrivatePlaces{QStringLiteral("config/Velmo/Velmo"), QStringLiteral("config/Velmo/Velmo/settings.json"),
    QStringLiteral("data/Velmo/Velmo"), QStringLiteral("data/Velmo/Velmo/default.store"),
    QStringLiteral("data/Velmo/Velmo/default.store-wal"), QStringLiteral("data/Velmo/Velmo/default.store-shm"),
    QStringLiteral("data/Velmo/Velmo/default.store.lock"), QStringLiteral(".velmo")};

// What an older build left: folders and files as the umask made them.
void leaveOpenFiles(const QTemporaryDir& home)
{
    for (const QString& folder : {QStringLiteral("config/Velmo/Velmo"), QStringLiteral("data/Velmo/Velmo"), QStringLiteral(".velmo")}) {
        QDir().mkpath(home.filePath(folder));
        ::chmod(QFile::encodeName(home.filePath(folder)).constData(), 0755);
    }
    for (const QString& file : {QStringLiteral("config/Velmo/Velmo/settings.json"), QStringLiteral("data/Velmo/Velmo/default.store"),
             QStringLiteral("data/Velmo/Velmo/default.store-wal"), QStringLiteral("data/Velmo/Velmo/default.store-shm")}) {
        QFile made(home.filePath(file));
        made.open(QIODevice::WriteOnly);
        made.close();
        ::chmod(QFile::encodeName(made.fileName()).constData(), 0644);
    }
}

bool stopApp(QProcess& app)
{
    ::kill(pid_t(app.processId()), SIGTERM);
    return velmo::test::waitForStep(QStringLiteral("the app ends at SIGTERM"), [&] { return app.state() == QProcess::NotRunning; }, 30000);
}

} // namespace

class TestAppPrivateStore : public QObject {
    Q_OBJECT
private slots:
    void keepsItsFilesPrivate_data()
    {
        QTest::addColumn<bool>("olderBuildLeftThemOpen");
        QTest::newRow("a fresh home") << false;
        QTest::newRow("an older build's 0644 store and 0755 folders") << true;
    }
    void keepsItsFilesPrivate()
    {
        QFETCH(bool, olderBuildLeftThemOpen);
        QTemporaryDir home;
        if (olderBuildLeftThemOpen)
            leaveOpenFiles(home);
        QProcess app;
        const velmo::test::AppOutput output(app);
        const velmo::test::AppCrashReport report(app, output);
        startApp(app, velmo::test::isolatedAppEnvironment(home));
        QVERIFY2(output.waitFor(QStringLiteral("the store opens"), "persistence: store opened", 60000), velmo::test::stepFailure().constData());
        QVERIFY2(output.waitFor(QStringLiteral("the app starts its panels"), "[App] app: starting", 60000), velmo::test::stepFailure().constData());
        // The -wal and -shm come with the store's first write.
        QVERIFY2(velmo::test::waitForStep(QStringLiteral("the store's -wal and -shm exist"), [&] {
            return QFile::exists(home.filePath(QStringLiteral("data/Velmo/Velmo/default.store-shm")))
                && QFile::exists(home.filePath(QStringLiteral("data/Velmo/Velmo/default.store-wal")));
        }, 60000), velmo::test::stepFailure().constData());
        const QStringList wide = wideEntries(home, kPrivatePlaces);
        QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral("; "))));
        QVERIFY(stopApp(app));
        // What the quit wrote is private too.
        const QStringList wideAfterQuit = wideEntries(home, {});
        QVERIFY2(wideAfterQuit.isEmpty(), qPrintable(wideAfterQuit.join(QStringLiteral("; "))));
    }

    // Two launches at the same moment, as a double click or an autostart
    // and a click make them: one opens the store, the other hands its
    // request to it and ends.
    void oneOfTwoSimultaneousLaunchesHoldsTheStore()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        for (int round = 0; round < 20; ++round) {
            QProcess first;
            QProcess second;
            const velmo::test::AppOutput firstOutput(first);
            const velmo::test::AppOutput secondOutput(second);
            const velmo::test::AppCrashReport firstReport(first, firstOutput);
            const velmo::test::AppCrashReport secondReport(second, secondOutput);
            startApp(first, env);
            startApp(second, env);
            const auto opened = [](const velmo::test::AppOutput& output) { return output.contains("persistence: store opened"); };
            const auto handedOver = [](const QProcess& app, const velmo::test::AppOutput& output) {
                return app.state() == QProcess::NotRunning && app.exitCode() == 0
                    && output.contains("[App] app: Velmo is already running; asked it to show itself");
            };
            const auto settled = [&] {
                return (opened(firstOutput) && opened(secondOutput)) || (opened(firstOutput) && handedOver(second, secondOutput))
                    || (opened(secondOutput) && handedOver(first, firstOutput));
            };
            QVERIFY2(velmo::test::waitForStep(QStringLiteral("round %1: one app holds the store, the other hands over").arg(round),
                settled, 60000), qPrintable(velmo::test::stepFailure() + "\nfirst:\n" + firstOutput.text() + "\nsecond:\n" + secondOutput.text()));
            QVERIFY2(!(opened(firstOutput) && opened(secondOutput)), qPrintable(QStringLiteral("round %1: both apps opened the store").arg(round)));
            const bool firstHolds = opened(firstOutput);
            QProcess& holder = firstHolds ? first : second;
            const velmo::test::AppOutput& holderOutput = firstHolds ? firstOutput : secondOutput;
            QVERIFY2(holderOutput.waitFor(QStringLiteral("the holder starts"), "[App] app: starting", 60000),
                velmo::test::stepFailure().constData());
            QVERIFY2(stopApp(holder), velmo::test::stepFailure().constData());
            QCOMPARE(holder.exitCode(), 0);
        }
    }
};

VELMO_TEST_MAIN(TestAppPrivateStore)
#include "tst_app_private_store.moc"
