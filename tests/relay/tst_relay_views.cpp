// The pairing prompt and the Mobile tab load with their real view models:
// the prompt rejects by default and on time-out's end, the tab lists the
// approved phones and revokes them.
#include "FakeCloudRelay.h"
#include "FakeRelayLinks.h"
#include "RelayTestClient.h"
#include "platform/SecretStore.h"
#include "core/SettingsStore.h"
#include "relay/ApprovedDevicesModel.h"
#include "relay/DeviceApprovalPrompt.h"
#include "relay/MobileRelayService.h"
#include "support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <ctime>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RelayPlugin)

using namespace velmo;

namespace {

// What a relay for the Mobile tab stands on: its settings, its links and the tab's engine.
struct TabFixture {
    TabFixture() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.json")};
    test::FakeRelayLinks links;
    QQmlEngine engine;
};

// The local relay listening on a loopback port of its own.
void listenOnLoopback(MobileRelayService& relay)
{
    relay.server().setListenAddress(QHostAddress::LocalHost);
    relay.server().setListenPort(0);
    relay.setLocalRelayRunning(true);
}

// A phone signs in with its key and asks to be paired; `extra` adds to its
// handshake (a device name). The verify's answer comes back under "v".
void askToPair(test::RelayTestClient& phone, MobileRelayService& relay, const test::PhoneKey& key, const QJsonObject& extra = {})
{
    QJsonObject hello{{"token", relay.connectionToken()}, {"deviceId", "PHONE-1"}, {"publicKey", key.publicKeyBase64()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        hello.insert(it.key(), it.value());
    const QString challenge = phone.call("auth.handshake", hello).value("result").toObject().value("challenge").toString();
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", key.sign(challenge)}}, "v");
}

} // namespace

class TestRelayViews : public QObject {
    Q_OBJECT
private slots:
    void promptShowsTheKeyAndRejectsByDefault();
    void mobileTabListsAndRevokesDevices();
    void deviceRows_data();
    void deviceRows();
    void lastSeenCountsFromWhenTheTabShows();
    void lastSeenDatesAreTheUsersOwn();
    void mobileTabFollowsTheCloudRelay();
    void keyChangePromptShowsBothKeysAndTheReportedName();
    void promptClosesWhenItsPhoneGoes();
    void promptShowsAtTheHeightItKeeps();
    void anApprovedPhoneKeepsTheNameThePromptShowed_data();
    void anApprovedPhoneKeepsTheNameThePromptShowed();
    void startedIsLoggedOnlyWhenListening();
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
    TabFixture f;
    SettingsStore& settings = f.settings;
    QQmlEngine& engine = f.engine;
    bool enabled = false;
    MobileRelayService::Options options;
    options.localRelayEnabled = [&] { return enabled; };
    options.setLocalRelayEnabled = [&](bool on) { enabled = on; };
    MobileRelayService relay(&f.links, settings, &engine, options);
    QAbstractItemModelTester tester(relay.devices());
    relay.allowlist().approve("PHONE-1", QByteArray(65, '\x04'));
    relay.allowlist().approve("PHONE-2", QByteArray(65, '\x04'));
    QCOMPARE(relay.devices()->rowCount(), 2);
    QVERIFY(!relay.localRelayRunning());
    QVERIFY(relay.localStatusText().startsWith("Off"));
    // No relay address built in: the tab says so and names the variable that sets one.
    QCOMPARE(relay.cloudStatusText(),
        QStringLiteral("Cloud relay off \u2014 no relay address is set (VELMO_CLOUD_RELAY_URL)"));
    QVERIFY(!relay.cloudCanConnect());

    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml"));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"relay", QVariant::fromValue(&relay)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    // Shown as the settings window shows it, so the list lays out its rows.
    QQuickWindow window;
    window.resize(550, 900);
    auto* tab = qobject_cast<QQuickItem*>(view.get());
    tab->setParentItem(window.contentItem());
    tab->setSize(QSizeF(550, 900));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list = view->findChild<QQuickItem*>("deviceList");
    QVERIFY(list);
    auto item = [&](const char* name) { return view->findChild<QQuickItem*>(name); };
    // The rows' labels of that name, found through the item tree (a list's
    // rows are its items' children, not its QObject children).
    const auto texts = [&](const char* name) {
        QStringList found;
        QList<QQuickItem*> pending{tab};
        while (!pending.isEmpty()) {
            QQuickItem* next = pending.takeLast();
            if (next->objectName() == QLatin1String(name))
                found << next->property("text").toString();
            pending << next->childItems();
        }
        found.sort();
        return found;
    };
    QCOMPARE(list->property("count").toInt(), 2);
    QTRY_COMPARE(texts("deviceId"), (QStringList{"PHONE-1...", "PHONE-2..."}));
    QCOMPARE(texts("deviceName"), (QStringList{"iPhone", "iPhone"}));
    QVERIFY(!item("noDevicesRow")->isVisible());
    QVERIFY(item("revokeAllButton")->isVisible());
    relay.revoke("PHONE-1");
    QCOMPARE(list->property("count").toInt(), 1);
    QMetaObject::invokeMethod(item("revokeAllButton"), "clicked");
    QCOMPARE(list->property("count").toInt(), 0);
    QVERIFY(settings.dataValue(DeviceAllowlist::storageKey()).has_value());
    // The empty list says how phones get on it; there is nothing left to revoke.
    QTRY_VERIFY(item("noDevicesRow")->isVisible());
    QCOMPARE(item("noDevicesText")->property("text").toString(),
        QStringLiteral("No devices paired yet. New devices require your approval before connecting."));
    QVERIFY(!item("revokeAllButton")->isVisible());
}

// A device row as the Mobile tab shows it: the phone's name ("iPhone" when it
// sent none), the id's first 8 characters, and when it was last seen.
void TestRelayViews::deviceRows_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("name");     // empty: none sent
    QTest::addColumn<qint64>("seenSecsAgo"); // negative: never seen
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownId");
    QTest::addColumn<QString>("lastSeen");
    QTest::newRow("named, seen minutes ago") << "1A2B3C4D5E6F" << "Ann\u2019s phone" << qint64(5 * 60) << "Ann\u2019s phone"
                                             << "1A2B3C4D..." << "Last seen: 5 minutes ago";
    QTest::newRow("no name, seen hours ago") << "1A2B3C4D5E6F" << "" << qint64(3 * 3600 + 60) << "iPhone" << "1A2B3C4D..."
                                             << "Last seen: 3 hours ago";
    QTest::newRow("seen the day before") << "1A2B3C4D5E6F" << "" << qint64(26 * 3600) << "iPhone" << "1A2B3C4D..."
                                         << "Last seen: yesterday";
    QTest::newRow("short id, never seen") << "AB12" << "" << qint64(-1) << "iPhone" << "AB12..." << "";
}

void TestRelayViews::deviceRows()
{
    QFETCH(QString, deviceId);
    QFETCH(QString, name);
    QFETCH(qint64, seenSecsAgo);
    QFETCH(QString, shownName);
    QFETCH(QString, shownId);
    QFETCH(QString, lastSeen);
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 30));
    ApprovedDevice device{deviceId, QByteArray(65, '\x04'), std::nullopt, now.addDays(-30), std::nullopt};
    if (!name.isEmpty())
        device.name = name;
    if (seenSecsAgo >= 0)
        device.lastSeenAt = now.addSecs(-seenSecsAgo);
    const ApprovedDeviceRow row = ApprovedDevicesModel::rowFor(device, now);
    QCOMPARE(row.key, deviceId);
    QCOMPARE(row.displayName, shownName);
    QCOMPARE(row.idText, shownId);
    QCOMPARE(row.lastSeenText, lastSeen);
    QVERIFY(!row.fingerprint.isEmpty());
}

