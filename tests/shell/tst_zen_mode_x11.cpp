// Zen mode on a real window manager with real web players: the zen hotkey
// shows the window covered until the fake watch page really plays (after its
// advertisement, whose skip button is clicked), the page world never reaches
// the channel and cannot leave or open windows, the style comes back, the
// mute holds against the page, hiding pauses the video, Escape ends zen mode
// without reaching the panel, and a new video covers until the next start.
// A site that cannot be reached leaves the cover on with the reason in words,
// also when it fails after a start again has uncovered the window.
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "core/ZenVideo.h"
#include "platform/X11HotkeyBackend.h"
#include "shell/zen/ZenModeWindowService.h"
#include "shell/zen/ZenPlayer.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ZenPlugin)

using namespace velmo;

namespace {

// Serves the fake watch page and the tone video on loopback, and remembers
// every path asked for.
class FakeVideoSite : public QTcpServer {
public:
    FakeVideoSite(QByteArray page, QByteArray video)
        : m_page(std::move(page))
        , m_video(std::move(video))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QStringList paths;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        paths << QString::fromLatin1(path);
        QByteArray body;
        QByteArray type = "text/html";
        if (path.startsWith("/watch")) {
            body = m_page;
        } else if (path.startsWith("/tone.webm")) {
            body = m_video;
            type = "video/webm";
        }
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nAccept-Ranges: none\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QByteArray m_page;
    QByteArray m_video;
};

// What the page reports of itself in its title.
QJsonObject pageState(ZenModeWindowService& service)
{
    auto* view = service.window() ? service.window()->findChild<QQuickItem*>(QStringLiteral("zenVideo")) : nullptr;
    return view ? QJsonDocument::fromJson(view->property("title").toString().toUtf8()).object() : QJsonObject();
}

qreal overlayOpacity(ZenModeWindowService& service)
{
    auto* overlay = service.window()->findChild<QQuickItem*>(QStringLiteral("zenOverlay"));
    return overlay ? overlay->opacity() : -1;
}

} // namespace

