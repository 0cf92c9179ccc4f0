// The application delegate: launch, tray menu, show and hide, initialisation,
// hotkey actions and the shutdown order, with fake panels and services.
#include "support/TestEnvironment.h"

#include "EnvironmentFakes.h"
#include "core/NotificationHub.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/SetupWindowFit.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "recording/DemoRecordingService.h"
#include "organization/FolderBookmark.h"
#include "organization/WorkspaceManager.h"
#include "recording/DemoRecordingConfig.h"
#include "recording/DemoRecordingService.h"

#include <QAction>
#include <QMenu>
#include <QWindow>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {

// Records the combinations the delegate takes from the desktop.
class FakeHotkeyBackend : public HotkeyBackend {
public:
    explicit FakeHotkeyBackend(QList<HotkeyGrab>* grabs) : grabs(grabs) {}
    std::optional<HotkeyBackendError> start(Listener) override { return std::nullopt; }
    std::optional<HotkeyBackendError> grab(const HotkeyGrab& g) override
    {
        grabs->append(g);
        return std::nullopt;
    }
    void releaseGrabs() override { grabs->clear(); }
    void stop() override { grabs->clear(); }
    QList<HotkeyGrab>* grabs;
};

// Records what the delegate asks of zen mode.
struct FakeZenMode : ZenModeLink {
    explicit FakeZenMode(QStringList* events) : events(events) {}
    bool isActive() const override { return active; }
    bool isAudioMuted() const override { return muted; }
    void activate() override { active = true; *events << QStringLiteral("zen.activate"); }
    void deactivate() override { active = false; *events << QStringLiteral("zen.deactivate"); }
    void toggleAudioMute() override
    {
        muted = !muted;
        *events << QStringLiteral("zen.toggleAudioMute");
    }
    void pauseForHide() override { *events << QStringLiteral("zen.pauseForHide"); }
    void resumeAfterShow() override { *events << QStringLiteral("zen.resumeAfterShow"); }
    void shutdown() override { *events << QStringLiteral("zen.shutdown"); }
    void setOnLoginRequired(std::function<void()>) override {}
    QUrl siteHomePage() const override { return {}; }
    QStringList* events;
    bool active = false;
    bool muted = false;
};

// Triggers the tray menu's entry of that text, as built at this opening.
bool triggerMenuEntry(AppDelegate& delegate, const QString& text)
{
    delegate.menuEntries(); // builds the menu as it opens
    for (QAction* action : delegate.trayMenu()->actions()) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// A capture that takes a moment to stop and then leaves a small movie.
class SlowStopCapture : public CaptureEngine {
public:
    explicit SlowStopCapture(QStringList* events) : events(events) {}
    QCoro::Task<CaptureStart> startCapture(QString folder, bool) override
    {
        QDir().mkpath(folder);
        movie = folder + QStringLiteral("/rec_quit.mov");
        co_return CaptureStart(movie); // a copy: the task moves from what it is given
    }
    QCoro::Task<std::optional<QString>> stopCapture() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        QFile file(movie);
        file.open(QIODevice::WriteOnly);
        file.write("movie");
        *events << QStringLiteral("capture.stopped");
        co_return std::optional<QString>(movie);
    }
    DisplayInfo displayInfo() const override { return {640, 480, 1}; }
    QStringList* events;
    QString movie;
};

struct DelegateFixture {
    EnvironmentFixture env;
    QList<HotkeyGrab> grabs;
    FakePanels* panels = nullptr;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<AppDelegate> delegate;