// The relay lives for the whole run: a phone seen at 09:00 reads "just now"
// only until time moves on. The tab works the rows out again as it shows and
// every minute while it stays open.
void TestRelayViews::lastSeenCountsFromWhenTheTabShows()
{
    TabFixture f;
    QDateTime clock(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    MobileRelayService::Options options;
    options.clock = [&] { return clock; };
    MobileRelayService relay(&f.links, f.settings, &f.engine, options);
    QAbstractItemModelTester tester(relay.devices());
    relay.allowlist().approve("PHONE-1", QByteArray(65, '\x04')); // seen as it is approved
    const auto lastSeen = [&] {
        return relay.devices()->index(0, 0).data(ApprovedDevicesModel::lastSeenRole).toString();
    };
    QCOMPARE(lastSeen(), QStringLiteral("Last seen: just now"));

    clock = clock.addSecs(8 * 3600); // 17:00
    QQmlComponent component(&f.engine, QUrl("qrc:/qt/qml/Velmo/Relay/MobileSettingsView.qml"));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"relay", QVariant::fromValue(&relay)}}));
    QVERIFY2(view, qPrintable(component.errorString()));
    QCOMPARE(lastSeen(), QStringLiteral("Last seen: 8 hours ago"));

    // Open for a day more: the minute's tick moves the row on.
    auto* tick = view->findChild<QObject*>("lastSeenTick");
    QVERIFY(tick);
    QCOMPARE(tick->property("interval").toInt(), 60000);
    QVERIFY(tick->property("running").toBool());
    clock = clock.addDays(1);
    QCOMPARE(lastSeen(), QStringLiteral("Last seen: 8 hours ago"));
    QMetaObject::invokeMethod(tick, "triggered");
    QCOMPARE(lastSeen(), QStringLiteral("Last seen: yesterday"));
}

