// The environment's start-up reading, provider switching, bootstrap, resets and links.
#include "support/TestEnvironment.h"

#include "EnvironmentFakes.h"
#include "app/analytics/AnalyticsService.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/RoutineSchedulerService.h"

#include <QDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

class TestAppEnvironment : public QObject {
    Q_OBJECT
private slots:
    void firstWorkspace_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<bool>("savedList");
        QTest::addColumn<bool>("bookmark");
        QTest::addColumn<bool>("defaultFolderExists");
        QTest::addColumn<QString>("expectedFolder"); // "default" = the default project path
        QTest::addColumn<bool>("autoResolvedLine");
        QTest::newRow("first run: empty workspace") << false << false << false << true << QString() << false;
        QTest::newRow("saved list wins") << true << true << true << true << "/saved/one" << false;
        QTest::newRow("bookmark") << true << false << true << true << "/marked" << false;
        QTest::newRow("default folder exists") << true << false << false << true << "default" << true;
        QTest::newRow("default folder missing") << true << false << false << false << QString() << false;
    }
    void firstWorkspace()
    {
        QFETCH(bool, setupComplete);
        QFETCH(bool, savedList);
        QFETCH(bool, bookmark);
        QFETCH(bool, defaultFolderExists);
        QFETCH(QString, expectedFolder);
        QFETCH(bool, autoResolvedLine);
        LogCapture logs;
        EnvironmentFixture f;
        const QString defaultFolder = f.dir.filePath(QStringLiteral("project"));
        if (defaultFolderExists)
            QDir().mkpath(defaultFolder);
        f.settings.setValue(QStringLiteral("velmoProjectPath"), defaultFolder);
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), setupComplete);
        if (bookmark)
            f.settings.setValue(QStringLiteral("projectDirectoryBookmark"), QByteArray("bookmark:/marked"));
        AppEnvironmentParts parts = f.parts();
        if (savedList)
            f.workspaces->savedList = {QStringLiteral("/saved/one"), QStringLiteral("/saved/two")};
        f.workspaces->resolvableBookmark = "bookmark:/marked";
        AppEnvironment env(std::move(parts));
        if (expectedFolder == QLatin1String("default"))
            expectedFolder = defaultFolder;
        QCOMPARE(env.projectDirectory().value_or(QString()), expectedFolder);
        QCOMPARE(f.workspaces->list.size(), savedList ? size_t(2) : size_t(1));
        QCOMPARE(logs.contains(QStringLiteral("Auto-resolved project directory to default: ") + defaultFolder), autoResolvedLine);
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
        auto env = f.make();
        QCoro::waitFor(env->initializeServices());
        QVERIFY(env->isInitialized());
        const QStringList expected = installed
            ? QStringList{QStringLiteral("check codex"), QStringLiteral("verify"), QStringLiteral("checkMCPConflict")}
            : QStringList{QStringLiteral("check codex")};
        QCOMPARE(f.events, expected);
        QCOMPARE(logs.contains(QStringLiteral("OpenAI Codex not available")), !installed);
        QVERIFY(logs.contains(QStringLiteral("Services initialized")));
        QCoro::waitFor(env->initializeServices());
        QCOMPARE(f.events, expected); // a second call returns at once
        env->setSelectedProvider(AIProvider::claude);
        QVERIFY(!env->isInitialized());
        QCoro::waitFor(env->initializeServices());
        QVERIFY(f.events.contains(QStringLiteral("check claude")));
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
        connect(env.get(), &AppEnvironmentSettings::settingsChanged, env.get(), [&] { sawGuard |= env->isSwitchingProvider(); });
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
        SessionEnvironment& sessions = *env;
        sessions.markUnreadActivity(QStringLiteral("/home/ann/shop"));
        QVERIFY(f.events.contains(QStringLiteral("markUnread /home/ann/shop")));
    }

    void bootstrapWithoutContextStillInitialisesSessions()
    {
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("isClaudeSetupComplete"), false);
        auto env = f.make();
        env->bootstrap(nullptr);
        QVERIFY(f.events.contains(QStringLiteral("initializeAgentSessions")));
        QVERIFY(!env->memoryService());
        QVERIFY(env->agentSessionManager());
        // The routine scheduler follows the mirrored session manager one turn later.
        QTRY_VERIFY(env->routineScheduler()->isRunning());
        env->clearProjectDirectory();
        QVERIFY(!env->agentSessionManager());
        QTRY_VERIFY(!env->routineScheduler()->isRunning());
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
        auto* workspace = f.workspaces->list.front().get();
        env->addPendingAttachment(QStringLiteral("/tmp/a.png"));
        env->addPendingAttachment(QStringLiteral("/tmp/a.png"));
        QCOMPARE(env->pendingAttachments().size(), 2);
        QCOMPARE(workspace->attachments, env->pendingAttachments());
        env->removePendingAttachment(QStringLiteral("/tmp/a.png"));
        QVERIFY(env->pendingAttachments().isEmpty());
        env->addPendingAttachment(QStringLiteral("/tmp/b.png"));
        env->clearPendingAttachments();
        QVERIFY(workspace->attachments.isEmpty());

        workspace->conflict = true;
        workspace->checkMCPConflict();
        QVERIFY(env->showMCPConflictAlert());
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

    void setProjectDirectoryStoresTheBookmark()
    {
        EnvironmentFixture f;
        auto env = f.make();
        env->setProjectDirectory(QStringLiteral("/home/ann/shop"));
        QCOMPARE(env->projectDirectory(), std::optional<QString>(QStringLiteral("/home/ann/shop")));
        QCOMPARE(f.settings.dataValue(QStringLiteral("projectDirectoryBookmark")), std::optional(QByteArray("bookmark:/home/ann/shop")));
        env->clearProjectDirectory();
        QCOMPARE(f.workspaces->list.size(), size_t(1));
        QVERIFY(!env->projectDirectory());
        QVERIFY(!f.settings.contains(QStringLiteral("projectDirectoryBookmark")));
    }

    void mobileRelay_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("roomToken");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("line");
        QTest::newRow("cloud ready, no room") << false << true << false << QStringList{QStringLiteral("token ABC234")}
                                             << "Cloud relay ready (user must initiate via Settings)";
        QTest::newRow("saved room reconnects") << false << true << true
                                               << QStringList{QStringLiteral("token ABC234"), QStringLiteral("cloud connect")}
                                               << "Cloud relay auto-reconnecting saved session";
        QTest::newRow("local only") << true << false << false
                                    << QStringList{QStringLiteral("token ABC234"), QStringLiteral("relay server start")}
                                    << "Cloud relay disabled (relay.cloud.enabled = false)";
    }
    void mobileRelay()
    {
        QFETCH(bool, local);
        QFETCH(bool, cloud);
        QFETCH(bool, roomToken);
        QFETCH(QStringList, events);
        QFETCH(QString, line);
        LogCapture logs;
        EnvironmentFixture f;
        f.settings.setValue(QStringLiteral("relay.local.enabled"), local);
        f.settings.setValue(QStringLiteral("relay.cloud.enabled"), cloud);
        if (roomToken)
            f.settings.setValue(QStringLiteral("CloudRelayRoomToken"), QStringLiteral("room"));
        auto env = f.make();
        env->startMobileRelay();
        QCOMPARE(f.events, events);
        QVERIFY(logs.contains(line));
        QCOMPARE(env->mobileRelayServer() != nullptr, local);
        QCOMPARE(env->cloudRelayClient() != nullptr, cloud);
        QCOMPARE(logs.contains(QStringLiteral("Local relay disabled (relay.local.enabled = false)")), !local);
        env->startMobileRelay();
        QVERIFY(logs.contains(QStringLiteral("Mobile relay already initialized")));
        env->stopMobileRelay();
        QVERIFY(!env->mobileRelayHandler() && !env->cloudRelayClient() && !env->mobileRelayServer());
    }

    void themeReachesPhonesOnlyOnceTheRelayRuns()
    {
        EnvironmentFixture f;
        auto env = f.make();
        env->activateCloudRelay(); // before the relay started: no client
        QVERIFY(!env->cloudRelayClient());
        env->setLayoutStyle(LayoutStyle::matrix);
        QTest::qWait(10);
        QVERIFY(f.events.filter(QStringLiteral("theme")).isEmpty());
        env->startMobileRelay();
        env->setLayoutStyle(LayoutStyle::roseGold);
        QTRY_VERIFY(f.events.contains(QStringLiteral("theme roseGold")));
        env->activateCloudRelay();
        QVERIFY(f.events.contains(QStringLiteral("cloud connect")));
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
};

VELMO_TEST_MAIN(TestAppEnvironment)
#include "tst_app_environment.moc"
