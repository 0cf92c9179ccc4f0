#include "platform/PlatformTheme.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmo;
using namespace std::chrono_literals;

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// A session bus of the test's own, which reads its service files from `serviceDir`.
QByteArray startPrivateBus(QProcess& daemon, const QString& folder, const QString& serviceDir)
{
    QFile config(folder + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
        "<servicedir>%2</servicedir><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
        "</busconfig>\n")
                     .arg(folder, serviceDir)
                     .toUtf8());
    config.close();
    daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--nofork"), QStringLiteral("--print-address"), QStringLiteral("--config-file=") + config.fileName()});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        return {};
    return daemon.readLine().trimmed();
}

void reloadBusConfig()
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reloader"));
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
}

} // namespace

class TestPlatformTheme : public QObject {
    Q_OBJECT
private slots:
    void portalThemeOnlyWithPortalAndNoThemeOfTheUsers_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QByteArray>("userTheme");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("portal, no user theme") << true << QByteArray() << QByteArray(kPortalPlatformTheme);
        QTest::newRow("portal, blank user theme") << true << QByteArray("  ") << QByteArray(kPortalPlatformTheme);
        QTest::newRow("portal, user theme") << true << QByteArray("gtk3") << QByteArray();
        QTest::newRow("no portal, no user theme") << false << QByteArray() << QByteArray();
        QTest::newRow("no portal, user theme") << false << QByteArray("qt6ct") << QByteArray();
    }
    void portalThemeOnlyWithPortalAndNoThemeOfTheUsers()
    {
        QFETCH(bool, portal);
        QFETCH(QByteArray, userTheme);
        QFETCH(QByteArray, chosen);
        QCOMPARE(platformThemeToUse(portal, userTheme), chosen);
    }

    // The probe asks a real bus: not there, activatable, then running. The
    // bus library keeps the first address it reads, so the cases share one bus.
    void probeFindsThePortalRunningOrActivatable()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
        QVERIFY2(!desktopPortalOnSessionBus(500ms), "no bus at all");

        const QString services = folder.filePath(QStringLiteral("services"));
        QVERIFY(QDir().mkpath(services));
        QProcess daemon;
        const QByteArray address = startPrivateBus(daemon, folder.path(), services);
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY2(!desktopPortalOnSessionBus(2s), "a bus without the portal");

        QFile service(services + QStringLiteral("/portal.service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n");
        service.close();
        reloadBusConfig();
        QVERIFY2(desktopPortalOnSessionBus(2s), "activatable");

        QVERIFY(service.remove());
        reloadBusConfig();
        QVERIFY(!desktopPortalOnSessionBus(2s));
        QDBusConnection owner = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("owner"));
        QVERIFY(owner.registerService(kPortal));
        QVERIFY2(desktopPortalOnSessionBus(2s), "running");

        QDBusConnection::disconnectFromBus(QStringLiteral("owner"));
        QDBusConnection::disconnectFromBus(QStringLiteral("reloader"));
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
};

VELMO_TEST_MAIN(TestPlatformTheme)
#include "tst_platform_theme.moc"
