// The real executable keeps what it stores its user's alone, whatever the
// umask, and one app holds the store however close together two start.
#include "support/TestEnvironment.h"

#include "AppHome.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QCryptographicHash>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

// Started under the umask most users have, which leaves new files readable by all;
// as `uid` when one is given (a test run as root plays an ordinary user).
void startApp(QProcess& app, const QProcessEnvironment& env, std::optional<uid_t> uid = std::nullopt)
{
    app.setProcessEnvironment(env);
    app.setChildProcessModifier([uid] {
        ::umask(022);
        if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0))
            ::_exit(3);
    });
    app.start(QStringLiteral(VELMO_APP_BINARY), {});
}

// The users a test run as root plays: the app's, and another one of the machine.
constexpr uid_t kAppUser = 65534;
constexpr uid_t kOtherUser = 65533;

// Whether `uid` may run the app where it was built: a checkout in a private
// folder (as `mktemp -d` makes) keeps every other user out.
bool appRunnableAs(uid_t uid)
{
    const pid_t child = ::fork();
    if (child == 0) // only system calls after the fork
        ::_exit(::setgid(uid) == 0 && ::setuid(uid) == 0 && ::access(VELMO_APP_BINARY, X_OK) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kAppOutOfReach = "the app's build folder is private to its owner, so a test run as root cannot "
                                       "play another user; build where other users may read to run this row";

// Hands the throwaway home to `uid`, as a home of that user is.
void giveHomeTo(const QTemporaryDir& home, uid_t uid)
{
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), home.path()});
}

// A listener on a local socket made by another user, keeping what it is sent.
class StrangersSocket {
public:
    // Made at `path` by this (root) process, then listening as `uid`: a
    // launch that connects finds `uid` as the listener's owner.
    StrangersSocket(const QString& path, uid_t uid)
    {
        m_path = QFile::encodeName(path);
        int seen[2];
        if (::pipe2(seen, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(seen[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            listenAs(uid, seen[1]);
        }
        ::close(seen[1]);
        m_seen = seen[0];
        ::fcntl(m_seen, F_SETFL, O_NONBLOCK);
    }
    ~StrangersSocket()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_seen);
    }
    StrangersSocket(const StrangersSocket&) = delete;
    StrangersSocket& operator=(const StrangersSocket&) = delete;

    bool listening() const { return QFileInfo::exists(QFile::decodeName(m_path)); }
    // What the socket was sent so far.
    QByteArray received()
    {
        char bytes[256];
        for (ssize_t n; (n = ::read(m_seen, bytes, sizeof(bytes))) > 0;)
            m_received.append(bytes, n);
        return m_received;
    }

private:
    // Only system calls after the fork.
    [[noreturn]] void listenAs(uid_t uid, int seen)
    {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.constData(), std::min<size_t>(size_t(m_path.size()), sizeof(address.sun_path) - 1));
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        ::chmod(m_path.constData(), 0777); // anyone may connect
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::listen(server, 8);
        char bytes[256];
        for (;;) {
            const int client = ::accept(server, nullptr, nullptr);
            for (ssize_t n; client >= 0 && (n = ::read(client, bytes, sizeof(bytes))) > 0;)
                (void)!::write(seen, bytes, size_t(n));
            ::close(client);
        }
    }

