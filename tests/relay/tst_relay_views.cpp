// The pairing prompt and the Mobile tab load with their real view models:
// the prompt rejects by default and on time-out's end, the tab lists the
// approved phones and revokes them.
#include "FakeCloudRelay.h"
#include "FakeRelayLinks.h"
#include "platform/SecretStore.h"
#include "core/SettingsStore.h"
#include "relay/DeviceApprovalPrompt.h"
#include "relay/MobileRelayService.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RelayPlugin)

using namespace velmo;

class TestRelayViews : public QObject {
    Q_OBJECT
private slots:
    void promptShowsTheKeyAndRejectsByDefault();
    void mobileTabListsAndRevokesDevices();
    void mobileTabFollowsTheCloudRelay();
    void pairingCodeShowsOneBoxACharacter();
};

void TestRelayViews::promptShowsTheKeyAndRejectsByDefault()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    std::optional<bool> answer;
    DeviceApprovalPrompt prompt({QString(), "PHONE-12", "AB:CD", "Local network", true}, [&](bool ok) { answer = ok; });
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/DeviceApprovalWindow.qml"));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> window(component.createWithInitialProperties({{"prompt", QVariant::fromValue(&prompt)}}));
    QVERIFY2(window, qPrintable(component.errorString()));
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    QVERIFY(quickWindow->flags() & Qt::WindowStaysOnTopHint);
    auto* fingerprint = window->findChild<QQuickItem*>("promptFingerprint");
    QVERIFY(fingerprint);
    QVERIFY(fingerprint->property("text").toString().contains("AB:CD"));
    QVERIFY(prompt.message().contains("PHONE-12\u2026"));
    auto* reject = window->findChild<QQuickItem*>("rejectButton");
    QVERIFY(reject);
    QVERIFY(reject->property("highlighted").toBool());
    QMetaObject::invokeMethod(reject, "clicked");
    QCOMPARE(answer, false);
    prompt.approve(); // answered once only
    QCOMPARE(answer, false);
}

void TestRelayViews::mobileTabListsAndRevokesDevices()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    test::FakeRelayLinks links;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    bool enabled = false;
    MobileRelayService::Options options;
    options.localRelayEnabled = [&] { return enabled; };
    options.setLocalRelayEnabled = [&](bool on) { enabled = on; };
    MobileRelayService relay(&links, settings, &engine, options);
    QAbstractItemModelTester tester(relay.devices());
    relay.allowlist().approve("PHONE-1", QByteArray(65, '\x04'));
    relay.allowlist().approve("PHONE-2", QByteArray(65, '\x04'));
    QCOMPARE(relay.devices()->rowCount(), 2);
    QVERIFY(!relay.localRelayRunning());
    QVERIFY(relay.localStatusText().startsWith("Off"));
    QCOMPARE(relay.cloudStatusText(), QStringLiteral("Cloud relay not configured"));

    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml"));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"relay", QVariant::fromValue(&relay)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    auto* list = view->findChild<QQuickItem*>("deviceList");
    QVERIFY(list);
    QCOMPARE(list->property("count").toInt(), 2);
    relay.revoke("PHONE-1");
    QCOMPARE(list->property("count").toInt(), 1);
    relay.revokeAll();
    QCOMPARE(list->property("count").toInt(), 0);
    QVERIFY(settings.dataValue(DeviceAllowlist::storageKey()).has_value());
}

