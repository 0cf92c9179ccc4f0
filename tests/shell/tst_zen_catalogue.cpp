// The zen catalogue and the user's choice, the watch-page address, where the
// players may go and what enters their scripts.
#include "core/SettingsStore.h"
#include "shell/zen/ZenScripts.h"
#include "shell/zen/ZenSite.h"
#include "core/ZenVideo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velmo;

class TestZenCatalogue : public QObject {
    Q_OBJECT

private slots:
    void watchURL_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("v");
        QTest::addColumn<QString>("t");
        QTest::newRow("Lava Lamps") << 0 << QStringLiteral("0WQTZvunC2Q") << QStringLiteral("25042s");
        QTest::newRow("Planetary") << 1 << QStringLiteral("ztVV54sPOns") << QStringLiteral("0s");
    }
    void watchURL()
    {
        QFETCH(int, index);
        QFETCH(QString, v);
        QFETCH(QString, t);
        const QUrl url = velmo::watchURL(builtInVideos().at(index), ZenSite::standard().watchBase);
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("www.youtube.com"));
        QCOMPARE(url.path(), QStringLiteral("/watch"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("v")), v);
        QCOMPARE(query.queryItemValue(QStringLiteral("t")), t);
    }

    void selectedVideo_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing stored") << QVariant() << QStringLiteral("0WQTZvunC2Q") << QStringLiteral("Lava Lamps");
        QTest::newRow("Planetary") << QVariant(QStringLiteral("ztVV54sPOns")) << QStringLiteral("ztVV54sPOns")
                                   << QStringLiteral("Planetary");
        QTest::newRow("unknown id") << QVariant(QStringLiteral("nope")) << QStringLiteral("0WQTZvunC2Q")
                                    << QStringLiteral("Lava Lamps");
        QTest::newRow("not text") << QVariant(42) << QStringLiteral("0WQTZvunC2Q") << QStringLiteral("Lava Lamps");
    }
    void selectedVideo()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        if (stored.isValid())
            settings.setValue(QLatin1String(kSelectedZenVideoKey), stored);
        const ZenVideo video = velmo::selectedVideo(settings);
        QCOMPARE(video.youtubeVideoId, id);
        QCOMPARE(video.title, title);
        QCOMPARE(video.startTime, id == QLatin1String("0WQTZvunC2Q") ? 25042 : 0);
        QVERIFY(!video.playlistURL);
    }

    void videoJsonLeavesOutAMissingPlaylist()
    {
        const ZenVideo video = builtInVideos().first();
        QVERIFY(!video.toJson().contains(QStringLiteral("playlistURL")));
        QCOMPARE(ZenVideo::fromJson(video.toJson()), std::optional(video));
        ZenVideo withPlaylist = video;
        withPlaylist.playlistURL = QStringLiteral("https://music.youtube.com/playlist?list=x");
        QCOMPARE(ZenVideo::fromJson(withPlaylist.toJson()), std::optional(withPlaylist));
        QVERIFY(!ZenVideo::fromJson(QJsonObject{{QStringLiteral("title"), 1}}));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("watch page") << "https://www.youtube.com/watch?v=x" << true << true;
        QTest::newRow("bare host") << "https://youtube.com/" << true << true;
        QTest::newRow("mobile") << "https://m.youtube.com/" << true << true;
        QTest::newRow("music") << "https://music.youtube.com/" << true << true;
        QTest::newRow("plain http") << "http://www.youtube.com/watch" << true << false;
        QTest::newRow("lookalike suffix") << "https://evilyoutube.com/" << true << false;
        QTest::newRow("host containing the name") << "https://youtube.com.evil.example/" << true << false;
        QTest::newRow("other site") << "https://example.com/" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("frame: https elsewhere") << "https://ads.example/x" << false << true;
        QTest::newRow("frame: about:blank") << "about:blank" << false << true;
        QTest::newRow("frame: http") << "http://ads.example/x" << false << false;
        QTest::newRow("frame: data") << "data:text/html,x" << false << false;
        QTest::newRow("frame: file") << "file:///etc/passwd" << false << false;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, allowed);
        QCOMPARE(ZenSite::standard().allowsNavigation(QUrl(url), mainFrame), allowed);
    }

    // Tests point the site at loopback; plain http is allowed there only.
    void loopbackSite()
    {
        const ZenSite site{QUrl(QStringLiteral("http://127.0.0.1:8080/watch")), {QStringLiteral("127.0.0.1")}};
        QVERIFY(site.isCatalogueUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/watch?v=x"))));
        QVERIFY(!site.isCatalogueUrl(QUrl(QStringLiteral("http://localhost:8080/watch"))));
        const ZenSite remote{QUrl(), {QStringLiteral("example.com")}};
        QVERIFY(!remote.isCatalogueUrl(QUrl(QStringLiteral("http://example.com/"))));
        QVERIFY(remote.isCatalogueUrl(QUrl(QStringLiteral("https://example.com/"))));
    }

    // The site's sign-in page is off the catalogue (a player never goes there)
    // and is told apart from any other foreign page; its home page is where
    // the viewer signs in instead.
    void signInPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("sign-in page") << "https://accounts.google.com/ServiceLogin?service=youtube" << true;
        QTest::newRow("sign-in subdomain") << "https://eu.accounts.google.com/x" << true;
        QTest::newRow("lookalike") << "https://accounts.google.com.evil.example/" << false;
        QTest::newRow("other site") << "https://example.com/" << false;
        QTest::newRow("the site itself") << "https://www.youtube.com/watch?v=x" << false;
    }
    void signInPage()
    {
        QFETCH(QString, url);
        QFETCH(bool, signIn);
        QCOMPARE(ZenSite::standard().isSignInUrl(QUrl(url)), signIn);
        QVERIFY(!ZenSite::standard().allowsNavigation(QUrl(url), true) || !signIn);
        QCOMPARE(ZenSite::standard().homePage(), QUrl(QStringLiteral("https://www.youtube.com/")));
    }

    void userAgentLosesTheQtToken()
    {
        const QString engine = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                              "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36");
        QCOMPARE(zenUserAgent(engine), QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like "
                                                      "Gecko) Chrome/102.0.5005.177 Safari/537.36"));
    }

    void scriptsTakeValuesAsJsonLiterals()
    {
        QVERIFY(ZenScripts::muteScript(true).contains(QStringLiteral("velmoGuardMute(v, true)")));
        QVERIFY(ZenScripts::muteScript(false).contains(QStringLiteral("velmoGuardMute(v, false)")));
        QVERIFY(ZenScripts::videoScript(true).contains(QStringLiteral("var keepMuted = true;")));
        QVERIFY(ZenScripts::videoScript(false).contains(QStringLiteral("var keepMuted = false;")));
        // The style sheet is one JSON string, so its quotes cannot end the literal.
        const QString style = QString::fromUtf8(
            QJsonDocument(QJsonArray{ZenScripts::styleSheet()}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        QVERIFY(ZenScripts::videoScript(false).contains(QStringLiteral("style.textContent = ") + style));
    }
};

QTEST_MAIN(TestZenCatalogue)
#include "tst_zen_catalogue.moc"
