// The Hotkey tab's model: recording, duplicates, the listener switched and
// re-bound live, a refused grab, reset and the unavailable text.
#include "core/SettingsStore.h"
#include "settings/HotkeySettingsViewModel.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

namespace {

struct FakeControl : HotkeyControl {
    bool listening = true;
    QStringList calls;
    QList<HotkeyBinding> refused;
    std::optional<HotkeyBackendError> reason;
    bool isListening() const override { return listening; }
    void start() override { listening = true; calls << QStringLiteral("start"); }
    void stop() override { listening = false; calls << QStringLiteral("stop"); }
    bool tryBinding(HotkeyAction action, const HotkeyBinding& b) override
    {
        calls << rawValue(action) + QLatin1Char('=') + b.displayText();
        return !refused.contains(b);
    }
    std::optional<HotkeyBackendError> unavailableReason() const override { return reason; }
};

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    FakeControl control;
    HotkeySettingsViewModel model{settings, [this]() -> HotkeyControl* { return &control; }};
};

QKeyEvent press(int qtKey, Qt::KeyboardModifiers mods, quint32 keysym)
{
    return QKeyEvent(QEvent::KeyPress, qtKey, mods, 0, keysym, 0);
}

constexpr auto kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

} // namespace

class TestHotkeySettings : public QObject {
    Q_OBJECT
private slots:
    void recorder_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stillRecording");
        const QString space = QStringLiteral("Ctrl+Alt+Space");
        QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << int(kCtrlAlt) << 0x6bu << QStringLiteral("Ctrl+Alt+K") << QString() << false;
        QTest::newRow("Shift gives the capital keysym") << int(Qt::Key_K) << int(kCtrlAlt | Qt::ShiftModifier) << 0x4bu
                                                       << QStringLiteral("Ctrl+Alt+Shift+K") << QString() << false;
        QTest::newRow("Super+F5") << int(Qt::Key_F5) << int(Qt::MetaModifier) << 0xffc2u << QStringLiteral("Super+F5") << QString() << false;
        QTest::newRow("keypad key") << int(Qt::Key_1) << int(kCtrlAlt | Qt::KeypadModifier) << 0xffb1u
                                    << QStringLiteral("Press keys...") << QStringLiteral("key not supported") << true;
        QTest::newRow("Escape with modifiers") << int(Qt::Key_Escape) << int(kCtrlAlt) << 0xff1bu << space << QString() << false;
        QTest::newRow("Escape alone") << int(Qt::Key_Escape) << 0 << 0xff1bu << space << QString() << false;
        QTest::newRow("no modifier") << int(Qt::Key_K) << 0 << 0x6bu << QStringLiteral("Press keys...") << QString() << true;
        QTest::newRow("modifier key alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << 0xffe3u
                                            << QStringLiteral("Press keys...") << QString() << true;
        QTest::newRow("unknown keysym") << int(Qt::Key_VolumeUp) << int(kCtrlAlt) << 0x1008ff13u
                                        << QStringLiteral("Press keys...") << QStringLiteral("key not supported") << true;
        QTest::newRow("another action's keys") << int(Qt::Key_Z) << int(kCtrlAlt) << 0x7au << space
                                               << QStringLiteral("Ctrl+Alt+Z is already used by Zen Mode") << false;
        QTest::newRow("push-to-talk keys") << int(Qt::Key_A) << int(kCtrlAlt) << 0x61u << space
                                           << QStringLiteral("Ctrl+Alt+A is already used by Push to Talk") << false;
        QTest::newRow("Ctrl+Alt+3") << int(Qt::Key_3) << int(kCtrlAlt) << 0x33u << space
                                    << QStringLiteral("Ctrl+Alt+3 is already used by Switch Workspace (Ctrl+Alt+1...9)") << false;
        QTest::newRow("Ctrl+Super+3 is free") << int(Qt::Key_3) << int(Qt::ControlModifier | Qt::MetaModifier) << 0x33u
                                              << QStringLiteral("Ctrl+Super+3") << QString() << false;
        QTest::newRow("no keysym from the platform") << int(Qt::Key_J) << int(kCtrlAlt) << 0u << QStringLiteral("Ctrl+Alt+J")
                                                     << QString() << false;
    }
    void recorder()
    {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(uint, keysym);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(bool, stillRecording);
        Fixture f;
        f.model.toggleRecording(0);
        QCOMPARE(f.model.labels().at(0), QStringLiteral("Press keys..."));
        QVERIFY(f.model.recordKey(press(qtKey, Qt::KeyboardModifiers(modifiers), keysym)));
        QCOMPARE(f.model.labels().at(0), label);
        QCOMPARE(f.model.message(), message);
        QCOMPARE(f.model.recordingRow() == 0, stillRecording);
        // A refused or cancelled recording leaves the stored binding alone.
        if (label == QStringLiteral("Ctrl+Alt+Space") || stillRecording)
            QVERIFY(!f.settings.contains(QStringLiteral("hotkeyBinding")));
    }

