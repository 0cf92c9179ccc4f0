// Hook analysis and the library as the app hosts them on the panel service,
// over a real store file: an analysis opens the panel as a stored tab, "View
// Analysis" after a restart brings the tabs back, the library reads afresh
// at every showing, the overlay's Save and local Analyze reach them, and its
// hand-off to the agent is a message of the active thread.
#include "app/ContentHosting.h"
#include "EnvironmentFakes.h"
#include "agents/sessions/AgentSessionManager.h"
#include "app/environment/AppEnvironment.h"
#include "support/FakeAIService.h"
#include "support/TestFiles.h"
#include "app/analytics/AnalyticsService.h"
#include "browser/FakeBrowserPage.h"
#include "browser/InAppBrowserController.h"
#include "content/AnalysisPanelModel.h"
#include "content/AnalysisTabStore.h"
#include "content/ContentLibraryViewModel.h"
#include "ui/controls/RecordRowModel.h"
#include "content/HookAnalysisService.h"
#include "core/NotificationHub.h"
#include "persistence/ObjectStore.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "support/PanelEnvironmentStub.h"
#include "support/FakeCollector.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ContentPlugin)

using namespace velmo;

namespace {

QCoro::Task<> scoreInto(HookAnalysisService* analysis, QString url, QVariantMap data, std::optional<HookAnalysisResult>* out)
{
    *out = co_await analysis->analyzePost(std::move(url), std::move(data));
}

QCoro::Task<> analyzeInto(OverlayActionPorts ports, QUrl url, QVariantMap data,
                          std::optional<std::variant<QJsonObject, QString>>* out)
{
    *out = co_await ports.analyzeLocally(std::move(url), std::move(data));
}

// One start of the app: a store on the folder's file, the panels and the hosting.
struct AppStart {
    explicit AppStart(const QString& storePath) : hosting(engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        store = std::move(ObjectStore::open(storePath).value());
        hosting.install(service);
        service.createPanels(&environment, store.get());
        hosting.attachStore(store.get());
    }
    ~AppStart() { service.teardown(); }

    HookAnalysisResult scored(const QString& url, const QString& caption)
    {
        std::optional<HookAnalysisResult> result;
        QVariantMap data;
        data.insert(QStringLiteral("caption"), caption);
        scoreInto(hosting.analysisService(), url, data, &result);
        QTest::qWaitFor([&] { return result.has_value(); }, 10000);
        return result.value_or(HookAnalysisResult{});
    }

    QQmlEngine engine;
    std::unique_ptr<ObjectStore> store;
    PanelWindowService service;
    ContentHosting hosting;
    test::PanelEnvironmentStub environment;
};

} // namespace

