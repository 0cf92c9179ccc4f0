// The post overlay in a real web view on the social site's host (served by a
// loopback server acting as the proxy): a real click on Analyze reaches the handler with the
// rebuilt address; a page script that clicks the buttons or looks for the
// channel reaches nothing, and a post linked on another host is refused.
#include "browser/BrowserProfile.h"
#include "browser/InAppBrowserController.h"
#include "browser/LoopbackPageServer.h"
#include "browser/TabScript.h"
#include "browser/WebEnginePage.h"
#include "support/PublicHostGuard.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

using namespace velmo;

namespace {
const QByteArray kPostGrid =
    "<html><head><title>Posts</title></head><body style='margin:0'>"
    "<article id='onsite' style='height:200px;width:400px'><header><a href='https://www.instagram.com/ada/'>ada</a></header>"
    "<a href='https://www.instagram.com/p/ABC_1/?igshid=track'>post</a><ul><li><span>  A hook  </span></li></ul></article>"
    "<article id='offsite' style='height:200px;width:400px'><a href='https://evil.example/p/XYZ/'>elsewhere</a></article>"
    "</body></html>";

// Where the page's Nth overlay button is, in view coordinates.
const QString kButtonCentre = QStringLiteral(
    "(function(){const b=document.querySelectorAll('#%1 .velmo-btn')[%2];if(!b)return '';"
    "const r=b.getBoundingClientRect();return JSON.stringify([r.x+r.width/2,r.y+r.height/2]);})()");
} // namespace

class TstBrowserOverlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void overlayTakesOnlyRealClicksForSitePosts();

private:
    test::LoopbackPageServer m_pages;
    bool clickButton(BrowserTab* tab, const QString& article, int index)
    {
        const QJsonArray at = QJsonDocument::fromJson(test::runScript(tab, kButtonCentre.arg(article).arg(index)).toUtf8()).array();
        auto* view = static_cast<WebEnginePage*>(tab->page())->view();
        if (at.size() != 2 || !view || !view->window())
            return false;
        const QPoint point = view->mapToScene(QPointF(at[0].toDouble(), at[1].toDouble())).toPoint();
        QTest::mouseMove(view->window(), point - QPoint(30, 30));
        QTest::qWait(100);
        QTest::mouseMove(view->window(), point);
        QTest::qWait(400); // the bar fades in
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, point);
        return true;
    }
};

void TstBrowserOverlay::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    m_pages.setPage(QStringLiteral("/ada/"), kPostGrid);
    // Before the first web view: the loopback server is the proxy for every
    // host, so it answers for the site's host too.
    velmo::test::proxyWebPagesThrough(m_pages.serverPort());
}

void TstBrowserOverlay::overlayTakesOnlyRealClicksForSitePosts()
{
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    InAppBrowserController controller([&](QObject* request) {
        return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
    });
    BrowserTabManager* tabs = controller.tabManager();
    QList<OverlayRequest> analyses;
    tabs->overlayMessageHandler().setOnAnalyzeRequested([&](const OverlayRequest& r) { analyses << r; });
    tabs->overlayMessageHandler().setOnSaveRequested([&](const OverlayRequest& r) { analyses << r; });

    BrowserTab* tab = tabs->claimTab("A", "A", QStringLiteral("T"));
    std::optional<PageOutcome> loaded;
    tab->navigate(QStringLiteral("http://www.instagram.com/ada/"), [&](const PageOutcome& o) { loaded = o; });
    QVERIFY(QTest::qWaitFor([&] { return loaded.has_value(); }, 20000));
    QVERIFY2(loaded->ok(), qPrintable(loaded->error));
    QTRY_VERIFY_WITH_TIMEOUT(tab->overlayInjection().isOverlayInjected(), 10000);
    QCOMPARE(test::runScript(tab, "document.querySelectorAll('.velmo-btn-bar').length"), QStringLiteral("2"));

    // The page's own scripts see neither the channel nor the overlay's functions,
    // and clicks they make are not the user's.
    QCOMPARE(test::runScript(tab, "typeof window.qt + ',' + typeof window.__velmoSetAnalyzing"), QStringLiteral("undefined,undefined"));
    test::runScript(tab, "document.querySelectorAll('.velmo-btn').forEach(b => b.click()); 'clicked'");
    test::runScript(tab, "document.querySelectorAll('.velmo-btn').forEach(b => b.dispatchEvent(new MouseEvent('click', {bubbles: true}))); 1");
    QTest::qWait(500);
    QVERIFY(analyses.isEmpty());
    QCOMPARE(test::runScript(tab, "document.querySelector('.velmo-btn.analyzing') === null"), QStringLiteral("true"));

    // A real click on a post linked on another host is refused.
    QVERIFY(clickButton(tab, QStringLiteral("offsite"), 0));
    QTest::qWait(500);
    QVERIFY(analyses.isEmpty());

    // A real click on a site post reaches the handler with the rebuilt address.
    QVERIFY(clickButton(tab, QStringLiteral("onsite"), 0));
    QTRY_COMPARE_WITH_TIMEOUT(analyses.size(), 1, 5000);
    QCOMPARE(analyses[0].postUrl, QUrl(QStringLiteral("https://www.instagram.com/p/ABC_1/")));
    QCOMPARE(analyses[0].caption, QStringLiteral("A hook"));
    QCOMPARE(analyses[0].author, QStringLiteral("ada"));
    QCOMPARE(test::runScript(tab, "document.querySelectorAll('#onsite .velmo-btn.analyzing').length"), QStringLiteral("1"));

    // The application ends the spinner in the overlay's world.
    tabs->setActiveTabIndex(tabs->indexOf(tab));
    controller.resetOverlayAnalyzingState();
    QTRY_COMPARE_WITH_TIMEOUT(test::runScript(tab, "document.querySelectorAll('.velmo-btn.analyzing').length"), QStringLiteral("0"), 5000);
}

int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TstBrowserOverlay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browser_overlay.moc"
