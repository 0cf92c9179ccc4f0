// The knowledge graph panel as the app hosts it on the panel service: toggles,
// the panel state kept across hide and show with its layout paused, "Open in
// Graph" selecting on the first frame, hide all / show all, Escape and teardown.
#include "app/KnowledgeGraphHosting.h"
#include "EnvironmentFakes.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"
#include "core/NotificationHub.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindowService.h"
#include "support/PanelEnvironmentStub.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

namespace {

struct Hosted {
    Hosted() : hosting(engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        hosting.install(service);
        service.createPanels(&environment, nullptr);
    }
    QQmlEngine engine;
    PanelWindowService service;
    KnowledgeGraphHosting hosting;
    test::PanelEnvironmentStub environment;
};

} // namespace

class KnowledgeGraphHostingTest : public QObject {
    Q_OBJECT
private slots:
    void lifecycle_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("wasVisible");
        QTest::newRow("toggle once shows") << "toggle" << true << false;
        QTest::newRow("toggle twice hides") << "toggle toggle" << false << false;
        QTest::newRow("Escape hides through the service") << "toggle escape" << false << false;
        QTest::newRow("close button hides") << "toggle close" << false << false;
        QTest::newRow("hide all, show all") << "toggle hideAll showAll" << true << true;
        QTest::newRow("hidden before hide all stays hidden") << "toggle toggle hideAll showAll" << false << false;
        QTest::newRow("teardown hides and lets the panel go") << "toggle teardown" << false << false;
    }
    void lifecycle()
    {
        QFETCH(QString, steps);
        QFETCH(bool, visible);
        QFETCH(bool, wasVisible);
        Hosted h;
        QPointer<KnowledgeGraphPanel> first;
        for (const QString& step : steps.split(' ')) {
            if (step == "toggle")
                emit NotificationHub::shared().toggleKnowledgeGraphPanel();
            else if (step == "escape")
                h.service.escapePressed(PanelType::knowledgeGraph);
            else if (step == "close")
                h.hosting.panel()->close();
            else if (step == "hideAll")
                h.service.hidePanels();
            else if (step == "showAll")
                h.service.showPanels();
            else if (step == "teardown")
                h.service.teardown();
            if (!first)
                first = h.hosting.panel();
        }
        QCOMPARE(h.service.isKnowledgeGraphVisible(), visible);
        if (steps.endsWith("teardown")) {
            QVERIFY(!h.service.panel(PanelType::knowledgeGraph));
            QTRY_VERIFY(!h.hosting.panel());
            return;
        }
        QCOMPARE(h.service.knowledgeGraphWasVisible(), wasVisible);
        // One panel state for the window's life; its layout runs only while shown.
        QVERIFY(first);
        QCOMPARE(h.hosting.panel(), first.data());
        QCOMPARE(first->isShown(), visible);
        QCOMPARE(first->layout().isRunning(), visible);
    }

    void stateKeptAcrossHideAndShow()
    {
        Hosted h;
        h.service.showKnowledgeGraphPanel();
        KnowledgeGraphPanel* panel = h.hosting.panel();
        panel->setScale(2.0);
        panel->viewModel()->setSearch("abc");
        h.service.hideKnowledgeGraphPanel();
        h.service.showKnowledgeGraphPanel();
        QCOMPARE(h.hosting.panel(), panel);
        QCOMPARE(panel->scale(), 2.0);
        QCOMPARE(panel->viewModel()->search(), QStringLiteral("abc"));
    }

    void openInGraphSelectsOnTheFirstFrame_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("never shown") << false;
        QTest::newRow("already shown") << true;
    }
    void openInGraphSelectsOnTheFirstFrame()
    {
        QFETCH(bool, shownBefore);
        Hosted h;
        if (shownBefore)
            h.service.showKnowledgeGraphPanel();
        h.hosting.openEntityInGraph(&h.service, QStringLiteral("E1"));
        // No event loop has run: the selection came with the show.
        QVERIFY(h.service.isKnowledgeGraphVisible());
        QVERIFY(h.hosting.panel());
        QCOMPARE(h.hosting.panel()->viewModel()->selectedNodeIdText(), QStringLiteral("E1"));
    }

    // Over the app's memory service the graph reads the store on a worker, and
    // only while it is shown: writes while hidden wait for the next show.
    void theGraphReadsOnAWorkerAndOnlyWhileShown()
    {
        test::EnvironmentFixture fixture;
        auto env = fixture.make();
        QTemporaryDir dir;
        auto opened = ObjectStore::open(dir.filePath(QStringLiteral("default.store")));
        QVERIFY(opened.ok());
        std::unique_ptr<ObjectStore> store = std::move(opened.value());
        env->bootstrap(&store->mainContext());
        MemoryService* memory = env->memoryService();
        QVERIFY(memory);
        const MemoryWriteContext writer{QStringLiteral("dept/scout"), QStringLiteral("thread-1")};
        const auto addAgent = [&](const QString& id) {
            QVERIFY(memory->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), id}}, {}, std::nullopt,
                writer).isOk());
        };
        addAgent(QStringLiteral("scout"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        PanelWindowService service;
        KnowledgeGraphHosting hosting(engine);
        hosting.install(service);
        service.createPanels(env.get(), store.get());
        service.showKnowledgeGraphPanel();
        KnowledgeGraphPanel* panel = hosting.panel();
        QVERIFY(panel && panel->isShown());
        QVERIFY(panel->viewModel()->isReading()); // not read on this thread
        QTRY_COMPARE(panel->viewModel()->nodes().size(), 1);

        service.hideKnowledgeGraphPanel();
        QVERIFY(!panel->isShown());
        const int reloads = panel->viewModel()->reloadCount();
        addAgent(QStringLiteral("writer"));
        QVERIFY(!panel->viewModel()->hasPendingReload());
        QCOMPARE(panel->viewModel()->reloadCount(), reloads);

        service.showKnowledgeGraphPanel();
        QTRY_COMPARE(panel->viewModel()->nodes().size(), 2);
        addAgent(QStringLiteral("editor"));
        QVERIFY(panel->viewModel()->hasPendingReload());
        QTRY_COMPARE(panel->viewModel()->nodes().size(), 3);
        service.teardown();
    }
};

VELMO_GUI_TEST_MAIN(KnowledgeGraphHostingTest)

#include "tst_knowledge_graph_hosting.moc"