void TestRelayViews::mobileTabFollowsTheCloudRelay()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    SecretStore secrets(dir.path(), false);
    test::FakeRelayLinks links;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    test::FakeCloudRelay fake;
    QVERIFY(fake.listen());
    MobileRelayService::Options options;
    options.secrets = &secrets;
    options.cloudRelayUrl = "ws://example.com"; // would carry the room in the clear
    QCOMPARE(MobileRelayService(&links, settings, &engine, options).cloudStatusText(),
             QStringLiteral("Cloud relay address refused: it must use wss"));
    options.cloudRelayUrl = fake.url();
    MobileRelayService relay(&links, settings, &engine, options);
    relay.startCloudRelay(); // no saved room: waits for the user
    QCOMPARE(relay.cloudStatusText(), QStringLiteral("Ready to connect"));

    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml"));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"relay", QVariant::fromValue(&relay)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    auto item = [&](const char* name) { return view->findChild<QQuickItem*>(name); };
    QVERIFY(item("cloudConnectButton")->isVisible());
    QCOMPARE(relay.cloudStatusSymbol(), QStringLiteral("icloud.slash"));
    QCOMPARE(relay.cloudStatusTone(), QStringLiteral("secondary"));
    QMetaObject::invokeMethod(item("cloudConnectButton"), "clicked");
    QCOMPARE(item("cloudRelayStatus")->property("text").toString(), QStringLiteral("Connecting to relay..."));
    QVERIFY(item("cloudSpinner")->isVisible()); // a spinner in place of the symbol
    QVERIFY(!item("cloudStatusIcon")->isVisible());
    QVERIFY(item("cloudCancelButton")->isVisible());
    QVERIFY(fake.waitForFrames("register", 1));
    fake.send({{"type", "registered"}, {"code", "K7P2Q9"}});
    QTRY_COMPARE(item("cloudPairingCode")->property("text").toString(), QStringLiteral("K7P2Q9"));
    QVERIFY(item("cloudPairingCode")->isVisible());
    QCOMPARE(relay.cloudStatusSymbol(), QStringLiteral("icloud.and.arrow.down"));
    QCOMPARE(relay.cloudStatusTone(), QStringLiteral("orange"));
    QVERIFY(!item("cloudCancelButton")->isVisible()); // the pairing block has its own
    QVERIFY(item("pairingCancelButton")->isVisible());
    QMetaObject::invokeMethod(item("copyCodeButton"), "clicked");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("K7P2Q9"));
    fake.send({{"type", "error"}, {"error", "Relay is full"}});
    QTRY_COMPARE(item("cloudRelayStatus")->property("text").toString(), QStringLiteral("Relay is full"));
    QCOMPARE(relay.cloudStatusSymbol(), QStringLiteral("exclamationmark.icloud"));
    QCOMPARE(relay.cloudStatusTone(), QStringLiteral("red"));
    QVERIFY(item("cloudStatusIcon")->isVisible());
    QVERIFY(item("cloudRetryButton")->isVisible());
    QVERIFY(!item("cloudPairingCode")->isVisible());
    QMetaObject::invokeMethod(item("cloudRetryButton"), "clicked");
    QTRY_COMPARE(fake.connections, 2);
    QVERIFY(fake.waitForFrames("register", 2));
    QMetaObject::invokeMethod(item("cloudCancelButton"), "clicked");
    QCOMPARE(relay.cloudStatusText(), QStringLiteral("Ready to connect"));
}

// Repeated characters keep their own boxes, in order.
void TestRelayViews::pairingCodeShowsOneBoxACharacter()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    SecretStore secrets(dir.path(), false);
    test::FakeRelayLinks links;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    test::FakeCloudRelay fake;
    QVERIFY(fake.listen());
    MobileRelayService::Options options;
    options.secrets = &secrets;
    options.cloudRelayUrl = fake.url();
    MobileRelayService relay(&links, settings, &engine, options);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml"));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"relay", QVariant::fromValue(&relay)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    relay.activateCloudRelay();
    QVERIFY(fake.waitForFrames("register", 1));
    fake.send({{"type", "registered"}, {"code", "AA1B1"}});
    QTRY_COMPARE(relay.cloudPairingCharacters(), (QStringList{"A", "A", "1", "B", "1"}));
    // Repeater rows are found through the item tree.
    const std::function<void(QQuickItem*, QList<QQuickItem*>&)> collect = [&](QQuickItem* item, QList<QQuickItem*>& out) {
        if (item->objectName() == QLatin1String("codeBox"))
            out << item;
        for (QQuickItem* child : item->childItems())
            collect(child, out);
    };
    QList<QQuickItem*> boxes;
    QTRY_VERIFY((boxes.clear(), collect(qobject_cast<QQuickItem*>(view.get()), boxes), boxes.size() == 5));
    for (QQuickItem* box : boxes) {
        QCOMPARE(box->width(), 40.0); // 36 wide with 2 on each side
        QCOMPARE(box->height(), 44.0);
    }
    std::sort(boxes.begin(), boxes.end(), [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
    QStringList ordered;
    for (QQuickItem* box : boxes)
        ordered << box->childItems().first()->childItems().first()->property("text").toString();
    QCOMPARE(ordered, (QStringList{"A", "A", "1", "B", "1"}));
}

QTEST_MAIN(TestRelayViews)
#include "tst_relay_views.moc"
