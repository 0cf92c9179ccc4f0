#include "OntologyFixtures.h"
#include "memory/ontology/BuiltInCoreOntology.h"
#include "memory/ontology/OntologyLoader.h"
#include "support/TestEnvironment.h"

#include <QLoggingCategory>

using namespace velmo;
using namespace velmo::test;

namespace {

// Records kept in memory in insertion order, with failures on demand.
class MemoryLayerStore : public OntologyLayerStore {
public:
    QList<OntologyLayerRecord> records;
    bool failReads = false;
    bool failSaves = false;
    int saves = 0;

    Result<std::optional<OntologyLayerRecord>, QString> layerRecord(const QString& id) override
    {
        if (failReads)
            return QStringLiteral("disk I/O error");
        for (const OntologyLayerRecord& record : records)
            if (record.id == id)
                return std::optional(record);
        return std::optional<OntologyLayerRecord>();
    }

    Result<QList<OntologyLayerRecord>, QString> layerRecords() override
    {
        if (failReads)
            return QStringLiteral("disk I/O error");
        return records;
    }

    std::optional<QString> saveLayerRecord(const OntologyLayerRecord& record) override
    {
        if (failSaves)
            return QStringLiteral("database is locked");
        ++saves;
        for (OntologyLayerRecord& existing : records)
            if (existing.id == record.id) {
                existing = record;
                return std::nullopt;
            }
        records.append(record);
        return std::nullopt;
    }

    OntologyLayerRecord record(const QString& id) const
    {
        for (const OntologyLayerRecord& record : records)
            if (record.id == id)
                return record;
        return {};
    }
};

// Collects the memory channel's lines while alive.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.memory.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

Ontology templateLayer(const QString& id, const QList<EntityType>& types)
{
    Ontology layer = velmo::test::layer(id, types);
    layer.extends = QStringLiteral("builtin");
    return layer;
}

} // namespace

class TestOntologyLoader : public QObject {
    Q_OBJECT

private slots:
    void bootstrapsOnAnEmptyStore()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        LogCapture capture;
        QVERIFY(!loader.bootstrapBuiltInCore());
        QVERIFY(!loader.bootstrapTemplateBaseline(templateLayer("template:research", {entityType("paper")})));
        QVERIFY(!loader.bootstrapOrgOverlay());
        QCOMPARE(capture.lines(), (QStringList{"[Memory] ontology: bootstrapped built-in core v1.0.0",
                                      "[Memory] ontology: bootstrapped template baseline template:research v1.0.0",
                                      "[Memory] ontology: bootstrapped empty org overlay"}));
        QCOMPARE(store.records.size(), 3);
        QCOMPARE(store.record("builtin").version, QStringLiteral("1.0.0"));
        QVERIFY(!store.record("builtin").extendsId);
        QCOMPARE(store.record("template:research").extendsId, std::optional<QString>("builtin"));
        QCOMPARE(store.record("org").version, QStringLiteral("0.0.1"));
        const Ontology overlay = Ontology::decode(store.record("org").contentJSON).value();
        QCOMPARE(overlay.provenance.addedBy, ProvenanceSource::user());
        QVERIFY(overlay.entityTypes.isEmpty());

        auto layers = loader.loadLayers();
        QVERIFY(layers.ok());
        QMap<QString, qint64> priorities;
        for (const auto& layer : layers.value())
            priorities.insert(layer.ontology.id, layer.priority);
        QCOMPARE(priorities, (QMap<QString, qint64>{{"builtin", 0}, {"template:research", 100}, {"org", 1000}}));

