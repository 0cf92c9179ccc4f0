// The controller's command handling over fake pages: one reply per command,
// the navigation rule for agents, and the tab each command reaches.
#include "browser/InAppBrowserController.h"
#include "browser/FakeBrowserPage.h"
#include "support/OverlongLink.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using velmo::test::FakeBrowserPage;

namespace {
FakeBrowserPage* fake(BrowserTab* tab) { return static_cast<FakeBrowserPage*>(tab->page()); }

struct Harness {
    InAppBrowserController controller{[](QObject*) { return std::make_unique<FakeBrowserPage>(); }};
    QList<BrowserResponse> replies;
    int panelShown = 0;
    int panelHidden = 0;
    QString project;

    Harness()
    {
        controller.setReplySink([this](const BrowserResponse& r) { replies << r; });
        BrowserControllerHooks hooks;
        hooks.projectFolder = [this] { return project; };
        hooks.showPanel = [this] { ++panelShown; };
        hooks.hidePanel = [this] { ++panelHidden; };
        controller.setHooks(hooks);
    }
    void send(BrowserCommand command, std::optional<QString> agent = QStringLiteral("A"),
              std::optional<QString> thread = QStringLiteral("T"), const QString& id = QStringLiteral("m1"))
    {
        BrowserMessage message;
        message.id = id;
        message.agentId = agent;
        message.threadId = thread;
        message.command = command;
        controller.bridgeDidReceiveMessage(message);
        QCoreApplication::processEvents();
    }
    BrowserTab* agentTab() { return controller.tabManager()->claimTab("A", "A", QStringLiteral("T")); }
};

BrowserCommand navigate(const QString& url)
{
    BrowserCommand c;
    c.type = BrowserCommandType::navigate;
    c.url = url;
    return c;
}
} // namespace

class TstBrowserController : public QObject {
    Q_OBJECT
private slots:
    void navigateRepliesOnceWithAddressAndTitle();
    void bridgeNavigationRule_data();
    void bridgeNavigationRule();
    void stalledNavigationRepliesOnceWithTimeout();
    void closedTabEndsItsCommand();
    void extractPutsSelectorInAsJsonLiteral();
    void scriptFailureIsAFailureReply();
    void statusOfANewThreadTab();
    void closingTheOnlyTabHidesThePanel();
    void screenshotIsBase64Png();
    void analysisJsonIsChecked();
};

void TstBrowserController::navigateRepliesOnceWithAddressAndTitle()
{
    Harness h;
    h.send(navigate("example.org/page"));
    QCOMPARE(h.replies.size(), 0);
    BrowserTab* tab = h.agentTab();
    QCOMPARE(h.controller.tabManager()->activeTab(), tab);
    QCOMPARE(h.panelShown, 1);
    fake(tab)->finish(QStringLiteral("Example"));
    QCOMPARE(h.replies.size(), 1);
    const BrowserResponse r = h.replies[0];
    QVERIFY(r.success);
    QCOMPARE(r.id, QStringLiteral("m1"));
    QCOMPARE(r.data->currentUrl, QStringLiteral("https://example.org/page"));
    QCOMPARE(r.data->title, QStringLiteral("Example"));
}

void TstBrowserController::bridgeNavigationRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://example.org" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("file outside project") << "file:///etc/passwd" << false;
    QTest::newRow("file inside project") << "file://PROJECT/index.html" << true;
    QTest::newRow("file in sibling with same prefix") << "file://PROJECT-old/index.html" << false;
    QTest::newRow("file linked out past the longest path") << "file://PROJECT/OVERLONG/index.html" << false;
    QTest::newRow("data") << "data:text/html,hi" << false;
}

void TstBrowserController::bridgeNavigationRule()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("p");
    QDir(dir.path()).mkdir("p-old");
    QFile(dir.filePath("p/index.html")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("p-old/index.html")).open(QIODevice::WriteOnly);
    Harness h;
    h.project = dir.filePath("p");
    const QString overlong = test::overlongLinkOut(h.project, dir.filePath("p-old"));
    QVERIFY(!overlong.isEmpty());
    h.send(navigate(QString(url).replace("PROJECT", h.project).replace("OVERLONG", overlong)));
    BrowserTab* tab = h.agentTab();
    if (allowed) {
        QCOMPARE(fake(tab)->loads.size(), 1);
        return;
    }
    QCOMPARE(h.replies.size(), 1);
    QVERIFY(!h.replies[0].success);
    QVERIFY(h.replies[0].error->startsWith("Invalid URL: "));
    QVERIFY(fake(tab)->loads.isEmpty());
}