class ContentHostingTest : public QObject {
    Q_OBJECT
private slots:
    // The overlay's hand-off to the agent is a message of the active thread
    // like any other: it shows in the thread and reaches the agent naming
    // it, so later turns carry its answer with the question it answers.
    void theHandOffIsAMessageOfTheActiveThread()
    {
        test::EnvironmentFixture fixture;
        std::unique_ptr<AppEnvironment> env = fixture.make();
        const QString project = fixture.folder(QStringLiteral("shop"));
        test::writeFile(project + QStringLiteral("/.velmo/organization/_template.json"),
            R"({"id":"shop","version":"1","name":"Shop","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
        test::writeFile(project + QStringLiteral("/.velmo/organization/sales/_agents.md"), "# Agents\n## Rex\nSells\n");
        AgentSessionManager manager(env.get(), nullptr, &fixture.settings);
        manager.setProjectDirectoryURL(project);
        manager.loadOrganization(project + QStringLiteral("/.velmo/organization"));
        env->registerSessionManager(&manager);
        env->applyActiveWorkspace(&manager, project, {}, {}, false);
        QCoro::waitFor(manager.createStandbySession(*manager.agent(QStringLiteral("sales/rex")), false, true));
        RoutineExecution* thread = manager.activeExecution();
        QVERIFY(thread);
        auto agent = std::make_shared<test::FakeService>();
        thread->setAIService(agent);

        QQmlEngine engine;
        ContentHosting hosting(engine);
        hosting.setEnvironment(env.get());
        const AgentHandOffResult result = QCoro::waitFor(hosting.overlayPorts().sendToActiveAgent(QStringLiteral("score this post")));
        QCOMPARE(result.outcome, AgentHandOff::sent);
        const RichMessage& asked = thread->messages().last();
        QCOMPARE(asked.role, MessageRole::user);
        QCOMPARE(asked.textContent(), QStringLiteral("score this post"));
        QCOMPARE(agent->sent, QStringList{QStringLiteral("score this post")});
        QCOMPARE(agent->turnMessages, QList<std::optional<QString>>{asked.id});
        thread->setAIService(nullptr);
    }

    void anAnalysisOpensAsAStoredTabAndComesBackAfterARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.store"));
        {
            AppStart app(path);
            // Nothing to reopen yet: the panel stays shut.
            emit NotificationHub::shared().reopenAnalysisPanel();
            QVERIFY(!app.service.isAnalysisPanelVisible());

            app.hosting.showAnalysis(app.scored(QStringLiteral("https://www.instagram.com/p/A/"),
                                                QStringLiteral("Stop scrolling: 3 ways to win")),
                                     {});
            QVERIFY(app.service.isAnalysisPanelVisible());
            QCOMPARE(app.hosting.tabStore()->tabs().size(), 1);
        }
        AppStart again(path);
        QVERIFY(!again.service.isAnalysisPanelVisible());
        emit NotificationHub::shared().reopenAnalysisPanel();
        QVERIFY(again.service.isAnalysisPanelVisible());
        QCOMPARE(again.hosting.tabStore()->tabs().size(), 1);
        QCOMPARE(again.hosting.tabStore()->tabs()[0].result.post.url, std::optional<QString>("https://www.instagram.com/p/A/"));
    }

    void theOverlaysSaveAndLocalAnalyzeReachTheLibraryAndThePanel()
    {
        QTemporaryDir dir;
        AppStart app(dir.filePath(QStringLiteral("default.store")));
        const OverlayActionPorts ports = app.hosting.overlayPorts();
        QVERIFY(ports.libraryReady() && ports.localAnalysisReady());

        // The library panel reads the store at every showing.
        emit NotificationHub::shared().openContentLibrary();
        QVERIFY(app.service.isLibraryPanelVisible());
        auto* library = app.service.panel(PanelType::library);
        QVERIFY(library);
        const OverlayRequest post{QUrl(QStringLiteral("https://www.instagram.com/p/SAVED/")), std::nullopt,
                                  QStringLiteral("ada"), std::nullopt};
        QCOMPARE(ports.savePost(post), std::nullopt);
        app.service.hideLibraryPanel();
        emit NotificationHub::shared().openContentLibrary();
        QVERIFY(app.service.isLibraryPanelVisible());
        // Also when it is already open: a formula saved meanwhile is listed.
        QCOMPARE(app.hosting.libraryView()->formulas()->rowCount(), 0);
        QCOMPARE(app.hosting.analysisService()->saveFormula(
                     app.scored(QStringLiteral("https://www.instagram.com/p/F/"), QStringLiteral("The one habit"))),
            std::nullopt);
        emit NotificationHub::shared().openContentLibrary();
        QCOMPARE(app.hosting.libraryView()->formulas()->rowCount(), 1);

        // A post scored here opens in the analysis panel.
        std::optional<std::variant<QJsonObject, QString>> outcome;
        QVariantMap data;
        data.insert(QStringLiteral("caption"), QStringLiteral("You won't believe this"));
        analyzeInto(ports, QUrl(QStringLiteral("https://www.instagram.com/p/B/")), data, &outcome);
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        QVERIFY(std::holds_alternative<QJsonObject>(*outcome));
        QVERIFY(ports.showAnalysis(std::get<QJsonObject>(*outcome)));
        QVERIFY(app.service.isAnalysisPanelVisible());
        QCOMPARE(app.hosting.tabStore()->tabs().size(), 1);
    }

