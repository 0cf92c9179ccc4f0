#include "platform/HotkeyBinding.h"
#include "core/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

using namespace velmo;

class TestHotkeyBinding : public QObject {
    Q_OBJECT
private slots:
    void json()
    {
        const HotkeyBinding binding{48, HotkeyBinding::option};
        QCOMPARE(QJsonDocument(binding.toJson()).toJson(QJsonDocument::Compact), QByteArray("{\"keyCode\":48,\"modifiers\":2048}"));
        QCOMPARE(HotkeyBinding::fromJsonBytes("{\"keyCode\":48,\"modifiers\":2048}"), std::optional(binding));
        QVERIFY(!HotkeyBinding::fromJsonBytes("{\"keyCode\":48}"));
        QVERIFY(!HotkeyBinding::fromJsonBytes("{\"keyCode\":70000,\"modifiers\":0}"));
        QVERIFY(!HotkeyBinding::fromJsonBytes("{\"keyCode\":-1,\"modifiers\":0}"));
        QVERIFY(!HotkeyBinding::fromJsonBytes("\"text\""));
    }

    void displayText_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("all four in fixed order") << 49 << 0x1B00 << "Ctrl+Alt+Shift+Super+Space";
        QTest::newRow("no modifiers") << 36 << 0 << "Return";
        QTest::newRow("ctrl shift super") << 37 << 0x1300 << "Ctrl+Shift+Super+L";
        QTest::newRow("section key") << 10 << 0x800 << QString::fromUtf8("Alt+\u00a7");
        QTest::newRow("named letter") << 15 << 0x800 << "Alt+R";
        QTest::newRow("unnamed code") << 200 << 0 << "Key200";
    }
    void displayText()
    {
        QFETCH(int, keyCode);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QCOMPARE((HotkeyBinding{uint16_t(keyCode), uint32_t(modifiers)}.displayText()), text);
    }

    void freshSettingsGiveTheDefaults()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::toggleApp).displayText(), QStringLiteral("Ctrl+Alt+Space"));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::focusChatInput).displayText(), QStringLiteral("Ctrl+Alt+`"));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::toggleLayout).displayText(), QStringLiteral("Ctrl+Alt+Shift+L"));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::toggleZenMode).displayText(), QStringLiteral("Ctrl+Alt+Z"));
    }

    void badStoredValuesReadAsDefaultAndStayUntouched()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        settings.setValue(QStringLiteral("hotkeyBinding"), QStringLiteral("{\"keyCode\":1,\"modifiers\":0}"));
        settings.setValue(QStringLiteral("toggleZenModeBinding"), QByteArray("{\"keyCode\":1}"));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::toggleApp), HotkeyBinding::defaultFor(HotkeyAction::toggleApp));
        QCOMPARE(HotkeyBinding::stored(settings, HotkeyAction::toggleZenMode), HotkeyBinding::defaultFor(HotkeyAction::toggleZenMode));
        QCOMPARE(settings.value(QStringLiteral("hotkeyBinding")).toString(), QStringLiteral("{\"keyCode\":1,\"modifiers\":0}"));
    }

    void writtenBindingReadsBack()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        const HotkeyBinding binding{37, HotkeyBinding::control | HotkeyBinding::command};
        HotkeyBinding::store(settings, HotkeyAction::toggleLayout, binding);
        SettingsStore reopened(dir.filePath(QStringLiteral("s.json")));
        QCOMPARE(HotkeyBinding::stored(reopened, HotkeyAction::toggleLayout), binding);
    }

    void actionsAndModesByName()
    {
        QCOMPARE(allHotkeyActions().size(), 6);
        for (const HotkeyAction action : allHotkeyActions())
            QCOMPARE(hotkeyActionFromRaw(rawValue(action)), std::optional(action));
        QCOMPARE(rawValue(HotkeyAction::toggleDemoRecording), QStringLiteral("toggleDemoRecording"));
        QCOMPARE(hotkeyActivationModeFromRaw(QStringLiteral("holdToActivate")), std::optional(HotkeyActivationMode::holdToActivate));
        QVERIFY(!hotkeyActivationModeFromRaw(QStringLiteral("Toggle")));
    }
};

VELMO_TEST_MAIN(TestHotkeyBinding)
#include "tst_hotkey_binding.moc"
