#include "../store/MemoryServiceFixture.h"
#include "ManualRefreshTimer.h"
#include "SqlStatementCounter.h"
#include "core/NotificationHub.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryInspectorPanel.h"
#include "memory/ui/MemoryTypeColor.h"
#include "ui/theme/StylePalette.h"

#include <QtTest>

using namespace velmo;
using velmo::test::ManualRefreshTimer;
using velmo::test::MemoryServiceFixture;
using velmo::test::SqlStatementCounter;
using Tab = MemoryInspectorViewModel::Tab;

namespace {

// A store of `n` documents, each referencing the next, with the first selected everywhere.
struct Store {
    MemoryServiceFixture f;
    QString first;
    QString firstRelation;

    explicit Store(int n)
    {
        QList<EntityDraft> drafts;
        for (int i = 0; i < n; ++i)
            drafts.append({QStringLiteral("document"), {{QStringLiteral("title"), QStringLiteral("d%1").arg(i)}}, {}, std::nullopt});
        const auto written = f.service->registerEntities(drafts, f.context);
        QVERIFY(written.isOk());
        first = written.accepted.first().id;
        for (int i = 0; i + 1 < n; ++i) {
            const QString id = f.relate(QStringLiteral("references"), written.accepted[i].id, written.accepted[i + 1].id);
            if (i == 0)
                firstRelation = id;
        }
    }
};

// Reads are asked for on the GUI thread and run on the panel's worker.
void settle(const MemoryInspectorPanel& panel)
{
    QTRY_VERIFY(!panel.busy());
}

// The statements the panel runs, on its reader's connection and on the app's own.
class PanelStatements {
public:
    PanelStatements(const MemoryInspectorPanel& panel, const QSqlDatabase& main)
        : m_reader(panel.reader()), m_main(std::make_unique<SqlStatementCounter>(main))
    {
        m_reader->read([this](const MemoryService& service) {
            m_worker = std::make_unique<SqlStatementCounter>(service.graphStore().database());
            return 0;
        }).waitForFinished();
    }
    ~PanelStatements()
    {
        m_reader->read([this](const MemoryService&) {
            m_worker.reset();
            return 0;
        }).waitForFinished();
    }
    int count() const { return m_worker->count() + m_main->count(); }

private:
    std::shared_ptr<MemoryStoreReader> m_reader;
    std::unique_ptr<SqlStatementCounter> m_main, m_worker;
};

QList<int> statementsPerTab(Store& store)
{
    MemoryInspectorPanel panel(new ManualRefreshTimer);
    panel.setService(store.f.service.get());
    auto* model = panel.viewModel();
    model->setSelectedEntityId(store.first);
    model->setSelectedRelationId(store.firstRelation);
    model->setSelectedTransactionId(store.f.service->auditEntity(store.first).first().id);
    QList<int> counts;
    for (Tab tab : {Tab::entities, Tab::relations, Tab::transactions, Tab::ontology}) {
        model->setSelectedTab(tab);
        settle(panel);
        PanelStatements counter(panel, store.f.store->database());
        model->refresh();
        settle(panel);
        counts.append(counter.count());
    }
    return counts;
}

} // namespace

class MemoryInspectorPanelTest : public QObject {
    Q_OBJECT
private slots:
    void refreshCostDoesNotGrowWithRows()
    {
        Store small(10);
        Store large(1000);
        const QList<int> few = statementsPerTab(small);
        QCOMPARE(statementsPerTab(large), few);
        for (int count : few)
            QVERIFY2(count <= 6, qPrintable(QString::number(count)));
    }

    void hiddenTabsReadNothingUntilShown()
    {
        Store store(3);
        MemoryInspectorPanel panel(new ManualRefreshTimer);
        panel.setService(store.f.service.get());
        settle(panel);
        const QString added = store.f.document(QStringLiteral("late"));
        PanelStatements counter(panel, store.f.store->database());
        panel.viewModel()->refresh();
        settle(panel);
        const int entitiesOnly = counter.count();
        QVERIFY(panel.entitiesTab()->entities()->indexOf(added) >= 0);
        QCOMPARE(panel.relationsTab()->relations()->count(), 0); // never shown, never read
        panel.viewModel()->setSelectedTab(Tab::transactions);
        settle(panel);
        QVERIFY(counter.count() > entitiesOnly);
        QCOMPARE(panel.transactionsTab()->transactions()->keys().size(), 6); // three documents, two relations, one late document
    }

