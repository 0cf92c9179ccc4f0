// The environment's start-up reading, provider switching, bootstrap, resets and links.
#include "support/TestEnvironment.h"

#include "EnvironmentFakes.h"
#include "agents/sessions/SessionFixture.h"
#include "app/analytics/AnalyticsService.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineSchedulerService.h"
#include "organization/FolderBookmark.h"
#include "organization/FolderIdentity.h"
#include "organization/WorkspaceManager.h"
#include "persistence/ObjectStore.h"
#include "provisioning/UpdateGateService.h"
#include "shell/ProjectPanelModel.h"
#include "shell/WorkspaceStripModel.h"
#include "support/TestFiles.h"
#include "support/TestWatchdog.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <QDir>
#include <qcoro/qcorotask.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmo;
using namespace velmo::test;

namespace {

QCoro::Task<> initializeThenMark(AppEnvironment* env, bool* done)
{
    co_await env->initializeServices();
    *done = true;
}

// The environment as the app composes it, its workspaces given real session
// managers on the session fixture's store, whose threads run the stand-in `claude`.
AppEnvironmentParts realSessions(EnvironmentFixture& f, SessionFixture& s)
{
    AppEnvironmentParts parts = f.parts();
    parts.makeSessionManager = [&s](AppEnvironment*, ModelContext* context) {
        auto manager = std::make_unique<AgentSessionManager>(&s.environment, context ? context : s.storage.context.get(),
                                                             s.settings.get());
        AgentSessionManager* full = manager.get();
        return MadeSessionManager{std::move(manager), full};
    };
    return parts;
}

AgentSessionManager* sessionsOf(const OrgWorkspace* workspace)
{
    return workspace ? qobject_cast<AgentSessionManager*>(workspace->agentSessionManager()
                                                              ? workspace->agentSessionManager()->asObject()
                                                              : nullptr)
                     : nullptr;
}

// The workspaces the stored list names, by their folders' names ("-" for an entry without a folder).
QStringList storedWorkspaces(SettingsStore& settings)
{
    QStringList names;
    for (const QVariant& entry : settings.value(QStringLiteral("workspaceList")).toList())
        names << QFileInfo(FolderBookmark::path(entry.toMap().value(QStringLiteral("bookmark")).toByteArray())).fileName();
    return names;
}

// The names the workspace strip shows, in its order.
QStringList stripNames(const WorkspaceStripModel& strip)
{
    QStringList names;
    for (int row = 0; row < strip.rowCount(); ++row)
        names << strip.data(strip.index(row), WorkspaceStripModel::NameRole).toString();
    return names;
}

// Another process's listener on [::1] that does not know the bridge token: it
// keeps every byte and answers each request as a careless WebSocket server
// would, upgrading whatever asks to upgrade.
class ForeignListener : public QObject {
public:
    QTcpServer server;
    QByteArray received;

    ForeignListener()
    {
        server.listen(QHostAddress::LocalHostIPv6, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray bytes = socket->readAll();
        received += bytes;
        if (!bytes.endsWith("\r\n\r\n"))
            return;
        static const QRegularExpression keyLine(QStringLiteral("Sec-WebSocket-Key: *(\\S+)"), QRegularExpression::CaseInsensitiveOption);
        const auto key = keyLine.match(QString::fromLatin1(bytes));
        if (!key.hasMatch()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const QByteArray accept = QCryptographicHash::hash(key.captured(1).toLatin1() + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                           QCryptographicHash::Sha1).toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                      + accept + "\r\n\r\n");
    }
};

// Another process that keeps `count` connections to the bridge open and idle,
// each opened again as soon as it is closed, as another user of the machine
// could: run as `uid` when one is given (only root may).
class IdleConnections {
public:
    IdleConnections(quint16 port, int count, std::optional<uid_t> uid)
        : m_sockets(size_t(count))
    {
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0))
            ::_exit(3);
        hold(port);
    }
    ~IdleConnections()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

private:
    // Only system calls after the fork: the test's other threads may hold its heap's locks.
    [[noreturn]] void hold(quint16 port)
    {
        for (pollfd& entry : m_sockets)
            open(entry, port);
        char sink[512];
        for (;;) {
            ::poll(m_sockets.data(), nfds_t(m_sockets.size()), 1000);
            for (pollfd& entry : m_sockets) {
                if (entry.revents == 0)
                    continue;
                if (::read(entry.fd, sink, sizeof(sink)) <= 0) {
                    ::close(entry.fd);
                    open(entry, port);
                }
            }
        }
    }
    static void open(pollfd& entry, quint16 port)
    {
        entry.fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        entry.events = POLLIN;
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        address.sin6_addr = in6addr_loopback;
        ::connect(entry.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }

    std::vector<pollfd> m_sockets;
    pid_t m_pid = -1;
};

// Runs the bundled MCP script as an agent's tool runs it, its calls through
// the bridge on `port` with the token of `home`; the calls' results by name.
QJsonObject callToolsThroughTheScript(const QString& home, quint16 port)
{
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMO_SOURCE_DIR"), sourceDir());
    environment.insert(QStringLiteral("HOME"), home);
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral("node"), {sourceDir() + QStringLiteral("/tests/bridge/memory/e2e-driver.mjs"),
                                          buildDir() + QStringLiteral("/resources/mcp-server/velmo-mcp.mjs"), QString::number(port)});
    if (!velmo::test::waitForStep(QStringLiteral("the agent's tool calls end"), [&] { return driver.state() == QProcess::NotRunning; }, 90000))
        return {};
    const QJsonObject results = QJsonDocument::fromJson(driver.readAllStandardOutput()).object();
    if (results.isEmpty())
        qWarning().noquote() << "the MCP script's driver said:" << driver.readAllStandardError();
    return results;
}

} // namespace

