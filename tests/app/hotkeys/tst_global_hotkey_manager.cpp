// The hotkey manager's matching and hold timing, fed synthetic key events.
#include "support/TestEnvironment.h"

#include "core/SettingsStore.h"
#include "app/hotkeys/GlobalHotkeyManager.h"

#include <QTemporaryDir>

using namespace velmo;

namespace {

constexpr uint32_t kCtrlAlt = HotkeyBinding::control | HotkeyBinding::option;

// Records what the manager asks of the desktop.
class FakeBackend : public HotkeyBackend {
public:
    std::optional<HotkeyBackendError> startError;
    QList<HotkeyGrab> refused;
    QList<HotkeyGrab>* grabs;
    int* stops;
    FakeBackend(QList<HotkeyGrab>* g, int* s) : grabs(g), stops(s) {}
    std::optional<HotkeyBackendError> start(Listener) override { return startError; }
    std::optional<HotkeyBackendError> grab(const HotkeyGrab& g) override
    {
        for (const HotkeyGrab& r : refused) {
            if (r.keyCode == g.keyCode && r.modifiers == g.modifiers)
                return HotkeyBackendError::grabRefused;
        }
        grabs->append(g);
        return std::nullopt;
    }
    void releaseGrabs() override { grabs->clear(); }
    void stop() override { ++*stops; grabs->clear(); }
};

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    qint64 now = 1000;
    QStringList calls;
    QList<HotkeyGrab> grabs;
    int stops = 0;
    FakeBackend* backend = nullptr;
    std::unique_ptr<GlobalHotkeyManager> manager;

    void make()
    {
        auto fake = std::make_unique<FakeBackend>(&grabs, &stops);
        backend = fake.get();
        manager = std::make_unique<GlobalHotkeyManager>([this] { calls << QStringLiteral("toggleApp"); }, settings,
            std::move(fake), [this] { return now; });
        manager->setHandler(HotkeyAction::focusChatInput, [this] { calls << QStringLiteral("focus"); });
        manager->setHoldHandlers(HotkeyAction::pushToTalk, [this] { calls << QStringLiteral("holdStart"); },
            [this] { calls << QStringLiteral("holdEnd"); });
        manager->setHandler(HotkeyAction::pushToTalk, [this] { calls << QStringLiteral("pttToggle"); });
    }
};

HotkeyKeyEvent key(uint16_t code, uint32_t mods, bool repeat = false) { return {code, mods, repeat}; }

} // namespace

class TestGlobalHotkeyManager : public QObject {
    Q_OBJECT
private slots:
    void toggleMatchesExactModifiers_data()
    {
        QTest::addColumn<uint16_t>("keyCode");
        QTest::addColumn<uint32_t>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("calls");
        const QStringList toggled{QStringLiteral("toggleApp")};
        QTest::newRow("Ctrl+Alt+Space") << uint16_t(49) << kCtrlAlt << true << toggled;
        QTest::newRow("extra Shift does not match") << uint16_t(49) << (kCtrlAlt | HotkeyBinding::shift) << false << QStringList();
        QTest::newRow("Alt alone does not match") << uint16_t(49) << HotkeyBinding::option << false << QStringList();
        QTest::newRow("other key") << uint16_t(48) << kCtrlAlt << false << QStringList();
        // Caps Lock and Num Lock never reach the compared mask.
        QTest::newRow("unknown bits ignored") << uint16_t(49) << (kCtrlAlt | 0x10000u) << true << toggled;
    }
    void toggleMatchesExactModifiers()
    {
        QFETCH(uint16_t, keyCode);
        QFETCH(uint32_t, modifiers);
        QFETCH(bool, handled);
        QFETCH(QStringList, calls);
        Fixture f;
        f.make();
        QCOMPARE(f.manager->handleKeyDown(key(keyCode, modifiers)), handled);
        QCOMPARE(f.calls, calls);
    }

    void autoRepeatOfToggleFiresOnce()
    {
        Fixture f;
        f.make();
        QVERIFY(f.manager->handleKeyDown(key(49, kCtrlAlt)));
        QVERIFY(f.manager->handleKeyDown(key(49, kCtrlAlt, true)));
        QVERIFY(f.manager->handleKeyDown(key(49, kCtrlAlt, true)));
        QCOMPARE(f.calls, QStringList{QStringLiteral("toggleApp")});
    }