    void recordingPausesTheListenerAndAppliesAtOnce()
    {
        Fixture f;
        f.model.toggleRecording(2);
        QCOMPARE(f.control.calls, QStringList{QStringLiteral("stop")});
        f.model.recordKey(press(Qt::Key_K, kCtrlAlt, 0x6b));
        QCOMPARE(f.control.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start"),
                                      QStringLiteral("toggleLayout=Ctrl+Alt+K")}));
        QCOMPARE(f.model.binding(HotkeyAction::toggleLayout), (HotkeyBinding{40, HotkeyBinding::control | HotkeyBinding::option}));
        QCOMPARE(HotkeyBinding::stored(f.settings, HotkeyAction::toggleLayout).displayText(), QStringLiteral("Ctrl+Alt+K"));
        QVERIFY(f.model.canReset());
    }

    void aListenerSwitchedOffStaysOffAfterRecording()
    {
        Fixture f;
        f.model.setEnabled(false);
        f.control.calls.clear();
        f.model.toggleRecording(0);
        f.model.toggleRecording(0); // pressing the button again ends it
        QCOMPARE(f.model.recordingRow(), -1);
        QVERIFY(f.control.calls.isEmpty());
    }

    void keysTakenElsewhereRestoreTheOldBinding()
    {
        Fixture f;
        const HotkeyBinding taken{40, HotkeyBinding::control | HotkeyBinding::option};
        f.control.refused << taken;
        QVERIFY(!f.model.setBinding(HotkeyAction::focusChatInput, taken));
        QCOMPARE(f.model.message(), QStringLiteral("Ctrl+Alt+K is taken by another application"));
        QCOMPARE(f.model.messageRow(), 1);
        QCOMPARE(f.model.binding(HotkeyAction::focusChatInput), HotkeyBinding::defaultFor(HotkeyAction::focusChatInput));
        QCOMPARE(f.control.calls.last(), QStringLiteral("focusChatInput=Ctrl+Alt+`"));
    }

    void switchStartsAndStopsTheListener()
    {
        Fixture f;
        QVERIFY(f.model.isEnabled()); // absent reads as on
        QSignalSpy changed(&f.model, &HotkeySettingsViewModel::isEnabledChanged);
        f.model.setEnabled(false);
        QVERIFY(!f.control.listening);
        QCOMPARE(f.settings.boolValue(QStringLiteral("isHotkeyEnabled"), true), false);
        f.model.setEnabled(true);
        QVERIFY(f.control.listening);
        QCOMPARE(f.control.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start")}));
        QCOMPARE(changed.size(), 2);
    }

    void resetRestoresTheDefaults()
    {
        Fixture f;
        QVERIFY(!f.model.canReset());
        QVERIFY(f.model.setBinding(HotkeyAction::toggleZenMode, {40, HotkeyBinding::control | HotkeyBinding::shift}));
        QVERIFY(f.model.canReset());
        f.model.setEnabled(false);
        f.model.resetToDefaults();
        QVERIFY(!f.model.canReset());
        QVERIFY(!f.model.isEnabled());
        QCOMPARE(f.model.labels(), (QStringList{QStringLiteral("Ctrl+Alt+Space"), QStringLiteral("Ctrl+Alt+`"),
                                       QStringLiteral("Ctrl+Alt+Shift+L"), QStringLiteral("Ctrl+Alt+Z")}));
    }

    void unavailableText()
    {
        Fixture f;
        QCOMPARE(f.model.unavailableText(), QString());
        f.control.reason = HotkeyBackendError::waylandSession;
        QCOMPARE(f.model.unavailableText(),
            QStringLiteral("Global hotkeys unavailable: ") + describe(HotkeyBackendError::waylandSession));
    }

    void windowKeysGoToTheRecorder()
    {
        Fixture f;
        QWindow window;
        f.model.toggleRecording(0);
        QKeyEvent event = press(Qt::Key_K, kCtrlAlt, 0x6b);
        QVERIFY(QCoreApplication::sendEvent(&window, &event));
        QCOMPARE(f.model.labels().at(0), QStringLiteral("Ctrl+Alt+K"));
        // Once recorded, the window gets its keys again.
        QKeyEvent later = press(Qt::Key_J, kCtrlAlt, 0x6a);
        QCoreApplication::sendEvent(&window, &later);
        QCOMPARE(f.model.labels().at(0), QStringLiteral("Ctrl+Alt+K"));
    }
};

QTEST_MAIN(TestHotkeySettings)
#include "tst_hotkey_settings.moc"