class TestZenModeX11 : public QObject {
    Q_OBJECT

private slots:
    void zenPlaysRevealsMutesAndEndsOnEscape()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is needed to make the test video");
        QTemporaryDir dir;
        const QString videoPath = dir.filePath(QStringLiteral("tone.webm"));
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                         QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-c:v"), QStringLiteral("libvpx"),
                         QStringLiteral("-c:a"), QStringLiteral("libopus"), videoPath}),
            0);
        QFile video(videoPath);
        QFile page(test::sourceDir() + QStringLiteral("/tests/shell/zen/watch.html"));
        QVERIFY(video.open(QIODevice::ReadOnly) && page.open(QIODevice::ReadOnly));
        FakeVideoSite site(page.readAll(), video.readAll());
        QVERIFY(site.isListening());
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(site.serverPort());

        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ZenModeWindowService service(&engine, &settings,
            ZenSite{QUrl(origin + QStringLiteral("/watch")), {QStringLiteral("127.0.0.1")}});

        // The zen hotkey, wired as the app's delegate wires it.
        GlobalHotkeyManager hotkeys([] {}, settings, std::make_unique<X11HotkeyBackend>());
        hotkeys.setHandler(HotkeyAction::toggleZenMode, [&service] {
            if (service.isActive())
                service.deactivate();
            else
                service.activate();
        });
        hotkeys.start();
        QVERIFY(hotkeys.isListening());
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+z")}));
        QTRY_VERIFY(service.isActive());
        QVERIFY(service.window() && QTest::qWaitForWindowExposed(service.window()));
        QVERIFY(service.window()->flags().testFlag(Qt::WindowTransparentForInput));
        QCOMPARE(service.window()->geometry(), QGuiApplication::primaryScreen()->geometry());

        // Covered through the advertisement, whose skip button is clicked.
        ZenPlayer* player = service.videoPlayer();
        QSignalSpy ready(player, &ZenPlayer::ready);
        // The skip click ends the advertisement and the content may reveal at
        // once, so what is checked is that no reveal came while it showed.
        bool revealedDuringAd = false;
        connect(&service, &ZenModeWindowService::revealChanged, this, [&] {
            revealedDuringAd = revealedDuringAd || (service.isVideoRevealed() && player->isAdShowing());
        });
        QCOMPARE(overlayOpacity(service), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(player->isAdShowing(), 15000);
        QVERIFY(!service.window()->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(!service.isVideoRevealed());
        QTRY_VERIFY_WITH_TIMEOUT(pageState(service).value(QStringLiteral("clicks")).toInt() >= 1, 5000);

        // Real content plays: the cover fades, once.
        QTRY_VERIFY_WITH_TIMEOUT(service.isVideoRevealed(), 15000);
        QVERIFY(!revealedDuringAd);
        QVERIFY(service.window()->flags().testFlag(Qt::WindowTransparentForInput));
        QTRY_COMPARE(overlayOpacity(service), 0.0);
        QCOMPARE(ready.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState(service).value(QStringLiteral("muted")).toBool(true), 5000);

        // Muted, the page's own unmute and play() (from 8 s on) stay silent.
        service.toggleAudioMute();
        QTRY_VERIFY_WITH_TIMEOUT(pageState(service).value(QStringLiteral("muted")).toBool(), 5000);

        // A later advertisement comes and goes without a second ready signal;
        // the removed style is back; the page world has no channel.
        QTest::qWait(7500);
        QVERIFY(pageState(service).value(QStringLiteral("muted")).toBool());
        QCOMPARE(ready.count(), 1);
        QVERIFY(!player->isAdShowing());
        const QJsonObject state = pageState(service);
        QVERIFY(state.value(QStringLiteral("style")).toBool());
        QCOMPARE(state.value(QStringLiteral("transport")), QJsonValue(false));
        // The page's attempts to leave the site or open a window went nowhere.
        QVERIFY(!site.paths.contains(QStringLiteral("/foreign")));
        QVERIFY(!site.paths.contains(QStringLiteral("/popup")));
        QCOMPARE(player->currentUrl().host(), QStringLiteral("127.0.0.1"));
        // A loopback host outside the catalogue would get nothing.
        QVERIFY(player->pageLoaded(QUrl(QStringLiteral("http://localhost:%1/watch").arg(site.serverPort()))).isEmpty());

        // Hidden with the app: the video pauses; shown again it plays, still muted.
        service.pauseForHide();
        QVERIFY(!service.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(pageState(service).value(QStringLiteral("paused")).toBool(), 5000);
        service.resumeAfterShow();
        QVERIFY(service.isActive() && service.isVideoRevealed());
        QTRY_VERIFY_WITH_TIMEOUT(!pageState(service).value(QStringLiteral("paused")).toBool(), 5000);
        QVERIFY(pageState(service).value(QStringLiteral("muted")).toBool());

        // Escape with a panel key ends zen mode and stops there; once zen
        // mode is off it reaches the panel.
        QQmlComponent probeComponent(&engine, QUrl::fromLocalFile(test::sourceDir()
                                                   + QStringLiteral("/tests/shell/zen/EscapeProbe.qml")));
        std::unique_ptr<QObject> probeObject(probeComponent.create());
        auto* probe = qobject_cast<QQuickWindow*>(probeObject.get());
        QVERIFY2(probe, qPrintable(probeComponent.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(probe));
        QVERIFY(velmo::test::xdotool({QStringLiteral("windowactivate"), QString::number(probe->winId())}));
        QTRY_VERIFY_WITH_TIMEOUT(probe->isActive(), velmo::test::kWindowManagerWaitMs);
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!service.isActive());
        QTRY_VERIFY(!service.window()->isVisible());
        QCOMPARE(probe->property("escapes").toInt(), 0);
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_COMPARE(probe->property("escapes").toInt(), 1);

        // Another video chosen while zen mode is off covers until the next start,
        // which uncovers at once.
        settings.setValue(QLatin1String(kSelectedZenVideoKey), QStringLiteral("ztVV54sPOns"));
        NotificationHub::shared().post(QStringLiteral("zenVideoDidChange"));
        QTRY_VERIFY(!service.isVideoRevealed());
        QCOMPARE(service.currentVideo()->title, QStringLiteral("Planetary"));
        QVERIFY(player->currentUrl().query().contains(QStringLiteral("v=ztVV54sPOns")));
        QVERIFY(velmo::test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+z")}));
        QTRY_VERIFY(service.isActive());
        QVERIFY(service.isVideoRevealed());

        hotkeys.stop();
        service.shutdown();
        QVERIFY(!service.isActive() && !service.window());
    }

    // Offline, the video site answers nothing: the cover stays and says why
    // in words, rather than stay black.
    void anUnreachableSiteIsSaidInWords()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ZenModeWindowService service(&engine, &settings,
            ZenSite{QUrl(QStringLiteral("http://127.0.0.1:%1/watch").arg(port)), {QStringLiteral("127.0.0.1")}});
        service.activate();
        QVERIFY(service.window() && QTest::qWaitForWindowExposed(service.window()));
        ZenPlayer* player = service.videoPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(!player->failureText().isEmpty(), 20000);
        QVERIFY2(player->failureText().startsWith(QStringLiteral("The video could not be loaded (")),
                 qPrintable(player->failureText()));
        auto* words = service.window()->findChild<QQuickItem*>(QStringLiteral("zenFailure"));
        QVERIFY(words);
        QCOMPARE(words->property("text").toString(), player->failureText());
        QVERIFY(words->isVisible());
        QCOMPARE(overlayOpacity(service), 1.0);

        // Started again, by the key or after the app was hidden and shown, it
        // loads again behind the cover, which keeps saying why.
        for (const bool throughHide : {false, true}) {
            if (throughHide) {
                service.pauseForHide();
                QVERIFY(!service.isActive());
            } else {
                service.deactivate();
            }
            const QSignalSpy loads(player, &ZenPlayer::loadRequested);
            if (throughHide)
                service.resumeAfterShow();
            else
                service.activate();
            QVERIFY(service.isActive());
            QCOMPARE(loads.count(), 1);
            QVERIFY(!service.isVideoRevealed());
            QTRY_VERIFY_WITH_TIMEOUT(!player->failureText().isEmpty(), 20000);
            QCOMPARE(overlayOpacity(service), 1.0);
            QVERIFY(words->isVisible());
        }
        service.shutdown();
    }

    // Started again while its page still loads, zen mode uncovers at once;
    // a load that fails after that covers the window again and says why in
    // words, never leaving the engine's own page in view.
    void aLoadThatFailsAfterAStartAgainIsCoveredAgain_data()
    {
        QTest::addColumn<bool>("throughHide");
        QTest::newRow("the key again") << false;
        QTest::newRow("hidden and shown") << true;
    }
    void aLoadThatFailsAfterAStartAgainIsCoveredAgain()
    {
        QFETCH(bool, throughHide);
        QTcpServer holding; // takes the page's connection and answers nothing
        QVERIFY(holding.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&holding, &QTcpServer::newConnection, &holding, [&] {
            while (QTcpSocket* socket = holding.nextPendingConnection())
                held << socket;
        });
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ZenModeWindowService service(&engine, &settings,
            ZenSite{QUrl(QStringLiteral("http://127.0.0.1:%1/watch").arg(holding.serverPort())),
                    {QStringLiteral("127.0.0.1")}});
        service.activate();
        QVERIFY(service.window() && QTest::qWaitForWindowExposed(service.window()));
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 20000);
        if (throughHide) {
            service.pauseForHide();
            service.resumeAfterShow();
        } else {
            service.deactivate();
            service.activate();
        }
        QVERIFY(service.isActive());
        holding.close();
        for (QTcpSocket* socket : std::as_const(held))
            socket->abort();
        ZenPlayer* player = service.videoPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(!player->failureText().isEmpty(), 20000);
        QVERIFY(!service.isVideoRevealed());
        QTRY_COMPARE(overlayOpacity(service), 1.0);
        auto* words = service.window()->findChild<QQuickItem*>(QStringLiteral("zenFailure"));
        QVERIFY(words && words->isVisible());
        QCOMPARE(words->property("text").toString(), player->failureText());
        service.shutdown();
    }
};

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestZenModeX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zen_mode_x11.moc"
