// The overlay message handler: which messages reach the analyse and save
// callbacks, and what of the page they carry.
#include "browser/OverlayMessageHandler.h"

#include <QtTest>

using namespace velmo;

namespace {
const QUrl kPostPage(QStringLiteral("https://www.instagram.com/p/Cx12_ab-9/"));

QVariantMap message(const QVariant& postUrl, const QString& action = QStringLiteral("analyze"))
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("postUrl"), postUrl},
            {QStringLiteral("trusted"), true},
            {QStringLiteral("postData"), QVariantMap{{QStringLiteral("caption"), QStringLiteral("Hook")},
                                                     {QStringLiteral("author"), QStringLiteral("ada")},
                                                     {QStringLiteral("mediaUrl"), QVariant::fromValue(nullptr)}}}};
}

struct Received {
    QList<OverlayRequest> analyze;
    QList<OverlayRequest> save;
};

void connectTo(OverlayMessageHandler& handler, Received& received)
{
    handler.setOnAnalyzeRequested([&](const OverlayRequest& r) { received.analyze << r; });
    handler.setOnSaveRequested([&](const OverlayRequest& r) { received.save << r; });
}
} // namespace

class TstOverlayMessages : public QObject {
    Q_OBJECT
private slots:
    void postAddressesAreRebuilt_data();
    void postAddressesAreRebuilt();
    void refusedMessagesReachNoCallback_data();
    void refusedMessagesReachNoCallback();
    void actionsReachTheirCallbacks();
    void postDataIsCheckedAndCut();
};

void TstOverlayMessages::postAddressesAreRebuilt_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("rebuilt");
    QTest::newRow("post") << "https://www.instagram.com/p/Cx12_ab-9/" << "https://www.instagram.com/p/Cx12_ab-9/";
    QTest::newRow("query and fragment dropped") << "https://www.instagram.com/p/ABC/?igshid=x&next=https://e.vil#top"
                                                << "https://www.instagram.com/p/ABC/";
    QTest::newRow("reel without slash") << "https://instagram.com/reel/R1" << "https://instagram.com/reel/R1/";
    QTest::newRow("tv") << "https://www.instagram.com/tv/T1/" << "https://www.instagram.com/tv/T1/";
    QTest::newRow("user prefix dropped") << "https://www.instagram.com/ada/p/ABC/" << "https://www.instagram.com/p/ABC/";
    QTest::newRow("host lowercased") << "https://WWW.Instagram.COM/p/ABC/" << "https://www.instagram.com/p/ABC/";
    QTest::newRow("http") << "http://www.instagram.com/p/ABC/" << QString();
    QTest::newRow("other host") << "https://evil.example/p/ABC/" << QString();
    QTest::newRow("name without dot") << "https://notinstagram.com/p/ABC/" << QString();
    QTest::newRow("site as prefix") << "https://instagram.com.evil.example/p/ABC/" << QString();
    QTest::newRow("user info") << "https://instagram.com@evil.example/p/ABC/" << QString();
    QTest::newRow("user info on site") << "https://x@www.instagram.com/p/ABC/" << QString();
    QTest::newRow("other port") << "https://www.instagram.com:8443/p/ABC/" << QString();
    QTest::newRow("no post path") << "https://www.instagram.com/accounts/login/" << QString();
    QTest::newRow("post code with quote") << "https://www.instagram.com/p/A'B/" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)//instagram.com/p/A/" << QString();
}

void TstOverlayMessages::postAddressesAreRebuilt()
{
    QFETCH(QString, given);
    QFETCH(QString, rebuilt);
    const std::optional<QUrl> url = OverlayMessageHandler::rebuildPostUrl(given);
    QCOMPARE(url ? url->toString() : QString(), rebuilt);
}

