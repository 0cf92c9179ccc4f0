#include "../store/MemoryServiceFixture.h"
#include "ManualRefreshTimer.h"
#include "memory/store/MemoryStoreReader.h"
#include "memory/ui/MemoryDateText.h"
#include "memory/ui/MemoryEntitiesTab.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryRelationsTab.h"
#include "memory/ui/MemoryTransactionsTab.h"
#include "memory/ui/MemoryTypeColor.h"
#include "memory/ui/MemoryTypeColors.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmo;
using velmo::test::ManualRefreshTimer;
using velmo::test::MemoryServiceFixture;

namespace {

// The inspector's state over a fixture store, with a manual refresh clock.
struct Inspector {
    MemoryServiceFixture f;
    std::shared_ptr<MemoryStoreReader> reader = std::make_shared<MemoryStoreReader>(*f.service);
    ManualRefreshTimer* timer = new ManualRefreshTimer;
    MemoryInspectorViewModel viewModel{timer};
    MemoryTypeColors colors;
    MemoryEntitiesTab entities{&viewModel, &colors};
    MemoryRelationsTab relations{&viewModel, &colors};
    MemoryTransactionsTab transactions{&viewModel};
    QAbstractItemModelTester entityTester{entities.entities(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester relationTester{relations.relations(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester txnTester{transactions.transactions(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    Inspector()
    {
        colors.setService(f.service.get(), reader);
        entities.setService(f.service.get(), reader);
        relations.setService(f.service.get(), reader);
        transactions.setService(f.service.get(), reader);
        settle();
    }
    // Lists are read on a worker: waits until every answer asked for is shown.
    void settle() const
    {
        QTRY_VERIFY(!colors.busy() && !entities.busy() && !relations.busy() && !transactions.busy());
    }
    QStringList entityKeys() const { return entities.entities()->keys(); }
    QStringList typeNames() const { return entities.types()->keys(); }
};

} // namespace

class MemoryInspectorTabsTest : public QObject {
    Q_OBJECT
private slots:
    void searchMatchesIdTypeAndLabelsOnly()
    {
        Inspector i;
        const QString labelled = i.f.document(QStringLiteral("Plan"), {QStringLiteral("alpha-team")});
        const QString named = i.f.document(QStringLiteral("ALPHA only in the name"));
        i.viewModel.refresh();
        i.settle();
        i.viewModel.setEntitySearch(QStringLiteral("ALPHA"));
        i.settle();
        QCOMPARE(i.entityKeys(), QStringList{labelled});
        i.viewModel.setEntitySearch(QStringLiteral(" "));
        i.settle();
        QVERIFY(i.entityKeys().contains(named));
        i.viewModel.setEntitySearch(labelled.right(3) + QStringLiteral(" docu"));
        i.settle();
        QCOMPARE(i.entityKeys(), QStringList{labelled});
    }

    void typeFilterIsExactAndMenuIsSorted()
    {
        Inspector i;
        i.f.document(QStringLiteral("a"));
        i.f.document(QStringLiteral("b"));
        i.f.agent(QStringLiteral("scout"));
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.typeNames(), (QStringList{QStringLiteral("agent"), QStringLiteral("document")}));
        i.viewModel.setEntityTypeFilter(QStringLiteral("Agent"));
        i.settle();
        QVERIFY(i.entityKeys().isEmpty());
        i.viewModel.setEntityTypeFilter(QStringLiteral("agent"));
        i.settle();
        QCOMPARE(i.entityKeys().size(), 1);
    }

    void writesArriveAsRowDiffsAfterTheDebounce()
    {
        Inspector i;
        const QString first = i.f.document(QStringLiteral("first"));
        i.viewModel.refresh();
        i.settle();
        QSignalSpy inserted(i.entities.entities(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(i.entities.entities(), &QAbstractItemModel::modelReset);
        const QString second = i.f.document(QStringLiteral("second"));
        i.viewModel.scheduleRefresh();
        QCOMPARE(i.entityKeys(), QStringList{first});
        i.timer->advance(200);
        i.settle();
        QCOMPARE(i.entityKeys(), (QStringList{second, first}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
    }

    // A first read reaches an empty list as one insert of every row, each
    // row showing what its record says.
    void aFirstReadFillsTheListInOneChange()
    {
        Inspector i;
        QStringList documents;
        for (int n = 0; n < 30; ++n)
            documents.prepend(i.f.document(QStringLiteral("Doc %1").arg(n), {QStringLiteral("q%1").arg(n)}));
        for (int n = 0; n + 1 < documents.size(); ++n)
            i.f.relate(QStringLiteral("references"), documents[n], documents[n + 1]);
        QSignalSpy entitiesInserted(i.entities.entities(), &QAbstractItemModel::rowsInserted);
        QSignalSpy relationsInserted(i.relations.relations(), &QAbstractItemModel::rowsInserted);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(entitiesInserted.count(), 1);
        QCOMPARE(entitiesInserted.first().mid(1), (QVariantList{0, 29}));
        QCOMPARE(relationsInserted.count(), 1);
        QCOMPARE(relationsInserted.first().mid(1), (QVariantList{0, 28}));
        const RecordRowModel* list = i.entities.entities();
        QCOMPARE(list->keys(), documents);
        for (int row = 0; row < list->count(); ++row) {
            const QString id = documents[row];
            const QVariantList shown{QStringLiteral("document"), i.colors.color(QStringLiteral("document")),
                                     QStringLiteral("Doc %1").arg(29 - row), id.left(8) + QChar(0x2026),
                                     QStringLiteral("q%1").arg(29 - row), false};
            QCOMPARE(list->rows()[row].values, shown);
        }
        const RecordRowModel* relations = i.relations.relations();
        QCOMPARE(relations->count(), 29);
        QCOMPARE(relations->value(0, QStringLiteral("sourceType")), QVariant(QStringLiteral("document")));
        QCOMPARE(relations->value(0, QStringLiteral("targetFound")), QVariant(true));
    }

    void updatedAndDeletedEntitiesRedrawTheirRows()
    {
        Inspector i;
        const QString doc = i.f.document(QStringLiteral("before"));
        i.viewModel.setIncludeDeletedEntities(true);
        i.settle();
        QSignalSpy changed(i.entities.entities(), &QAbstractItemModel::dataChanged);
        i.f.service->updateEntity(doc, {{QStringLiteral("title"), QStringLiteral("after")}}, i.f.context);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.entities.entities()->value(0, QStringLiteral("title")), QVariant(QStringLiteral("after")));
        QCOMPARE(changed.count(), 1);
        i.f.service->deleteEntity(doc, i.f.context);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.entities.entities()->value(0, QStringLiteral("deleted")).toBool(), true);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(changed.count(), 2); // an unchanged refresh redraws nothing
    }

    void deletedSwitchHidesAndRestoresTheDetail()
    {
        Inspector i;
        const QString doc = i.f.document(QStringLiteral("gone"));
        i.f.service->deleteEntity(doc, i.f.context);
        i.viewModel.setIncludeDeletedEntities(true);
        i.settle();
        i.viewModel.setSelectedEntityId(doc);
        i.settle();
        QVERIFY(i.entities.detail()->found());
        QVERIFY(i.entities.detail()->deleted());
        QCOMPARE(i.entities.entities()->value(0, QStringLiteral("deleted")).toBool(), true);
        i.viewModel.setIncludeDeletedEntities(false);
        i.settle();
        QVERIFY(!i.entities.detail()->found());
        QVERIFY(i.typeNames().isEmpty());
        i.viewModel.setIncludeDeletedEntities(true);
        i.settle();
        QVERIFY(i.entities.detail()->found());
    }

    void hiddenSelectionKeepsItsDetail()
    {
        Inspector i;
        const QString doc = i.f.document(QStringLiteral("kept"));
        i.viewModel.setSelectedEntityId(doc);
        i.settle();
        i.viewModel.setEntitySearch(QStringLiteral("no such text"));
        i.settle();
        QVERIFY(i.entityKeys().isEmpty());
        QVERIFY(i.entities.detail()->found());
    }

    void selfRelationIsListedOnce()
    {
        Inspector i;
        const QString a = i.f.document(QStringLiteral("a"));
        QVERIFY(!i.f.relate(QStringLiteral("references"), a, a).isEmpty());
        i.viewModel.setSelectedEntityId(a);
        i.settle();
        QCOMPARE(i.entities.detail()->relations()->count(), 1);
        QCOMPARE(i.entities.detail()->relationsTitle(), QStringLiteral("Relations (1)"));
    }

    // The detail names the type of every relation's other end, incoming or
    // outgoing, for an entity with a few relations or with very many.
    void detailFindsEveryOtherEnd_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("a few") << 3;
        QTest::newRow("very many") << 250;
    }
    void detailFindsEveryOtherEnd()
    {
        QFETCH(int, others);
        Inspector i;
        const QString hub = i.f.agent(QStringLiteral("hub"));
        QList<EntityDraft> drafts;
        for (int n = 0; n < others; ++n)
            drafts.append({QStringLiteral("document"), {{QStringLiteral("title"), QStringLiteral("d%1").arg(n)}}, {}, std::nullopt});
        const auto written = i.f.service->registerEntities(drafts, i.f.context);
        QVERIFY(written.isOk());
        for (const auto& document : written.accepted)
            QVERIFY(!i.f.relate(QStringLiteral("authored_by"), document.id, hub).isEmpty());
        const QString outgoing = i.f.relate(QStringLiteral("references"), hub, i.f.document(QStringLiteral("cited")));
        i.viewModel.setSelectedEntityId(hub);
        i.settle();
        auto* relations = i.entities.detail()->relations();
        QCOMPARE(relations->count(), others + 1);
        for (int row = 0; row < relations->count(); ++row) {
            QVERIFY(relations->value(row, QStringLiteral("otherFound")).toBool());
            QCOMPARE(relations->value(row, QStringLiteral("otherTypeName")).toString(), QStringLiteral("document"));
        }
        QCOMPARE(relations->value(relations->indexOf(outgoing), QStringLiteral("arrow")).toString(), QStringLiteral("→"));
        QCOMPARE(relations->value(relations->indexOf(outgoing) == 0 ? 1 : 0, QStringLiteral("arrow")).toString(),
                 QStringLiteral("←"));
    }

    void detailShowsProvenanceAttributesAndAudit()
    {
        Inspector i;
        const QString doc = i.f.document(QStringLiteral("<img src=x>"));
        i.viewModel.setSelectedEntityId(doc);
        i.settle();
        auto* detail = i.entities.detail();
        QCOMPARE(detail->attributes()->value(detail->attributes()->indexOf(QStringLiteral("title")), QStringLiteral("value")),
                 QVariant(QStringLiteral("<img src=x>")));
        QCOMPARE(detail->provenance()->indexOf(QStringLiteral("last update txn")), -1);
        QCOMPARE(detail->auditTitle(), QStringLiteral("Audit (1)"));
        i.f.service->updateEntity(doc, {{QStringLiteral("title"), QStringLiteral("new")}}, i.f.context);
        i.viewModel.refresh();
        i.settle();
        QVERIFY(detail->provenance()->indexOf(QStringLiteral("last update txn")) >= 0);
        QCOMPARE(detail->auditTitle(), QStringLiteral("Audit (2)"));
    }

    void rowTitleFallbacks()
    {
        Inspector i;
        const QString scout = i.f.agent(QStringLiteral("scout"));
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.entities.entities()->value(0, QStringLiteral("title")), QVariant(QStringLiteral("scout")));
        QCOMPARE(i.entities.entities()->value(0, QStringLiteral("shortId")).toString(), scout.left(8) + QChar(0x2026));
    }

    void oneColourForAssignedTypes()
    {
        Inspector i;
        const QString scout = i.f.agent(QStringLiteral("scout"));
        const QString doc = i.f.document(QStringLiteral("d"));
        i.f.relate(QStringLiteral("authored_by"), doc, scout);
        i.colors.reload();
        i.settle();
        const auto assignments = i.f.service->paletteAssignments(12);
        QVERIFY(assignments.contains(QStringLiteral("agent")));
        for (const QString& type : {QStringLiteral("agent"), QStringLiteral("document")}) {
            const QColor graph = memoryTypeColor(type, i.colors.layoutStyle(), assignments);
            QCOMPARE(i.colors.color(type), graph);
        }
        i.viewModel.refresh();
        i.settle();
        const int row = i.entities.entities()->indexOf(scout);
        QCOMPARE(i.entities.entities()->value(row, QStringLiteral("typeColor")).value<QColor>(),
                 memoryTypeColor(QStringLiteral("agent"), i.colors.layoutStyle(), assignments));
    }

    void relationSearchAndTypes()
    {
        Inspector i;
        const QString a = i.f.document(QStringLiteral("a"));
        const QString b = i.f.document(QStringLiteral("b"));
        const QString ref = i.f.relate(QStringLiteral("references"), a, b);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.relations.types()->keys(), QStringList{QStringLiteral("references")});
        i.viewModel.setRelationSearch(QStringLiteral("REF"));
        i.settle();
        QCOMPARE(i.relations.relations()->keys(), QStringList{ref});
        i.viewModel.setRelationSearch(QStringLiteral("references ") + a.left(4));
        i.settle();
        QCOMPARE(i.relations.relations()->keys(), QStringList{ref});
        i.viewModel.setRelationSearch(b.right(4) + QLatin1Char(' '));
        i.settle();
        QVERIFY(i.relations.relations()->keys().isEmpty());
        i.viewModel.setRelationSearch(QString());
        i.settle();
        QCOMPARE(i.relations.relations()->value(0, QStringLiteral("sourceType")), QVariant(QStringLiteral("document")));
        QCOMPARE(i.relations.relations()->value(0, QStringLiteral("sourceColor")).value<QColor>(),
                 i.colors.color(QStringLiteral("document")));
        i.viewModel.setSelectedRelationId(ref);
        i.settle();
        QVERIFY(i.relations.detail()->found());
        QCOMPARE(i.relations.detail()->endpoints()->keys(), (QStringList{QStringLiteral("source"), QStringLiteral("target")}));
    }

    void deletedEndpointHidesRelationUntilSwitchOn()
    {
        Inspector i;
        const QString a = i.f.document(QStringLiteral("a"));
        const QString b = i.f.document(QStringLiteral("b"));
        const QString ref = i.f.relate(QStringLiteral("references"), a, b);
        i.viewModel.setSelectedRelationId(ref);
        i.settle();
        i.f.service->deleteEntity(b, i.f.context);
        i.viewModel.refresh();
        i.settle();
        QVERIFY(i.relations.relations()->keys().isEmpty());
        QVERIFY(!i.relations.detail()->found());
        i.viewModel.setIncludeDeletedRelations(true);
        i.settle();
        QCOMPARE(i.relations.relations()->value(0, QStringLiteral("deleted")).toBool(), true);
        QCOMPARE(i.relations.relations()->value(0, QStringLiteral("targetFound")).toBool(), true);
        QVERIFY(i.relations.detail()->provenance()->indexOf(QStringLiteral("deletion txn")) >= 0);
    }

    void transactionFiltersAndCounts()
    {
        Inspector i;
        const QString doc = i.f.document(QStringLiteral("d"));
        i.f.service->registerEntity(QStringLiteral("no_such_type"), {}, {}, std::nullopt, i.f.context);
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.transactions.transactions()->count(), 2);
        i.viewModel.setTransactionOnlyRejected(true);
        i.settle();
        QCOMPARE(i.transactions.transactions()->count(), 1);
        QVERIFY(!i.transactions.transactions()->value(0, QStringLiteral("accepted")).toBool());
        i.viewModel.setTransactionOnlyRejected(false);
        i.settle();
        i.viewModel.setTransactionSearch(doc.toUpper());
        i.settle();
        QCOMPARE(i.transactions.transactions()->count(), 1);
        QCOMPARE(i.transactions.transactions()->value(0, QStringLiteral("entitiesText")), QVariant(QStringLiteral("· 1 entity")));
        QCOMPARE(i.transactions.transactions()->value(0, QStringLiteral("relationsText")), QVariant(QString()));
        QVERIFY(i.transactions.footerText().isEmpty());
    }

    void countTexts()
    {
        QCOMPARE(affectedEntitiesText(3), QStringLiteral("· 3 entities"));
        QCOMPARE(affectedRelationsText(1), QStringLiteral("· 1 relation"));
        QCOMPARE(affectedRelationsText(2), QStringLiteral("· 2 relations"));
        QVERIFY(affectedEntitiesText(0).isEmpty());
    }

    void prettyJson_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // "-": no text
        QTest::newRow("object") << QByteArray(R"({"a":1,"b":"x/y"})") << "{\n  \"a\" : 1,\n  \"b\" : \"x\\/y\"\n}";
        QTest::newRow("fragment") << QByteArray(R"("lone")") << "\"lone\"";
        QTest::newRow("number fragment") << QByteArray("12") << "12";
        QTest::newRow("two fragments") << QByteArray("1,2") << "1,2";
        QTest::newRow("plain text") << QByteArray("not json") << "not json";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("not utf-8") << QByteArray("\xff\xfe") << "-";
    }
    void prettyJson()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const auto pretty = prettyJSON(bytes);
        QCOMPARE(pretty.value_or(QStringLiteral("-")), text);
    }

