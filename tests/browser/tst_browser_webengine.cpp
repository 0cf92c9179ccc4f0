// Real WebEngine tabs against a loopback HTTP server: navigate, extract,
// a stalled page's bounded wait, a screenshot of a tab no panel shows, a
// screenshot of content drawn late or after a frame of one colour, and
// imported HttpOnly cookies kept from page scripts.
#include "bridge/CookieImportService.h"
#include "browser/BrowserProfile.h"
#include "browser/InAppBrowserController.h"
#include "browser/BrowserWebViewHost.h"
#include "browser/WebEnginePage.h"

#include "browser/LoopbackPageServer.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

using namespace velmo;
using velmo::test::grayVariance;


class TstBrowserWebEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsReachARealTab();
    void importedHttpOnlyCookieStaysOutOfPageScripts();
    void aHiddenPanelsTabIsParkedAndStillGrabbed();
    void aScreenshotWaitsForTheContent();
    void aScreenshotWaitsPastAFrameOfOneColour();
    void aScreenshotOfAnyPageIsTaken_data();
    void aScreenshotOfAnyPageIsTaken();

private:
    QList<BrowserResponse> m_replies;
    void send(InAppBrowserController& controller, BrowserCommand command, const QString& id)
    {
        BrowserMessage message;
        message.id = id;
        message.agentId = QStringLiteral("A");
        message.threadId = QStringLiteral("T");
        message.command = command;
        controller.bridgeDidReceiveMessage(message);
    }
    // A controller whose tabs are real pages of `profile`, replying into m_replies.
    std::unique_ptr<InAppBrowserController> makeController(QQmlEngine& engine, BrowserProfile& profile)
    {
        auto controller = std::make_unique<InAppBrowserController>([&](QObject* request) {
            return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
        });
        controller->tabManager()->setLoadTimeout(15000);
        controller->setReplySink([this](const BrowserResponse& r) { m_replies << r; });
        return controller;
    }
    BrowserResponse navigate(InAppBrowserController& controller, const QString& url, const QString& id)
    {
        BrowserCommand command;
        command.type = BrowserCommandType::navigate;
        command.url = url;
        send(controller, command, id);
        return waitFor(id);
    }
    // The tab's screenshot as a PNG image; a null image when it failed.
    QImage screenshot(InAppBrowserController& controller, const QString& id, bool fullPage = false)
    {
        BrowserCommand shot;
        shot.type = BrowserCommandType::screenshot;
        shot.fullPage = fullPage;
        send(controller, shot, id);
        const BrowserResponse reply = waitFor(id);
        if (!reply.success || !reply.data)
            return {};
        return QImage::fromData(QByteArray::fromBase64(reply.data->imageBase64.toLatin1()), "PNG");
    }
    // The points of the image, every fifth row and column, that are plainly red.
    static qsizetype redPoints(const QImage& png)
    {
        qsizetype red = 0;
        for (int y = 0; y < png.height(); y += 5)
            for (int x = 0; x < png.width(); x += 5) {
                const QColor c = png.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    }
    BrowserResponse waitFor(const QString& id)
    {
        const auto found = [&] { return std::any_of(m_replies.begin(), m_replies.end(), [&](auto& r) { return r.id == id; }); };
        if (!QTest::qWaitFor(found, 20000))
            return {};
        return *std::find_if(m_replies.begin(), m_replies.end(), [&](auto& r) { return r.id == id; });
    }
};

void TstBrowserWebEngine::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
}