void TstOverlayMessages::refusedMessagesReachNoCallback_data()
{
    QTest::addColumn<QVariantMap>("body");
    QTest::addColumn<QUrl>("page");
    const QVariantMap good = message(kPostPage.toString());
    QVariantMap untrusted = good;
    untrusted[QStringLiteral("trusted")] = false;
    QVariantMap noTrust = good;
    noTrust.remove(QStringLiteral("trusted"));
    QVariantMap trustAsText = good;
    trustAsText[QStringLiteral("trusted")] = QStringLiteral("true");
    QVariantMap noAction = good;
    noAction.remove(QStringLiteral("action"));

    QTest::newRow("page on another site") << good << QUrl(QStringLiteral("https://evil.example/p/x/"));
    QTest::newRow("page host without dot") << good << QUrl(QStringLiteral("https://notinstagram.com/"));
    QTest::newRow("no page") << good << QUrl();
    QTest::newRow("post on another host") << message(QStringLiteral("https://evil.example/p/ABC/")) << kPostPage;
    QTest::newRow("post url a number") << message(42) << kPostPage;
    QTest::newRow("no action") << noAction << kPostPage;
    QTest::newRow("untrusted click") << untrusted << kPostPage;
    QTest::newRow("no click flag") << noTrust << kPostPage;
    QTest::newRow("click flag as text") << trustAsText << kPostPage;
    QTest::newRow("unknown action") << message(kPostPage.toString(), QStringLiteral("share")) << kPostPage;
}

void TstOverlayMessages::refusedMessagesReachNoCallback()
{
    QFETCH(QVariantMap, body);
    QFETCH(QUrl, page);
    OverlayMessageHandler handler;
    Received received;
    connectTo(handler, received);
    handler.receive(body, page);
    QVERIFY(received.analyze.isEmpty());
    QVERIFY(received.save.isEmpty());
}

void TstOverlayMessages::actionsReachTheirCallbacks()
{
    OverlayMessageHandler handler;
    Received received;
    connectTo(handler, received);
    const QUrl subdomainPage(QStringLiteral("https://m.instagram.com/ada/"));
    handler.receive(message(QStringLiteral("https://www.instagram.com/p/A/?x=1")), subdomainPage);
    handler.receive(message(QStringLiteral("https://www.instagram.com/reel/B/"), QStringLiteral("save")), kPostPage);
    QCOMPARE(received.analyze.size(), 1);
    QCOMPARE(received.analyze[0].postUrl, QUrl(QStringLiteral("https://www.instagram.com/p/A/")));
    QCOMPARE(received.save.size(), 1);
    QCOMPARE(received.save[0].postUrl, QUrl(QStringLiteral("https://www.instagram.com/reel/B/")));

    // Without callbacks a message is dropped quietly.
    OverlayMessageHandler bare;
    bare.receive(message(kPostPage.toString()), kPostPage);
}

void TstOverlayMessages::postDataIsCheckedAndCut()
{
    OverlayMessageHandler handler;
    Received received;
    connectTo(handler, received);

    QVariantMap full = message(kPostPage.toString());
    full[QStringLiteral("postData")] = QVariantMap{{QStringLiteral("caption"), QString(600, QLatin1Char('c'))},
                                                   {QStringLiteral("author"), 7},
                                                   {QStringLiteral("mediaUrl"), QStringLiteral("https://cdn/v.mp4")}};
    handler.receive(full, kPostPage);
    QVariantMap bare = message(kPostPage.toString());
    bare.remove(QStringLiteral("postData"));
    handler.receive(bare, kPostPage);
    QVariantMap listData = message(kPostPage.toString());
    listData[QStringLiteral("postData")] = QVariantList{1, 2};
    handler.receive(listData, kPostPage);

    QCOMPARE(received.analyze.size(), 3);
    QCOMPARE(received.analyze[0].caption->size(), OverlayMessageHandler::kCaptionLimit);
    QCOMPARE(received.analyze[0].author, std::nullopt);
    QCOMPARE(received.analyze[0].mediaUrl, QStringLiteral("https://cdn/v.mp4"));
    for (int i : {1, 2}) {
        QCOMPARE(received.analyze[i].caption, std::nullopt);
        QCOMPARE(received.analyze[i].author, std::nullopt);
        QCOMPARE(received.analyze[i].mediaUrl, std::nullopt);
    }
}

QTEST_GUILESS_MAIN(TstOverlayMessages)
#include "tst_overlay_messages.moc"
