// The Hotkey tab on a real X display: a combination recorded in the settings
// window works at once, the switch hands the keys back to other clients, and
// keys another client holds are reported as taken.
#include "support/PublicHostGuard.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "core/SettingsStore.h"
#include "platform/X11HotkeyBackend.h"
#include "settings/HotkeySettingsViewModel.h"
#include "provisioning/CLIUpdateService.h"
#include "settings/SettingsWindow.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RecordingPlugin)

using namespace velmo;
using velmo::test::closedReleaseHosts;

namespace {

void xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    QVERIFY2(p.waitForFinished(10000), "xdotool did not finish");
    QCOMPARE(p.exitCode(), 0);
}

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Another application's window: it sees the keys nobody has grabbed.
struct OtherClientWindow : QWindow {
    QStringList keys;
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Space)
            keys << QKeySequence(e->key() | e->modifiers()).toString();
    }
};

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QStringList fired;
    GlobalHotkeyManager manager{[this] { fired << QStringLiteral("toggleApp"); }, settings,
        std::make_unique<X11HotkeyBackend>()};
    QQmlEngine engine;
    SettingsWindow window{engine, settings};

    Fixture()
    {
        manager.setHandler(HotkeyAction::toggleLayout, [this] { fired << QStringLiteral("toggleLayout"); });
        manager.setHandler(HotkeyAction::focusChatInput, [this] { fired << QStringLiteral("focusChatInput"); });
        manager.start();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        window.setHotkeyControl([this]() -> HotkeyControl* { return &manager; });
        window.setUpdateServiceMaker([this] {
            return new CLIUpdateService(closedReleaseHosts(), &settings, std::nullopt, dir.filePath(QStringLiteral("bin")));
        });
    }
    QQuickItem* openHotkeyTab()
    {
        window.open();
        if (!window.window())
            return nullptr;
        window.window()->setProperty("currentKey", QStringLiteral("hotkey"));
        if (!QTest::qWaitForWindowActive(window.window(), velmo::test::kWindowManagerWaitMs))
            return nullptr;
        return qobject_cast<QQuickWindow*>(window.window())->contentItem();
    }
};

void click(QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

class TestHotkeySettingsX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (ctest runs it under tests/support/run-x11)");
        test::isolateHome();
    }

    void recordedCombinationWorksWithoutRestart()
    {
        Fixture f;
        QQuickItem* root = f.openHotkeyTab();
        QVERIFY(root);
        // Push-to-talk's keys are listed beside the recorded ones.
        QQuickItem* pushToTalk = findItem(root, QStringLiteral("fixedKeys0"));
        QVERIFY(pushToTalk && pushToTalk->isVisible());
        QCOMPARE(pushToTalk->property("text").toString(), QStringLiteral("Ctrl+Alt+A"));
        QQuickItem* recorder = findItem(root, QStringLiteral("recorder2"));
        QVERIFY(recorder);
        click(recorder);
        QTRY_COMPARE(f.window.hotkeys()->recordingRow(), 2);
        QVERIFY(!f.manager.isListening()); // the grabs are let go while recording
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
        QTRY_COMPARE(f.window.hotkeys()->recordingRow(), -1);
        QCOMPARE(f.window.hotkeys()->labels().at(2), QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(recorder->property("text").toString(), QStringLiteral("Ctrl+Alt+K"));
        QVERIFY(f.manager.isListening());
        QVERIFY(f.fired.isEmpty());

        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
        QTRY_COMPARE(f.fired, QStringList{QStringLiteral("toggleLayout")});
        // The old combination went back to the other applications.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+l")});
        QTest::qWait(200);
        QCOMPARE(f.fired.size(), 1);
    }

    void switchedOffKeysReachAnotherClient()
    {
        Fixture f;
        QVERIFY(f.openHotkeyTab());
        QQuickItem* toggle = findItem(qobject_cast<QQuickWindow*>(f.window.window())->contentItem(),
            QStringLiteral("hotkeysEnabledSwitch"));
        QVERIFY(toggle);
        click(toggle);
        QTRY_VERIFY(!f.window.hotkeys()->isEnabled());
        QVERIFY(!f.manager.isListening());

        OtherClientWindow other;
        other.resize(200, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other, velmo::test::kWindowManagerWaitMs));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
        QTRY_COMPARE(other.keys, QStringList{QStringLiteral("Ctrl+Alt+Space")});
        QVERIFY(f.fired.isEmpty());

        f.window.hotkeys()->setEnabled(true);
        QVERIFY(f.manager.isListening());
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
        QTRY_COMPARE(f.fired, QStringList{QStringLiteral("toggleApp")});
        QCOMPARE(other.keys.size(), 1);
    }

    void keysHeldByAnotherClientAreTaken()
    {
        X11HotkeyBackend otherApp;
        QVERIFY(!otherApp.start({}));
        QVERIFY(!otherApp.grab({40, HotkeyBinding::control | HotkeyBinding::option}));
        Fixture f;
        QQuickItem* root = f.openHotkeyTab();
        QVERIFY(root);
        f.window.hotkeys()->toggleRecording(1);
        // The other client's grab keeps the real keys from the window, so the
        // press the recorder sees is handed to the window directly.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 0, 0x6b, 0);
        QCoreApplication::sendEvent(f.window.window(), &press);
        QTRY_COMPARE(f.window.hotkeys()->recordingRow(), -1);
        QCOMPARE(f.window.hotkeys()->labels().at(1), QStringLiteral("Ctrl+Alt+`"));
        QQuickItem* message = findItem(root, QStringLiteral("message1"));
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->property("text").toString(), QStringLiteral("Ctrl+Alt+K is taken by another application"));
        QCOMPARE(f.manager.binding(HotkeyAction::focusChatInput), HotkeyBinding::defaultFor(HotkeyAction::focusChatInput));
        otherApp.stop();
    }
};

QTEST_MAIN(TestHotkeySettingsX11)
#include "tst_hotkey_settings_x11.moc"