    QByteArray m_path;
    QByteArray m_received;
    pid_t m_pid = -1;
    int m_seen = -1;
};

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

    // A store the user made read-only, or the folder that holds it, stays
    // read-only, and the app says it cannot write it instead of opening it anyway.
    void aStoreMadeReadOnlyStaysSoAndTheAppSaysSo_data()
    {
        QTest::addColumn<bool>("theFolder");
        QTest::newRow("the store made 0444") << false;
        QTest::newRow("its folder made 0555") << true;
    }
    void aStoreMadeReadOnlyStaysSoAndTheAppSaysSo()
    {
        QFETCH(bool, theFolder);
        QTemporaryDir home;
        const std::optional<uid_t> user = ::getuid() == 0 ? std::optional<uid_t>(kAppUser) : std::nullopt;
        if (user && !appRunnableAs(*user))
            QSKIP(kAppOutOfReach);
        if (user)
            giveHomeTo(home, *user);
        const QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        {
            QProcess first;
            const velmo::test::AppOutput output(first);
            const velmo::test::AppCrashReport report(first, output);
            startApp(first, env, user);
            QVERIFY2(output.waitFor(QStringLiteral("the first start opens its store"), "[App] app: starting", 60000),
                velmo::test::stepFailure().constData());
            QVERIFY(output.waitFor(QStringLiteral("the store opens"), "persistence: store opened", 60000));
            QVERIFY(stopApp(first));
        }
        const QString store = home.filePath(theFolder ? QStringLiteral("data/Velmo/Velmo") : QStringLiteral("data/Velmo/Velmo/default.store"));
        const mode_t readOnly = theFolder ? 0555 : 0444;
        QVERIFY(::chmod(QFile::encodeName(store).constData(), readOnly) == 0);

        QProcess second;
        const velmo::test::AppOutput output(second);
        const velmo::test::AppCrashReport report(second, output);
        startApp(second, env, user);
        QVERIFY2(output.waitFor(QStringLiteral("the window that says the store cannot be opened"),
            "app: showing \"Velmo cannot open its data\"", 60000), qPrintable(velmo::test::stepFailure() + "\n" + output.text()));
        QVERIFY2(output.contains("readonly") || output.contains("read-only"), output.text().constData());
        // Tightened, it may lose what others could read, never gain a permission.
        QVERIFY2((modeOf(store) & ~readOnly) == 0, qPrintable(QStringLiteral("the read-only %1 was made %2")
            .arg(theFolder ? QStringLiteral("store's folder") : QStringLiteral("store")).arg(modeOf(store), 4, 8, QLatin1Char('0'))));
        QVERIFY(stopApp(second));
    }

    // Another user's socket where a later launch asks the running app to
    // show itself: made first in the shared /tmp under the name an older
    // build used, or put in place of the running app's own. The later launch
    // tells it nothing; the running app gets the request, or the launch says
    // the app did not answer.
    void aLaterLaunchTellsNothingToAnotherUsersSocket_data()
    {
        QTest::addColumn<bool>("inPlaceOfTheApps");
        QTest::newRow("made first in the shared /tmp") << false;
        QTest::newRow("put in place of the running app's") << true;
    }
    void aLaterLaunchTellsNothingToAnotherUsersSocket()
    {
        QFETCH(bool, inPlaceOfTheApps);
        if (::getuid() != 0)
            QSKIP("another user's socket needs a test run as root, which may take two other uids");
        if (!appRunnableAs(kAppUser))
            QSKIP(kAppOutOfReach);
        QTemporaryDir home;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        const QString runtime = home.filePath(QStringLiteral("run"));
        if (inPlaceOfTheApps) {
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        } else {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        giveHomeTo(home, kAppUser);
        std::unique_ptr<StrangersSocket> stranger;
        if (!inPlaceOfTheApps) {
            const QByteArray config = home.filePath(QStringLiteral("config/Velmo/Velmo")).toUtf8();
            const QString predictable = QStringLiteral("/tmp/org.velmo.Velmo-")
                + QString::fromLatin1(QCryptographicHash::hash(config, QCryptographicHash::Sha256).toHex().left(16));
            stranger = std::make_unique<StrangersSocket>(predictable, kOtherUser);
            QVERIFY(velmo::test::waitForStep(QStringLiteral("the stranger's socket is made"), [&] { return stranger->listening(); }, 10000));
        }
        QProcess running;
        const velmo::test::AppOutput runningOutput(running);
        const velmo::test::AppCrashReport runningReport(running, runningOutput);
        startApp(running, env, kAppUser);
        QVERIFY2(runningOutput.waitFor(QStringLiteral("the first launch starts"), "[App] app: starting", 60000),
            velmo::test::stepFailure().constData());
        if (inPlaceOfTheApps) {
            QString socket;
            QVERIFY(velmo::test::waitForStep(QStringLiteral("the running app's socket is in the runtime folder"), [&] {
                const QStringList made = QDir(runtime).entryList(QDir::System | QDir::NoDotAndDotDot);
                socket = made.isEmpty() ? QString() : QDir(runtime).filePath(made.first());
                return !socket.isEmpty();
            }, 30000));
            QVERIFY(QFile::remove(socket));
            stranger = std::make_unique<StrangersSocket>(socket, kOtherUser);
            QVERIFY(velmo::test::waitForStep(QStringLiteral("the stranger's socket is made"), [&] { return stranger->listening(); }, 10000));
        }

        QProcess later;
        const velmo::test::AppOutput laterOutput(later);
        const velmo::test::AppCrashReport laterReport(later, laterOutput);
        startApp(later, env, kAppUser);
        QVERIFY2(velmo::test::waitForStep(QStringLiteral("the later launch ends"), [&] { return later.state() == QProcess::NotRunning; }, 60000),
            velmo::test::stepFailure().constData());
        QVERIFY2(!stranger->received().contains("show"),
            qPrintable(QStringLiteral("another user's socket received the launch's \"show\"; the launch said:\n") + laterOutput.text()));
        const QByteArray said = inPlaceOfTheApps ? QByteArray("Velmo is already running on this store but did not answer")
                                                 : QByteArray("Velmo is already running; asked it to show itself");
        QVERIFY2(laterOutput.contains(said), laterOutput.text().constData());
        QVERIFY(stopApp(running));
    }

    // An app killed at once leaves its socket behind, in the runtime folder
    // or, without one, in its own folder: the next launch still starts and
    // listens, so the launch after it reaches it.
    void aLaunchAfterAKilledOneListensAgain_data()
    {
        QTest::addColumn<bool>("withRuntimeFolder");
        QTest::newRow("in the runtime folder") << true;
        QTest::newRow("without a runtime folder") << false;
    }
    void aLaunchAfterAKilledOneListensAgain()
    {
        QFETCH(bool, withRuntimeFolder);
        QTemporaryDir home;
        QProcessEnvironment env = velmo::test::isolatedAppEnvironment(home);
        const QString runtime = home.filePath(QStringLiteral("run"));
        const QString socketFolder = withRuntimeFolder ? runtime : home.filePath(QStringLiteral("config/Velmo/Velmo"));
        if (withRuntimeFolder) {
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        } else {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        const auto sockets = [&] { return QDir(socketFolder).entryList(QDir::System | QDir::NoDotAndDotDot); };
        {
            QProcess killed;
            const velmo::test::AppOutput output(killed);
            startApp(killed, env, std::nullopt);
            QVERIFY2(output.waitFor(QStringLiteral("the first launch opens its store"), "persistence: store opened", 60000),
                qPrintable(velmo::test::stepFailure() + "\n" + output.text()));
            QVERIFY2(velmo::test::waitForStep(QStringLiteral("the first launch's socket is made"), [&] { return !sockets().isEmpty(); }, 30000),
                qPrintable(velmo::test::stepFailure() + "\n" + output.text()));
            killed.kill();
            QVERIFY(killed.waitForFinished(30000));
        }
        QVERIFY2(!sockets().isEmpty(), "the killed app left no socket behind");

        QProcess next;
        const velmo::test::AppOutput nextOutput(next);
        const velmo::test::AppCrashReport nextReport(next, nextOutput);
        startApp(next, env, std::nullopt);
        QVERIFY2(nextOutput.waitFor(QStringLiteral("the launch after the killed one opens its store"), "persistence: store opened", 60000),
            qPrintable(velmo::test::stepFailure() + "\n" + nextOutput.text()));
        QProcess later;
        const velmo::test::AppOutput laterOutput(later);
        startApp(later, env, std::nullopt);
        QVERIFY2(velmo::test::waitForStep(QStringLiteral("the launch after it ends"), [&] { return later.state() == QProcess::NotRunning; }, 60000),
            velmo::test::stepFailure().constData());
        QVERIFY2(laterOutput.contains("Velmo is already running; asked it to show itself"),
            qPrintable(QStringLiteral("the running app did not hear the later launch; it said:\n%1\nthe later launch said:\n%2")
                           .arg(QString::fromUtf8(nextOutput.text()), QString::fromUtf8(laterOutput.text()))));
        QVERIFY(stopApp(next));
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
