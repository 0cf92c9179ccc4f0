// The application delegate: launch, tray menu, show and hide, initialisation,
// hotkey actions and the shutdown order, with fake panels and services.
#include "support/TestEnvironment.h"

#include "EnvironmentFakes.h"
#include "core/NotificationHub.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/ZenModeLink.h"
#include "app/hotkeys/GlobalHotkeyManager.h"

#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {

class FakeZen : public ZenModeLink {
public:
    explicit FakeZen(QStringList* events) : events(events) {}
    bool isActive() const override { return active; }
    bool isAudioMuted() const override { return muted; }
    void activate() override { active = true; events->append(QStringLiteral("zen on")); }
    void deactivate() override { active = false; events->append(QStringLiteral("zen off")); }
    void toggleAudioMute() override { muted = !muted; }
    void pauseForHide() override { events->append(QStringLiteral("zen pause")); }
    void resumeAfterShow() override { events->append(QStringLiteral("zen resume")); }
    void shutdown() override { events->append(QStringLiteral("zen shutdown")); }
    void setOnLoginRequired(std::function<void()>) override {}
    QStringList* events;
    bool active = false;
    bool muted = false;
};

struct DelegateFixture {
    EnvironmentFixture env;
    FakeZen* zen = nullptr;
    FakePanels* panels = nullptr;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppDelegate> delegate;