    void transactionDetailTexts()
    {
        Inspector i;
        const auto rejected = i.f.service->registerEntity(QStringLiteral("no_such_type"), {}, {}, std::nullopt, i.f.context);
        i.viewModel.setSelectedTransactionId(rejected.txnId);
        i.settle();
        auto* detail = i.transactions.detail();
        QVERIFY(detail->found());
        QVERIFY(!detail->accepted());
        QVERIFY(detail->validationErrorsText().contains(QStringLiteral("\"code\" : ")));
        QVERIFY(detail->payloadText().contains(QLatin1Char('\n')));
        QCOMPARE(detail->outcome()->value(detail->outcome()->indexOf(QStringLiteral("execution")), QStringLiteral("value")),
                 QVariant(QStringLiteral("thread-1")));
    }

    // The list reads only what its rows show and keeps the rows it built: after
    // a write the new transaction stands on top of the rows shown before, every
    // row shows what its full record says, and the selected transaction's
    // detail, payload included, stays.
    void transactionListAfterAWrite()
    {
        Inspector i;
        const QString a = i.f.document(QStringLiteral("a"), {QStringLiteral("x")});
        const QString b = i.f.document(QStringLiteral("b"));
        i.f.service->registerEntity(QStringLiteral("no_such_type"), {}, {}, std::nullopt, i.f.context);
        i.viewModel.refresh();
        i.settle();
        const QStringList before = i.transactions.transactions()->keys();
        QCOMPARE(before.size(), 3);
        i.viewModel.setSelectedTransactionId(before.last());
        i.settle();
        const QString payload = i.transactions.detail()->payloadText();
        QVERIFY(payload.contains(QStringLiteral("\"title\" : \"a\"")));

        const auto written =
            i.f.service->registerRelation(QStringLiteral("references"), a, b, std::nullopt, {}, i.f.context);
        QVERIFY(written.isOk());
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.transactions.transactions()->keys(), QStringList{written.txnId} + before);
        const RecordRowModel* list = i.transactions.transactions();
        for (int row = 0; row < list->count(); ++row) {
            const auto txn = i.f.service->transactionById(list->keys()[row]);
            QVERIFY(txn);
            const QVariantList shown{txn->operation,
                                     txn->validationOutcome,
                                     txn->isAccepted(),
                                     abbreviatedDateTimeText(txn->timestamp),
                                     txn->agentId,
                                     affectedEntitiesText(txn->affectedEntityIds.size()),
                                     affectedRelationsText(txn->affectedRelationIds.size())};
            QCOMPARE(list->rows()[row].values, shown);
        }
        QCOMPARE(list->value(0, QStringLiteral("relationsText")), QVariant(QStringLiteral("· 1 relation")));
        QCOMPARE(i.transactions.detail()->transactionId(), before.last());
        QCOMPARE(i.transactions.detail()->payloadText(), payload);
    }

