#include "InspectorSampleStore.h"
#include "ManualRefreshTimer.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/KnowledgeGraphViewModel.h"

#include <QtTest>

using namespace velmo;
using velmo::test::InspectorSampleStore;
using velmo::test::ManualRefreshTimer;

class KnowledgeGraphViewModelTest : public QObject {
    Q_OBJECT
private slots:
    void labelRule_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << QByteArray(R"({"name":"Ada","title":"T"})") << "abc" << "Ada";
        QTest::newRow("empty name falls to title") << QByteArray(R"({"name":"","title":"T"})") << "abc" << "T";
        QTest::newRow("number name skipped") << QByteArray(R"({"name":3,"slug":"s"})") << "abc" << "s";
        QTest::newRow("null and list skipped") << QByteArray(R"({"title":null,"label":["x"],"id":"own"})") << "abc" << "own";
        QTest::newRow("12-character id") << QByteArray("{}") << "abcdefghijkl" << QString("abcdefgh…");
        QTest::newRow("3-character id") << QByteArray(R"({"other":"x"})") << "abc" << QString("abc…");
        QTest::newRow("not an object") << QByteArray("[1,2]") << "abc" << "document";
        QTest::newRow("not JSON") << QByteArray("{") << "abc" << "document";
    }
    void labelRule()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, id);
        QFETCH(QString, label);
        MemoryEntity e;
        e.id = id;
        e.typeName = "document";
        e.attributesJSON = attributes;
        QCOMPARE(KnowledgeGraphViewModel::labelOf(e), label);
    }

    void reloadOnStore_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("edges");
        QTest::addColumn<QString>("counts");
        // The sample: 2 agents, 3 live documents (one more deleted), one
        // and a rejected write; relations plan→scout, notes→writer, plan→notes, plan→plan.
        QTest::newRow("everything") << QStringList{} << QString() << 5 << 4 << "5 nodes · 4 edges";
        QTest::newRow("documents only") << QStringList{"document"} << QString() << 3 << 2 << "3 nodes · 2 edges";
        QTest::newRow("agents only") << QStringList{"agent"} << QString() << 2 << 0 << "2 nodes · 0 edges";
        QTest::newRow("one blank matches all") << QStringList{} << " " << 5 << 4 << "5 nodes · 4 edges";
        QTest::newRow("search in capitals") << QStringList{} << "LAUNCH" << 1 << 1 << "1 node · 1 edge";
        QTest::newRow("search a label") << QStringList{} << "alpha-TEAM" << 1 << 1 << "1 node · 1 edge";
        QTest::newRow("search the type") << QStringList{} << "agen" << 2 << 0 << "2 nodes · 0 edges";
    }
    // Each row read in place, and on the worker with the search typed while
    // the read runs: the graph never shows what an older search found.
    void reloadOnStore()
    {
        QFETCH(QStringList, filters);
        QFETCH(QString, search);
        QFETCH(int, nodes);
        QFETCH(int, edges);
        QFETCH(QString, counts);
        InspectorSampleStore s;
        for (const bool onWorker : {false, true}) {
            const char* const way = onWorker ? "on the worker, searched while reading" : "in place";
            KnowledgeGraphViewModel m(new ManualRefreshTimer);
            if (onWorker)
                m.setReader(std::make_shared<MemoryStoreReader>(*s.f.service));
            for (const auto& f : filters)
                m.toggleTypeFilter(f);
            QCOMPARE(m.reloadCount(), 0); // no service known yet: nothing fetched
            if (!onWorker)
                m.setSearch(search);
            m.reload(s.f.service.get());
            if (onWorker) {
                m.setSearch(search); // before the read's answer can land
                QTRY_VERIFY2(!m.isReading(), way);
            }
            QVERIFY2(m.countsText() == counts, qPrintable(QStringLiteral("read %1, the graph says \"%2\" where the search \"%3\" finds \"%4\"")
                .arg(QString::fromLatin1(way), m.countsText(), search, counts)));
            QCOMPARE(m.nodes().size(), nodes);
            QCOMPARE(m.edges().size(), edges);
            QVERIFY2(m.emptyText().isEmpty(), "a graph with nodes says the memory is empty");
            // The deleted one is nowhere, whatever the filter.
            QVERIFY(!m.entitiesById().contains(s.gone));
            QCOMPARE(m.entitiesById().size(), 5);
            for (const auto& e : m.edges())
                QVERIFY(m.degreeByEntity().contains(e.sourceId) && m.degreeByEntity().contains(e.targetId));
            for (int row = 0; row < m.nodes().size(); ++row)
                QCOMPARE(m.rowById().value(m.nodes()[row].id, -1), row);
            QVERIFY(m.paletteIndexByType().contains("agent") && m.paletteIndexByType().contains("document"));
        }
    }

    void selfRelationCountsTwice()
    {
        InspectorSampleStore s;
        KnowledgeGraphViewModel m(new ManualRefreshTimer);
        m.reload(s.f.service.get());
        // plan: →scout, →notes, →itself (2)
        QCOMPARE(m.degreeByEntity().value(s.plan), 4);
        QCOMPARE(m.degreeByEntity().value(s.scout), 1);
        m.toggleTypeFilter("document");
        QCOMPARE(m.degreeByEntity().value(s.plan), 3);
        m.toggleTypeFilter("document");
        QVERIFY(m.selectedTypeFilters().isEmpty());
        QCOMPARE(m.nodes().size(), 5);
    }

    void selectionSurvivesFilteringOut()
    {
        InspectorSampleStore s;
        KnowledgeGraphViewModel m(new ManualRefreshTimer);
        m.reload(s.f.service.get());
        m.setSelectedNodeId(s.scout);
        m.toggleTypeFilter("document");
        QCOMPARE(m.selectedNodeId(), std::optional<QString>(s.scout));
        QVERIFY(m.entitiesById().contains(s.scout));
        m.clearFilters();
        QCOMPARE(m.nodes().size(), 5);
    }

    void debounce_data()
    {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<int>("reloads");
        QTest::newRow("three calls 0.1 s apart") << QList<int>{100, 100} << 1;
        QTest::newRow("0.3 s apart") << QList<int>{300} << 2;
    }
    void debounce()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(int, reloads);
        InspectorSampleStore s;
        auto* timer = new ManualRefreshTimer;
        KnowledgeGraphViewModel m(timer);
        m.scheduleReload(s.f.service.get());
        for (int gap : gaps) {
            timer->advance(gap);
            m.scheduleReload(s.f.service.get());
        }
        timer->advance(199);
        QCOMPARE(m.reloadCount(), reloads - 1);
        timer->advance(1);
        QCOMPARE(m.reloadCount(), reloads);
        QCOMPARE(m.nodes().size(), 5);
    }

    void emptyStore()
    {
        velmo::test::MemoryServiceFixture f;
        KnowledgeGraphViewModel m(new ManualRefreshTimer);
        m.reload(f.service.get());
        QVERIFY(m.nodes().isEmpty() && m.edges().isEmpty() && m.entitiesById().isEmpty());
        QVERIFY(m.degreeByEntity().isEmpty() && m.paletteIndexByType().isEmpty());
        QCOMPARE(m.countsText(), QString("0 nodes · 0 edges"));
        // The blank canvas says how nodes get there.
        QCOMPARE(m.emptyText(), QString("No memories yet. Nodes appear here as the agents save what they learn with their memory tools."));
    }
};

QTEST_GUILESS_MAIN(KnowledgeGraphViewModelTest)
#include "tst_knowledge_graph_view_model.moc"