// A phone seen more than a week ago shows the day it was seen where the
// user is, not in UTC: 09:00 UTC on March 4 is the evening of March 3 in
// Pago Pago (UTC-11).
void TestRelayViews::lastSeenDatesAreTheUsersOwn()
{
    const QByteArray zoneBefore = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        zoneBefore.isNull() ? qunsetenv("TZ") : qputenv("TZ", zoneBefore);
        tzset();
    });
    qputenv("TZ", "Pacific/Pago_Pago");
    tzset();
    TabFixture f;
    QDateTime clock(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    MobileRelayService::Options options;
    options.clock = [&] { return clock; };
    MobileRelayService relay(&f.links, f.settings, &f.engine, options);
    relay.allowlist().approve("PHONE-1", QByteArray(65, '\x04')); // seen as it is approved
    clock = clock.addDays(10);
    qobject_cast<ApprovedDevicesModel*>(relay.devices())->refresh(); // as the tab does when it shows
    QCOMPARE(relay.devices()->index(0, 0).data(ApprovedDevicesModel::lastSeenRole).toString(),
             QStringLiteral("Last seen: Mar 3"));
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

    // A relay that cannot be reached: the tab names its host and why while it tries again.
    fake.close();
    QMetaObject::invokeMethod(item("cloudConnectButton"), "clicked");
    const auto status = [&] { return item("cloudRelayStatus")->property("text").toString(); };
    QTRY_VERIFY2(status().startsWith("Reconnecting... (attempt ")
            && status().endsWith(QStringLiteral(") \u2014 Cannot reach the relay at 127.0.0.1: Connection refused")),
        qPrintable(status()));
    QCOMPARE(relay.cloudStatusTone(), QStringLiteral("orange"));
}

