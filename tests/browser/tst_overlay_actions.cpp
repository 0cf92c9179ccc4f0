// The overlay's Analyze and Save with stand-in services: the prompt reaches
// the user's agent, every way an agent can be missing falls back to local
// scoring, an agent that never answers only ends the spinner, a request
// waits for the scoring service, and Save stores the post.
#include "browser/InAppBrowserController.h"
#include "browser/FakeBrowserPage.h"

#include <QtTest>

using namespace velmo;
using velmo::test::FakeBrowserPage;

namespace {

QCoro::Task<AgentHandOffResult> handOff(AgentHandOffResult result)
{
    co_return result;
}

QCoro::Task<std::variant<QJsonObject, QString>> scored(std::variant<QJsonObject, QString> outcome)
{
    co_return outcome;
}

const OverlayRequest kPost{QUrl(QStringLiteral("https://www.instagram.com/p/ABC_1/")), QStringLiteral("A hook"),
                           QStringLiteral("ada"), std::nullopt};

struct Fixture {
    InAppBrowserController controller{[](QObject*) { return std::make_unique<FakeBrowserPage>(); }};
    QStringList prompts;
    QList<QUrl> analysed;
    QList<QVariantMap> analysedData;
    QList<QJsonObject> shown;
    QList<OverlayRequest> saved;
    QStringList tracked;
    AgentHandOffResult agent{AgentHandOff::sent, {}};
    std::variant<QJsonObject, QString> local = QJsonObject{{"score", QJsonObject{{"overall", 7.5}}}};
    bool localReady = true;
    bool libraryReady = true;
    std::optional<QString> saveError;

    Fixture()
    {
        OverlayActionPorts ports;
        ports.sendToActiveAgent = [this](QString prompt) {
            prompts << prompt;
            return handOff(agent);
        };
        ports.localAnalysisReady = [this] { return localReady; };
        ports.analyzeLocally = [this](QUrl url, QVariantMap data) {
            analysed << url;
            analysedData << data;
            return scored(local);
        };
        ports.showAnalysis = [this](const QJsonObject& result) {
            shown << result;
            return true;
        };
        ports.libraryReady = [this] { return libraryReady; };
        ports.savePost = [this](const OverlayRequest& post) {
            saved << post;
            return saveError;
        };
        ports.track = [this](const QString& event) { tracked << event; };
        controller.overlayActions().setPorts(std::move(ports));
    }
    void analyze() { controller.overlayActions().handleAnalyze(kPost); }
};

} // namespace

class TstOverlayActions : public QObject {
    Q_OBJECT
private slots:
    void theAgentGetsThePromptAndNoLocalScoringRuns()
    {
        Fixture f;
        f.analyze();
        QTRY_COMPARE(f.prompts.size(), 1);
        QCOMPARE(f.prompts[0],
                 QStringLiteral("Analyze this Instagram post: https://www.instagram.com/p/ABC_1/. Use the "
                                "analyze_instagram_post tool with includeAuthorContext: true. After analysis, "
                                "open the analysis panel with the results."));
        QVERIFY(f.controller.isAnalyzing());
        QTest::qWait(50);
        QVERIFY(f.analysed.isEmpty());
        QCOMPARE(f.tracked, QStringList{QStringLiteral("overlay-analyze")});
    }