    void make(const QVariant& setupComplete, bool withPanels = true, bool withZen = false)
    {
        env.settings.setValue(QStringLiteral("isClaudeSetupComplete"), setupComplete);
        env.settings.setValue(QStringLiteral("enableAnalytics"), false);
        environment = env.make();
        AppDelegateParts parts;
        parts.settings = &env.settings;
        parts.makeHotkeyBackend = [this] { return std::make_unique<FakeHotkeyBackend>(&grabs); };
        if (withPanels) {
            parts.makePanelService = [this] {
                auto p = std::make_unique<FakePanels>(&env.events);
                panels = p.get();
                return p;
            };
        }
        if (withZen)
            parts.zenMode = [this] { return std::make_unique<FakeZenMode>(&env.events); };
        // Each relay step notes whether the browser bridge was up at the time.
        const auto relayStep = [this](const QString& step) {
            return [this, step] {
                env.events << step + (environment->browserBridgeServer() ? QStringLiteral(" (bridge up)") : QString());
            };
        };
        parts.startMobileRelay = relayStep(QStringLiteral("relay start"));
        parts.stopMobileRelay = relayStep(QStringLiteral("relay stop"));
        parts.showTrayItem = false;
        delegate = std::make_unique<AppDelegate>(std::move(parts));
        delegate->applicationDidFinishLaunching();
    }