void TstBrowserWebEngine::commandsReachARealTab()
{
    test::LoopbackPageServer server;
    server.setStalled(QStringLiteral("/stall"));
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    QCOMPARE(QFileInfo(dir.filePath("profile")).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    InAppBrowserController controller([&](QObject* request) {
        return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
    });
    controller.tabManager()->setLoadTimeout(15000);
    controller.setReplySink([this](const BrowserResponse& r) { m_replies << r; });

    BrowserCommand navigate;
    navigate.type = BrowserCommandType::navigate;
    navigate.url = server.url("/page");
    send(controller, navigate, "nav");
    const BrowserResponse nav = waitFor("nav");
    QVERIFY2(nav.success, qPrintable(nav.error.value_or("no reply")));
    QCOMPARE(nav.data->title, QStringLiteral("Fixture"));

    BrowserCommand extract;
    extract.type = BrowserCommandType::extract;
    send(controller, extract, "text");
    QVERIFY(waitFor("text").data->content.contains("Hello fixture"));

    BrowserCommand script;
    script.type = BrowserCommandType::executeJS;
    script.script = QStringLiteral("var x = 40; x + 2");
    send(controller, script, "js");
    QCOMPARE(waitFor("js").data->result, QStringLiteral("42"));
    script.script = QStringLiteral("(");
    send(controller, script, "bad");
    QVERIFY(!waitFor("bad").success);

    const QImage png = screenshot(controller, "shot");
    QVERIFY(!png.isNull());
    QVERIFY2(grayVariance(png) > 100, "the screenshot of an unshown tab is blank");

    controller.tabManager()->claimTab("A", "A", QStringLiteral("T"))->setLoadTimeout(1500);
    navigate.url = server.url("/stall");
    send(controller, navigate, "stall");
    const BrowserResponse stalled = waitFor("stall");
    QCOMPARE(stalled.error, QStringLiteral("The request timed out."));
    QTest::qWait(300);
    QCOMPARE(std::count_if(m_replies.begin(), m_replies.end(), [](auto& r) { return r.id == "stall"; }), 1);
}

void TstBrowserWebEngine::importedHttpOnlyCookieStaysOutOfPageScripts()
{
    test::LoopbackPageServer server;
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });

    QVERIFY(QDir(home.path()).mkpath(".velmo"));
    QFile exported(CookieImportService::exportedCookieFilePath());
    QVERIFY(exported.open(QIODevice::WriteOnly));
    exported.write(R"({"exportedAt":"2025-03-01T10:00:00Z","source":"chrome","cookies":[)"
                   R"({"name":"sessionid","value":"hidden","domain":"127.0.0.1","path":"/","secure":false,"httpOnly":true},)"
                   R"({"name":"theme","value":"dark","domain":"127.0.0.1","path":"/","secure":false,"httpOnly":false}]})");
    exported.close();

    QQmlEngine engine;
    BrowserProfile profile(home.filePath("profile"));
    const CookieImportResult imported = CookieImportService::importCookies(profile);
    QVERIFY(imported.success);
    QCOMPARE(imported.count, 2);

    const std::unique_ptr<InAppBrowserController> browser = makeController(engine, profile);
    InAppBrowserController& controller = *browser;
    QVERIFY(navigate(controller, server.url("/page"), "cookie-nav").success);

    // The page's request carries both cookies, so both are in the store...
    const QByteArray request = server.requests().constLast();
    QVERIFY2(request.contains("sessionid=hidden") && request.contains("theme=dark"), request.constData());
    // ...but page scripts see only the one without HttpOnly.
    BrowserCommand script;
    script.type = BrowserCommandType::executeJS;
    script.script = QStringLiteral("document.cookie");
    send(controller, script, "cookie-js");
    const BrowserResponse seen = waitFor("cookie-js");
    QVERIFY(seen.success);
    QCOMPARE(seen.data->result, QStringLiteral("theme=dark"));
}