        // A second run finds every record and changes nothing.
        const auto before = store.records;
        const int saves = store.saves;
        LogCapture again;
        QVERIFY(!loader.bootstrapBuiltInCore());
        QVERIFY(!loader.bootstrapTemplateBaseline(templateLayer("template:research", {entityType("paper")})));
        QVERIFY(!loader.bootstrapOrgOverlay());
        QCOMPARE(store.records, before);
        QCOMPARE(store.saves, saves);
        QVERIFY(again.lines().isEmpty());
    }

    void rewritesACoreOfAnotherVersion_data()
    {
        QTest::addColumn<QString>("storedVersion");
        QTest::newRow("older") << "0.9.0";
        QTest::newRow("newer") << "2.0.0";
    }

    void rewritesACoreOfAnotherVersion()
    {
        QFETCH(QString, storedVersion);
        MemoryLayerStore store;
        const QDateTime created = QDateTime::currentDateTimeUtc().addDays(-3);
        store.records.append({"builtin", storedVersion, std::nullopt, "{}", created, created});
        OntologyLoader loader(store);
        LogCapture capture;
        QVERIFY(!loader.bootstrapBuiltInCore());
        const OntologyLayerRecord record = store.record("builtin");
        QCOMPARE(record.version, QStringLiteral("1.0.0"));
        QCOMPARE(record.loadedAt, created);
        QVERIFY(record.lastModifiedAt > created);
        QCOMPARE(Ontology::decode(record.contentJSON).value().entityTypes.keys(),
            (QStringList{"agent", "document", "routine"}));
        QCOMPARE(capture.lines(), QStringList{"[Memory] ontology: built-in core upgraded to v1.0.0"});
    }

    void keepsACurrentCoreWithOtherContent()
    {
        MemoryLayerStore store;
        const QDateTime created = QDateTime::currentDateTimeUtc();
        const QByteArray content = layer("builtin", {entityType("custom")}).encode().value();
        store.records.append({"builtin", "1.0.0", std::nullopt, content, created, created});
        OntologyLoader loader(store);
        QVERIFY(!loader.bootstrapBuiltInCore());
        QCOMPARE(store.record("builtin").contentJSON, content);
        QCOMPARE(store.saves, 0);
    }

    void priorities_data()
    {
        QTest::addColumn<QString>("recordId");
        QTest::addColumn<qint64>("priority");
        QTest::newRow("builtin") << "builtin" << qint64(0);
        QTest::newRow("template:x") << "template:x" << qint64(100);
        QTest::newRow("template: alone") << "template:" << qint64(100);
        QTest::newRow("template without colon") << "template" << qint64(1000);
        QTest::newRow("capital T") << "Template:x" << qint64(1000);
        QTest::newRow("org") << "org" << qint64(1000);
        QTest::newRow("builtin2") << "builtin2" << qint64(1000);
    }

    void priorities()
    {
        QFETCH(QString, recordId);
        QFETCH(qint64, priority);
        QCOMPARE(OntologyLayerPriority::forRecordId(recordId), priority);
    }

    void recordIdDecidesPriority()
    {
        MemoryLayerStore store;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store.records.append({"builtin", "1.0.0", std::nullopt, layer("other", {}).encode().value(), now, now});
        OntologyLoader loader(store);
        const auto layers = loader.loadLayers().value();
        QCOMPARE(layers.size(), 1);
        QCOMPARE(layers[0].ontology.id, QStringLiteral("other"));
        QCOMPARE(layers[0].priority, qint64(0));
    }

    void onlyTheActiveTemplateIsMerged()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        QVERIFY(!loader.bootstrapBuiltInCore());
        QVERIFY(!loader.bootstrapTemplateBaseline(templateLayer("template:/home/ann/shop", {entityType("order")})));
        QVERIFY(!loader.bootstrapTemplateBaseline(templateLayer("template:/srv/other/shop", {entityType("invoice")})));
        QCOMPARE(store.records.size(), 3);

        auto merged = loader.mergedLayers();
        QVERIFY(merged.ok());
        QVERIFY(merged.value().effective.entityTypes.contains("invoice"));
        QVERIFY(!merged.value().effective.entityTypes.contains("order"));

        loader.setActiveTemplateLayer(std::nullopt);
        QCOMPARE(loader.loadLayers().value().size(), 1);
    }

    void reimportRefreshesAChangedTemplate()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        QVERIFY(!loader.bootstrapTemplateBaseline(templateLayer("template:/p/shop", {entityType("order")})));
        const QDateTime loadedAt = store.record("template:/p/shop").loadedAt;
        LogCapture capture;
        QVERIFY(!loader.bootstrapTemplateBaseline(
            templateLayer("template:/p/shop", {entityType("order"), entityType("invoice")})));
        const OntologyLayerRecord record = store.record("template:/p/shop");
        QCOMPARE(record.loadedAt, loadedAt);
        QCOMPARE(Ontology::decode(record.contentJSON).value().entityTypes.size(), 2);
        QCOMPARE(capture.lines(), QStringList{"[Memory] ontology: refreshed template baseline template:/p/shop v1.0.0"});
    }

    void unreadableLayers()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        QVERIFY(!loader.bootstrapBuiltInCore());
        QVERIFY(!loader.bootstrapOrgOverlay());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store.saveLayerRecord({"org", "0.0.2", std::nullopt, "{not json", now, now});

        LogCapture capture;
        auto layers = loader.loadLayers();
        QVERIFY(layers.ok()); // an unreadable overlay no longer blocks every write
        QCOMPARE(layers.value().size(), 1);
        QCOMPARE(layers.value()[0].ontology.id, QStringLiteral("builtin"));
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines()[0].startsWith("[Memory] ontology: skipped layer — Could not decode ontology layer org: "));

        store.saveLayerRecord({"builtin", "1.0.0", std::nullopt, R"({"id":"builtin"})", now, now});
        auto failed = loader.loadLayers();
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error().kind, OntologyLoaderError::Kind::decodingFailed);
        QCOMPARE(failed.error().layerId, QStringLiteral("builtin"));
        QCOMPARE(loader.mergedLayers().error(), failed.error());
    }

    void emptyStoreLoadsNothing()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        QVERIFY(loader.loadLayers().value().isEmpty());
        QVERIFY(loader.mergedLayers().value().effective.entityTypes.isEmpty());
    }

    void savesTheOverlay()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        Ontology overlay = layer("custom", {entityType("task", {}, ProvenanceSource::agent("ops/bot"))});
        overlay.version = QStringLiteral("0.0.2");
        QVERIFY(!loader.saveOrgOverlay(overlay));
        OntologyLayerRecord created = store.record("org");
        QCOMPARE(created.version, QStringLiteral("0.0.2"));
        QCOMPARE(created.loadedAt, created.lastModifiedAt);
        const auto layers = loader.loadLayers().value();
        QCOMPARE(layers[0].ontology.id, QStringLiteral("custom"));
        QCOMPARE(layers[0].priority, qint64(1000));

        overlay.version = QStringLiteral("0.0.3");
        QVERIFY(!loader.saveOrgOverlay(overlay));
        QCOMPARE(store.record("org").loadedAt, created.loadedAt);
        QCOMPARE(store.record("org").version, QStringLiteral("0.0.3"));
        QCOMPARE(store.records.size(), 1);

        EntityType unwritable = entityType("bad", {textAttribute("x")});
        unwritable.attributes["x"].constraints.max = qInf();
        const int saves = store.saves;
        auto error = loader.saveOrgOverlay(layer("org", {unwritable}));
        QVERIFY(error);
        QCOMPARE(error->kind, OntologyLoaderError::Kind::encodingFailed);
        QCOMPARE(store.saves, saves);
    }

    void storeFailuresReachTheCaller()
    {
        MemoryLayerStore store;
        OntologyLoader loader(store);
        store.failSaves = true;
        LogCapture capture;
        auto error = loader.bootstrapBuiltInCore();
        QVERIFY(error);
        QCOMPARE(error->kind, OntologyLoaderError::Kind::storeFailed);
        QCOMPARE(describe(*error), QStringLiteral("Ontology layer store failed: database is locked"));
        QVERIFY(capture.lines().isEmpty());
        store.failSaves = false;
        store.failReads = true;
        QVERIFY(loader.bootstrapOrgOverlay());
        QVERIFY(!loader.loadLayers().ok());
    }
};

VELMO_TEST_MAIN(TestOntologyLoader)
#include "tst_ontology_loader.moc"