    void storeWritesRefreshAfterTheDebounce()
    {
        Store store(1);
        auto* timer = new ManualRefreshTimer;
        MemoryInspectorPanel panel(timer);
        panel.setService(store.f.service.get());
        settle(panel);
        const QString added = store.f.document(QStringLiteral("new"));
        QCOMPARE(panel.entitiesTab()->entities()->indexOf(added), -1);
        QVERIFY(panel.viewModel()->pendingRefresh());
        timer->advance(200);
        settle(panel);
        QCOMPARE(panel.entitiesTab()->entities()->indexOf(added), 0);
    }

    void noticeClearsWhenTheServiceArrives()
    {
        Store store(1);
        MemoryInspectorPanel panel(new ManualRefreshTimer);
        QSignalSpy changed(&panel, &MemoryInspectorPanel::serviceChanged);
        QVERIFY(!panel.hasService());
        panel.setService(store.f.service.get());
        QVERIFY(panel.hasService());
        QCOMPARE(changed.count(), 1);
        settle(panel);
        QCOMPARE(panel.entitiesTab()->entities()->count(), 1);
    }

    void everyShowingStartsFresh()
    {
        Store store(2);
        MemoryInspectorPanel panel(new ManualRefreshTimer);
        panel.setService(store.f.service.get());
        auto* model = panel.viewModel();
        model->setSelectedTab(Tab::relations);
        model->setEntitySearch(QStringLiteral("x"));
        model->setSelectedEntityId(store.first);
        model->setTransactionOnlyRejected(true);
        panel.ontologyTab()->selectLayer(QStringLiteral("builtin"));
        const qint64 token = model->refreshToken();
        panel.beginShowing();
        QCOMPARE(model->selectedTab(), Tab::entities);
        QVERIFY(model->entitySearch().isEmpty());
        QVERIFY(!model->selectedEntityId());
        QVERIFY(!model->transactionOnlyRejected());
        QCOMPARE(panel.ontologyTab()->currentLayerId(), MemoryOntologyTab::kEffectiveId);
        QCOMPARE(model->refreshToken(), token + 1);
        settle(panel);
        QCOMPARE(panel.entitiesTab()->entities()->count(), 2);
    }

    void oneColourAcrossGraphListsAndOntology()
    {
        MemoryServiceFixture f;
        // Related types take assigned slots that differ from their hash slots.
        const QString scout = f.agent(QStringLiteral("scout"));
        const QString doc = f.document(QStringLiteral("d"));
        f.relate(QStringLiteral("authored_by"), doc, scout);
        const auto assignments = f.service->paletteAssignments(kGraphPaletteSize);
        const auto differs = [&](const QString& type) { return assignments.value(type) != memoryTypeSlot(type); };
        QVERIFY(differs(QStringLiteral("agent")) || differs(QStringLiteral("document")));

        MemoryInspectorPanel panel(new ManualRefreshTimer);
        panel.setService(f.service.get());
        panel.viewModel()->setSelectedEntityId(doc);
        settle(panel);
        for (const QString type : {QStringLiteral("agent"), QStringLiteral("document")}) {
            const QColor graph = memoryTypeColor(type, panel.colors()->layoutStyle(), assignments);
            const auto* entities = panel.entitiesTab()->entities();
            const QString id = type == QLatin1String("agent") ? scout : doc;
            QCOMPARE(entities->value(entities->indexOf(id), QStringLiteral("typeColor")).value<QColor>(), graph);
            panel.viewModel()->setSelectedTab(Tab::relations);
            settle(panel);
            const auto* relations = panel.relationsTab()->relations();
            const QString role = type == QLatin1String("agent") ? QStringLiteral("targetColor") : QStringLiteral("sourceColor");
            QCOMPARE(relations->value(0, role).value<QColor>(), graph);
            panel.viewModel()->setSelectedTab(Tab::ontology);
            const auto* types = panel.ontologyTab()->types();
            QCOMPARE(types->value(types->indexOf(QStringLiteral("entity:") + type), QStringLiteral("typeColor")).value<QColor>(), graph);
            panel.viewModel()->setSelectedTab(Tab::entities);
            settle(panel);
        }
    }
};

QTEST_GUILESS_MAIN(MemoryInspectorPanelTest)
#include "tst_memory_inspector_panel.moc"