    void oldTransactionsAreSearchedShownAndCounted()
    {
        Inspector i;
        const QString first = i.f.document(QStringLiteral("oldest"));
        QList<EntityDraft> drafts;
        for (int n = 0; n < MemoryTransactionsTab::kListCap; ++n)
            drafts.append({QStringLiteral("document"), {{QStringLiteral("title"), QStringLiteral("t%1").arg(n)}}, {}, std::nullopt});
        QVERIFY(i.f.service->registerEntities(drafts, i.f.context).isOk());
        i.viewModel.refresh();
        i.settle();
        QCOMPARE(i.transactions.transactions()->count(), MemoryTransactionsTab::kListCap);
        QCOMPARE(i.transactions.footerText(), QStringLiteral("Showing the newest 1,000 of 1001"));
        const QString oldTxn = i.f.service->auditEntity(first).first().id;
        QCOMPARE(i.transactions.transactions()->indexOf(oldTxn), -1);
        i.viewModel.setTransactionSearch(first);
        i.settle();
        QCOMPARE(i.transactions.transactions()->keys(), QStringList{oldTxn});
        QVERIFY(i.transactions.footerText().isEmpty());
        i.viewModel.setTransactionSearch(QString());
        i.settle();
        i.viewModel.setSelectedTransactionId(oldTxn);
        i.settle();
        QVERIFY(i.transactions.detail()->found());
    }

    void noServiceShowsNothing()
    {
        MemoryInspectorViewModel viewModel;
        MemoryTypeColors colors;
        MemoryEntitiesTab tab(&viewModel, &colors);
        tab.reload();
        QCOMPARE(tab.entities()->count(), 0);
        QVERIFY(!tab.detail()->found());
    }
};

QTEST_GUILESS_MAIN(MemoryInspectorTabsTest)
#include "tst_memory_inspector_tabs.moc"
