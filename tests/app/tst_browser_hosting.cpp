// The in-app browser as the app hosts it: the panel views make the browser
// panel's window on the panel service, its controller answers the bridge
// server the app attaches, and its tabs are real WebEngine pages on a loopback
// server. An agent's commands come through a bridge client, as the MCP script
// sends them; each gets exactly one answer, and a screenshot shows the page.
#include "app/AppBrowser.h"
#include "app/PanelViews.h"
#include "bridge/BridgeTestClient.h"
#include "bridge/BrowserBridgeServer.h"
#include "browser/BrowserWebViewHost.h"
#include "browser/InAppBrowserController.h"
#include "browser/LoopbackPageServer.h"
#include "browser/WebEnginePage.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelGeometry.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"
#include "support/PanelEnvironmentStub.h"
#include "support/TestEnvironment.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

using namespace velmo;
using velmo::test::grayVariance;

namespace {

constexpr int kReplyWaitMs = 30000;

// A page that shows nothing for a while after it has loaded, as a page does
// whose drawing lags behind its load on a busy machine.
const QByteArray kLatePage = "<html><head><title>Late</title></head><body style='margin:0'>"
                             "<div id='c' style='display:none;background:#c00;height:300px'>Late content</div>"
                             "<div id='d' style='display:none;background:#00c;height:300px'>More</div>"
                             "<script>onload = () => setTimeout(() => { c.style.display = 'block';"
                             " d.style.display = 'block'; }, 2500);</script></body></html>";
// A page with nothing to draw.
const QByteArray kBlankPage = "<html><head><title>Blank</title></head><body></body></html>";

QByteArray token(const BrowserBridgeServer& server)
{
    QFile file(server.tokenPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The app's browser on its panel service and bridge, with one bridge client.
struct HostedBrowser {
    QTemporaryDir dir;
    test::LoopbackPageServer pages;
    PanelViews views;
    std::unique_ptr<PanelWindowService> service = views.makePanelService();
    test::PanelEnvironmentStub environment;
    BrowserBridgeServer bridge;
    test::BridgeTestClient client;
    int sent = 0;

    HostedBrowser()
    {
        pages.setPage(QStringLiteral("/late"), kLatePage);
        pages.setPage(QStringLiteral("/blank"), kBlankPage);
        // Only the browser panel: the chat and project panels play no part here.
        service->windowFactory().setMaker(PanelType::chat, nullptr);
        service->windowFactory().setMaker(PanelType::project, nullptr);
        service->createPanels(&environment, nullptr);
        service->showPanels();
        service->showBrowserPanel();
        // As the app's environment starts the bridge over the panels.
        bridge.setListenPort(0);
        bridge.setTokenPath(dir.filePath(QStringLiteral("bridge-token")));
        bridge.setDelegate(service->browserController());
        service->attachBridgeServer(&bridge);
        bridge.start(false);
    }
    ~HostedBrowser() { service->teardown(); }

    bool connect() { return bridge.isRunning() && client.open(QStringLiteral("[::1]"), bridge.port(), token(bridge)); }
    InAppBrowserController* controller() const
    {
        return dynamic_cast<InAppBrowserController*>(service->browserController());
    }
    QQuickWindow* window() const
    {
        auto* panel = dynamic_cast<QmlPanelWindow*>(service->panel(PanelType::browser));
        return panel ? panel->window() : nullptr;
    }
    BrowserWebViewHost* host() const
    {
        QQuickWindow* shown = window();
        return shown ? shown->findChild<BrowserWebViewHost*>(QStringLiteral("webViewHost")) : nullptr;
    }
    BrowserTab* agentTab() const
    {
        BrowserTabManager* tabs = controller()->tabManager();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabAt(i)->threadId() == QStringLiteral("thread-1"))
                return tabs->tabAt(i);
        return nullptr;
    }

    // Sends one command of the agent's thread; answers its id.
    QString send(const QByteArray& command)
    {
        const QByteArray id = "cmd-" + QByteArray::number(++sent);
        client.send(R"({"id":")" + id + R"(","agentId":"growth/scout","agentName":"Scout","threadId":"thread-1",)"
                    + R"("command":)" + command + "}");
        return QString::fromLatin1(id);
    }
    QList<QJsonObject> repliesTo(const QString& id) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& reply : client.replies)
            if (reply.value(QStringLiteral("id")).toString() == id)
                found << reply;
        return found;
    }
    // The one reply to a command; an empty object when none came in time.
    QJsonObject replyTo(const QString& id, int waitMs = kReplyWaitMs)
    {
        if (!QTest::qWaitFor([&] { return !repliesTo(id).isEmpty(); }, waitMs))
            return {};
        return repliesTo(id).first();
    }
    QJsonObject navigate(const QString& path)
    {
        return replyTo(send(R"({"command":"navigate","params":{"url":")" + pages.url(path).toUtf8() + R"("}})"));
    }
    static QImage imageOf(const QJsonObject& reply)
    {
        const QString data = reply[QStringLiteral("data")][QStringLiteral("data")][QStringLiteral("imageBase64")].toString();
        return QImage::fromData(QByteArray::fromBase64(data.toLatin1()), "PNG");
    }
};