// The panel's page area in a window that the user hides: its view moves to
// the parking window, so the agent's screenshot still shows the page, and it
// comes back when the window is shown.
void TstBrowserWebEngine::aHiddenPanelsTabIsParkedAndStillGrabbed()
{
    test::LoopbackPageServer server;
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    InAppBrowserController controller([&](QObject* request) {
        return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
    });
    controller.tabManager()->setLoadTimeout(15000);
    controller.setReplySink([this](const BrowserResponse& r) { m_replies << r; });
    QQuickWindow panel;
    panel.resize(800, 600);
    BrowserWebViewHost host(panel.contentItem());
    host.setSize(QSizeF(800, 600));
    host.setTabManager(controller.tabManager());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    BrowserCommand navigate;
    navigate.type = BrowserCommandType::navigate;
    navigate.url = server.url("/page");
    send(controller, navigate, "hidden-nav");
    QVERIFY(waitFor("hidden-nav").success);
    QTRY_VERIFY(host.hostedView());
    QCOMPARE(host.hostedView()->window(), &panel);

    QQuickItem* view = host.hostedView();
    panel.hide();
    QVERIFY(!host.hostedView());
    QCOMPARE(view->window(), WebEnginePage::parkingWindow());
    const QImage png = screenshot(controller, "hidden-shot");
    QVERIFY(!png.isNull());
    QVERIFY2(grayVariance(png) > 100, "the screenshot of a hidden panel's tab is blank");

    panel.show();
    QTRY_COMPARE(host.hostedView(), view);
    QCOMPARE(view->window(), &panel);
}

// A page whose coloured background draws at once and whose content arrives
// only later: the screenshot waits for the content, not for the first frame.
void TstBrowserWebEngine::aScreenshotWaitsForTheContent()
{
    test::LoopbackPageServer server;
    server.setPage(QStringLiteral("/late"),
                   "<html><head><title>Late</title></head><body style='margin:0;background:#0a0'><script>"
                   "setTimeout(function(){document.body.innerHTML="
                   "\"<div style='background:#c00;height:600px;font-size:40px'>Late content</div>\";},2500);"
                   "</script></body></html>");
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    const std::unique_ptr<InAppBrowserController> controller = makeController(engine, profile);
    QVERIFY(navigate(*controller, server.url("/late"), "late-nav").success);

    const QImage png = screenshot(*controller, "late-shot");
    QVERIFY(!png.isNull());
    QVERIFY2(redPoints(png) > 100, "the screenshot shows the page's background without its content");
}

// A page that has drawn its content and then shows one colour for a while, as
// a view does that was just moved to another window or size until the engine
// sends it a frame: the screenshot waits for a frame that shows more.
void TstBrowserWebEngine::aScreenshotWaitsPastAFrameOfOneColour()
{
    test::LoopbackPageServer server;
    server.setPage(QStringLiteral("/shown"),
                   "<html><head><title>Shown</title></head><body style='margin:0;background:#0a0'>"
                   "<div style='background:#c00;height:600px;font-size:40px'>Content</div></body></html>");
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    const std::unique_ptr<InAppBrowserController> controller = makeController(engine, profile);
    QVERIFY(navigate(*controller, server.url("/shown"), "shown-nav").success);

    // The page empties itself; two animation frames later a frame of its one
    // colour has been made, and only from then on it waits 4 s to draw again.
    QElapsedTimer clock;
    clock.start();
    BrowserCommand blank;
    blank.type = BrowserCommandType::executeJS;
    blank.script = QStringLiteral(
        "var shown = document.body.innerHTML; document.body.innerHTML = ''; window.blankShown = false;"
        "requestAnimationFrame(function() { requestAnimationFrame(function() { window.blankShown = true;"
        "  setTimeout(function() { document.body.innerHTML = shown; }, 4000); }); }); 1");
    send(*controller, blank, "blank-js");
    QVERIFY(waitFor("blank-js").success);
    // The screenshot is asked once the one colour is on screen, and well
    // before the content is back: the frame came after the last look that did not see it.
    BrowserCommand look;
    look.type = BrowserCommandType::executeJS;
    look.script = QStringLiteral("String(window.blankShown)");
    int looks = 0;
    qint64 notYetAt = 0;
    const auto blankOnScreen = [&] {
        const QString id = QStringLiteral("blank-look-%1").arg(++looks);
        const qint64 sent = clock.elapsed();
        send(*controller, look, id);
        const BrowserResponse reply = waitFor(id);
        if (reply.data && reply.data->result == QLatin1String("true"))
            return true;
        notYetAt = sent;
        return false;
    };
    QVERIFY2(QTest::qWaitFor(blankOnScreen, 20000), "the page's frame of one colour never came");
    QVERIFY2(clock.elapsed() - notYetAt < 3000, "the screenshot would be asked after the page's content is back");

    const QImage png = screenshot(*controller, "blank-shot");
    QVERIFY(!png.isNull());
    QVERIFY2(redPoints(png) > 100, "the screenshot shows a frame of one colour");
}

