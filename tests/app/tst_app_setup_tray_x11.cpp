// The hand-off step of the setup window in the composed app, on a window
// manager: its hint points at the tray icon only while that icon shows. With
// a tray host the icon is made as the step comes up and kept by the hand-off
// (the same one icon); without one the step names the hotkey instead.
#include "support/PublicHostGuard.h"
#include "FakeTrayHost.h"
#include "support/QuickItemSearch.h"
#include "support/TestEnvironment.h"

#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/SingleInstance.h"
#include "core/SettingsStore.h"
#include "settings/SettingsViewModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTest>

#include <vector>

using namespace velmo;
using namespace velmo::test;

namespace {

// Nothing of a finished setup; parallel runs must not end each other's app.
void writeEmptySetup()
{
    const QString config = QDir::homePath() + QStringLiteral("/.config/Velmo/Velmo");
    QDir().mkpath(config);
    QFile settings(config + QStringLiteral("/settings.json"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(R"({"autoReclaimPorts": false})") < 0)
        qFatal("cannot write the settings");
}

QQuickItem* shownItem(const QString& name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            if (QQuickItem* item = findQuickItem(quick->contentItem(), name); item && item->isVisible())
                return item;
    return nullptr;
}

QString shownText(const QString& name)
{
    QQuickItem* item = shownItem(name);
    return item ? item->property("text").toString() : QString();
}

// The app as the executable composes it, quit as it quits.
struct RunningApp {
    SingleInstance instance;
    AppComposition app{instance, closedReleaseHosts(), ZenSite::standard(), closedAnalytics()};
    ~RunningApp()
    {
        app.terminate();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const QString kTrayTitle = QStringLiteral("Velmo lives in your system tray");
const QString kHotkeyTitle = QStringLiteral("Velmo lives behind a hotkey");

} // namespace

class TestAppSetupTrayX11 : public QObject {
    Q_OBJECT
private slots:
    void trayIconExistsWhileTheHintPointsAtIt()
    {
        FakeTrayHost tray;
        QVERIFY(tray.isRunning());
        writeEmptySetup();
        RunningApp running;
        QVERIFY(!running.app.start());
        AppDelegate& delegate = running.app.delegate();

        QVERIFY(QTest::qWaitFor([] { return shownItem(QStringLiteral("handoffTitle")) != nullptr; }, 60000));
        QCOMPARE(shownText(QStringLiteral("handoffTitle")), kTrayTitle);
        QVERIFY(shownText(QStringLiteral("handoffMessage")).contains(QStringLiteral("system tray")));
        QSystemTrayIcon* icon = delegate.trayItem();
        QVERIFY(icon);
        QVERIFY(icon->isVisible());
        QVERIFY(delegate.isInSetupMode());
        // The tray host was asked to dock it before the user confirms anything.
        QTRY_VERIFY(tray.dockRequests() > 0);

        // Hidden in the settings, the icon is no longer pointed at; shown again, it is.
        SettingsStore::shared().setValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), false);
        QCOMPARE(shownText(QStringLiteral("handoffTitle")), kHotkeyTitle);
        SettingsStore::shared().setValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), true);
        QCOMPARE(shownText(QStringLiteral("handoffTitle")), kTrayTitle);

        // "Got it": the hand-off keeps the icon the step pointed at.
        QQuickItem* button = shownItem(QStringLiteral("handoffButton"));
        QVERIFY(button);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(button->window(), Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(QTest::qWaitFor([&] { return running.app.mobileRelay() != nullptr; }, 120000));
        QVERIFY(!delegate.isInSetupMode());
        QCOMPARE(delegate.trayItem(), icon);
        QCOMPARE(delegate.findChildren<QSystemTrayIcon*>().size(), 1);
    }

    void withoutTrayTheHintNamesTheHotkey()
    {
        writeEmptySetup();
        RunningApp running;
        QVERIFY(!running.app.start());
        QVERIFY(QTest::qWaitFor([] { return shownItem(QStringLiteral("handoffTitle")) != nullptr; }, 60000));
        QCOMPARE(shownText(QStringLiteral("handoffTitle")), kHotkeyTitle);
        QVERIFY(shownText(QStringLiteral("handoffMessage")).contains(QStringLiteral("the hotkey is the way back")));
        QVERIFY(!running.app.delegate().trayItem());
        QVERIFY(!running.app.delegate().isTrayItemShown());
    }
};

int main(int argc, char** argv)
{
    isolateHome();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    AppComposition::prepareProcess();
    // The flow is held on the hand-off step: no agent tool is needed to reach it.
    std::vector<char*> appArguments(argv, argv + argc);
    char hold[] = "-setupHoldState";
    char step[] = "handoff";
    appArguments.push_back(hold);
    appArguments.push_back(step);
    appArguments.push_back(nullptr);
    int appArgumentCount = argc + 2;
    QApplication application(appArgumentCount, appArguments.data());
    AppComposition::prepareApplication(application);
    TestAppSetupTrayX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_setup_tray_x11.moc"