QByteArray screenshotCommand()
{
    return R"({"command":"screenshot","params":{"fullPage":false}})";
}

} // namespace

class TstBrowserHosting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")); }

    // The panel shows the agent's page, then collapses to its compact bar:
    // the page area has no height, yet the screenshot still shows the page;
    // expanding brings the panel and its view back.
    void theCompactBarsTabIsParkedAndStillGrabbed()
    {
        HostedBrowser browser;
        QVERIFY(browser.connect());
        const QJsonObject navigated = browser.navigate(QStringLiteral("/page"));
        QVERIFY2(navigated[QStringLiteral("success")].toBool(), qPrintable(navigated[QStringLiteral("error")].toString()));
        QQuickWindow* window = browser.window();
        QVERIFY(window && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        BrowserWebViewHost* host = browser.host();
        QVERIFY(host);
        QTRY_VERIFY(host->hostedView());
        QQuickItem* view = host->hostedView();

        auto* collapse = window->findChild<QQuickItem*>(QStringLiteral("collapseButton"));
        QVERIFY(collapse);
        QTest::mouseClick(window, Qt::LeftButton, {}, collapse->mapToScene(collapse->boundingRect().center()).toPoint());
        QTRY_COMPARE(window->height(), kCompactBarHeight);
        const QJsonObject shot = browser.replyTo(browser.send(screenshotCommand()));
        QVERIFY2(shot[QStringLiteral("success")].toBool(), qPrintable(shot[QStringLiteral("error")].toString()));
        const QImage png = HostedBrowser::imageOf(shot);
        QVERIFY(!png.isNull());
        QVERIFY2(grayVariance(png) > 100, "the compact panel's screenshot is blank");
        QVERIFY(!host->hostedView());
        QCOMPARE(view->window(), WebEnginePage::parkingWindow());

        // The pointer rests on the expand button until its tip shows: in the
        // low bar the tip sits beside the button, and the click expands.
        auto* expand = window->findChild<QQuickItem*>(QStringLiteral("expandButton"));
        QVERIFY(expand);
        const QPoint onExpand = expand->mapToScene(expand->boundingRect().center()).toPoint();
        QTest::mouseMove(window, onExpand);
        QObject* tip = nullptr;
        QTRY_VERIFY((tip = expand->property("toolTip").value<QObject*>()) && tip->property("opened").toBool());
        const QRectF tipArea(expand->mapToScene(QPointF(tip->property("x").toReal(), tip->property("y").toReal())),
            QSizeF(tip->property("width").toReal(), tip->property("height").toReal()));
        QVERIFY2(!tipArea.intersects(expand->mapRectToScene(expand->boundingRect())), "the tip covers its button");
        QTest::mouseClick(window, Qt::LeftButton, {}, onExpand);
        QTRY_VERIFY2(host->hostedView() == view, qPrintable(QStringLiteral("window %1 high, host %2x%3")
            .arg(window->height()).arg(host->width()).arg(host->height())));
        QCOMPARE(view->window(), window);
    }

    // A shown tab whose page draws its content only after its load: the
    // screenshot waits for that content instead of the empty view.
    void aScreenshotWaitsForThePagesContent()
    {
        HostedBrowser browser;
        QVERIFY(browser.connect());
        QVERIFY(browser.navigate(QStringLiteral("/late"))[QStringLiteral("success")].toBool());
        QTRY_VERIFY(browser.host() && browser.host()->hostedView());

        const QJsonObject shot = browser.replyTo(browser.send(screenshotCommand()));
        QVERIFY2(shot[QStringLiteral("success")].toBool(), qPrintable(shot[QStringLiteral("error")].toString()));
        QVERIFY2(grayVariance(HostedBrowser::imageOf(shot)) > 100, "the screenshot shows the page before its content");
    }

    // A page that never draws gives an error after the bounded wait, not a
    // blank picture, and only one answer.
    void aPageThatNeverDrawsFailsTheScreenshotOnce()
    {
        HostedBrowser browser;
        QVERIFY(browser.connect());
        QVERIFY(browser.navigate(QStringLiteral("/blank"))[QStringLiteral("success")].toBool());
        auto* page = qobject_cast<WebEnginePage*>(browser.agentTab()->page());
        QVERIFY(page);
        page->setContentWait(3000);

        const QString id = browser.send(screenshotCommand());
        const QJsonObject shot = browser.replyTo(id);
        QVERIFY(!shot.isEmpty());
        QVERIFY(!shot[QStringLiteral("success")].toBool());
        QCOMPARE(shot[QStringLiteral("error")].toString(), QStringLiteral("Failed to capture screenshot"));
        QTest::qWait(500);
        QCOMPARE(browser.repliesTo(id).size(), 1);
    }

    // Closing the tab while a command waits on it answers that command at
    // once: a screenshot waiting for the page to draw, a scroll in its pause.
    void commandsWhoseTabClosesStillAnswerOnce()
    {
        HostedBrowser browser;
        QVERIFY(browser.connect());
        QVERIFY(browser.navigate(QStringLiteral("/blank"))[QStringLiteral("success")].toBool());
        BrowserTab* tab = browser.agentTab();
        const QString shot = browser.send(screenshotCommand());
        QTest::qWait(300); // the grab is waiting for the page to draw
        QVERIFY(browser.repliesTo(shot).isEmpty());
        browser.controller()->tabManager()->closeTab(tab);
        const QJsonObject failed = browser.replyTo(shot, 5000);
        QVERIFY2(!failed.isEmpty(), "the screenshot of a closed tab got no answer");
        QVERIFY(!failed[QStringLiteral("success")].toBool());

        QVERIFY(browser.navigate(QStringLiteral("/page"))[QStringLiteral("success")].toBool());
        tab = browser.agentTab();
        const qint64 scripts = tab->jsSequenceCounter();
        const QString scroll = browser.send(R"({"command":"scroll","params":{"direction":"down","amount":100}})");
        // The scroll's script has run: the tab pauses before it answers.
        QTRY_VERIFY(tab->jsSequenceCounter() > scripts && tab->inFlightJSCount() == 0);
        browser.controller()->tabManager()->closeTab(tab);
        const QJsonObject scrolled = browser.replyTo(scroll, 5000);
        QVERIFY2(!scrolled.isEmpty(), "the scroll of a closed tab got no answer");
        QTest::qWait(500);
        QCOMPARE(browser.repliesTo(scroll).size(), 1);
        QCOMPARE(browser.repliesTo(shot).size(), 1);
    }
};

int main(int argc, char** argv)
{
    velmo::test::isolateHome();
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TstBrowserHosting test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browser_hosting.moc"