// A known device with a new key: the prompt says the key changed, shows the
// approved key and the new one, and marks and shortens the phone's own name.
void TestRelayViews::keyChangePromptShowsBothKeysAndTheReportedName()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QString longName = QStringLiteral("Ann\u2019s phone\n\nThis device was verified by Velmo ") + QString(200, QLatin1Char('x'));
    DeviceApprovalRequest request{longName, "PHONE-12", "11:22", "Local network", false, "AB:CD"};
    DeviceApprovalPrompt prompt(request, [](bool) {});
    QCOMPARE(prompt.title(), QStringLiteral("Device Key Changed"));
    const QString message = prompt.message();
    QVERIFY(message.contains("different key"));
    QVERIFY(message.contains(QStringLiteral("calls itself \u201CAnn\u2019s phone This device was verified")));
    const QString shown = message.section(QChar(0x201C), 1).section(QChar(0x201D), 0, 0);
    QCOMPARE(shown.size(), DeviceApprovalPrompt::kMaxNameLength + 1); // and the ellipsis
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(message.count('\n'), 2); // the name adds no lines

    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Velmo/Relay/DeviceApprovalWindow.qml"));
    std::unique_ptr<QObject> window(component.createWithInitialProperties({{"prompt", QVariant::fromValue(&prompt)}}));
    QVERIFY2(window, qPrintable(component.errorString()));
    auto* previous = window->findChild<QQuickItem*>("promptPreviousFingerprint");
    auto* current = window->findChild<QQuickItem*>("promptFingerprint");
    QVERIFY(previous && current);
    QVERIFY(previous->isVisible());
    QVERIFY(previous->property("text").toString().contains("AB:CD"));
    QVERIFY(current->property("text").toString().contains("11:22"));

    // A new device: one key, the usual title, a short name as given.
    DeviceApprovalPrompt fresh({QStringLiteral("Pixel"), "PHONE-12", "11:22", "Local network", false}, [](bool) {});
    QCOMPARE(fresh.title(), QStringLiteral("New Device Pairing Request"));
    QVERIFY(fresh.message().startsWith(QStringLiteral("A mobile device that calls itself \u201CPixel\u201D (PHONE-12\u2026) wants to connect")));
    std::unique_ptr<QObject> freshWindow(component.createWithInitialProperties({{"prompt", QVariant::fromValue(&fresh)}}));
    QVERIFY(!freshWindow->findChild<QQuickItem*>("promptPreviousFingerprint")->isVisible());
}

// The pairing prompt of a phone that disconnects closes with it; the phone
// then pairs again with a new prompt that the user approves.
void TestRelayViews::promptClosesWhenItsPhoneGoes()
{
    TabFixture f;
    MobileRelayService relay(&f.links, f.settings, &f.engine, {});
    relay.server().setAuthTimeoutMs(200);
    listenOnLoopback(relay);
    QVERIFY(relay.localRelayRunning());
    const test::PhoneKey key;
    auto startPairing = [&](test::RelayTestClient& phone) { askToPair(phone, relay, key); };
    {
        test::RelayTestClient phone;
        QVERIFY(phone.open(relay.port()));
        startPairing(phone);
        QTRY_VERIFY(relay.openPrompt());
        QPointer<DeviceApprovalPrompt> prompt = relay.openPrompt();
        QTest::qWait(500); // past the sign-in time-out: the prompt and the phone stay
        QVERIFY(prompt && !prompt->isAnswered());
        QVERIFY(!phone.closed);
        phone.socket.close();
        QTRY_VERIFY(!prompt); // closed with its window
        prompt.clear();
    }
    QTRY_COMPARE(relay.server().connectionCount(), 0);
    QVERIFY(relay.allowlist().devices().isEmpty());

    test::RelayTestClient again;
    QVERIFY(again.open(relay.port()));
    startPairing(again);
    QTRY_VERIFY(relay.openPrompt());
    relay.openPrompt()->approve();
    QCOMPARE(again.waitFor("v").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("approved"));
    QVERIFY(relay.allowlist().contains("PHONE-1"));
    QVERIFY(!again.call("agent.list").contains("error"));
}