void TstBrowserController::stalledNavigationRepliesOnceWithTimeout()
{
    Harness h;
    h.controller.tabManager()->setLoadTimeout(50);
    h.send(navigate("https://stalled.test/"));
    QTRY_COMPARE(h.replies.size(), 1);
    QCOMPARE(h.replies[0].error, QStringLiteral("The request timed out."));
    QTest::qWait(100);
    QCOMPARE(h.replies.size(), 1);
}

void TstBrowserController::closedTabEndsItsCommand()
{
    Harness h;
    h.send(navigate("https://a.test/"), "A", "T", "nav");
    BrowserCommand close;
    close.type = BrowserCommandType::close;
    h.send(close, "A", "T", "close");
    QTRY_COMPARE(h.replies.size(), 2);
    QCOMPARE(h.replies[0].id, QStringLiteral("nav"));
    QVERIFY(!h.replies[0].success);
    QCOMPARE(h.replies[1].id, QStringLiteral("close"));
    QVERIFY(h.replies[1].success);
}

void TstBrowserController::extractPutsSelectorInAsJsonLiteral()
{
    Harness h;
    BrowserCommand c;
    c.type = BrowserCommandType::extract;
    c.selector = QStringLiteral("a[title='x'] \"');alert(1);//");
    h.send(c);
    const QString script = fake(h.agentTab())->scripts.first();
    QVERIFY(script.contains(R"(document.querySelector("a[title='x'] \"');alert(1);//"))"));
    QCOMPARE(h.replies.size(), 1);
    QCOMPARE(h.replies[0].data->content, QStringLiteral("42"));
}

void TstBrowserController::scriptFailureIsAFailureReply()
{
    Harness h;
    fake(h.agentTab())->scriptOutcome = PageOutcome::failure(QStringLiteral("SyntaxError: Unexpected token"));
    BrowserCommand c;
    c.type = BrowserCommandType::executeJS;
    c.script = QStringLiteral("(");
    h.send(c);
    QCOMPARE(h.replies.size(), 1);
    QCOMPARE(h.replies[0].error, QStringLiteral("SyntaxError: Unexpected token"));
}

void TstBrowserController::statusOfANewThreadTab()
{
    Harness h;
    BrowserCommand c;
    c.type = BrowserCommandType::getStatus;
    h.send(c);
    QCOMPARE(h.replies.size(), 1);
    QVERIFY(!h.replies[0].data->isOpen);
    QVERIFY(!h.replies[0].data->statusUrl);
    QCOMPARE(h.controller.tabManager()->count(), 1);
    QCOMPARE(h.controller.tabManager()->activeTab()->agentId(), QStringLiteral("A"));
}

void TstBrowserController::closingTheOnlyTabHidesThePanel()
{
    Harness h;
    BrowserCommand c;
    c.type = BrowserCommandType::close;
    h.send(c);
    QCOMPARE(h.replies.size(), 1);
    QCOMPARE(h.panelHidden, 1);
    QVERIFY(h.controller.tabManager()->activeTab()->isUserTab());
}

void TstBrowserController::screenshotIsBase64Png()
{
    Harness h;
    BrowserCommand c;
    c.type = BrowserCommandType::screenshot;
    h.send(c);
    QCOMPARE(h.replies.size(), 1);
    const QImage image = QImage::fromData(QByteArray::fromBase64(h.replies[0].data->imageBase64.toLatin1()), "PNG");
    QCOMPARE(image.size(), QSize(40, 30));
    QCOMPARE(h.replies[0].data->width, 40);
}

void TstBrowserController::analysisJsonIsChecked()
{
    // The app's hook decides what an analysis result is; what it refuses fails.
    Harness h;
    QList<QByteArray> offered;
    BrowserControllerHooks hooks;
    hooks.showAnalysis = [&](const QByteArray& json, const BrowserMessage&) {
        offered << json;
        return json != "{}";
    };
    h.controller.setHooks(hooks);
    BrowserCommand c;
    c.type = BrowserCommandType::openAnalysisPanel;
    c.analysisJSON = QStringLiteral("{}");
    h.send(c, "A", "T", "bad");
    c.analysisJSON = QStringLiteral(R"({"score":{"overall":7.0}})");
    h.send(c, "A", "T", "good");
    QCOMPARE(h.replies.size(), 2);
    QCOMPARE(h.replies[0].error, QStringLiteral("Invalid analysis JSON"));
    QVERIFY(h.replies[1].success);
    QCOMPARE(offered.last(), QByteArray(R"({"score":{"overall":7.0}})"));

    // Without the app's hook nothing can read a result.
    Harness bare;
    bare.send(c);
    QCOMPARE(bare.replies.first().error, QStringLiteral("Invalid analysis JSON"));
}

QTEST_GUILESS_MAIN(TstBrowserController)
#include "tst_browser_controller.moc"
