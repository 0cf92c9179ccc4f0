// The X11 backend under Xvfb: xdotool presses the default bindings.
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"

#include "core/SettingsStore.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "platform/X11HotkeyBackend.h"

#include <QTemporaryDir>

using namespace velmo;

namespace {

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QStringList calls;
    std::unique_ptr<GlobalHotkeyManager> manager = std::make_unique<GlobalHotkeyManager>(
        [this] { calls << QStringLiteral("toggleApp"); }, settings, std::make_unique<X11HotkeyBackend>());
};

} // namespace

class TestX11Hotkeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (ctest runs it under tests/support/run-x11)");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
    }

    void defaultTogglePressedThroughXTest_data()
    {
        QTest::addColumn<QString>("lockKey");
        QTest::newRow("plain") << QString();
        QTest::newRow("Num Lock on") << QStringLiteral("Num_Lock");
        QTest::newRow("Caps Lock on") << QStringLiteral("Caps_Lock");
    }
    void defaultTogglePressedThroughXTest()
    {
        QFETCH(QString, lockKey);
        Fixture f;
        f.manager->start();
        QVERIFY(f.manager->isListening());
        QVERIFY(!f.manager->failedRegistrations().contains(HotkeyAction::toggleApp));
        if (!lockKey.isEmpty())
            QVERIFY(velmo::test::xdotool({QStringLiteral("key"), lockKey}));
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")}));
        QTRY_COMPARE(f.calls, QStringList{QStringLiteral("toggleApp")});
        if (!lockKey.isEmpty())
            QVERIFY(velmo::test::xdotool({QStringLiteral("key"), lockKey}));
    }

    void holdAndRelease()
    {
        Fixture f;
        f.manager->updateBinding(HotkeyAction::pushToTalk, HotkeyBinding::defaultFor(HotkeyAction::pushToTalk));
        f.manager->setHoldHandlers(HotkeyAction::pushToTalk, [&] { f.calls << QStringLiteral("holdStart"); },
            [&] { f.calls << QStringLiteral("holdEnd"); });
        f.manager->start();
        QVERIFY(velmo::test::xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+a")}));
        QTRY_COMPARE(f.calls, QStringList{QStringLiteral("holdStart")});
        QTest::qWait(400);
        // Ctrl goes up first: the hold ends on the modifier release.
        QVERIFY(velmo::test::xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        QTRY_COMPARE(f.calls, (QStringList{QStringLiteral("holdStart"), QStringLiteral("holdEnd")}));
        QVERIFY(velmo::test::xdotool({QStringLiteral("keyup"), QStringLiteral("a"), QStringLiteral("alt")}));
        QTest::qWait(100);
        QCOMPARE(f.calls.size(), 2);
    }

    void combinationHeldElsewhereIsAFailedRegistration()
    {
        Fixture first;
        first.manager->start();
        QVERIFY(!first.manager->failedRegistrations().contains(HotkeyAction::toggleApp));
        Fixture second;
        QSignalSpy failed(second.manager.get(), &GlobalHotkeyManager::registrationFailed);
        second.manager->start();
        QVERIFY(second.manager->isListening());
        QVERIFY(second.manager->failedRegistrations().contains(HotkeyAction::toggleApp));
        QVERIFY(!failed.isEmpty());
        QCOMPARE(failed.first().at(1).value<HotkeyBackendError>(), HotkeyBackendError::grabRefused);
        // Once the first one lets go, a new start gets the combination.
        first.manager->stop();
        second.manager->start();
        QVERIFY(!second.manager->failedRegistrations().contains(HotkeyAction::toggleApp));
    }

    void unavailableSessions_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("Wayland") << QByteArray("WAYLAND_DISPLAY") << QByteArray("wayland-0") << int(HotkeyBackendError::waylandSession);
        QTest::newRow("no display") << QByteArray("DISPLAY") << QByteArray() << int(HotkeyBackendError::noDisplay);
    }
    void unavailableSessions()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(int, error);
        const QByteArray saved = qgetenv(variable.constData());
        qputenv(variable.constData(), value);
        Fixture f;
        f.manager->start();
        qputenv(variable.constData(), saved);
        if (saved.isEmpty())
            qunsetenv(variable.constData());
        QVERIFY(!f.manager->isListening());
        QCOMPARE(f.manager->unavailableReason(), std::optional(HotkeyBackendError(error)));
    }
};

VELMO_TEST_MAIN(TestX11Hotkeys)
#include "tst_x11_hotkeys.moc"
