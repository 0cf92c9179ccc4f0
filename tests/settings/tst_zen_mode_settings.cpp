// The Zen Mode tab's picker and toggle: a new choice is stored and announced
// once, the same choice again changes nothing, an unknown stored id selects
// no row, and the toggle asks the app to switch zen mode.
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "core/ZenVideo.h"
#include "settings/HotkeySettingsViewModel.h"
#include "settings/ZenModeSettingsModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestZenModeSettings : public QObject {
    Q_OBJECT

private slots:
    void choosingAVideoStoresAndAnnouncesItOnce()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        ZenModeSettingsModel model(&settings);
        QCOMPARE(model.titles(), (QStringList{QStringLiteral("Lava Lamps"), QStringLiteral("Planetary")}));
        QCOMPARE(model.selectedVideoId(), QStringLiteral("0WQTZvunC2Q"));
        QCOMPARE(model.selectedIndex(), 0);

        QSignalSpy changed(&NotificationHub::shared(), &NotificationHub::zenVideoDidChange);
        model.selectIndex(1);
        QCOMPARE(settings.stringValue(QLatin1String(kSelectedZenVideoKey)), QStringLiteral("ztVV54sPOns"));
        QCOMPARE(model.selectedIndex(), 1);
        QCOMPARE(changed.count(), 1);

        model.selectIndex(1);
        model.selectIndex(7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selectedVideo(settings).title, QStringLiteral("Planetary"));
    }

    void unknownStoredIdSelectsNoRow()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        settings.setValue(QLatin1String(kSelectedZenVideoKey), QStringLiteral("gone"));
        ZenModeSettingsModel model(&settings);
        QCOMPARE(model.selectedIndex(), -1);
        QCOMPARE(selectedVideo(settings).title, QStringLiteral("Lava Lamps"));
    }

    void toggleAsksForZenMode()
    {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        ZenModeSettingsModel model(&settings);
        QSignalSpy toggled(&NotificationHub::shared(), &NotificationHub::toggleZenModeRequested);
        model.toggleZenMode();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(HotkeySettingsViewModel::rowActions().at(HotkeySettingsViewModel::zenModeRow()),
            HotkeyAction::toggleZenMode);
    }
};

QTEST_GUILESS_MAIN(TestZenModeSettings)
#include "tst_zen_mode_settings.moc"