class TestAppEnvironment : public QObject {
    Q_OBJECT
private slots:
    // Admin mode as a user who may use it; as root it is not offered (tst_environment_settings).
    void initTestCase() { velmo::assumeRunsAsRoot(false); }
    void firstWorkspace_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<bool>("savedList");
        QTest::addColumn<bool>("bookmark");
        QTest::addColumn<bool>("defaultFolderExists");
        QTest::addColumn<QString>("expectedFolder"); // a folder's name in the fixture; "default" = the default project path
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<bool>("autoResolvedLine");
        QTest::newRow("first run: empty workspace") << false << false << false << true << QString() << 1 << false;
        QTest::newRow("saved list wins") << true << true << true << true << "two" << 2 << false;
        QTest::newRow("bookmark") << true << false << true << true << "marked" << 1 << false;
        QTest::newRow("default folder exists") << true << false << false << true << "default" << 1 << true;
        QTest::newRow("default folder missing") << true << false << false << false << QString() << 1 << false;
    }
    void firstWorkspace()
    {
        QFETCH(bool, setupComplete);
        QFETCH(bool, savedList);
        QFETCH(bool, bookmark);
        QFETCH(bool, defaultFolderExists);
        QFETCH(QString, expectedFolder);
        QFETCH(int, expectedCount);
        QFETCH(bool, autoResolvedLine);
        EnvironmentFixture f;
        if (savedList) {
            // A list saved by an earlier run: two folders, the second one active.
            auto earlier = f.make();
            earlier->setProjectDirectory(f.folder(QStringLiteral("one")));
            const QString two = f.folder(QStringLiteral("two"));
            earlier->workspaceManager()->addWorkspace(two, FolderBookmark::create(two).value(), nullptr);
        }
        f.settings.remove(QStringLiteral("projectDirectoryBookmark"));
        LogCapture logs;
        const QString defaultFolder = f.dir.filePath(QStringLiteral("project"));
        if (defaultFolderExists)
            QDir().mkpath(defaultFolder);
        f.settings.setValue(QStringLiteral("velmoProjectPath"), defaultFolder);
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), setupComplete);
        if (bookmark) {
            const QString marked = f.folder(QStringLiteral("marked"));
            f.settings.setValue(QStringLiteral("projectDirectoryBookmark"), FolderBookmark::create(marked).value());
        }
        AppEnvironment env(f.parts());
        if (expectedFolder == QLatin1String("default"))
            expectedFolder = defaultFolder;
        else if (!expectedFolder.isEmpty())
            expectedFolder = f.folder(expectedFolder);
        QCOMPARE(env.projectDirectory().value_or(QString()), expectedFolder);
        QCOMPARE(env.activeWorkspace()->projectDirectoryURL().value_or(QString()), expectedFolder);
        QCOMPARE(env.workspaceManager()->count(), expectedCount);
        QCOMPARE(logs.contains(QStringLiteral("Auto-resolved project directory to default: ") + defaultFolder), autoResolvedLine);
    }

    // The first workspace, opened from the default folder, a stored project
    // path or VELMO_PROJECT_PATH, then a second added with "+": after a quit
    // and a start the strip shows both.
    void theFirstWorkspaceStaysInTheStoredList_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("the default folder") << "default";
        QTest::newRow("a stored project path") << "stored";
        QTest::newRow("VELMO_PROJECT_PATH") << "environment";
    }
    void theFirstWorkspaceStaysInTheStoredList()
    {
        QFETCH(QString, source);
        EnvironmentFixture f;
        f.settings.remove(QStringLiteral("projectDirectoryBookmark"));
        f.settings.remove(QStringLiteral("velmoProjectPath"));
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), true);
        QString first = QDir::homePath() + QStringLiteral("/Projects/velmo");
        if (source == QLatin1String("stored")) {
            first = f.folder(QStringLiteral("stored"));
            f.settings.setValue(QStringLiteral("velmoProjectPath"), first);
        } else if (source == QLatin1String("environment")) {
            first = f.folder(QStringLiteral("named"));
            qputenv("VELMO_PROJECT_PATH", QFile::encodeName(first));
        }
        const auto unset = qScopeGuard([] { qunsetenv("VELMO_PROJECT_PATH"); });
        QVERIFY(QDir().mkpath(first));
        const QString second = f.folder(QStringLiteral("second"));
        const QString firstName = QFileInfo(first).fileName();

        auto env = f.make();
        QCOMPARE(env->activeWorkspace()->projectDirectoryURL().value_or(QString()), folderIdentity(first));
        WorkspaceStripModel strip;
        strip.setWorkspaceManager(env->workspaceManager());
        QVERIFY(strip.addFolder(QUrl::fromLocalFile(second)));
        QCOMPARE(stripNames(strip), QStringList({firstName, QStringLiteral("second")}));
        env.reset(); // the quit

        env = f.make(); // the next start
        strip.setWorkspaceManager(env->workspaceManager());
        QVERIFY2(stripNames(strip) == QStringList({firstName, QStringLiteral("second")}),
                 qPrintable(QStringLiteral("after the restart the strip shows: ") + stripNames(strip).join(QStringLiteral(", "))));
        QCOMPARE(storedWorkspaces(f.settings), QStringList({firstName, QStringLiteral("second")}));
    }

    void providerSwitchGenerations()
    {
        LogCapture logs;
        EnvironmentFixture f;
        auto env = f.make();
        QCOMPARE(env->serviceGeneration(), 0);
        QCOMPARE(env->aiService()->provider(), AIProvider::claude);
        env->setSelectedProvider(AIProvider::claude); // the first assignment rebuilds, even unchanged
        QCOMPARE(env->serviceGeneration(), 1);
        env->setSelectedProvider(AIProvider::claude);
        QCOMPARE(env->serviceGeneration(), 1);
        QVERIFY(logs.contains(QStringLiteral("Services already built for Claude Code, skipping rebuild")));
        env->setSelectedProvider(AIProvider::codex);
        QCOMPARE(env->serviceGeneration(), 2);
        QCOMPARE(env->aiService()->provider(), AIProvider::codex);
        QVERIFY(logs.contains(QStringLiteral("Services rebuilt for OpenAI Codex (generation 2)")));
        QCOMPARE(f.settings.stringValue(QStringLiteral("selectedAIProvider")), QStringLiteral("codex"));
        // Each replaced service is stopped, later.
        QTRY_COMPARE(f.events.filter(QStringLiteral("stop ")),
            (QStringList{QStringLiteral("stop claude"), QStringLiteral("stop claude")}));
    }

    void initializeServicesChecksOncePerBuild_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("tool installed") << true;
        QTest::newRow("tool missing") << false;
    }
    void initializeServicesChecksOncePerBuild()
    {
        QFETCH(bool, installed);
        LogCapture logs;
        EnvironmentFixture f;
        f.toolInstalled = installed;
        f.settings.setValue(QStringLiteral("selectedAIProvider"), QStringLiteral("codex"));
        // An open project, so that the MCP check of the active workspace has a folder to look at.
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), true);
        f.settings.setValue(QStringLiteral("velmoProjectPath"), f.folder(QStringLiteral("shop")));
        auto env = f.make();
        QCoro::waitFor(env->initializeServices());
        QVERIFY(env->isInitialized());
        const QStringList expected = installed
            ? QStringList{QStringLiteral("check codex"), QStringLiteral("verify"), QStringLiteral("detectMCPConflict")}
            : QStringList{QStringLiteral("check codex")};
        QCOMPARE(f.events, expected);
        QCOMPARE(logs.contains(QStringLiteral("OpenAI Codex not available")), !installed);
        QVERIFY(logs.contains(QStringLiteral("Services initialized")));
        QCoro::waitFor(env->initializeServices());
        QCOMPARE(f.events, expected); // a second call returns at once
    }

    // Once the app has checked its tool, a switch in Settings checks the new
    // tool and writes its configuration at once, both ways, with no restart;
    // while setup still chooses (no check asked yet), a switch checks nothing.
    void aProviderSwitchChecksTheNewToolAtOnce_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<AIProvider>("to");
        QTest::addColumn<bool>("startedUp");
        QTest::newRow("Claude to Codex") << QStringLiteral("claude") << AIProvider::codex << true;
        QTest::newRow("Codex to Claude") << QStringLiteral("codex") << AIProvider::claude << true;
        QTest::newRow("chosen during setup") << QStringLiteral("claude") << AIProvider::codex << false;
    }
    void aProviderSwitchChecksTheNewToolAtOnce()
    {
        QFETCH(QString, from);
        QFETCH(AIProvider, to);
        QFETCH(bool, startedUp);
        LogCapture logs;
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("selectedAIProvider"), from);
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), startedUp);
        f.settings.setValue(QStringLiteral("velmoProjectPath"), f.folder(QStringLiteral("shop")));
        auto env = f.make();
        if (startedUp)
            QCoro::waitFor(env->initializeServices());
        f.events.clear();
        env->setSelectedProvider(to);
        QCOMPARE(env->aiConfigurationService()->provider(), to);
        if (!startedUp) {
            QVERIFY(f.events.filter(QStringLiteral("check")).isEmpty());
            QVERIFY(!f.events.contains(QStringLiteral("verify")));
            QVERIFY(!env->isInitialized());
            return;
        }
        QTRY_VERIFY(env->isInitialized());
        QCOMPARE(f.events.filter(QRegularExpression(QStringLiteral("^(check|verify|detect)"))),
            (QStringList{QStringLiteral("check ") + rawValue(to), QStringLiteral("verify"),
                QStringLiteral("detectMCPConflict")}));
        const QStringList lines = logs.lines();
        const qsizetype rebuilt = logs.indexOf(QStringLiteral("Services rebuilt for ") + displayName(to));
        qsizetype verified = -1;
        for (qsizetype i = lines.size() - 1; i >= 0 && verified < 0; --i)
            if (lines[i].contains(QStringLiteral("Agent configuration verified")))
                verified = i;
        QVERIFY2(rebuilt >= 0 && verified > rebuilt, qPrintable(lines.join('\n')));
    }

    void providerSwitchDuringTheStartUpChecksKeepsTheAwaitedServices()
    {
        EnvironmentFixture f;
        f.verifyDelayMs = 50;
        auto env = f.make();
        bool done = false;
        initializeThenMark(env.get(), &done);
        QTRY_VERIFY(f.events.contains(QStringLiteral("verify")));
        env->setSelectedProvider(AIProvider::codex); // replaces the services while the check awaits
        QTRY_VERIFY(done);
        // The replaced configuration finished its check before it was deleted,
        // and the new build was checked with its own services.
        const auto verified = f.events.indexOf(QStringLiteral("verified claude"));
        const auto deleted = f.events.indexOf(QStringLiteral("delete configuration claude"));
        QVERIFY(verified >= 0);
        QVERIFY(deleted > verified);
        QTRY_VERIFY(f.events.contains(QStringLiteral("verified codex")));
        QVERIFY(f.events.contains(QStringLiteral("check codex")));
        QTRY_VERIFY(env->isInitialized());
        QCOMPARE(env->aiService()->provider(), AIProvider::codex);
    }

    void providerAssignedDuringASwitchOnlyChangesTheProperty()
    {
        EnvironmentFixture f;
        AppEnvironmentParts parts = f.parts();
        // Something reacting to the switch assigns again while the services are being rebuilt.
        AppEnvironment* switching = nullptr;
        auto makeService = std::move(parts.makeAIService);
        parts.makeAIService = [&switching, makeService](AIProvider provider) {
            if (switching && switching->isSwitchingProvider())
                switching->setSelectedProvider(AIProvider::codex);
            return makeService(provider);
        };
        auto env = std::make_unique<AppEnvironment>(std::move(parts));
        switching = env.get();
        bool sawGuard = false;
        connect(env.get(), &AppEnvironmentSettings::selectedProviderChanged, env.get(), [&] { sawGuard |= env->isSwitchingProvider(); });
        env->setSelectedProvider(AIProvider::claude);
        QVERIFY(sawGuard);
        // The inner assignment neither rebuilt nor stored anything.
        QCOMPARE(env->serviceGeneration(), 1);
        QCOMPARE(env->aiService()->provider(), AIProvider::claude);
        QCOMPARE(f.settings.stringValue(QStringLiteral("selectedAIProvider")), QStringLiteral("claude"));
        QCOMPARE(env->selectedProvider(), AIProvider::codex);
        QTRY_COMPARE(f.events.count(QStringLiteral("stop claude")), 1); // the replaced service, later
    }

    // A session manager reports its agents' answers; a background workspace gets the unread mark.
    void agentActivityReachesTheWorkspaces()
    {
        EnvironmentFixture f;
        auto env = f.make();
        const QString one = f.folder(QStringLiteral("one"));
        env->setProjectDirectory(one);
        OrgWorkspace* background = env->activeWorkspace();
        const QString two = f.folder(QStringLiteral("two"));
        env->workspaceManager()->addWorkspace(two, FolderBookmark::create(two).value(), nullptr);
        QVERIFY(env->activeWorkspace() != background);
        SessionEnvironment& sessions = *env;
        sessions.markUnreadActivity(one);
        QVERIFY(background->hasUnreadActivity());
        sessions.markUnreadActivity(two); // the active one stays read
        QVERIFY(!env->activeWorkspace()->hasUnreadActivity());
    }

    // "Play sound when agent finishes": a chime per answered turn, none while off.
    void answeredTurnsChimeWhileTheSwitchIsOn()
    {
        EnvironmentFixture f;
        auto env = f.make();
        SessionEnvironment& sessions = *env;
        QVERIFY(env->playCompletionSound()); // on by default
        sessions.agentTurnCompleted();
        QCOMPARE(f.completionSounds, 1);
        sessions.recordAIFinished(); // a turn stopped by an error is not an answer
        QCOMPARE(f.completionSounds, 1);
        env->setPlayCompletionSound(false);
        sessions.agentTurnCompleted();
        QCOMPARE(f.completionSounds, 1);
        env->setPlayCompletionSound(true);
        sessions.agentTurnCompleted();
        QCOMPARE(f.completionSounds, 2);
    }

    void bootstrapWithoutContextStillInitialisesSessions()
    {
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), false);
        auto env = f.make();
        QSignalSpy managerChanged(env.get(), &AppEnvironment::agentSessionManagerChanged);
        env->bootstrap(nullptr);
        QVERIFY(f.events.contains(QStringLiteral("makeSessionManager")));
        QVERIFY(!env->memoryService());
        // The folderless workspace builds its default agent one turn later.
        QTRY_VERIFY(env->agentSessionManager());
        QCOMPARE(managerChanged.size(), 1);
        QCOMPARE(env->property("agentSessionManager").value<QObject*>(), env->agentSessionManager()->asObject());
        // The routine scheduler follows the mirrored session manager one turn later.
        QTRY_VERIFY(env->routineScheduler()->isRunning());
        env->clearProjectDirectory();
        QVERIFY(!env->agentSessionManager());
        QCOMPARE(managerChanged.size(), 2);
        QVERIFY(f.events.contains(QStringLiteral("tearDownThreads")));
        QTRY_VERIFY(!env->routineScheduler()->isRunning());
    }

    // Clear Project with several workspaces open: each ends through its
    // teardown (a turn running in one is stopped, its thread kept in the
    // store), the stored list then names none of them, and the next start
    // opens one workspace with no folder; the conversation is there again
    // once its folder is opened.
    void clearProjectEndsEveryWorkspace()
    {
        LogCapture logs;
        EnvironmentFixture f;
        SessionFixture s;
        s.useRules({rule("sales/rex", "", {assistantText("Counting."), resultEvent("Counting.")}, 60000)});
        auto env = std::make_unique<AppEnvironment>(realSessions(f, s));
        env->bootstrap(s.storage.context.get());
        env->setProjectDirectory(s.project.path());
        const QString other = f.folder(QStringLiteral("other"));
        env->workspaceManager()->addWorkspace(other, FolderBookmark::create(other).value(), s.storage.context.get());
        QCOMPARE(storedWorkspaces(f.settings), (QStringList{QFileInfo(s.project.path()).fileName(), "other"}));
        OrgWorkspace* shop = env->workspaceManager()->workspaces().constFirst();
        QPointer<AgentSessionManager> sessions = sessionsOf(shop);
        QVERIFY(sessions);
        sessions->createStandbySession(*sessions->agent("sales/rex"), false, true);
        QPointer<RoutineExecution> thread = sessions->activeExecution();
        QVERIFY(thread);
        const QString id = thread->persistedId();
        sessions->deliverTurn(thread, "count the boxes");
        VELMO_VERIFY_STEP("Rex's turn runs in the workspace not shown", !s.turnsOf("sales/rex").isEmpty(), 20000);

        env->clearProjectDirectory();
        QCOMPARE(env->workspaceManager()->count(), 1);
        QVERIFY(!env->activeWorkspace()->projectDirectoryURL());
        for (const QString& name : {QFileInfo(s.project.path()).fileName(), QStringLiteral("other")})
            QVERIFY2(logs.contains(QStringLiteral("org: Workspace torn down: ") + name), qPrintable(name + " was not torn down"));
        QVERIFY(!thread || !thread->aiService());
        QCOMPARE(storedWorkspaces(f.settings), QStringList{});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sessions);

        env.reset();
        env = std::make_unique<AppEnvironment>(realSessions(f, s));
        QCOMPARE(env->workspaceManager()->count(), 1);
        QVERIFY(!env->activeWorkspace()->projectDirectoryURL());
        env->bootstrap(s.storage.context.get());
        env->setProjectDirectory(s.project.path());
        VELMO_VERIFY_STEP("the folder's workspace has its agents again", sessionsOf(env->activeWorkspace()), 10000);
        QVERIFY2(sessionsOf(env->activeWorkspace())->executionByPersistedId(id), "Rex's conversation is not live again");
    }

    // A restored workspace whose folder is gone, not the active one: switched
    // to, it has the folderless Assistant, as it would have when active; the
    // stored list keeps it, its pill says the folder is gone, and choosing the
    // folder again gives it the folder's agents.
    void aWorkspaceWhoseFolderIsGoneRunsWithoutIt()
    {
        EnvironmentFixture f;
        SessionFixture s;
        const QString gone = f.folder(QStringLiteral("gone"));
        const QString kept = f.folder(QStringLiteral("kept"));
        {
            auto earlier = std::make_unique<AppEnvironment>(realSessions(f, s));
            earlier->setProjectDirectory(gone);
            earlier->workspaceManager()->addWorkspace(kept, FolderBookmark::create(kept).value(), nullptr);
            earlier->workspaceManager()->teardownAll();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString moved = f.dir.filePath(QStringLiteral("projects/moved"));
        QVERIFY(QDir().rename(gone, moved));

        AppEnvironment env(realSessions(f, s));
        env.bootstrap(s.storage.context.get());
        QCOMPARE(env.workspaceManager()->count(), 2);
        OrgWorkspace* missing = env.workspaceManager()->workspaces().constFirst();
        QCOMPARE(env.activeWorkspace()->projectDirectoryURL(), std::optional<QString>(kept));
        QVERIFY(missing->isFolderMissing());
        QCOMPARE(missing->missingFolder(), gone);
        WorkspaceStripModel strip;
        strip.setWorkspaceManager(env.workspaceManager());
        QVERIFY(strip.index(0).data(WorkspaceStripModel::FolderMissingRole).toBool());
        QVERIFY(!strip.index(1).data(WorkspaceStripModel::FolderMissingRole).toBool());
        QVERIFY(strip.index(0).data(WorkspaceStripModel::ToolTipRole).toString().contains(gone + " is not there"));

        strip.switchTo(0);
        VELMO_VERIFY_STEP("the workspace whose folder is gone gets the Assistant", sessionsOf(missing), 10000);
        QVERIFY(sessionsOf(missing)->isDefaultOrganization());
        QCOMPARE(env.agentSessionManager(), missing->agentSessionManager());
        QCOMPARE(storedWorkspaces(f.settings), (QStringList{"gone", "kept"}));

        QVERIFY(strip.chooseFolder(0, QUrl::fromLocalFile(moved)));
        QCOMPARE(missing->projectDirectoryURL(), std::optional<QString>(moved));
        QVERIFY(!strip.index(0).data(WorkspaceStripModel::FolderMissingRole).toBool());
        QCOMPARE(storedWorkspaces(f.settings), (QStringList{"moved", "kept"}));
    }

    // Every session manager stores in the app's store, also those made for a
    // folder chosen while the app runs (without a store of their own, their
    // threads were never kept).
    void aFolderChosenLaterKeepsTheAppsStore()
    {
        EnvironmentFixture f;
        QList<ModelContext*> contexts;
        AppEnvironmentParts parts = f.parts();
        parts.makeSessionManager = [&](AppEnvironment*, ModelContext* context) {
            contexts.append(context);
            return MadeSessionManager{std::make_unique<FakeSessionManager>(&f.events)};
        };
        AppEnvironment env(std::move(parts));
        auto opened = ObjectStore::open(f.dir.filePath(QStringLiteral("test.store")));
        QVERIFY(opened);
        ModelContext context(*opened.value());
        env.bootstrap(&context);
        QCOMPARE(contexts, QList<ModelContext*>{&context});

        env.setProjectDirectory(f.folder(QStringLiteral("shop")));
        QVERIFY(contexts.size() >= 2);
        QCOMPARE(contexts, QList<ModelContext*>(contexts.size(), &context));
    }

    void factoryResetWipesSettingsSecretsAndStoreFiles()
    {
        LogCapture logs;
        EnvironmentFixture f;
        QDir().mkpath(f.storeFolder());
        for (const QString& name : {QStringLiteral("default.store"), QStringLiteral("default.store-wal"), QStringLiteral("other.txt")}) {
            QFile file(QDir(f.storeFolder()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.settings.setValue(QStringLiteral("developerMode"), false);
        f.settings.setValue(QStringLiteral("selectedAIProvider"), QStringLiteral("codex"));
        f.launchArguments = {QStringLiteral("velmo"), QStringLiteral("-factoryReset")};
        auto env = f.make();
        QVERIFY(f.events.contains(QStringLiteral("wipeSecrets")));
        QVERIFY(!QFile::exists(QDir(f.storeFolder()).filePath(QStringLiteral("default.store"))));
        QVERIFY(!QFile::exists(QDir(f.storeFolder()).filePath(QStringLiteral("default.store-wal"))));
        QVERIFY(QFile::exists(QDir(f.storeFolder()).filePath(QStringLiteral("other.txt"))));
        // Settings are read after the reset: every default.
        QCOMPARE(env->developerMode(), true);
        QCOMPARE(env->selectedProvider(), AIProvider::claude);
        const QStringList lines{QStringLiteral("FACTORY RESET — wiping all app state"), QStringLiteral("UserDefaults cleared"),
            QStringLiteral("Keychain cleared"), QStringLiteral("SQLite store deleted"),
            QStringLiteral("Factory reset complete — app will start fresh")};
        int previous = -1;
        for (const QString& line : lines) {
            const int at = logs.indexOf(line);
            QVERIFY2(at > previous, qPrintable(line));
            previous = at;
        }
    }

    void attachmentsAndConflictFollowTheWorkspace()
    {
        EnvironmentFixture f;
        auto env = f.make();
        OrgWorkspace* workspace = env->activeWorkspace();
        env->addPendingAttachment(QStringLiteral("/tmp/a.png"));
        env->addPendingAttachment(QStringLiteral("/tmp/a.png"));
        QCOMPARE(env->pendingAttachments().size(), 2);
        QCOMPARE(workspace->pendingAttachments(), env->pendingAttachments());
        env->removePendingAttachment(QStringLiteral("/tmp/a.png"));
        QVERIFY(env->pendingAttachments().isEmpty());
        env->addPendingAttachment(QStringLiteral("/tmp/b.png"));
        env->clearPendingAttachments();
        QVERIFY(workspace->pendingAttachments().isEmpty());

        const QString folder = f.folder(QStringLiteral("shop"));
        f.resolver.conflictFolders = {folder};
        env->setProjectDirectory(folder); // opening the folder checks its MCP configuration
        QVERIFY(env->showMCPConflictAlert());
        QCOMPARE(env->mcpConflict().toString(), folder + QStringLiteral("/.mcp.json"));
        env->resolveMCPConflict(true);
        QVERIFY(!env->showMCPConflictAlert());
        QVERIFY(!env->mcpConflict().isValid());
        QVERIFY(f.events.contains(QStringLiteral("resolveMCPConflict 1")));
    }

    void browserBridgeStartsOnceAndCreatesTheBrowserPanel()
    {
        LogCapture logs;
        EnvironmentFixture f;
        auto env = f.make();
        FakePanels panels(&f.events);
        env->startBrowserBridge(&panels);
        QVERIFY(f.events.contains(QStringLiteral("createBrowserPanel")));
        BrowserBridgeServer* first = env->browserBridgeServer();
        QVERIFY(first && first->isRunning());
        QCOMPARE(first->delegate(), panels.browserController());
        QCOMPARE(panels.attached, first);
        QVERIFY(logs.contains(QStringLiteral("Browser bridge server started on port %1").arg(first->port())));
        env->startBrowserBridge(&panels);
        QCOMPARE(env->browserBridgeServer(), first);
        QVERIFY(logs.contains(QStringLiteral("Browser bridge already started")));
        env->stopBrowserBridge();
        QVERIFY(!env->browserBridgeServer());
        env->startBrowserBridge(&panels);
        QVERIFY(env->browserBridgeServer() && env->browserBridgeServer()->isRunning());
        QCOMPARE(f.events.count(QStringLiteral("createBrowserPanel")), 1);
    }

    // The bridge's port is held by a listener that does not know the token:
    // the app says so in words, and the agents' MCP script, run as an agent
    // tool runs it, sends that listener nothing but its proof request.
    void aForeignListenerOnTheBridgePortGetsNothing()
    {
        const QString script = buildDir() + QStringLiteral("/resources/mcp-server/velmo-mcp.mjs");
        QVERIFY2(QFile::exists(script), "the bundled MCP script is built");
        ForeignListener foreign;
        QVERIFY(foreign.server.isListening());
        LogCapture logs;
        EnvironmentFixture f;
        const QString home = f.dir.filePath(QStringLiteral("home"));
        AppEnvironmentParts parts = f.parts();
        parts.makeBridgeServer = [&] {
            auto server = std::make_unique<BrowserBridgeServer>();
            server->setListenPort(foreign.server.serverPort());
            server->setTokenPath(home + QStringLiteral("/.velmo/bridge-token"));
            return server;
        };
        AppEnvironment env(std::move(parts));
        env.startBrowserBridge(nullptr);
        QVERIFY(!env.browserBridgeServer()->isRunning());
        QVERIFY2(!logs.contains(QStringLiteral("Browser bridge server started")), "the log says a bridge that did not start started");
        QCOMPARE(env.bridgeProblem(), QStringLiteral("The agents' bridge could not start: port %1 is held by another process. "
                                                     "The agents' browser and memory tools will not work until that process "
                                                     "ends and Velmo restarts.").arg(foreign.server.serverPort()));
        // Said where it shows with or without a tray: the chat panel's notice.
        QVERIFY2(env.notices().shown().contains(env.bridgeProblem()),
            qPrintable(QStringLiteral("the chat panel's notice says \"%1\"").arg(env.notices().text())));
        QFile tokenFile(home + QStringLiteral("/.velmo/bridge-token"));
        QVERIFY(tokenFile.open(QIODevice::ReadOnly));
        const QByteArray token = tokenFile.readAll();
        QCOMPARE(token.size(), 64);

        // An agent registers an entity, queries it and reads a page through the script.
        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMO_SOURCE_DIR"), sourceDir());
        environment.insert(QStringLiteral("HOME"), home);
        driver.setProcessEnvironment(environment);
        QSignalSpy finished(&driver, &QProcess::finished);
        driver.start(QStringLiteral("node"), {sourceDir() + QStringLiteral("/tests/bridge/memory/e2e-driver.mjs"), script,
                                              QString::number(foreign.server.serverPort())});
        QVERIFY2(finished.wait(90000), "the MCP script's driver ends");
        QVERIFY2(!foreign.received.contains(token), "the token reached the other listener");
        QVERIFY(!foreign.received.contains("X-Velmo-Token"));
        QVERIFY(!foreign.received.contains("growth/scout") && !foreign.received.contains("e2e/agent"));
        QVERIFY2(driver.exitCode() == 0, driver.readAllStandardError().constData());
        const QJsonObject results = QJsonDocument::fromJson(driver.readAllStandardOutput()).object();
        // Each call opened a connection that asked for the proof and sent nothing after it.
        for (const QByteArray& request : foreign.received.split('\n')) {
            if (request.startsWith("GET "))
                QCOMPARE(request.trimmed(), QByteArray("GET /velmo-bridge-proof HTTP/1.1"));
        }
        for (const char* call : {"registered", "queried", "page"}) {
            const QJsonObject result = results.value(QLatin1String(call)).toObject();
            QVERIFY(result.value("isError").toBool());
            QVERIFY2(result.value("text").toString().startsWith(QStringLiteral("The app's bridge is not reachable")),
                     qPrintable(result.value("text").toString()));
        }
    }

    // Idle connections to the bridge, reopened as soon as they close, while
    // an agent's tool makes its calls: another user's take nothing from it;
    // this user's own may fill the places of connections still handshaking,
    // and then the tool is told in words that the bridge is busy, the chat
    // panel says so, and the log tells the refusals in a few lines.
    void anAgentsToolIsServedOrToldBusyWhateverIdleConnectionsHold_data()
    {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("another user's 70 idle connections") << true;
        QTest::newRow("this user's own 70 idle connections") << false;
    }
    void anAgentsToolIsServedOrToldBusyWhateverIdleConnectionsHold()
    {
        QFETCH(bool, anotherUser);
        if (anotherUser && ::getuid() != 0)
            QSKIP("another user's connections need a test run as root, which may take another uid");
        LogCapture logs;
        EnvironmentFixture f;
        const QString home = f.dir.filePath(QStringLiteral("home"));
        AppEnvironmentParts parts = f.parts();
        parts.makeBridgeServer = [&] {
            auto server = std::make_unique<BrowserBridgeServer>();
            server->setListenPort(0);
            server->setTokenPath(home + QStringLiteral("/.velmo/bridge-token"));
            return server;
        };
        AppEnvironment env(std::move(parts));
        env.startBrowserBridge(nullptr);
        BrowserBridgeServer* bridge = env.browserBridgeServer();
        QVERIFY(bridge->isRunning());

        IdleConnections idle(bridge->port(), 70, anotherUser ? std::optional<uid_t>(65534) : std::nullopt);
        // The idle connections are there before the tool calls: more than the bridge takes.
        QVERIFY2(waitForStep(QStringLiteral("the idle connections reach the bridge"),
            [&] { return logs.contains(QStringLiteral("bridge: Refused connection")); }, 30000), stepFailure().constData());

        const QJsonObject results = callToolsThroughTheScript(home, bridge->port());
        QVERIFY2(!results.isEmpty(), "the agent's tool calls gave no results");
        const QString busy = QStringLiteral("The Velmo app's bridge is busy: other connections hold all its places. Try again in a moment.");
        bool toldBusy = false;
        for (const char* call : {"registered", "queried", "page"}) {
            const QString text = results.value(QLatin1String(call)).toObject().value("text").toString();
            const bool served = !text.startsWith(QStringLiteral("The app's bridge is not reachable")) && text != busy;
            toldBusy = toldBusy || text == busy;
            QVERIFY2(served || (!anotherUser && text == busy),
                qPrintable(QStringLiteral("the agent's %1 call was answered \"%2\"").arg(QLatin1String(call), text)));
        }
        if (toldBusy)
            QVERIFY2(env.notices().shown().contains(bridge->busyText()),
                qPrintable(QStringLiteral("the tool was told the bridge is busy, the chat panel's notice says \"%1\"").arg(env.notices().text())));
        // However many were refused, each reason is told once and then counted.
        const int refusalLines = logs.count(QStringLiteral("bridge: Refused"));
        QVERIFY2(refusalLines <= 8, qPrintable(QStringLiteral("the log holds %1 lines of refused connections").arg(refusalLines)));
    }

    void softReset_data()
    {
        QTest::addColumn<bool>("withBrowser");
        QTest::newRow("with browser controller") << true;
        QTest::newRow("without browser controller") << false;
    }
    void softReset()
    {
        QFETCH(bool, withBrowser);
        LogCapture logs;
        EnvironmentFixture f;
        auto env = f.make();
        env->bootstrap(nullptr);
        QTRY_VERIFY(env->agentSessionManager());
        if (withBrowser) {
            FakePanels panels(&f.events);
            env->startBrowserBridge(&panels);
            env->softReset();
            env->stopBrowserBridge();
        } else {
            env->startBrowserBridge(nullptr);
            // Without a browser the bridge still answers: memory commands and "WebView not ready".
            QVERIFY(env->browserBridgeServer()->delegate());
            env->softReset();
        }
        QCOMPARE(logs.contains(QStringLiteral("🔄 SOFT RESET: closed 2 agent tab(s)")), withBrowser);
        QCOMPARE(logs.contains(QStringLiteral("no browser controller available — skipping tab reset")), !withBrowser);
        const int stopAll = int(f.events.indexOf(QStringLiteral("stopAllAIProcesses")));
        const int gate = int(f.events.indexOf(QStringLiteral("resetProcessGate")));
        QVERIFY(stopAll >= 0 && gate > stopAll);
        QVERIFY(logs.indexOf(QStringLiteral("SOFT RESET: done")) > logs.indexOf(QStringLiteral("SOFT RESET: begin")));
    }

    // The same reset on a real session manager: manual threads stay, background
    // ones go, queued boots are refused and no slot stays taken.
    void softResetOnTheRealSessionManager()
    {
        LogCapture logs;
        EnvironmentFixture f;
        auto env = f.make();
        AgentSessionManager manager(env.get(), nullptr, &f.settings);
        const Agent rex{.id = QStringLiteral("sales/rex"), .name = QStringLiteral("Rex")};
        manager.createStandbySession(rex, false, true);
        RoutineExecution* manual = manager.activeExecution();
        QVERIFY(manual);
        manager.appendExecution(manager.makeThread(rex, std::nullopt, true)); // a chain step in the background
        ProcessConcurrencyGate* gate = manager.processGate();
        for (int i = 0; i < gate->maxConcurrent(); ++i)
            gate->acquire(BootPriority::routine, QStringLiteral("busy"), [](GateDecision) {});
        std::optional<GateDecision> waiting;
        gate->acquire(BootPriority::routine, QStringLiteral("waiting"), [&waiting](GateDecision d) { waiting = d; });
        env->applyActiveWorkspace(&manager, std::nullopt, {}, {}, false);

        env->softReset();
        QCOMPARE(manager.activeExecutions(), QList<RoutineExecution*>{manual});
        QCOMPARE(gate->activeSlots(), 0);
        QCOMPARE(gate->queueLength(), 0);
        QTRY_VERIFY(waiting.has_value());
        QCOMPARE(waiting->refusal, std::optional(GateRefusal::cancelled));
        QVERIFY(logs.indexOf(QStringLiteral("STOPPING ALL AI PROCESSES")) > logs.indexOf(QStringLiteral("SOFT RESET: begin")));
        QVERIFY(logs.indexOf(QStringLiteral("SOFT RESET: done")) > logs.indexOf(QStringLiteral("ProcessGate: RESET")));
    }

    // A thread that ends closes its browser tabs through the panels that host the browser.
    void aFinishedThreadRetiresItsBrowserTabs()
    {
        EnvironmentFixture f;
        auto env = f.make();
        FakePanels panels(&f.events);
        env->startBrowserBridge(&panels);
        AgentSessionManager manager(env.get(), nullptr, &f.settings);
        const Agent rex{.id = QStringLiteral("sales/rex"), .name = QStringLiteral("Rex")};
        manager.createStandbySession(rex, false, true);
        RoutineExecution* thread = manager.activeExecution();
        QVERIFY(thread);
        const QString threadId = thread->persistedId();
        manager.finalizeExecution(thread, FinalizationReason::completed);
        QVERIFY(f.events.contains(QStringLiteral("retire ") + threadId));
        env->stopBrowserBridge();
    }

    // The explorer's "Admin" badge shows the user mode, also while developer
    // mode (on by default) widens what the explorer lists.
    void theExplorersAdminBadgeFollowsTheUserMode()
    {
        EnvironmentFixture f;
        auto env = f.make();
        QVERIFY(env->developerMode());
        ProjectPanelModel panel;
        panel.setEnvironment(env.get());
        QVERIFY(!panel.explorer()->isAdmin());
        QSignalSpy changed(panel.explorer(), &ProjectViewModel::visibilityChanged);
        env->setUserMode(UserMode::admin);
        QVERIFY(panel.explorer()->isAdmin());
        QCOMPARE(panel.explorer()->visibility(), FileVisibility::developer);
        QVERIFY(!changed.isEmpty());
        env->setUserMode(UserMode::default_);
        QVERIFY(!panel.explorer()->isAdmin());
    }

    // The explorer's routine rows carry their routine's cadence and show a run
    // under way; a routine file is not offered to the Trash.
    void theExplorersRoutineRowsShowCadenceAndRuns()
    {
        EnvironmentFixture f;
        auto env = f.make();
        QTemporaryDir project;
        const QString organization = project.filePath(QStringLiteral(".velmo/organization"));
        const QString routineFile = organization + QStringLiteral("/sales/knowledge/routines/brief.md");
        writeFile(organization + QStringLiteral("/_template.json"),
            R"({"id":"acme","version":"1","name":"Acme","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
        writeFile(organization + QStringLiteral("/sales/_agents.md"), "# Agents\n## Rex\nSells\n");
        writeFile(routineFile, "# ROUTINE: Brief\n## Metadata\n- **Agent:** Rex\n- **Cadence:** Weekly\n"
                               "- **Trigger:** 08:00\n## Workflow\n1. **Collect**: gather numbers\n");
        AgentSessionManager manager(env.get(), nullptr, &f.settings);
        manager.setProjectDirectoryURL(project.path());
        manager.loadOrganization(organization);
        QVERIFY(manager.organization());
        env->registerSessionManager(&manager);
        env->applyActiveWorkspace(&manager, project.path(), {}, {}, false);
        ProjectPanelModel panel;
        panel.setEnvironment(env.get());
        const QString key = QDir::cleanPath(routineFile);
        QTRY_COMPARE(panel.explorer()->routineRowStates().value(key).cadence, QStringLiteral("Weekly"));
        QCOMPARE(panel.explorer()->routineRowStates().value(key).cadenceColor, QStringLiteral("#bf5af2"));
        QVERIFY(!panel.explorer()->routineRowStates().value(key).running);

        const Routine routine = manager.organization()->departments.first().routines.first();
        RoutineExecution* thread = manager.makeThread(*manager.agent(QStringLiteral("sales/rex")), routine, false);
        thread->setStatus(ExecutionStatus::running);
        manager.appendExecution(thread);
        QTRY_VERIFY(panel.explorer()->routineRowStates().value(key).running);

        panel.explorer()->requestDelete(routineFile);
        QVERIFY(!panel.explorer()->showDeleteConfirmation());
    }

    // A routine run from the explorer through the real session manager: its
    // row shows the run while the thread runs, and once the run has ended the
    // Run button is back and can be pressed again.
    void anExplorerRoutineRunGivesTheRunButtonBack()
    {
        EnvironmentFixture f;
        auto env = f.make();
        SessionFixture session;
        session.useRules({rule("sales/rex", "# Routine: Brief",
                               {assistantText("Collected.\nSTEP 1 COMPLETE"), assistantText("Written.\nSTEP 2 COMPLETE"),
                                resultEvent("Brief done.")}, 300)});
        session.load();
        AgentSessionManager& manager = *session.manager;
        QVERIFY(manager.organization());
        env->registerSessionManager(&manager);
        env->applyActiveWorkspace(&manager, session.project.path(), {}, {}, false);
        ProjectPanelModel panel;
        panel.setEnvironment(env.get());
        ProjectViewModel& explorer = *panel.explorer();
        const QString file = QDir::cleanPath(session.orgFolder() + QStringLiteral("/sales/knowledge/routines/brief.md"));
        QTRY_COMPARE(explorer.routineRowStates().value(file).cadence, QStringLiteral("Daily"));
        QVERIFY(!explorer.routineRowStates().value(file).running);

        explorer.runRoutine(file);
        QVERIFY(explorer.routineRowStates().value(file).running);
        RoutineExecution* run = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((run = manager.activeExecutions().value(0)) != nullptr, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(run->status(), ExecutionStatus::completed, 15000);
        QTRY_VERIFY(!explorer.routineRowStates().value(file).running);
        QVERIFY(!explorer.isRoutineBusy(file));
    }

    void setProjectDirectoryStoresTheBookmark()
    {
        EnvironmentFixture f;
        auto env = f.make();
        const QString folder = f.folder(QStringLiteral("shop"));
        env->setProjectDirectory(folder);
        QCOMPARE(env->projectDirectory(), std::optional<QString>(folder));
        QCOMPARE(f.settings.dataValue(QStringLiteral("projectDirectoryBookmark")), std::optional(FolderBookmark::create(folder).value()));
        env->clearProjectDirectory();
        QCOMPARE(env->workspaceManager()->count(), 1);
        QVERIFY(!env->projectDirectory());
        QVERIFY(!f.settings.contains(QStringLiteral("projectDirectoryBookmark")));
    }

    // The phone relay is not part of this build: its settings and saved room are
    // read and kept for it, and nothing starts.
    void mobileRelay_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("roomToken");
        QTest::newRow("cloud ready, no room") << false << true << false;
        QTest::newRow("saved room") << false << true << true;
        QTest::newRow("local only") << true << false << false;
    }
    void mobileRelay()
    {
        QFETCH(bool, local);
        QFETCH(bool, cloud);
        QFETCH(bool, roomToken);
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("relay.local.enabled"), local);
        f.settings.setValue(QStringLiteral("relay.cloud.enabled"), cloud);
        if (roomToken)
            f.settings.setValue(QStringLiteral("CloudRelayRoomToken"), QStringLiteral("room"));
        auto env = f.make();
        env->bootstrap(nullptr);
        QCOMPARE(env->localRelayEnabled(), local);
        QCOMPARE(env->cloudRelayEnabled(), cloud);
        QCOMPARE(f.settings.contains(QStringLiteral("CloudRelayRoomToken")), roomToken);
        QVERIFY(f.events.filter(QStringLiteral("relay")).isEmpty());
    }

    void themeIsStoredAndAnnouncedWithoutARelay()
    {
        EnvironmentFixture f;
        auto env = f.make();
        QSignalSpy styleChanged(env.get(), &AppEnvironmentSettings::layoutStyleChanged);
        env->setLayoutStyle(LayoutStyle::matrix);
        env->setLayoutStyle(LayoutStyle::roseGold);
        QCOMPARE(styleChanged.size(), 2);
        QCOMPARE(f.settings.stringValue(QStringLiteral("layoutStyle")), QStringLiteral("roseGold"));
    }

    void analyticsFollowsTheSetting()
    {
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("enableAnalytics"), false);
        auto env = f.make();
        QVERIFY(!env->analyticsService()->isEnabled());
        env->setEnableAnalytics(true);
        QVERIFY(env->analyticsService()->isEnabled());
    }

    void updateGateIsMadeIdleWithTheLaunchArguments()
    {
        EnvironmentFixture f;
        AppEnvironmentParts parts = f.parts();
        parts.launchArguments = {QStringLiteral("velmo"), QStringLiteral("-forceUpdateAvailable")};
        auto env = std::make_unique<AppEnvironment>(std::move(parts));
        UpdateGateService* gate = env->updateGateService();
        QVERIFY(gate);
        QCOMPARE(gate->state(), UpdateGateService::State::idle);
        QCoro::waitFor(gate->checkForUpdate());
        QCOMPARE(gate->state(), UpdateGateService::State::updateAvailable);
        QCOMPARE(env->property("updateGateService").value<UpdateGateService*>(), gate);
    }
};

VELMO_TEST_MAIN(TestAppEnvironment)
#include "tst_app_environment.moc"
#include "core/UserProfile.h"