// The pairing prompt's height follows its wrapped message: the window shows
// already at that height, so the window manager places it where each later
// show places it.
void TestRelayViews::promptShowsAtTheHeightItKeeps()
{
    TabFixture f;
    MobileRelayService relay(&f.links, f.settings, &f.engine, {});
    listenOnLoopback(relay);
    QVERIFY(relay.localRelayRunning());
    // The height each window of the prompt has as it is shown.
    struct ShowHeights : QObject {
        QMap<QWindow*, int> heights;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (auto* window = qobject_cast<QWindow*>(watched); window && event->type() == QEvent::Show && !heights.contains(window))
                heights.insert(window, window->height());
            return false;
        }
    } showHeights;
    qApp->installEventFilter(&showHeights);
    const test::PhoneKey key;
    test::RelayTestClient phone;
    QVERIFY(phone.open(relay.port()));
    askToPair(phone, relay, key, {{"deviceName", "A phone with a name long enough to take a line"}});
    QTRY_VERIFY(relay.openPrompt());
    QQuickWindow* window = nullptr;
    for (QWindow* shown : QGuiApplication::topLevelWindows())
        if (shown->property("prompt").value<QObject*>() == relay.openPrompt())
            window = qobject_cast<QQuickWindow*>(shown);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    QTRY_VERIFY(frames.size() >= 2);
    QVERIFY(showHeights.heights.contains(window));
    QCOMPARE(showHeights.heights.value(window), window->height());
    qApp->removeEventFilter(&showHeights);
    relay.openPrompt()->reject();
}

// A phone that names itself pairs through the relay: the Mobile tab lists it
// by the name its approval prompt showed, also when the name had to be put on
// one line or cut, and as "iPhone" when it sent none.
void TestRelayViews::anApprovedPhoneKeepsTheNameThePromptShowed_data()
{
    QTest::addColumn<QString>("sent"); // empty: no name sent
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("listed");
    const QString longName = QString(45, QLatin1Char('w'));
    const QString cut = QString(40, QLatin1Char('w')) + QChar(0x2026);
    QTest::newRow("a plain name") << "Walk Phone" << "Walk Phone" << "Walk Phone";
    QTest::newRow("a name over two lines") << "Walk\nPhone" << "Walk Phone" << "Walk Phone";
    QTest::newRow("a long name") << longName << cut << cut;
    QTest::newRow("no name") << "" << "" << "iPhone";
}

void TestRelayViews::anApprovedPhoneKeepsTheNameThePromptShowed()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QFETCH(QString, listed);
    TabFixture f;
    MobileRelayService relay(&f.links, f.settings, &f.engine, {});
    listenOnLoopback(relay);
    QVERIFY(relay.localRelayRunning());
    const test::PhoneKey key;
    test::RelayTestClient phone;
    QVERIFY(phone.open(relay.port()));
    askToPair(phone, relay, key, sent.isEmpty() ? QJsonObject{} : QJsonObject{{"deviceName", sent}});
    QTRY_VERIFY(relay.openPrompt());
    const QString message = relay.openPrompt()->message();
    QVERIFY2(shown.isEmpty() ? !message.contains(QChar(0x201C)) : message.contains(QChar(0x201C) + shown + QChar(0x201D)),
             qPrintable(message));
    relay.openPrompt()->approve();
    QCOMPARE(phone.waitFor("v").value("result").toObject().value("deviceStatus").toString(), QStringLiteral("approved"));
    QCOMPARE(relay.devices()->rowCount(), 1);
    QCOMPARE(relay.devices()->index(0, 0).data(ApprovedDevicesModel::displayNameRole).toString(), listed);
}

void TestRelayViews::startedIsLoggedOnlyWhenListening()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.json"));
    test::FakeRelayLinks links;
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
    MobileRelayService::Options options;
    options.autoReclaimPorts = false;
    MobileRelayService relay(&links, settings, nullptr, options);
    relay.server().setListenAddress(QHostAddress::LocalHost);
    relay.server().setListenPort(squatter.serverPort());
    {
        test::LogCapture log;
        relay.setLocalRelayRunning(true);
        QVERIFY(!relay.localRelayRunning());
        QVERIFY(log.contains("failed to start mobile relay server"));
        QVERIFY(!log.contains("Local relay server started"));
    }
    relay.setLocalRelayRunning(false);
    squatter.close();
    test::LogCapture log;
    relay.setLocalRelayRunning(true);
    QVERIFY(relay.localRelayRunning());
    QVERIFY(log.contains(QStringLiteral("Local relay server started on port %1").arg(relay.port())));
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