    // An agent's result through the bridge: what the app cannot decode fails,
    // a decoded one opens with the library's formulas of its hook type and
    // counts as a view of the analysis panel, and a result scored here also
    // shows the formulas.
    void agentResultsAreDecodedOnceAndShowTheSimilarFormulas()
    {
        test::LogCapture logs;
        QTemporaryDir dir;
        AppStart app(dir.filePath(QStringLiteral("default.store")));
        test::FakeCollector collector;
        test::EnvironmentFixture fixture;
        AppEnvironmentParts parts = fixture.parts();
        parts.analytics = {collector.baseUrl(), QStringLiteral("desktop.test"), QStringLiteral("site-1")};
        AppEnvironment env(parts);
        QVERIFY(env.analyticsService()->isEnabled());
        app.hosting.setEnvironment(&env);
        const HookAnalysisResult scored = app.scored(QStringLiteral("https://www.instagram.com/p/C/"),
                                                     QStringLiteral("Why nobody tells you this about sleep?"));
        QCOMPARE(app.hosting.analysisService()->saveFormula(scored), std::nullopt);

        InAppBrowserController controller{[](QObject*) { return std::make_unique<test::FakeBrowserPage>(); }};
        QList<BrowserResponse> replies;
        controller.setReplySink([&](const BrowserResponse& r) { replies << r; });
        BrowserControllerHooks hooks;
        hooks.showAnalysis = app.hosting.agentAnalysisHook();
        controller.setHooks(hooks);
        const auto send = [&](const QString& json) {
            const qsizetype before = replies.size();
            BrowserMessage message;
            message.id = QStringLiteral("m%1").arg(before);
            message.agentId = QStringLiteral("growth/ivy");
            message.agentName = QStringLiteral("Ivy");
            message.threadId = QStringLiteral("T1");
            message.command.type = BrowserCommandType::openAnalysisPanel;
            message.command.analysisJSON = json;
            controller.bridgeDidReceiveMessage(message);
            QTRY_COMPARE(replies.size(), before + 1);
        };

        // A score and a hook type are not yet a result.
        send(QStringLiteral(R"({"score":{"overall":7.0},"formula":{"hookType":"question"}})"));
        QCOMPARE(replies.last().error, QStringLiteral("Invalid analysis JSON"));
        QVERIFY(!app.service.isAnalysisPanelVisible());
        QVERIFY(collector.requests.isEmpty());

        send(QString::fromUtf8(QJsonDocument(encodeHookAnalysisResult(scored)).toJson()));
        QVERIFY(replies.last().success);
        QVERIFY(app.service.isAnalysisPanelVisible());
        const AnalysisTab agentTab = app.hosting.tabStore()->tabs().last();
        QCOMPARE(agentTab.provenance.agentName, std::optional<QString>(QStringLiteral("Ivy")));
        QCOMPARE(agentTab.result.similarFormulas.size(), 1);
        QTRY_COMPARE(collector.requests.size(), 2);
        QStringList sent;
        for (const auto& request : collector.requests) {
            const QJsonObject payload = request.body.value(QStringLiteral("payload")).toObject();
            QCOMPARE(payload.value(QStringLiteral("url")).toString(), QStringLiteral("/analysis"));
            QCOMPARE(payload.value(QStringLiteral("title")).toString(), QStringLiteral("Analysis Panel"));
            sent << payload.value(QStringLiteral("name")).toString(QStringLiteral("page view"));
        }
        sent.sort();
        QCOMPARE(sent, (QStringList{QStringLiteral("analysis-panel-open"), QStringLiteral("page view")}));

        QVERIFY(app.hosting.overlayPorts().showAnalysis(encodeHookAnalysisResult(scored)));
        QCOMPARE(app.hosting.tabStore()->tabs().size(), 2);
        QCOMPARE(app.hosting.tabStore()->tabs().last().result.similarFormulas.size(), 1);

        // Each show logs its line with the score, the agent's one and the local one alike.
        const QStringList shows = logs.lines().filter(QStringLiteral("panels: showAnalysisPanel — score: "));
        QCOMPARE(shows.size(), 2);
        const QString facts = QStringLiteral(", hookType: %1, suggestions: %2, provenance: ")
                                  .arg(scored.formula.hookType).arg(scored.score.suggestions.size());
        QVERIFY2(shows[0].endsWith(facts + QStringLiteral("Ivy")), qPrintable(shows[0]));
        QVERIFY2(shows[1].endsWith(facts + QStringLiteral("<none>")), qPrintable(shows[1]));
        QVERIFY(!shows[0].contains(QStringLiteral("score: ,")));
    }
};

QTEST_MAIN(ContentHostingTest)
#include "tst_content_hosting.moc"