    void make(bool setupComplete, bool withPanels = true)
    {
        env.settings.setValue(QStringLiteral("isClaudeSetupComplete"), setupComplete);
        env.settings.setValue(QStringLiteral("enableAnalytics"), false);
        environment = env.make();
        AppDelegateParts parts;
        parts.settings = &env.settings;
        auto fakeZen = std::make_unique<FakeZen>(&env.events);
        zen = fakeZen.get();
        parts.zenMode = std::move(fakeZen);
        if (withPanels) {
            parts.makePanelService = [this] {
                auto p = std::make_unique<FakePanels>(&env.events);
                panels = p.get();
                return p;
            };
        }
        parts.showTrayItem = false;
        delegate = std::make_unique<AppDelegate>(std::move(parts));
        delegate->applicationDidFinishLaunching();
    }
};

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private slots:
    void launchReadsSetupMode_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::newRow("set up") << true;
        QTest::newRow("first run") << false;
    }
    void launchReadsSetupMode()
    {
        QFETCH(bool, setupComplete);
        LogCapture logs;
        DelegateFixture f;
        f.make(setupComplete);
        QCOMPARE(f.delegate->isInSetupMode(), !setupComplete);
        QVERIFY(logs.contains(QStringLiteral("delegate: application did finish launching (setupMode=%1)")
                                  .arg(setupComplete ? "false" : "true")));
        QVERIFY(logs.contains(QStringLiteral("delegate: hotkey manager started (Ctrl+Alt+Space toggle, Ctrl+Alt+A push-to-talk")));
        QVERIFY(f.delegate->panelService());
        QCOMPARE(f.delegate->hotkeyManager()->activationMode(HotkeyAction::pushToTalk), HotkeyActivationMode::holdToActivate);
    }

    void initializeAppBringsUpTheEnvironmentInOrder()
    {
        LogCapture logs;
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        QCoro::waitFor(f.delegate->initializeApp());
        QVERIFY(f.delegate->isAppVisible());
        QVERIFY(f.environment->isInitialized());
        QVERIFY(f.environment->browserBridgeServer());
        const QStringList order{QStringLiteral("check claude"), QStringLiteral("initializeAgentSessions"),
            QStringLiteral("createPanels"), QStringLiteral("showPanels"), QStringLiteral("createBrowserPanel")};
        int previous = -1;
        for (const QString& step : order) {
            const int at = int(f.env.events.indexOf(step));
            QVERIFY2(at > previous, qPrintable(step + u' ' + f.env.events.join(u',')));
            previous = at;
        }
        QVERIFY(logs.contains(QStringLiteral("delegate: app initialized and panels shown")));

        // Termination: hotkeys, panels, zen, relay, bridge, workspaces.
        f.env.events.clear();
        f.delegate->applicationWillTerminate();
        QVERIFY(!f.delegate->hotkeyManager()->isListening());
        QVERIFY(!f.environment->browserBridgeServer());
        QCOMPARE(f.env.events, (QStringList{QStringLiteral("panels teardown"), QStringLiteral("zen shutdown"),
                                   QStringLiteral("cloud disconnect"), QStringLiteral("teardownAll")}));
        QVERIFY(logs.indexOf(QStringLiteral("Mobile relay")) < logs.indexOf(QStringLiteral("Browser bridge server stopped")));
    }

    void initializeWithoutEnvironmentReportsIt()
    {
        LogCapture logs;
        DelegateFixture f;
        f.make(true);
        QCoro::waitFor(f.delegate->initializeApp());
        QVERIFY(logs.contains(QStringLiteral("delegate: cannot initialize: missing environment or panel service after waiting")));
        QVERIFY(!f.env.events.contains(QStringLiteral("createPanels")));
    }

    void showAndHide()
    {
        DelegateFixture f;
        f.make(true);
        QSignalSpy shown(&NotificationHub::shared(), &NotificationHub::panelsDidShow);
        f.delegate->showApp(); // before the environment is handed over: no panels
        QCOMPARE(shown.size(), 0);
        QVERIFY(f.delegate->isAppVisible());
        f.delegate->setEnvironment(f.environment.get());
        f.delegate->toggleApp();
        QVERIFY(!f.delegate->isAppVisible());
        QVERIFY(f.env.events.contains(QStringLiteral("hidePanels")));
        QVERIFY(f.env.events.contains(QStringLiteral("zen pause")));
        f.delegate->toggleApp();
        QVERIFY(f.delegate->isAppVisible());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(f.env.events.count(QStringLiteral("createPanels")), 1);
        f.delegate->showApp();
        QCOMPARE(f.env.events.count(QStringLiteral("createPanels")), 1); // created once
        QVERIFY(f.env.events.contains(QStringLiteral("zen resume")));
    }

    void zenModeFollowsTheNotificationAndTheMenu()
    {
        DelegateFixture f;
        f.make(true);
        NotificationHub::shared().post(QStringLiteral("toggleZenModeRequested"));
        QVERIFY(f.zen->active);
        NotificationHub::shared().post(QStringLiteral("toggleZenModeRequested"));
        QVERIFY(!f.zen->active);
    }

    void trayMenuFollowsZenMode()
    {
        DelegateFixture f;
        f.make(true);
        const QStringList plain{QStringLiteral("Settings..."), QStringLiteral("-"), QStringLiteral("Quit Velmo")};
        QCOMPARE(f.delegate->menuEntries(), plain);
        f.zen->active = true;
        f.zen->muted = true;
        QCOMPARE(f.delegate->menuEntries(), QStringList({QStringLiteral("Zen Mode"), QStringLiteral("Unmute Audio"),
                                                QStringLiteral("Exit Zen Mode"), QStringLiteral("-")}) + plain);
        DelegateFixture firstRun;
        firstRun.make(false);
        QVERIFY(firstRun.delegate->menuEntries().isEmpty()); // no tray item before setup
    }

    void hotkeyActions()
    {
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        QSignalSpy layoutChanged(&NotificationHub::shared(), &NotificationHub::panelLayoutDidChange);
        QSignalSpy focusRequested(&NotificationHub::shared(), &NotificationHub::focusChatInputRequested);
        f.environment->setPanelLayout(PanelLayout::compact);
        f.delegate->cycleLayout();
        QCOMPARE(f.environment->panelLayout(), PanelLayout::fullHeight);
        QCOMPARE(layoutChanged.size(), 1);
        f.delegate->focusChatInput(); // hidden: shown first, then the chat panel
        QVERIFY(f.delegate->isAppVisible());
        QVERIFY(f.env.events.indexOf(QStringLiteral("showPanels")) < f.env.events.indexOf(QStringLiteral("focusChatPanel")));
        QCOMPARE(focusRequested.size(), 1);

        // Ctrl+Alt+digit switches to the workspace with that number, a turn later.
        f.env.workspaces->savedList = {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};
        f.env.workspaces->restoreWorkspaces();
        QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({20, HotkeyBinding::control | HotkeyBinding::option, false}));
        QTRY_VERIFY(f.env.events.contains(QStringLiteral("switchToWorkspace 3")));
        f.env.workspaces->multiOrg = false;
        f.delegate->switchWorkspace(2);
        QTest::qWait(20);
        QVERIFY(!f.env.events.contains(QStringLiteral("switchToWorkspace 2")));
    }

    void hotkeyCallbacksRunOnALaterTurn()
    {
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({49, HotkeyBinding::control | HotkeyBinding::option, false}));
        QVERIFY(!f.delegate->isAppVisible());
        QTRY_VERIFY(f.delegate->isAppVisible());
    }
};

VELMO_GUI_TEST_MAIN(TestAppDelegate)
#include "tst_app_delegate.moc"