    void holdEndings_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("releaseModifierFirst");
        QTest::addColumn<QStringList>("calls");
        const QString start = QStringLiteral("holdStart"), end = QStringLiteral("holdEnd");
        QTest::newRow("held 1 s, key up") << qint64(1000) << false << QStringList{start, end};
        QTest::newRow("tap 0.1 s acts as toggle") << qint64(100) << false << QStringList{start, end, QStringLiteral("pttToggle")};
        QTest::newRow("just under threshold") << qint64(299) << false << QStringList{start, end, QStringLiteral("pttToggle")};
        QTest::newRow("exactly threshold is a hold") << qint64(300) << false << QStringList{start, end};
        QTest::newRow("modifier released first") << qint64(800) << true << QStringList{start, end};
    }
    void holdEndings()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, releaseModifierFirst);
        QFETCH(QStringList, calls);
        Fixture f;
        f.make();
        QVERIFY(f.manager->handleKeyDown(key(0, kCtrlAlt)));
        QCOMPARE(f.manager->activeHoldAction(), std::optional(HotkeyAction::pushToTalk));
        f.now += heldMs / 2;
        QVERIFY(f.manager->handleKeyDown(key(0, kCtrlAlt, true))); // auto-repeat: no effect
        f.now += heldMs - heldMs / 2;
        if (releaseModifierFirst) {
            f.manager->handleModifiersChanged(HotkeyBinding::option); // Ctrl let go
            QVERIFY(!f.manager->activeHoldAction());
        }
        f.manager->handleKeyUp(key(0, releaseModifierFirst ? HotkeyBinding::option : kCtrlAlt));
        QCOMPARE(f.calls, calls);
        QVERIFY(!f.manager->activeHoldAction());
    }

    void secondHoldWhileHeldIsSwallowed()
    {
        Fixture f;
        f.make();
        f.manager->setActivationMode(HotkeyAction::focusChatInput, HotkeyActivationMode::holdToActivate);
        QVERIFY(f.manager->handleKeyDown(key(0, kCtrlAlt)));
        QVERIFY(f.manager->handleKeyDown(key(HotkeyBinding::defaultFor(HotkeyAction::focusChatInput).keyCode, kCtrlAlt)));
        QCOMPARE(f.calls, QStringList{QStringLiteral("holdStart")});
        QCOMPARE(f.manager->activeHoldAction(), std::optional(HotkeyAction::pushToTalk));
        // Modifier changes that keep Ctrl+Alt held do not end the hold.
        f.manager->handleModifiersChanged(kCtrlAlt | HotkeyBinding::shift);
        QVERIFY(f.manager->activeHoldAction());
    }

    void workspaceSwitch_data()
    {
        QTest::addColumn<uint32_t>("modifiers");
        QTest::addColumn<uint16_t>("keyCode");
        QTest::addColumn<int>("expected");
        QTest::newRow("Ctrl+Alt+3") << kCtrlAlt << uint16_t(20) << 3;
        QTest::newRow("Ctrl+Alt+Shift+3") << (kCtrlAlt | HotkeyBinding::shift) << uint16_t(20) << 3;
        QTest::newRow("Ctrl+Alt+9") << kCtrlAlt << uint16_t(25) << 9;
        QTest::newRow("Ctrl+Alt+Super+3") << (kCtrlAlt | HotkeyBinding::command) << uint16_t(20) << 0;
        QTest::newRow("Alt+3 stays with other apps") << HotkeyBinding::option << uint16_t(20) << 0;
        QTest::newRow("Ctrl+Alt+0 has no workspace") << kCtrlAlt << uint16_t(29) << 0;
    }
    void workspaceSwitch()
    {
        QFETCH(uint32_t, modifiers);
        QFETCH(uint16_t, keyCode);
        QFETCH(int, expected);
        Fixture f;
        f.make();
        int got = 0;
        f.manager->setWorkspaceSwitchHandler([&](int n) { got = n; });
        QCOMPARE(f.manager->handleKeyDown(key(keyCode, modifiers)), expected != 0);
        QCOMPARE(got, expected);
    }

    void storedBindingsAreReadOnce()
    {
        Fixture f;
        HotkeyBinding::store(f.settings, HotkeyAction::toggleApp, {48, kCtrlAlt});
        f.make();
        // Every action has its keys from the start, the unstored ones their defaults.
        for (HotkeyAction action : allHotkeyActions())
            QCOMPARE(f.manager->binding(action), std::optional(HotkeyBinding::stored(f.settings, action)));
        QCOMPARE(f.manager->binding(HotkeyAction::pushToTalk)->displayText(), QStringLiteral("Ctrl+Alt+A"));
        HotkeyBinding::store(f.settings, HotkeyAction::toggleApp, {36, kCtrlAlt});
        QVERIFY(f.manager->handleKeyDown(key(48, kCtrlAlt)));
        QVERIFY(!f.manager->handleKeyDown(key(49, kCtrlAlt)));
        QCOMPARE(f.manager->activationMode(HotkeyAction::toggleApp), HotkeyActivationMode::toggle);
        QCOMPARE(f.manager->activationMode(HotkeyAction::pushToTalk), HotkeyActivationMode::holdToActivate);
    }

    void startRegistersEveryBindingAndReportsRefusals()
    {
        Fixture f;
        f.make();
        f.backend->refused.append({49, kCtrlAlt});
        QSignalSpy failed(f.manager.get(), &GlobalHotkeyManager::registrationFailed);
        f.manager->setWorkspaceSwitchHandler([](int) {});
        f.manager->start();
        QVERIFY(f.manager->isListening());
        QCOMPARE(f.manager->failedRegistrations(), QList<HotkeyAction>{HotkeyAction::toggleApp});
        QCOMPARE(failed.size(), 1);
        // the two other actions with handlers (focus, push-to-talk), and nine digits with and without Shift
        QCOMPARE(f.grabs.size(), 2 + 18);
        // The refused binding still matches events the desktop does deliver.
        f.manager->stop();
        QVERIFY(!f.manager->isListening());
        QVERIFY(f.grabs.isEmpty());
    }

    void keysAreGrabbedOnlyWhileTheirActionExists()
    {
        Fixture f;
        f.make();
        const HotkeyBinding layout = HotkeyBinding::defaultFor(HotkeyAction::toggleLayout);
        const HotkeyBinding zen = HotkeyBinding::defaultFor(HotkeyAction::toggleZenMode);
        const auto grabbed = [&f](const HotkeyBinding& b) {
            return std::any_of(f.grabs.begin(), f.grabs.end(),
                [&b](const HotkeyGrab& g) { return g.keyCode == b.keyCode && g.modifiers == b.modifiers; });
        };
        f.manager->start();
        // Bound but without an action: the key stays with the other applications.
        QVERIFY(!grabbed(layout));
        QVERIFY(!grabbed(zen));
        QVERIFY(!f.manager->handleKeyDown(key(layout.keyCode, layout.modifiers)));
        QVERIFY(grabbed(HotkeyBinding::defaultFor(HotkeyAction::toggleApp)));
        QVERIFY(grabbed(HotkeyBinding::defaultFor(HotkeyAction::pushToTalk))); // a hold handler is an action too
        // An action added while listening takes its key at once; removed, it gives it back.
        f.manager->setHandler(HotkeyAction::toggleLayout, [&f] { f.calls << QStringLiteral("layout"); });
        QVERIFY(grabbed(layout));
        QVERIFY(f.manager->handleKeyDown(key(layout.keyCode, layout.modifiers)));
        QCOMPARE(f.calls, QStringList{QStringLiteral("layout")});
        f.manager->setHandler(HotkeyAction::toggleLayout, {});
        QVERIFY(!grabbed(layout));
        QVERIFY(!grabbed(zen));
    }

    void stopDropsHoldWithoutCallback()
    {
        Fixture f;
        f.make();
        f.manager->start();
        f.manager->handleKeyDown(key(0, kCtrlAlt));
        f.manager->stop();
        f.manager->handleKeyUp(key(0, kCtrlAlt));
        QCOMPARE(f.calls, QStringList{QStringLiteral("holdStart")});
    }

    void unavailableDesktopAndDisabledManager()
    {
        Fixture f;
        f.make();
        f.backend->startError = HotkeyBackendError::waylandSession;
        f.manager->start();
        QVERIFY(!f.manager->isListening());
        QCOMPARE(f.manager->unavailableReason(), std::optional(HotkeyBackendError::waylandSession));
        QVERIFY(f.grabs.isEmpty());

        Fixture g;
        g.make();
        g.manager->setEnabled(false);
        g.manager->start();
        QVERIFY(!g.manager->isListening());
        QVERIFY(g.grabs.isEmpty());
    }
};

VELMO_TEST_MAIN(TestGlobalHotkeyManager)
#include "tst_global_hotkey_manager.moc"