// Pages whose own colours are see-through, pages larger than the view, a
// zoomed page: the engine draws them over the view's opaque background, so
// the screenshot answers at once with the page, never a wait then "Failed to
// capture screenshot".
void TstBrowserWebEngine::aScreenshotOfAnyPageIsTaken_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("fullPage");
    QTest::addColumn<QSize>("atLeast");
    const QByteArray content = "<div style='background:#c00;width:300px;height:300px'>Content</div>";
    QTest::newRow("a see-through page") << "<html style='background:transparent'><body style='margin:0;"
                                           "background:rgba(0,0,0,0)'>" + content + "</body></html>"
                                        << false << QSize(1, 1);
    QTest::newRow("a see-through frame") << "<html><body style='margin:0;background:transparent'>" + content
            + "<iframe style='background:transparent;border:0;width:100%;height:400px' allowtransparency=true "
              "srcdoc=\"<body style='background:transparent'>framed</body>\"></iframe></body></html>"
                                         << false << QSize(1, 1);
    QTest::newRow("a half see-through canvas")
        << "<html><body style='margin:0'>" + content
            + "<canvas id=c width=800 height=600 style='position:fixed;left:0;top:0'></canvas><script>"
              "var g=document.getElementById('c').getContext('2d');g.fillStyle='rgba(0,0,255,0.3)';"
              "g.fillRect(400,0,400,600);</script></body></html>"
        << false << QSize(1, 1);
    QTest::newRow("a zoomed page") << "<html><body style='margin:0;zoom:2.5;background:transparent'>" + content
            + "</body></html>"
                                   << false << QSize(1, 1);
    QTest::newRow("a whole page taller than the view")
        << "<html><body style='margin:0;background:transparent'>" + content
            + "<div style='height:3000px'></div></body></html>"
        << true << QSize(1, 3000);
    QTest::newRow("a whole page wider than the view")
        << "<html><body style='margin:0;background:transparent'>" + content
            + "<div style='width:2500px;height:10px'></div></body></html>"
        << true << QSize(2500, 1);
    QTest::newRow("a whole page taller than the largest screenshot")
        << "<html><body style='margin:0;background:transparent'>" + content
            + "<div style='height:20000px'></div></body></html>"
        << true << QSize(1, 8192);
}

void TstBrowserWebEngine::aScreenshotOfAnyPageIsTaken()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, fullPage);
    QFETCH(QSize, atLeast);
    m_replies.clear();
    test::LoopbackPageServer server;
    server.setPage(QStringLiteral("/any"), html);
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    const std::unique_ptr<InAppBrowserController> controller = makeController(engine, profile);
    QVERIFY(navigate(*controller, server.url("/any"), "any-nav").success);

    QElapsedTimer clock;
    clock.start();
    const QImage png = screenshot(*controller, "any-shot", fullPage);
    qInfo() << "screenshot" << png.size() << "in" << clock.elapsed() << "ms";
    QVERIFY2(!png.isNull(), "the agent's screenshot failed");
    QVERIFY2(redPoints(png) > 100, "the screenshot does not show the page's content");
    QVERIFY2(png.width() >= atLeast.width() && png.height() >= atLeast.height(),
             qPrintable(QStringLiteral("the screenshot is %1x%2, not the whole page").arg(png.width()).arg(png.height())));
}

int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TstBrowserWebEngine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browser_webengine.moc"