    void everyMissingAgentFallsBackToLocalScoring_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("no session") << int(AgentHandOff::noSession);
        QTest::newRow("boot failed") << int(AgentHandOff::bootFailed);
        QTest::newRow("no service after boot") << int(AgentHandOff::serviceUnavailable);
        QTest::newRow("send failed") << int(AgentHandOff::sendFailed);
    }
    void everyMissingAgentFallsBackToLocalScoring()
    {
        QFETCH(int, outcome);
        Fixture f;
        f.agent = {AgentHandOff(outcome), QStringLiteral("broken pipe")};
        f.analyze();
        QTRY_COMPARE(f.shown.size(), 1);
        QCOMPARE(f.analysed, QList<QUrl>{kPost.postUrl});
        QCOMPARE(f.analysedData[0].value("caption").toString(), QStringLiteral("A hook"));
        QCOMPARE(f.analysedData[0].value("author").toString(), QStringLiteral("ada"));
        QVERIFY(f.analysedData[0].value("mediaUrl").isNull());
        QCOMPARE(f.shown[0].value("score").toObject().value("overall").toDouble(), 7.5);
        QVERIFY(!f.controller.isAnalyzing());
    }

    void aFailedLocalScoringOpensNothingAndEndsTheSpinner()
    {
        Fixture f;
        f.agent = {AgentHandOff::noSession, {}};
        f.local = QStringLiteral("caption unreadable");
        f.analyze();
        QTRY_COMPARE(f.analysed.size(), 1);
        QTRY_VERIFY(!f.controller.isAnalyzing());
        QVERIFY(f.shown.isEmpty());
    }

    void anAgentThatNeverAnswersOnlyEndsTheSpinner()
    {
        Fixture f;
        f.controller.overlayActions().setAgentTimeout(100);
        f.analyze();
        QTRY_VERIFY(f.controller.isAnalyzing());
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller.isAnalyzing(), 2000);
        QVERIFY(f.analysed.isEmpty());
        QVERIFY(f.shown.isEmpty());
    }

    void aRequestWaitsForTheScoringServiceAndTheNewestWins()
    {
        Fixture f;
        f.agent = {AgentHandOff::noSession, {}};
        f.localReady = false;
        f.controller.overlayActions().handleAnalyze(kPost);
        OverlayRequest newer = kPost;
        newer.postUrl = QUrl(QStringLiteral("https://www.instagram.com/p/NEWER/"));
        f.controller.overlayActions().handleAnalyze(newer);
        QTRY_VERIFY(f.controller.overlayActions().hasQueuedAnalysis());
        QTest::qWait(50);
        QVERIFY(f.analysed.isEmpty());
        QVERIFY(f.controller.isAnalyzing());

        f.localReady = true;
        f.controller.overlayActions().localAnalysisBecameReady();
        QTRY_COMPARE(f.shown.size(), 1);
        QCOMPARE(f.analysed, QList<QUrl>{newer.postUrl});
        QVERIFY(!f.controller.overlayActions().hasQueuedAnalysis());
        QVERIFY(!f.controller.isAnalyzing());
    }

    void saveStoresThePostOrSaysWhyNot()
    {
        Fixture f;
        f.controller.overlayActions().handleSave(kPost);
        QCOMPARE(f.saved.size(), 1);
        QCOMPARE(f.saved[0].postUrl, kPost.postUrl);
        QCOMPARE(f.tracked, QStringList{QStringLiteral("overlay-save")});

        f.saveError = QStringLiteral("disk full");
        f.controller.overlayActions().handleSave(kPost);
        QCOMPARE(f.saved.size(), 2);

        f.libraryReady = false;
        f.controller.overlayActions().handleSave(kPost);
        QCOMPARE(f.saved.size(), 2);
    }

    void theOverlayHandlerReachesTheActions()
    {
        Fixture f;
        const QVariantMap message{{"action", "save"},
                                  {"postUrl", "https://www.instagram.com/p/ABC_1/"},
                                  {"postData", QVariantMap{{"caption", "A hook"}}},
                                  {"trusted", true}};
        f.controller.tabManager()->overlayMessageHandler().receive(message, QUrl(QStringLiteral("https://www.instagram.com/")));
        QCOMPARE(f.saved.size(), 1);
        QCOMPARE(f.saved[0].caption, std::optional<QString>(QStringLiteral("A hook")));
    }
};

QTEST_GUILESS_MAIN(TstOverlayActions)
#include "tst_overlay_actions.moc"
