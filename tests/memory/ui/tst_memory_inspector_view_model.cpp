#include "ManualRefreshTimer.h"
#include "memory/ui/MemoryInspectorViewModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using velmo::test::ManualRefreshTimer;
using Tab = MemoryInspectorViewModel::Tab;

class MemoryInspectorViewModelTest : public QObject {
    Q_OBJECT
private slots:
    void freshValues()
    {
        MemoryInspectorViewModel model;
        QCOMPARE(model.selectedTab(), Tab::entities);
        QVERIFY(model.entitySearch().isEmpty() && model.relationSearch().isEmpty() && model.transactionSearch().isEmpty());
        QVERIFY(!model.entityTypeFilter() && !model.relationTypeFilter());
        QVERIFY(!model.selectedEntityId() && !model.selectedRelationId() && !model.selectedTransactionId());
        QVERIFY(!model.includeDeletedEntities() && !model.includeDeletedRelations() && !model.transactionOnlyRejected());
        QCOMPARE(model.refreshToken(), 0);
        QVERIFY(!model.pendingRefresh());
    }

    void tabFromRaw_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("tab"); // -1: none
        QTest::newRow("lower case") << "entities" << -1;
        QTest::newRow("singular") << "Entity" << -1;
        QTest::newRow("Transactions") << "Transactions" << int(Tab::transactions);
        QTest::newRow("Ontology") << "Ontology" << int(Tab::ontology);
    }
    void tabFromRaw()
    {
        QFETCH(QString, raw);
        QFETCH(int, tab);
        const auto made = MemoryInspectorViewModel::tabFromRaw(raw);
        QCOMPARE(made ? int(*made) : -1, tab);
    }

    void debounce_data()
    {
        QTest::addColumn<QList<int>>("gaps"); // ms before each further call
        QTest::addColumn<int>("raises");
        QTest::newRow("one call") << QList<int>{} << 1;
        QTest::newRow("0.1 s apart") << QList<int>{100} << 1;
        QTest::newRow("0.3 s apart") << QList<int>{300} << 2;
        QTest::newRow("burst") << QList<int>{50, 50, 50, 50} << 1;
    }
    void debounce()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(int, raises);
        auto* timer = new ManualRefreshTimer;
        MemoryInspectorViewModel model(timer);
        model.scheduleRefresh();
        for (int gap : gaps) {
            timer->advance(gap);
            model.scheduleRefresh();
        }
        timer->advance(199);
        timer->advance(1);
        QCOMPARE(model.refreshToken(), raises);
        QVERIFY(!model.pendingRefresh());
    }

    void refreshButtonDuringPendingCallRaisesTwice()
    {
        auto* timer = new ManualRefreshTimer;
        MemoryInspectorViewModel model(timer);
        model.scheduleRefresh();
        model.refresh();
        QCOMPARE(model.refreshToken(), 1);
        timer->advance(200);
        QCOMPARE(model.refreshToken(), 2);
    }

    void releaseWithinDelayRaisesNothing()
    {
        auto* model = new MemoryInspectorViewModel;
        QSignalSpy raised(model, &MemoryInspectorViewModel::refreshTokenChanged);
        model->scheduleRefresh();
        delete model;
        // A refresh asked for after it, with the same delay, comes after the moment it would have come.
        MemoryInspectorViewModel later;
        QSignalSpy laterRaised(&later, &MemoryInspectorViewModel::refreshTokenChanged);
        later.scheduleRefresh();
        QVERIFY(laterRaised.wait(2000));
        QCOMPARE(raised.count(), 0);
    }

    void realClockRaisesAfterTheDelay()
    {
        MemoryInspectorViewModel model;
        QSignalSpy raised(&model, &MemoryInspectorViewModel::refreshTokenChanged);
        model.scheduleRefresh();
        QVERIFY(model.pendingRefresh());
        QVERIFY(raised.wait(2000));
        QCOMPARE(model.refreshToken(), 1);
    }

    void switchingTabsKeepsEveryTabsState()
    {
        MemoryInspectorViewModel model;
        model.setEntitySearch(QStringLiteral(" Alpha "));
        model.setRelationTypeFilter(QStringLiteral("owns"));
        model.setSelectedTransactionId(QStringLiteral("t1"));
        model.setSelectedTab(Tab::ontology);
        model.setSelectedTab(Tab::relations);
        QCOMPARE(model.entitySearch(), QStringLiteral(" Alpha "));
        QCOMPARE(model.relationTypeFilter(), std::optional<QString>(QStringLiteral("owns")));
        QCOMPARE(model.selectedTransactionId(), std::optional<QString>(QStringLiteral("t1")));
    }
};

QTEST_GUILESS_MAIN(MemoryInspectorViewModelTest)
#include "tst_memory_inspector_view_model.moc"