    // A real chat window for the panels, its first frame recorded as "frameSwapped".
    void showChatPanel()
    {
        chat = std::make_unique<QQuickWindow>();
        chat->resize(320, 240);
        chat->show();
        panels->chat = chat.get();
        QObject::connect(chat.get(), &QQuickWindow::frameSwapped, chat.get(),
            [this] { env.events.append(QStringLiteral("frameSwapped")); }, Qt::SingleShotConnection);
    }
    std::unique_ptr<QQuickWindow> chat;
};

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private slots:
    void launchReadsSetupMode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("setupComplete");
        QTest::newRow("set up") << QVariant(true) << true;
        QTest::newRow("first run") << QVariant(false) << false;
        // The delegate and the environment read the flag alike: a stored 1 is a finished setup with a tray item.
        QTest::newRow("stored 1") << QVariant(1) << true;
        QTest::newRow("stored text yes") << QVariant(QStringLiteral("yes")) << true;
        QTest::newRow("stored 0") << QVariant(0) << false;
    }
    void launchReadsSetupMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, setupComplete);
        LogCapture logs;
        DelegateFixture f;
        f.make(stored);
        QCOMPARE(f.environment->isAISetupComplete(), setupComplete);
        QCOMPARE(f.delegate->isInSetupMode(), !setupComplete);
        QCOMPARE(f.delegate->menuEntries().isEmpty(), !setupComplete);
        QVERIFY(logs.contains(QStringLiteral("delegate: application did finish launching (setupMode=%1)")
                                  .arg(setupComplete ? "false" : "true")));
        QVERIFY(logs.contains(QStringLiteral(
            "delegate: hotkey manager started (Ctrl+Alt+Space toggle, Ctrl+Alt+A push-to-talk, Ctrl+Alt+`, Ctrl+Alt+Shift+L, "
            "Ctrl+Alt+1-9 workspaces)")));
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
        const QStringList order{QStringLiteral("check claude"), QStringLiteral("makeSessionManager"),
            QStringLiteral("createPanels"), QStringLiteral("showPanels"), QStringLiteral("createBrowserPanel"),
            QStringLiteral("relay start (bridge up)")};
        int previous = -1;
        for (const QString& step : order) {
            const int at = int(f.env.events.indexOf(step));
            QVERIFY2(at > previous, qPrintable(step + u' ' + f.env.events.join(u',')));
            previous = at;
        }
        QVERIFY(logs.contains(QStringLiteral("delegate: app initialized and panels shown")));

        // Termination: hotkeys, panels, phone relay, bridge, workspaces.
        QTRY_VERIFY(f.environment->agentSessionManager());
        f.env.events.clear();
        f.delegate->applicationWillTerminate();
        QVERIFY(!f.delegate->hotkeyManager()->isListening());
        QVERIFY(!f.environment->browserBridgeServer());
        QCOMPARE(f.env.events, (QStringList{QStringLiteral("panels teardown"), QStringLiteral("relay stop (bridge up)"),
                                   QStringLiteral("tearDownThreads")}));
        QVERIFY(logs.indexOf(QStringLiteral("Browser bridge server stopped")) < logs.indexOf(QStringLiteral("All 1 workspaces torn down")));
    }

    void setupWindowFitPlan_data()
    {
        using M = SetupWindowFit::Move;
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QSizeF>("last");
        QTest::addColumn<int>("move");
        QTest::addColumn<QRect>("target");
        const QSizeF launch(620, 494);
        QTest::newRow("grows") << QVariant(QSizeF(620, 520)) << launch << int(M::grow) << QRect(100, 87, 620, 520);
        QTest::newRow("shrinks") << QVariant(QSizeF(620, 400)) << launch << int(M::shrink) << QRect(100, 147, 620, 400);
        QTest::newRow("within tolerance") << QVariant(QSizeF(620.3, 494.2)) << launch << int(M::ignore) << QRect();
        QTest::newRow("zero width") << QVariant(QSizeF(0, 300)) << QSizeF() << int(M::ignore) << QRect();
        QTest::newRow("not a size") << QVariant(QStringLiteral("620x520")) << QSizeF() << int(M::ignore) << QRect();
        QTest::newRow("missing") << QVariant() << QSizeF() << int(M::ignore) << QRect();
    }
    void setupWindowFitPlan()
    {
        QFETCH(QVariant, size);
        QFETCH(QSizeF, last);
        QFETCH(int, move);
        QFETCH(QRect, target);
        QVariantMap info;
        if (size.isValid())
            info.insert(QStringLiteral("size"), size);
        const SetupWindowFit fit = SetupWindowFit::plan(info, last, QRect(100, 100, 620, 494));
        QCOMPARE(int(fit.move), move);
        if (fit.move != SetupWindowFit::Move::ignore) {
            QCOMPARE(fit.target.size(), target.size());
            QVERIFY(qAbs(fit.target.center().y() - QRect(100, 100, 620, 494).center().y()) <= 1);
        }
    }

    void collapseTargetPrefersTheTrayIcon()
    {
        const QRect window(100, 100, 620, 494);
        QCOMPARE(SetupWindowFit::collapseTarget(QRect(1500, 0, 24, 24), QRect(0, 0, 1600, 900), window), QRect(1497, -3, 28, 28));
        QCOMPARE(SetupWindowFit::collapseTarget(QRect(), QRect(0, 30, 1600, 870), window), QRect(1572, 30, 28, 28));
        QCOMPARE(SetupWindowFit::collapseTarget(QRect(), std::nullopt, window), window);
    }

    void setupWindowFollowsTheCardOnlyInSetupMode()
    {
        DelegateFixture f;
        QWindow window;
        window.setGeometry(100, 100, 620, 494);
        f.make(false);
        f.delegate->setMainWindow(&window);
        NotificationHub::shared().post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), QSizeF(620, 600)}});
        QCOMPARE(window.geometry().size(), QSize(620, 600));
        // Held at the card's size: no resize handle, no uncovered background.
        QCOMPARE(window.minimumSize(), QSize(620, 600));
        QCOMPARE(window.maximumSize(), QSize(620, 600));
        NotificationHub::shared().post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), QSizeF(620, 450)}});
        QTRY_COMPARE(window.geometry().size(), QSize(620, 450));
        QCOMPARE(window.minimumSize(), QSize(620, 450));
        QCOMPARE(window.maximumSize(), QSize(620, 450));
        QCOMPARE(f.delegate->lastReportedSetupPanelSize(), QSizeF(620, 450));

        DelegateFixture done;
        QWindow other;
        other.setGeometry(100, 100, 620, 494);
        done.make(true);
        done.delegate->setMainWindow(&other);
        NotificationHub::shared().post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), QSizeF(620, 700)}});
        QCOMPARE(other.geometry().size(), QSize(620, 494));
    }

    void setupHandoffCollapsesAndShowsThePanelsOnce()
    {
        LogCapture logs;
        DelegateFixture f;
        QWindow window;
        window.setGeometry(100, 100, 620, 494);
        f.make(false);
        f.delegate->setMainWindow(&window);
        window.show();
        f.delegate->setEnvironment(f.environment.get());
        // No phone reaches the app while it is being set up.
        QVERIFY(!f.env.events.join(u',').contains(QStringLiteral("relay")));
        QCoro::waitFor(f.delegate->runSetupHandoff());
        QCOMPARE(f.env.events.filter(QStringLiteral("relay")), QStringList{QStringLiteral("relay start (bridge up)")});
        QVERIFY(!window.isVisible());
        QCOMPARE(window.opacity(), 1.0);
        QCOMPARE(window.minimumSize(), QSize(0, 0));
        QCOMPARE(window.maximumSize(), QWindow().maximumSize());
        QVERIFY(!f.delegate->isInSetupMode());
        QVERIFY(f.delegate->isAppVisible());
        QCOMPARE(f.env.events.count(QStringLiteral("createPanels")), 1);
        QCOMPARE(f.env.events.count(QStringLiteral("showPanels")), 1);
        QVERIFY(f.env.settings.boolValue(QStringLiteral("isClaudeSetupComplete"), false));
        QVERIFY(!logs.contains(QStringLiteral("delegate: app initialized and panels shown")));
        // After the hand-off the card's size reports change nothing.
        const QRect before = window.geometry();
        NotificationHub::shared().post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), QSizeF(620, 800)}});
        QCOMPARE(window.geometry(), before);
    }

    // The main window's close button: in setup mode there is no tray item to
    // come back by, so it quits; once set up it only hides the window.
    void closeButton_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<bool>("quits");
        QTest::newRow("setup") << false << true;
        QTest::newRow("set up") << true << false;
    }
    void closeButton()
    {
        QFETCH(bool, setupComplete);
        QFETCH(bool, quits);
        LogCapture logs;
        DelegateFixture f;
        QWindow window;
        f.make(setupComplete);
        f.delegate->setMainWindow(&window);
        window.show();
        QVERIFY(!window.close());
        QCOMPARE(logs.contains(QStringLiteral("delegate: setup window closed, quitting")), quits);
        QCOMPARE(window.isVisible(), quits);
        QVERIFY(window.handle());
    }

    void theBrowserPanelWaitsForThePanelsFirstFrame()
    {
        DelegateFixture f;
        f.make(true);
        f.showChatPanel();
        f.delegate->setEnvironment(f.environment.get());
        QCoro::waitFor(f.delegate->initializeApp());
        const qsizetype shown = f.env.events.indexOf(QStringLiteral("showPanels"));
        const qsizetype drawn = f.env.events.indexOf(QStringLiteral("frameSwapped"));
        const qsizetype browser = f.env.events.indexOf(QStringLiteral("createBrowserPanel"));
        QVERIFY2(shown >= 0 && drawn > shown && browser > drawn, qPrintable(f.env.events.join(u',')));
        QVERIFY(f.environment->browserBridgeServer());
    }

    // Work that the panels do not need waits for their first frame during a
    // start, and for a start that gives up; with no start under way it runs at once.
    void workAfterLaunchWaitsForThePanelsFirstFrame()
    {
        DelegateFixture f;
        f.make(true);
        const auto record = [&f](const char* what) { return [&f, what] { f.env.events.append(QLatin1String(what)); }; };
        f.delegate->afterLaunch(record("before any start"));
        QCOMPARE(f.env.events.count(QStringLiteral("before any start")), 1);

        f.showChatPanel();
        f.delegate->setEnvironment(f.environment.get());
        QCoro::Task<> launch = f.delegate->initializeApp();
        f.delegate->afterLaunch(record("during the start"));
        QVERIFY(!f.env.events.contains(QStringLiteral("during the start")));
        QCoro::waitFor(std::move(launch));
        const qsizetype drawn = f.env.events.indexOf(QStringLiteral("frameSwapped"));
        const qsizetype ran = f.env.events.indexOf(QStringLiteral("during the start"));
        QVERIFY2(drawn >= 0 && ran > drawn && f.env.events.count(QStringLiteral("during the start")) == 1,
            qPrintable(f.env.events.join(u',')));
        f.delegate->afterLaunch(record("after the start"));
        QCOMPARE(f.env.events.last(), QStringLiteral("after the start"));

        DelegateFixture givingUp;
        givingUp.make(true);
        QCoro::Task<> failed = givingUp.delegate->initializeApp();
        givingUp.delegate->afterLaunch([&givingUp] { givingUp.env.events.append(QStringLiteral("after giving up")); });
        QCoro::waitFor(std::move(failed));
        QVERIFY(givingUp.env.events.contains(QStringLiteral("after giving up")));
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
        f.delegate->toggleApp();
        QVERIFY(f.delegate->isAppVisible());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(f.env.events.count(QStringLiteral("createPanels")), 1);
        f.delegate->showApp();
        QCOMPARE(f.env.events.count(QStringLiteral("createPanels")), 1); // created once
    }

    // Without a zen mode service its request and its key do nothing.
    void zenModeRequestChangesNothing()
    {
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        const QStringList before = f.delegate->menuEntries();
        NotificationHub::shared().post(QStringLiteral("toggleZenModeRequested"));
        const HotkeyBinding zen = HotkeyBinding::defaultFor(HotkeyAction::toggleZenMode);
        QVERIFY(!f.delegate->hotkeyManager()->handleKeyDown({zen.keyCode, zen.modifiers, false}));
        QCOMPARE(f.delegate->menuEntries(), before);
        QVERIFY(!f.delegate->isAppVisible());
    }

    // The zen key and the request toggle zen mode; hiding and showing the app
    // pause and resume it; termination shuts it down.
    void zenModeFollowsTheKeyTheRequestAndTheApp()
    {
        DelegateFixture f;
        f.make(true, true, true);
        f.delegate->setEnvironment(f.environment.get());
        const HotkeyBinding zen = HotkeyBinding::defaultFor(HotkeyAction::toggleZenMode);
        QVERIFY(std::any_of(f.grabs.begin(), f.grabs.end(),
            [&](const HotkeyGrab& g) { return g.keyCode == zen.keyCode && g.modifiers == zen.modifiers; }));
        QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({zen.keyCode, zen.modifiers, false}));
        QTRY_VERIFY(f.delegate->zenMode()->isActive());
        NotificationHub::shared().post(QStringLiteral("toggleZenModeRequested"));
        QVERIFY(!f.delegate->zenMode()->isActive());
        f.delegate->showApp();
        f.delegate->hideApp();
        f.delegate->applicationWillTerminate();
        QStringList zenEvents;
        for (const QString& event : f.env.events)
            if (event.startsWith(QLatin1String("zen.")))
                zenEvents << event;
        QCOMPARE(zenEvents, (QStringList{QStringLiteral("zen.activate"), QStringLiteral("zen.deactivate"),
                                QStringLiteral("zen.resumeAfterShow"), QStringLiteral("zen.pauseForHide"),
                                QStringLiteral("zen.shutdown")}));
    }

    void trayMenu()
    {
        DelegateFixture f;
        f.make(true);
        const QStringList plain{QStringLiteral("Settings..."), QStringLiteral("-"), QStringLiteral("Quit Velmo")};
        QCOMPARE(f.delegate->menuEntries(), plain);
        DelegateFixture firstRun;
        firstRun.make(false);
        QVERIFY(firstRun.delegate->menuEntries().isEmpty()); // no tray item before setup
    }

    // While zen mode is on, the menu mutes, unmutes and ends it.
    void trayMenuCarriesZenEntries()
    {
        DelegateFixture f;
        f.make(true, true, true);
        f.delegate->setEnvironment(f.environment.get());
        const QStringList plain{QStringLiteral("Settings..."), QStringLiteral("-"), QStringLiteral("Quit Velmo")};
        QCOMPARE(f.delegate->menuEntries(), plain);
        f.delegate->toggleZenMode();
        QVERIFY(f.delegate->zenMode()->isActive());
        QCOMPARE(f.delegate->menuEntries(), QStringList({QStringLiteral("Zen Mode"), QStringLiteral("Mute Audio"),
                                                QStringLiteral("Exit Zen Mode"), QStringLiteral("-")}) + plain);
        QVERIFY(!triggerMenuEntry(*f.delegate, QStringLiteral("Zen Mode"))); // a heading
        QVERIFY(triggerMenuEntry(*f.delegate, QStringLiteral("Mute Audio")));
        QVERIFY(f.delegate->zenMode()->isAudioMuted());
        QCOMPARE(f.delegate->menuEntries().at(1), QStringLiteral("Unmute Audio"));
        QVERIFY(triggerMenuEntry(*f.delegate, QStringLiteral("Unmute Audio")));
        QVERIFY(!f.delegate->zenMode()->isAudioMuted());
        QVERIFY(triggerMenuEntry(*f.delegate, QStringLiteral("Exit Zen Mode")));
        QVERIFY(!f.delegate->zenMode()->isActive());
        QCOMPARE(f.delegate->menuEntries(), plain);
        QCOMPARE(f.env.events.count(QStringLiteral("zen.toggleAudioMute")), 2);
    }

    // The demo recording's hint names the bound key, and its log finds the
    // chat panel by its window, through the panel service.
    void demoRecordingFollowsTheBoundKeyAndTheChatPanel()
    {
        LogCapture logs;
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        f.delegate->toggleDemoRecording(); // recording is off in the settings: a hint
        const auto bound = f.delegate->hotkeyManager()->binding(HotkeyAction::toggleDemoRecording);
        QVERIFY(bound);
        QVERIFY(logs.contains(QStringLiteral("to record with %1.").arg(bound->displayText())));

        UIStateTracker& tracker = f.environment->demoRecordingService()->uiStateTracker();
        QVERIFY(!tracker.snapshot().chatPanelBounds); // no chat panel shown
        f.panels->chatFrame = QRect(8, 40, 400, 800);
        const UIState state = tracker.snapshot();
        QVERIFY(state.chatPanelBounds);
        QCOMPARE(state.chatPanelBounds->w, 400.0);
        QCOMPARE(state.chatPanelBounds->h, 800.0);
        QCOMPARE(state.chatPanelBounds->x, 8.0);
        QVERIFY(state.sidebarVisible);
    }

    // A key is taken from the other applications only while its action exists.
    void grabsOnlyTheKeysOfActionsThisBuildHas_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("grabbed");
        QTest::newRow("toggle app") << int(HotkeyAction::toggleApp) << true;
        QTest::newRow("focus chat") << int(HotkeyAction::focusChatInput) << true;
        QTest::newRow("layout") << int(HotkeyAction::toggleLayout) << true;
        QTest::newRow("zen mode (not built)") << int(HotkeyAction::toggleZenMode) << false;
        QTest::newRow("Ctrl+Alt+A push-to-talk") << int(HotkeyAction::pushToTalk) << true;
        QTest::newRow("Ctrl+Alt+R demo recording") << int(HotkeyAction::toggleDemoRecording) << true;
    }
    void grabsOnlyTheKeysOfActionsThisBuildHas()
    {
        QFETCH(int, action);
        QFETCH(bool, grabbed);
        DelegateFixture f;
        f.make(true);
        const HotkeyBinding binding = HotkeyBinding::defaultFor(HotkeyAction(action));
        const bool taken = std::any_of(f.grabs.begin(), f.grabs.end(),
            [&](const HotkeyGrab& g) { return g.keyCode == binding.keyCode && g.modifiers == binding.modifiers; });
        QCOMPARE(taken, grabbed);
        QCOMPARE(f.delegate->hotkeyManager()->handleKeyDown({binding.keyCode, binding.modifiers, false}), grabbed);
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
        WorkspaceManager* workspaces = f.environment->workspaceManager();
        f.environment->setProjectDirectory(f.env.folder(QStringLiteral("a")));
        for (const QString& name : {QStringLiteral("b"), QStringLiteral("c")}) {
            const QString folder = f.env.folder(name);
            QVERIFY(workspaces->addWorkspace(folder, FolderBookmark::create(folder).value(), nullptr));
        }
        workspaces->switchToWorkspace(workspaces->workspaces().front());
        QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({20, HotkeyBinding::control | HotkeyBinding::option, false}));
        QTRY_COMPARE(f.environment->activeWorkspace()->index(), 3);
        workspaces->setMultiOrgEnabled(false);
        f.delegate->switchWorkspace(2);
        QTest::qWait(20);
        QVERIFY(f.environment->activeWorkspace()->index() != 2);
    }

    // Quitting while recording: the delegate stops the recording and waits for
    // the movie and its log before the rest of the shutdown.
    void quitFinishesARunningRecording()
    {
        DelegateFixture f;
        DemoRecordingConfig config;
        config.enabled = true;
        config.outputDirectory = f.env.dir.filePath(QStringLiteral("recordings"));
        config.store(f.env.settings);
        f.env.makeCaptureEngine = [&f] { return std::make_unique<SlowStopCapture>(&f.env.events); };
        f.make(true, true, true);
        f.delegate->setEnvironment(f.environment.get());
        DemoRecordingService* recorder = f.environment->demoRecordingService();
        f.delegate->toggleDemoRecording();
        QTRY_VERIFY(recorder->isRecording());
        f.delegate->applicationWillTerminate();
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->state().kind, DemoRecordingState::Kind::done);
        QVERIFY(QFile::exists(config.outputDirectory + QStringLiteral("/rec_quit.json")));
        QVERIFY(f.env.events.indexOf(QStringLiteral("capture.stopped")) < f.env.events.indexOf(QStringLiteral("zen.shutdown")));
    }

    // Every way in to a hide and a show goes through the window stack: a
    // window of the app that no owner hides (Settings, the file viewer) goes
    // with the hide and comes back with the show.
    void everyHideAndShowTakesTheOtherWindows_data()
    {
        QTest::addColumn<int>("showBy");
        QTest::newRow("the global key again") << 0;
        QTest::newRow("the focus-chat key") << 1;
        QTest::newRow("a second start") << 2;
    }
    void everyHideAndShowTakesTheOtherWindows()
    {
        QFETCH(int, showBy);
        DelegateFixture f;
        f.make(true);
        f.delegate->setEnvironment(f.environment.get());
        f.delegate->showApp();
        QWindow settings;
        settings.resize(200, 100);
        settings.show();
        const HotkeyBinding toggle = HotkeyBinding::defaultFor(HotkeyAction::toggleApp);
        QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({toggle.keyCode, toggle.modifiers, false}));
        QTRY_VERIFY(!f.delegate->isAppVisible());
        QVERIFY(!settings.isVisible());
        if (showBy == 0)
            QVERIFY(f.delegate->hotkeyManager()->handleKeyDown({toggle.keyCode, toggle.modifiers, false}));
        else if (showBy == 1)
            f.delegate->focusChatInput();
        else
            QMetaObject::invokeMethod(f.delegate.get(), "showApp"); // the second start's request
        QTRY_VERIFY(f.delegate->isAppVisible());
        QVERIFY(settings.isVisible());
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
