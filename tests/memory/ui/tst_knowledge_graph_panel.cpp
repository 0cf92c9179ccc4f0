// The knowledge graph panel's state and its canvas's hit testing: the node
// card's subtitle, the detail card's rows, the chips, the viewport writes, the
// selection from outside, the layout kept across shows, taps and drags on
// the canvas naming the right node, and what the panel says while a large
// graph is laid out or links are left out.
#include "InspectorSampleStore.h"
#include "ManualRefreshTimer.h"
#include "core/NotificationHub.h"
#include "memory/ui/GraphCanvasItem.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "memory/ui/MemoryGraphNodeCard.h"
#include "memory/ui/MemoryTypeColors.h"
#include "memory/store/MemoryModels.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmo;
using velmo::test::InspectorSampleStore;
using velmo::test::ManualRefreshTimer;

class KnowledgeGraphPanelTest : public QObject {
    Q_OBJECT
private slots:
    void subtitle_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no links") << 0 << "Person";
        QTest::newRow("one link") << 1 << "Person · 1 link";
        QTest::newRow("self-link counts two") << 2 << "Person · 2 links";
        QTest::newRow("three") << 3 << "Person · 3 links";
    }
    void subtitle()
    {
        QFETCH(int, degree);
        QFETCH(QString, expected);
        QCOMPARE(MemoryGraphNodeCard::subtitle("Person", degree), expected);
    }

    void infoRows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("first five by name")
            << QByteArray(R"({"g":1,"f":2,"e":3,"d":4,"c":5,"b":6,"a":7})") << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("capitals first") << QByteArray(R"({"b":1,"Z":2,"a":3})") << QStringList{"Z", "a", "b"};
        QTest::newRow("not an object") << QByteArray("[1,2]") << QStringList{};
        QTest::newRow("empty map") << QByteArray("{}") << QStringList{};
        QTest::newRow("not JSON") << QByteArray("{") << QStringList{};
    }
    void infoRows()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, names);
        MemoryEntity entity;
        entity.id = "e1";
        entity.typeName = "document";
        entity.attributesJSON = json;
        QStringList got;
        for (const auto& row : KnowledgeGraphPanel::infoRowsOf(entity))
            got << row.key;
        QCOMPARE(got, names);
    }

    // The graph's nodes and the inspector's rows colour one type alike, in every style.
    void oneTypeHasOneColourInGraphAndInspector()
    {
        InspectorSampleStore s;
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        panel.setService(s.f.service.get());
        panel.setShown(true);
        MemoryTypeColors inspector;
        inspector.setService(s.f.service.get(), std::make_shared<MemoryStoreReader>(*s.f.service));
        for (LayoutStyle style : {LayoutStyle::deepOcean, LayoutStyle::solidSnake, LayoutStyle::roseGold}) {
            panel.setLayoutStyle(style);
            inspector.setLayoutStyle(style);
            inspector.reload();
            QTRY_VERIFY(!inspector.busy());
            for (const QString type : {QStringLiteral("agent"), QStringLiteral("document"), QStringLiteral("no_such_type")})
                QCOMPARE(panel.typeColor(type), inspector.color(type));
        }
        QVERIFY(panel.typeColor(QStringLiteral("agent")) != panel.typeColor(QStringLiteral("document")));
    }

    void chipsFollowShownTypes()
    {
        InspectorSampleStore s;
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        QAbstractItemModelTester tester(panel.chips());
        panel.setService(s.f.service.get());
        panel.setShown(true);
        QCOMPARE(panel.chips()->keys(), (QStringList{"agent", "document"}));
        QVERIFY(!panel.hasFilters());
        panel.viewModel()->toggleTypeFilter("agent");
        QCOMPARE(panel.chips()->keys(), QStringList{"agent"});
        QCOMPARE(panel.chips()->value(0, "active").toBool(), true);
        QVERIFY(panel.hasFilters());
        panel.viewModel()->clearFilters();
        QCOMPARE(panel.chips()->keys(), (QStringList{"agent", "document"}));
        // Each keystroke reloads at once; a search no document matches drops its chip.
        panel.viewModel()->setSearch("scout");
        QCOMPARE(panel.chips()->keys(), QStringList{"agent"});
    }

    void viewportWrites()
    {
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        QVERIFY(panel.zoomStep(100));
        QCOMPARE(panel.scale(), std::exp(0.5));
        panel.setTranslation(40, -10);
        const int writes = panel.viewportWrites();
        panel.setScale(4.0);
        QVERIFY(!panel.zoomStep(50)); // at the limit: nothing written
        QCOMPARE(panel.viewportWrites(), writes + 1);
        panel.resetView();
        QCOMPARE(panel.viewport(), GraphViewport{});
        QVERIFY(!panel.wheel(0, 0));
        QVERIFY(panel.wheel(0, -120));
        QCOMPARE(panel.scale(), std::exp(-0.02));
    }

    void selectionFromOutside()
    {
        InspectorSampleStore s;
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        panel.setService(s.f.service.get());
        // Held before the first show, so the first frame shows it.
        panel.selectNode(s.plan);
        panel.setShown(true);
        QVERIFY(panel.hasInfo());
        QCOMPARE(panel.infoId(), s.plan);
        NotificationHub::shared().post(QStringLiteral("memoryInspectorOpenEntity"), s.scout);
        QCOMPARE(panel.infoId(), s.scout);
        QCOMPARE(panel.infoTypeName(), QStringLiteral("agent"));
        // An id the store does not hold shows no card.
        panel.selectNode("missing");
        QVERIFY(!panel.hasInfo());
    }

    void layoutKeptAcrossShowsAndReset()
    {
        InspectorSampleStore s;
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        panel.setService(s.f.service.get());
        panel.setShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(panel.layout().publishedTick() > 20, 5000);
        panel.setShown(false);
        QTest::qWait(50);
        const ForceLayoutSnapshot paused = panel.layout().snapshot();
        QTest::qWait(100);
        QCOMPARE(panel.layout().snapshot().tick, paused.tick); // no steps while hidden
        panel.setScale(2.0);
        panel.resetView();
        panel.setShown(true); // reloads the same graph: nodes go on from their places
        const ForceLayoutSnapshot shown = panel.layout().snapshot();
        QCOMPARE(shown.ids, paused.ids);
        double spread = 0, before = 0;
        for (std::size_t i = 0; i < shown.x.size(); ++i) {
            spread += std::hypot(shown.x[i], shown.y[i]);
            before += std::hypot(paused.x[i], paused.y[i]);
        }
        QVERIFY2(spread > 0.5 * before, "the show did not start the layout again from the origin");
    }

    void canvasHitTesting()
    {
        InspectorSampleStore s;
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        panel.setService(s.f.service.get());
        panel.setShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(panel.layout().publishedTick() > 5, 5000);
        panel.setShown(false);
        QTest::qWait(50);
        GraphCanvasItem canvas;
        canvas.setSize({800, 600});
        canvas.setPanel(&panel);
        const QPointF at = canvas.nodePosition(s.notes);
        QVERIFY(!std::isnan(at.x()));
        QCOMPARE(canvas.nodeAt(at), s.notes);
        canvas.tapAt(at);
        QCOMPARE(panel.viewModel()->selectedNodeIdText(), s.notes);
        canvas.tapAt({-5000, -5000});
        QVERIFY(!panel.viewModel()->selectedNodeId());
        // Zoomed in, the same plane point moves on the canvas and still names the node.
        panel.setScale(2.0);
        QCOMPARE(canvas.nodeAt(canvas.nodePosition(s.notes)), s.notes);

        // A drag from empty space pans; a drag from a node pins it under the pointer.
        panel.setShown(true);
        canvas.beginDrag({-5000, -5000});
        canvas.moveDrag({-4900, -4950});
        canvas.endDrag();
        QCOMPARE(QPointF(panel.translationX(), panel.translationY()), QPointF(100, 50));
        const QPointF from = canvas.nodePosition(s.notes);
        canvas.beginDrag(from);
        canvas.moveDrag(from + QPointF(60, 0));
        QTRY_COMPARE_WITH_TIMEOUT(canvas.nodePosition(s.notes), from + QPointF(60, 0), 2000);
        canvas.endDrag();
    }

    // A graph the layout spreads in moments says nothing; a large one says it
    // is being laid out until the layout has settled; links the canvas left
    // out are named until they are drawn again.
    void progressSaysWhatIsNotShownYet()
    {
        InspectorSampleStore small;
        KnowledgeGraphPanel smallPanel(new ManualRefreshTimer);
        QStringList smallTexts;
        connect(&smallPanel, &KnowledgeGraphPanel::progressChanged, this, [&] { smallTexts << smallPanel.progressText(); });
        smallPanel.setService(small.f.service.get());
        smallPanel.setShown(true);
        QTRY_VERIFY2_WITH_TIMEOUT(smallPanel.layout().isSettled(), "the small graph's layout never settled", 20000);
        QVERIFY2(smallTexts.isEmpty(), qPrintable("a small graph said: " + smallTexts.join(" | ")));

        velmo::test::MemoryServiceFixture large;
        MemoryStoreBatch batch;
        const int nodes = KnowledgeGraphPanel::largeGraphNodes;
        QStringList ids;
        for (int i = 0; i < nodes; ++i) {
            ids << newMemoryId();
            batch.entities.append(MemoryEntity::create(ids.last(), QStringLiteral("document"),
                QStringLiteral(R"({"title":"Doc %1"})").arg(i).toUtf8(), {}, large.context.agentId,
                QStringLiteral("T"), std::nullopt, QDateTime::currentDateTimeUtc()));
        }
        for (int i = 1; i < nodes; ++i)
            batch.relations.append(MemoryRelation::create(newMemoryId(), QStringLiteral("references"), ids[i], ids[i / 2],
                std::nullopt, "{}", large.context.agentId, QStringLiteral("T"), QDateTime::currentDateTimeUtc()));
        large.service->graphStore().save(batch);
        KnowledgeGraphPanel panel(new ManualRefreshTimer);
        panel.setService(large.service.get());
        panel.setShown(true);
        const QString layingOut = QStringLiteral("Laying out %1 nodes").arg(nodes) + QChar(0x2026);
        QTRY_COMPARE_WITH_TIMEOUT(panel.progressText(), layingOut, 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(panel.progressText().isEmpty() && panel.layout().isSettled(),
            qPrintable("the panel still says \"" + panel.progressText() + "\" after its layout settled"), 60000);

        panel.setLinksLeftOut(12);
        QCOMPARE(panel.progressText(), QStringLiteral("12 links not drawn at this zoom"));
        panel.setLinksLeftOut(1);
        QCOMPARE(panel.progressText(), QStringLiteral("1 link not drawn at this zoom"));
        panel.setLinksLeftOut(0);
        QVERIFY(panel.progressText().isEmpty());
    }
};

QTEST_MAIN(KnowledgeGraphPanelTest)
#include "tst_knowledge_graph_panel.moc"
