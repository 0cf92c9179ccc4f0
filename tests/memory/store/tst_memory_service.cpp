#include "MemoryServiceFixture.h"
#include "memory/store/MemoryPayload.h"
#include "memory/store/MemoryTextList.h"
#include "core/NotificationHub.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

using namespace velmo;
using velmo::test::MemoryServiceFixture;
using Code = ValidationError::ErrorCode;

namespace {

AttributeDefinition attribute(const QString& name, const AttributeShape& shape, bool unique = false)
{
    AttributeDefinition definition;
    definition.name = name;
    definition.shape = shape;
    definition.constraints.unique = unique;
    return definition;
}

EntityType entityType(const QString& name, const QList<AttributeDefinition>& attributes)
{
    EntityType type;
    type.name = name;
    type.label = name;
    type.plural = name + QLatin1Char('s');
    for (const auto& definition : attributes)
        type.attributes.insert(definition.name, definition);
    type.provenance = ProvenanceMeta::fresh(ProvenanceSource::user());
    return type;
}

EntityType personType(bool emailUnique)
{
    return entityType(QStringLiteral("person"),
                      {attribute(QStringLiteral("email"), AttributeShape::scalar(AttributePrimitive::string),
                                 emailUnique)});
}

EntityType taskType()
{
    const auto agentRef = AttributeShape::reference(QStringLiteral("agent"));
    return entityType(QStringLiteral("task"), {attribute(QStringLiteral("owner"), agentRef),
                                               attribute(QStringLiteral("watchers"), AttributeShape::array(agentRef))});
}

QStringList codes(const QList<ValidationError>& errors)
{
    QStringList texts;
    for (const auto& error : errors)
        texts.append(rawValue(error.code));
    return texts;
}

QStringList ids(const QList<MemoryEntity>& entities)
{
    QStringList result;
    for (const auto& entity : entities)
        result.append(entity.id);
    return result;
}

QStringList transactionOperations(const QList<MemoryWriteTransaction>& transactions)
{
    QStringList result;
    for (const auto& txn : transactions)
        result.append(txn.operation);
    return result;
}

// Collects the memory channel's lines while it lives.
struct MemoryLogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;

    MemoryLogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArray(context.category) == "org.velmo.Velmo.memory")
                lines.append(message);
        });
    }
    ~MemoryLogCapture() { qInstallMessageHandler(previous); }
};

} // namespace

class MemoryServiceTest : public QObject {
    Q_OBJECT
private slots:
    void storeOpensWithTheMemoryTables();
    void storedListsAndDatesReadBack_data();
    void storedListsAndDatesReadBack();
    void storedLabelTextsReadAsJsonLists_data();
    void storedLabelTextsReadAsJsonLists();
    void acceptedAndRejectedWritesLeaveOneTransactionEach();
    void failedSaveLeavesNothingBehind();
    void rejectionIsAnnouncedWhenItsRecordCannotBeSaved();
    void failedTypeRegistrationSaveLeavesNoType();
    void batchWritesEachEntityWithItsTransaction_data();
    void batchWritesEachEntityWithItsTransaction();
    void creationTransactionNotListingItsEntityIsNotInItsTrail();
    void inputPayloadsAreTheGeneralEncoding_data();
    void inputPayloadsAreTheGeneralEncoding();
    void failedBatchLeavesNothing_data();
    void failedBatchLeavesNothing();
    void concurrentWritersClaimAUniqueValueOnce();
    void storeOfThePreviousSchemaOpensAndQueries();
    void valueKeysKeepTheirStoredForm();
    void recordsReadBackAfterReopening();
    void textListsReadAsQtsReaderReadsThem_data();
    void textListsReadAsQtsReaderReadsThem();
    void uniqueValuesAreUniqueAmongLiveEntitiesOfTheType();
    void updateMergesAndRechecksTheWholeMap();
    void references_data();
    void references();
    void deleteCascadesToLiveRelations();
    void queryGraphFiltersBeforeTheLimit();
    void getRelationsByDirection();
    void auditListsTheEntityTransactionsNewestFirst();
    void registeredTypesReachTheNextWrite();
    void relationChecksRunInStages();
    void paletteFollowsTheStoredGraph();
    void idsWithQuotesAndSemicolonsStayData();
    void metaOntologyDescribesTheRules();
    void writesLogTheirOutcome();
    void onlyTheActiveTemplateLayerIsMerged();
    void ontologyCacheLastsUntilBootstrap();
};

void MemoryServiceTest::storeOpensWithTheMemoryTables()
{
    QTemporaryDir folder;
    auto opened = ObjectStore::open(folder.filePath(QStringLiteral("default.store")));
    QVERIFY(opened.ok());
    const QStringList classes = opened.value()->classNames();
    for (const auto* name : {"MemoryEntity", "MemoryRelation", "MemoryWriteTransaction", "MemoryOntologyRecord"})
        QVERIFY2(classes.contains(QLatin1String(name)), name);
}

void MemoryServiceTest::acceptedAndRejectedWritesLeaveOneTransactionEach()
{
    MemoryServiceFixture f;
    QSignalSpy announced(&NotificationHub::shared(), &NotificationHub::memoryDidWrite);

    const auto ok = f.service->registerEntity(QStringLiteral("document"), {{QStringLiteral("title"), "Plan"}},
                                              {QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("docs/plan.md"),
                                              f.context, QStringLiteral("first"));
    QVERIFY(ok.isOk());
    QCOMPARE(announced.count(), 1);
    const auto entity = f.service->getEntity(ok.id);
    QVERIFY(entity);
    QCOMPARE(entity->labels, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(entity->updatedAt, entity->createdAt);
    QCOMPARE(entity->creationTxnId, ok.txnId);
    QCOMPARE(entity->lastUpdateTxnId, ok.txnId);
    QCOMPARE(entity->createdByAgent, QStringLiteral("dept/scout"));
    QVERIFY(!entity->deletedAt);
    // The default of `kind` is stored with the entity.
    QCOMPARE(entity->decodedAttributes().value().value(QStringLiteral("kind")), AnyCodable("markdown"));
    const auto txn = f.service->transactionById(ok.txnId);
    QVERIFY(txn);
    QCOMPARE(txn->validationOutcome, QStringLiteral("ok"));
    QCOMPARE(txn->affectedEntityIds, QStringList{ok.id});
    QVERIFY(!txn->validationErrorsJSON);
    QCOMPARE(txn->note, std::optional<QString>(QStringLiteral("first")));
    QCOMPARE(txn->executionId, QStringLiteral("thread-1"));
    QCOMPARE(txn->inputPayloadJSON,
             QByteArray(R"({"attributes":{"title":"Plan"},"body_path":"docs/plan.md","labels":["b","a"],"type_name":"document"})"));

    const auto rejected = f.service->registerEntity(QStringLiteral("Document"), {}, {}, std::nullopt, f.context);
    QVERIFY(!rejected.isOk());
    QCOMPARE(codes(rejected.errors), QStringList{QStringLiteral("missing-entity-type")});
    QCOMPARE(announced.count(), 2);
    const auto rejectedTxn = f.service->transactionById(rejected.txnId);
    QVERIFY(rejectedTxn);
    QCOMPARE(rejectedTxn->validationOutcome, QStringLiteral("rejected: missing-entity-type"));
    QVERIFY(rejectedTxn->affectedEntityIds.isEmpty());
    QVERIFY(rejectedTxn->validationErrorsJSON);
    QCOMPARE(decodeValidationErrors(*rejectedTxn->validationErrorsJSON).value(), rejected.errors);

    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntity")), 1);
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransaction")), 2);

    // Labels and payload are checked together: 33 labels and an undeclared attribute.
    QStringList labels;
    for (int i = 0; i < 33; ++i)
        labels.append(QStringLiteral("l%1").arg(i));
    const auto both = f.service->registerEntity(QStringLiteral("document"),
                                                {{QStringLiteral("title"), "T"}, {QStringLiteral("extra"), 1}}, labels,
                                                std::nullopt, f.context);
    QCOMPARE(codes(both.errors), (QStringList{QStringLiteral("invalid-labels"), QStringLiteral("unknown-attribute")}));
}

void MemoryServiceTest::failedSaveLeavesNothingBehind()
{
    MemoryServiceFixture f;
    const QString owner = f.agent(QStringLiteral("owner"));
    const QString doc = f.document(QStringLiteral("Doc"));
    f.relate(QStringLiteral("authored_by"), doc, owner);
    const int transactionsBefore = f.rowCount(QStringLiteral("MemoryWriteTransaction"));
    f.failInsertsInto(QStringLiteral("MemoryWriteTransaction"));
    QSignalSpy announced(&NotificationHub::shared(), &NotificationHub::memoryDidWrite);

    const auto registered = f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), "new"}},
                                                      {}, std::nullopt, f.context);
    QVERIFY(!registered.isOk());
    QCOMPARE(registered.errors.size(), 1);
    QCOMPARE(registered.errors.first().path, QString());
    QCOMPARE(registered.errors.first().code, Code::typeMismatch);
    QVERIFY(registered.errors.first().message.startsWith(QStringLiteral("SQLite save failed: ")));
    QVERIFY(!registered.txnId.isEmpty());
    QVERIFY(!f.service->transactionById(registered.txnId));

    // A delete whose save fails leaves the entity and its relation live.
    const auto deleted = f.service->deleteEntity(owner, f.context);
    QVERIFY(!deleted.isOk());
    QCOMPARE(announced.count(), 0);

    QVERIFY(f.exec(QStringLiteral("DROP TRIGGER fail_MemoryWriteTransaction")));
    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntity")), 2);
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransaction")), transactionsBefore);
    QVERIFY(f.service->getEntity(owner)->isLive());
    QCOMPARE(f.service->getRelations(owner, MemoryService::RelationDirection::both, false).size(), 1);
    // Nothing of the failed write reaches a later save, and the value it tried
    // to claim is still free.
    QVERIFY(f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), "new"}}, {},
                                      std::nullopt, f.context)
                .isOk());
    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntity")), 3);
}

// A rejection by the checks is answered and announced once whether or not
// its transaction record could be saved.
void MemoryServiceTest::rejectionIsAnnouncedWhenItsRecordCannotBeSaved()
{
    MemoryServiceFixture f;
    const QString owner = f.agent(QStringLiteral("owner"));
    const QString doc = f.document(QStringLiteral("Doc"));
    const int transactionsBefore = f.rowCount(QStringLiteral("MemoryWriteTransaction"));
    f.failInsertsInto(QStringLiteral("MemoryWriteTransaction"));
    QSignalSpy announced(&NotificationHub::shared(), &NotificationHub::memoryDidWrite);

    const auto unknownType = f.service->registerEntity(QStringLiteral("Document"), {}, {}, std::nullopt, f.context);
    QCOMPARE(codes(unknownType.errors), QStringList{QStringLiteral("missing-entity-type")});
    QCOMPARE(announced.count(), 1);
    const auto missingTitle = f.service->updateEntity(doc, {{QStringLiteral("title"), nullptr}}, f.context);
    QVERIFY(!missingTitle.isOk());
    QCOMPARE(announced.count(), 2);
    const auto unknownRelation = f.service->registerRelation(QStringLiteral("no_such_relation"), doc, owner,
                                                             std::nullopt, {}, f.context);
    QVERIFY(!unknownRelation.isOk());
    QCOMPARE(announced.count(), 3);

    QVERIFY(f.exec(QStringLiteral("DROP TRIGGER fail_MemoryWriteTransaction")));
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransaction")), transactionsBefore);
}

void MemoryServiceTest::failedTypeRegistrationSaveLeavesNoType()
{
    MemoryServiceFixture f;
    f.failInsertsInto(QStringLiteral("MemoryWriteTransaction"));
    QSignalSpy announced(&NotificationHub::shared(), &NotificationHub::memoryDidWrite);
    const auto result = f.service->registerEntityType(personType(false), f.context);
    QVERIFY(!result.isOk());
    QVERIFY(result.errors.first().message.startsWith(QStringLiteral("Failed to persist overlay: ")));
    QCOMPARE(announced.count(), 0);
    QVERIFY(f.exec(QStringLiteral("DROP TRIGGER fail_MemoryWriteTransaction")));
    QVERIFY(!f.service->effectiveOntology().value().entityTypes.contains(QStringLiteral("person")));
    // A fresh service reading the stored layers does not see it either.
    MemoryService fresh(f.store->database());
    QVERIFY(!fresh.effectiveOntology().value().entityTypes.contains(QStringLiteral("person")));
}

namespace {

QList<EntityDraft> agentDrafts(const QStringList& agentIds)
{
    QList<EntityDraft> drafts;
    for (const QString& agentId : agentIds)
        drafts.append({QStringLiteral("agent"), {{QStringLiteral("agent_id"), agentId}}, {}, std::nullopt});
    return drafts;
}

} // namespace

void MemoryServiceTest::batchWritesEachEntityWithItsTransaction_data()
{
    QTest::addColumn<QStringList>("agentIds");
    QTest::newRow("one") << QStringList{QStringLiteral("a")};
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QStringLiteral("agent-%1").arg(i));
    QTest::newRow("twelve") << twelve;
}

void MemoryServiceTest::batchWritesEachEntityWithItsTransaction()
{
    QFETCH(QStringList, agentIds);
    MemoryServiceFixture f;
    const auto result = f.service->registerEntities(agentDrafts(agentIds), f.context);
    QVERIFY(result.isOk());
    QCOMPARE(result.accepted.size(), agentIds.size());
    const QString first = result.accepted.first().id;
    const auto update = f.service->updateEntity(first, {{QStringLiteral("name"), "First"}}, f.context);
    QVERIFY(update.isOk());
    // A creation is found through the entity's row; only the update is linked.
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransactionEntity")), 1);
    for (const auto& written : result.accepted) {
        QVERIFY(f.service->getEntity(written.id));
        QCOMPARE(f.service->transactionById(written.txnId)->affectedEntityIds, QStringList{written.id});
        QStringList trail;
        for (const auto& txn : f.service->auditEntity(written.id))
            trail.append(txn.id);
        const QStringList expected = written.id == first ? QStringList{update.txnId, written.txnId}
                                                         : QStringList{written.txnId};
        QCOMPARE(trail, expected);
    }
    // Stores written before also link each creation: it is listed once.
    QVERIFY(f.exec(QStringLiteral(R"(INSERT INTO "MemoryWriteTransactionEntity" ("transactionId", "entityId")
                                     VALUES ('%1', '%2'))")
                       .arg(result.accepted.first().txnId, first)));
    QCOMPARE(f.service->auditEntity(first).size(), 2);
    // The batch's values are claimed like single writes'.
    QVERIFY(!f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), agentIds.last()}}, {},
                                       std::nullopt, f.context)
                 .isOk());
}

void MemoryServiceTest::creationTransactionNotListingItsEntityIsNotInItsTrail()
{
    MemoryServiceFixture f;
    const QString entityId = newMemoryId();
    const QString txnId = newMemoryId();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    MemoryStoreBatch batch;
    batch.entities.append(MemoryEntity::create(entityId, QStringLiteral("agent"), R"({"agent_id":"x"})", {},
                                               f.context.agentId, txnId, std::nullopt, now));
    batch.newEntityIds.append(entityId);
    batch.transactions.append(MemoryWriteTransaction::create(txnId, now, f.context.agentId, f.context.executionId,
                                                             QStringLiteral("register_entity"), "{}",
                                                             QStringLiteral("ok"), std::nullopt, {}, {}, std::nullopt));
    QVERIFY(!f.service->graphStore().save(batch));
    QVERIFY(f.service->getEntity(entityId));
    QVERIFY(f.service->auditEntity(entityId).isEmpty());
}

void MemoryServiceTest::storedListsAndDatesReadBack_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QDateTime>("at");
    const QDateTime leapSecondEnd(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    QTest::newRow("no items") << QStringList{} << leapSecondEnd;
    QTest::newRow("plain items") << QStringList{"b", "a", "team-1 x"} << QDateTime(QDate(1969, 12, 31), QTime(0, 0), Qt::UTC);
    QTest::newRow("empty item") << QStringList{""} << leapSecondEnd;
    QTest::newRow("quotes and backslashes") << QStringList{"say \"hi\"", "a\\b", "\",\""} << leapSecondEnd;
    QTest::newRow("brackets and commas") << QStringList{"[x]", "a,b", "]"} << leapSecondEnd;
    QTest::newRow("beyond ASCII") << QStringList{"é", "🙂", "tab\there"} << leapSecondEnd;
}

// Labels, affected ids and dates read back as written, whichever way their
// texts are read.
void MemoryServiceTest::storedListsAndDatesReadBack()
{
    QFETCH(QStringList, list);
    QFETCH(QDateTime, at);
    MemoryServiceFixture f;
    const QString entityId = newMemoryId();
    const QString txnId = newMemoryId();
    MemoryStoreBatch batch;
    batch.entities.append(MemoryEntity::create(entityId, QStringLiteral("agent"), R"({"agent_id":"x"})", list,
                                               f.context.agentId, txnId, std::nullopt, at));
    batch.newEntityIds.append(entityId);
    batch.transactions.append(MemoryWriteTransaction::create(txnId, at, f.context.agentId, f.context.executionId,
                                                             QStringLiteral("register_entity"), "{}",
                                                             QStringLiteral("ok"), std::nullopt, list, list,
                                                             std::nullopt));
    QVERIFY(!f.service->graphStore().save(batch));
    const auto entity = f.service->getEntity(entityId);
    QVERIFY(entity);
    QCOMPARE(entity->labels, list);
    QCOMPARE(entity->createdAt, at);
    QCOMPARE(entity->updatedAt, at);
    QCOMPARE(entity->createdAt.timeSpec(), Qt::UTC);
    const auto record = f.service->transactionById(txnId);
    QVERIFY(record);
    QCOMPARE(record->affectedEntityIds, list);
    QCOMPARE(record->affectedRelationIds, list);
    QCOMPARE(record->timestamp, at);
}

void MemoryServiceTest::storedLabelTextsReadAsJsonLists_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("spaced") << R"([ "a" , "b" ])" << QStringList{"a", "b"};
    QTest::newRow("escapes") << R"(["a\u0041\"q\/"])" << QStringList{"aA\"q/"};
    QTest::newRow("raw UTF-8") << R"(["é"])" << QStringList{"é"};
    QTest::newRow("non-text item") << R"([1,"x"])" << QStringList{"", "x"};
    QTest::newRow("trailing comma") << R"(["a",])" << QStringList{};
    QTest::newRow("unterminated") << R"(["a")" << QStringList{};
    QTest::newRow("not a list") << R"({"a":"b"})" << QStringList{};
    QTest::newRow("not JSON") << "a,b" << QStringList{};
}

// Texts other writers may have left are read as JSON lists of texts.
void MemoryServiceTest::storedLabelTextsReadAsJsonLists()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, labels);
    MemoryServiceFixture f;
    const auto written = f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), "x"}}, {},
                                                   std::nullopt, f.context);
    QVERIFY(written.isOk());
    QSqlQuery query(f.store->database());
    QVERIFY(query.prepare(QStringLiteral(R"(UPDATE "MemoryEntity" SET "labels" = ? WHERE "id" = ?)")));
    query.addBindValue(stored);
    query.addBindValue(written.id);
    QVERIFY(query.exec());
    QCOMPARE(f.service->getEntity(written.id)->labels, labels);
}

void MemoryServiceTest::inputPayloadsAreTheGeneralEncoding_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("bodyPath");
    QTest::newRow("plain") << "agent" << QVariantMap{{"agent_id", "a1"}} << QStringList{"x", "y"} << QString();
    QTest::newRow("body path") << "agent" << QVariantMap{{"agent_id", "a2"}} << QStringList{} << "notes/a2.md";
    QTest::newRow("label to escape") << "agent" << QVariantMap{{"agent_id", "a3"}} << QStringList{"say \"hi\""}
                                     << QString();
    QTest::newRow("accented body path") << "agent" << QVariantMap{{"agent_id", "a4"}} << QStringList{} << "notes/é.md";
    QTest::newRow("values Qt writes") << "agent" << QVariantMap{{"agent_id", "ü"}, {"score", 1.5}, {"tags", QVariantList{1, "t"}}}
                                      << QStringList{"l"} << QString();
    // Rejected writes record their input the same way.
    QTest::newRow("unknown type") << "nötype" << QVariantMap{{"k", "v"}} << QStringList{} << QString();
}

void MemoryServiceTest::inputPayloadsAreTheGeneralEncoding()
{
    QFETCH(QString, typeName);
    QFETCH(QVariantMap, attributes);
    QFETCH(QStringList, labels);
    QFETCH(QString, bodyPath);
    MemoryServiceFixture f;
    const AttributeMap values = wrapAttributes(attributes);
    const std::optional<QString> body = bodyPath.isNull() ? std::nullopt : std::optional<QString>(bodyPath);
    const auto written = f.service->registerEntity(typeName, values, labels, body, f.context);
    AnyCodable::Array labelValues;
    for (const auto& label : labels)
        labelValues.append(label);
    const QByteArray general = encodePayload({{QStringLiteral("type_name"), typeName},
                                              {QStringLiteral("attributes"), AnyCodable(values)},
                                              {QStringLiteral("labels"), AnyCodable(labelValues)},
                                              {QStringLiteral("body_path"), body ? AnyCodable(*body) : AnyCodable()}});
    const auto record = f.service->transactionById(written.txnId);
    QVERIFY(record);
    QCOMPARE(record->inputPayloadJSON, general);
}

void MemoryServiceTest::failedBatchLeavesNothing_data()
{
    QTest::addColumn<QString>("failingTrigger");
    QTest::addColumn<int>("rejectedIndex");
    QTest::addColumn<int>("recordedTransactions");
    // Two drafts of one batch cannot share a unique value: the later one is rejected and recorded.
    QTest::newRow("a draft is rejected") << QString() << 2 << 1;
    // The second entity's insert fails as a full disk would: nothing is recorded.
    QTest::newRow("a save fails") << QStringLiteral(
        R"(CREATE TRIGGER fail_second BEFORE INSERT ON "MemoryEntity" WHEN (SELECT COUNT(*) FROM "MemoryEntity") >= 1
           BEGIN SELECT RAISE(ABORT, 'disk full'); END)") << 1 << 0;
}

void MemoryServiceTest::failedBatchLeavesNothing()
{
    QFETCH(QString, failingTrigger);
    QFETCH(int, rejectedIndex);
    QFETCH(int, recordedTransactions);
    MemoryServiceFixture f;
    if (!failingTrigger.isEmpty())
        QVERIFY(f.exec(failingTrigger));
    const int transactionsBefore = f.rowCount(QStringLiteral("MemoryWriteTransaction"));

    const auto result = f.service->registerEntities(agentDrafts({"x", "y", "x"}), f.context);
    QVERIFY(!result.isOk());
    QCOMPARE(result.rejectedIndex, std::optional<qsizetype>(rejectedIndex));
    QVERIFY(result.accepted.isEmpty());
    QVERIFY(!result.rejection.isOk());
    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntity")), 0);
    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntityValueIndex")), 0);
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransactionEntity")), 0);
    QCOMPARE(f.rowCount(QStringLiteral("MemoryWriteTransaction")), transactionsBefore + recordedTransactions);
    QCOMPARE(bool(f.service->transactionById(result.rejection.txnId)), recordedTransactions == 1);
    // The values the batch tried to claim are still free.
    QVERIFY(f.exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_second")));
    QVERIFY(f.service->registerEntities(agentDrafts({"x", "y"}), f.context).isOk());
}

namespace {

// A writer on its own connection to the store, as a second process would be.
void claimValues(const QString& path, QSemaphore* ready, QSemaphore* go, const QStringList& values, QStringList* claimed)
{
    auto opened = ObjectStore::open(path, memoryModelSchemas());
    if (!opened.ok()) {
        ready->release();
        return;
    }
    auto store = std::move(opened.value());
    MemoryService service(store->mainContext());
    service.bootstrap();
    ready->release();
    go->acquire();
    for (const QString& value : values)
        if (service.registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), value}}, {}, std::nullopt,
                                   {QStringLiteral("racer"), QString()})
                .isOk())
            claimed->append(value);
}

} // namespace

void MemoryServiceTest::concurrentWritersClaimAUniqueValueOnce()
{
    MemoryServiceFixture f;
    QVERIFY(!f.agent(QStringLiteral("warm-up")).isEmpty());
    QStringList values;
    for (int i = 0; i < 100; ++i)
        values.append(QStringLiteral("agent-%1").arg(i));
    QSemaphore ready, go;
    QStringList claimedByFirst, claimedBySecond;
    const QString path = f.store->filePath();
    std::unique_ptr<QThread> first(QThread::create(claimValues, path, &ready, &go, values, &claimedByFirst));
    std::unique_ptr<QThread> second(QThread::create(claimValues, path, &ready, &go, values, &claimedBySecond));
    first->start();
    second->start();
    ready.acquire(2);
    go.release(2);
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));

    // Each value is won by exactly one writer; the other is rejected.
    QStringList claimed = claimedByFirst + claimedBySecond;
    claimed.sort();
    QCOMPARE(claimed, [&] { QStringList sorted = values; sorted.sort(); return sorted; }());
    for (const QString& value : values)
        QCOMPARE(f.service->graphStore()
                     .entitiesWithAttributeValue(QStringLiteral("agent"), QStringLiteral("agent_id"), value)
                     .size(),
                 1);
}

void MemoryServiceTest::storeOfThePreviousSchemaOpensAndQueries()
{
    MemoryServiceFixture f;
    // The previous schema: a single-column type index, AUTOINCREMENT keys and
    // rowid lookup tables with their own indexes.
    for (const char* statement : {
             R"(CREATE INDEX "MemoryEntity_typeName_index" ON "MemoryEntity"("typeName"))",
             R"(DROP TABLE "MemoryEntityValueIndex")",
             R"(DROP TABLE "MemoryWriteTransactionEntity")",
             R"(CREATE TABLE "MemoryEntityValueIndex" ("typeName" TEXT NOT NULL, "attribute" TEXT NOT NULL,
                "valueKey" TEXT NOT NULL, "entityId" TEXT NOT NULL))",
             R"(CREATE INDEX "MemoryEntityValueIndex_value" ON "MemoryEntityValueIndex" ("typeName", "attribute", "valueKey"))",
             R"(CREATE TABLE "MemoryWriteTransactionEntity" ("transactionId" TEXT NOT NULL, "entityId" TEXT NOT NULL))",
             R"(CREATE INDEX "MemoryWriteTransactionEntity_entity" ON "MemoryWriteTransactionEntity" ("entityId"))"})
        QVERIFY2(f.exec(QString::fromUtf8(statement)), statement);
    f.open();

    QSqlQuery indexes(f.store->database());
    QVERIFY(indexes.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'MemoryEntity_typeName_index'")));
    QVERIFY(!indexes.next());
    indexes.finish();

    const QString scout = f.agent(QStringLiteral("scout"));
    QVERIFY(!scout.isEmpty());
    QVERIFY(f.agent(QStringLiteral("scout")).isEmpty()); // the old value index still answers the uniqueness check
    QCOMPARE(f.service->auditEntity(scout).size(), 1);
    QCOMPARE(f.service->queryGraph(QStringLiteral("agent"), std::nullopt, 10, false).size(), 1);
}

// Stores hold value keys already: a key is the hash of Qt's compact JSON of
// the one-element array of the value, whichever way it is computed.
void MemoryServiceTest::valueKeysKeepTheirStoredForm()
{
    const QList<QJsonValue> values{QJsonValue(QStringLiteral("scout")), QJsonValue(QStringLiteral("a/b c-1_X")),
                                   QJsonValue(QStringLiteral("")), QJsonValue(QStringLiteral("say \"hi\"")),
                                   QJsonValue(QStringLiteral("caf\u00e9")), QJsonValue(QStringLiteral("3")),
                                   QJsonValue(3), QJsonValue(true)};
    // Each value is asked for twice in a row (the last plain text's key is
    // kept), then the list once more.
    for (int pass = 0; pass < 2; ++pass)
        for (const QJsonValue& value : values) {
            const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            const QString expected =
                QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(24));
            QCOMPARE(MemoryGraphStore::valueKey(value), expected);
            QCOMPARE(MemoryGraphStore::valueKey(value), expected);
        }
}

void MemoryServiceTest::recordsReadBackAfterReopening()
{
    MemoryServiceFixture f;
    const QString owner = f.agent(QStringLiteral("owner"));
    const auto relation = f.service->registerRelation(QStringLiteral("references"), owner, owner, 0.0, {}, f.context);
    QVERIFY(relation.isOk());
    const auto before = f.service->transactionById(relation.txnId);
    f.open();
    const auto after = f.service->transactionById(relation.txnId);
    QVERIFY(after);
    QCOMPARE(after->timestamp, before->timestamp);
    QCOMPARE(after->affectedRelationIds, QStringList{relation.id});
    QCOMPARE(after->reverted, false);
    QVERIFY(!after->revertedAt && !after->revertedByTxnId && !after->note);
    // A weight of 0 is a weight; none is none.
    QCOMPARE(f.service->relationById(relation.id)->weight, std::optional<double>(0.0));
    const auto unweighted = f.service->registerRelation(QStringLiteral("references"), owner, owner, std::nullopt, {},
                                                        f.context);
    QVERIFY(!f.service->relationById(unweighted.id)->weight);
    QVERIFY(f.service->transactionById(unweighted.txnId)->inputPayloadJSON.contains("\"weight\":null"));
}

// Stored lists in the form the store writes for plain texts are read
// directly; every stored list reads, and is counted, as Qt's JSON reader has it.
void MemoryServiceTest::textListsReadAsQtsReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("[]");
    QTest::newRow("one") << QByteArray(R"(["bench"])");
    QTest::newRow("several") << QByteArray(R"(["a","B-2","c d"])");
    QTest::newRow("empty text") << QByteArray(R"(["",""])");
    QTest::newRow("brackets and commas inside") << QByteArray(R"(["[a,b]",","])");
    QTest::newRow("spaces between") << QByteArray(R"([ "a" , "b" ])");
    QTest::newRow("escapes") << QByteArray(R"(["a\"b","c\\d","\u00e9"])");
    QTest::newRow("not ASCII") << QByteArray("[\"caf\xc3\xa9\"]");
    QTest::newRow("not a text") << QByteArray(R"(["a",1,null])");
    QTest::newRow("trailing comma") << QByteArray(R"(["a",])");
    QTest::newRow("unclosed text") << QByteArray(R"(["a","])");
    QTest::newRow("two lists") << QByteArray(R"(["a"]["b"])");
    QTest::newRow("not a list") << QByteArray(R"({"a":"b"})");
    QTest::newRow("not JSON") << QByteArray("a,b");
    QTest::newRow("nothing") << QByteArray();
}

void MemoryServiceTest::textListsReadAsQtsReaderReadsThem()
{
    QFETCH(QByteArray, json);
    QStringList expected;
    for (const auto& item : QJsonDocument::fromJson(json).array())
        expected.append(item.toString());
    QCOMPARE(memoryTextListFrom(json), expected);
    QCOMPARE(memoryTextListSize(json), expected.size());
    // What the store writes reads back as it was.
    QCOMPARE(memoryTextListFrom(memoryTextListJSON(expected).toUtf8()), expected);
}

void MemoryServiceTest::uniqueValuesAreUniqueAmongLiveEntitiesOfTheType()
{
    MemoryServiceFixture f;
    const QString first = f.agent(QStringLiteral("scout"));
    QVERIFY(!first.isEmpty());
    const auto duplicate = f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), "scout"}},
                                                     {}, std::nullopt, f.context);
    QCOMPARE(codes(duplicate.errors), QStringList{QStringLiteral("unique-violation")});
    QCOMPARE(duplicate.errors.first().path, QStringLiteral("attributes.agent_id"));
    QCOMPARE(duplicate.errors.first().message,
             QStringLiteral("Attribute `agent_id` must be unique on entity type `agent`; entity `%1` already has "
                            "this value.")
                 .arg(first));
    // Another type may hold the value; a soft-deleted holder does not count.
    QVERIFY(f.service->registerEntity(QStringLiteral("routine"), {{QStringLiteral("routine_id"), "scout"}}, {},
                                      std::nullopt, f.context)
                .isOk());
    QVERIFY(f.service->deleteEntity(first, f.context).isOk());
    QVERIFY(!f.agent(QStringLiteral("scout")).isEmpty());

    // Lookup tables added to a store that already holds records are filled from them.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE \"MemoryEntityValueIndex\"")));
    QVERIFY(f.exec(QStringLiteral("DROP TABLE \"MemoryWriteTransactionEntity\"")));
    QVERIFY(!f.service->bootstrap());
    QCOMPARE(codes(f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), "scout"}}, {},
                                             std::nullopt, f.context)
                       .errors),
             QStringList{QStringLiteral("unique-violation")});
    QCOMPARE(f.service->auditEntity(first).size(), 2);

    // Values stored before the attribute became unique are found too: two
    // holders give two findings.
    QVERIFY(f.service->registerEntityType(personType(false), f.context).isOk());
    for (int i = 0; i < 2; ++i)
        QVERIFY(f.service->registerEntity(QStringLiteral("person"), {{QStringLiteral("email"), "a@b.c"}}, {},
                                          std::nullopt, f.context)
                    .isOk());
    QVERIFY(f.service->registerEntityType(personType(true), f.context).isOk());
    const auto third = f.service->registerEntity(QStringLiteral("person"), {{QStringLiteral("email"), "a@b.c"}}, {},
                                                 std::nullopt, f.context);
    QCOMPARE(codes(third.errors), (QStringList{QStringLiteral("unique-violation"), QStringLiteral("unique-violation")}));
    // Canonically equivalent texts are equal values.
    QVERIFY(f.service->registerEntity(QStringLiteral("person"), {{QStringLiteral("email"), QStringLiteral("caf\u00e9")}},
                                      {}, std::nullopt, f.context)
                .isOk());
    const auto decomposed = f.service->registerEntity(
        QStringLiteral("person"), {{QStringLiteral("email"), QStringLiteral("cafe\u0301")}}, {}, std::nullopt, f.context);
    QCOMPARE(codes(decomposed.errors), QStringList{QStringLiteral("unique-violation")});
}

void MemoryServiceTest::updateMergesAndRechecksTheWholeMap()
{
    MemoryServiceFixture f;
    const QString scout = f.agent(QStringLiteral("scout"));
    const QString other = f.agent(QStringLiteral("other"));
    QSignalSpy announced(&NotificationHub::shared(), &NotificationHub::memoryDidWrite);

    // Repeating its own unique value is fine; an empty patch still records a write.
    const auto same = f.service->updateEntity(scout, {{QStringLiteral("agent_id"), "scout"},
                                                      {QStringLiteral("name"), "Scout"}},
                                              {QStringLiteral("other-agent"), {}});
    QVERIFY(same.isOk());
    const auto empty = f.service->updateEntity(scout, {}, f.context);
    QVERIFY(empty.isOk());
    const auto updated = f.service->getEntity(scout);
    QCOMPARE(updated->lastUpdateTxnId, empty.txnId);
    QCOMPARE(updated->lastUpdatedByAgent, f.context.agentId);
    QCOMPARE(updated->decodedAttributes().value().value(QStringLiteral("name")), AnyCodable("Scout"));
    QCOMPARE(announced.count(), 2);

    const auto taken = f.service->updateEntity(scout, {{QStringLiteral("agent_id"), "other"}}, f.context);
    QCOMPARE(codes(taken.errors), QStringList{QStringLiteral("unique-violation")});
    const auto missing = f.service->updateEntity(scout, {{QStringLiteral("agent_id"), nullptr}}, f.context);
    QCOMPARE(codes(missing.errors), QStringList{QStringLiteral("required-missing")});
    // A required attribute with a default may be set to null; the null is stored.
    const QString doc = f.document(QStringLiteral("Doc"));
    QVERIFY(f.service->updateEntity(doc, {{QStringLiteral("kind"), nullptr}}, f.context).isOk());
    const auto kinds = f.service->getEntity(doc)->decodedAttributes().value();
    QVERIFY(kinds.contains(QStringLiteral("kind")) && kinds.value(QStringLiteral("kind")).isNull());
    // The value index follows the stored values: a changed or deleted value leaves it.
    const auto holders = [&](const char* value) {
        return f.service->graphStore().entitiesWithAttributeValue(QStringLiteral("agent"), QStringLiteral("agent_id"),
                                                                  QString::fromLatin1(value));
    };
    QVERIFY(f.service->updateEntity(scout, {{QStringLiteral("agent_id"), "renamed"}}, f.context).isOk());
    QVERIFY(holders("scout").isEmpty());
    QCOMPARE(holders("renamed"), QStringList{scout});
    QVERIFY(!f.agent(QStringLiteral("scout")).isEmpty());
    QVERIFY(f.service->deleteEntity(other, f.context).isOk());
    QVERIFY(holders("other").isEmpty());
    const auto gone = f.service->updateEntity(other, {}, f.context);
    QCOMPARE(gone.errors.first().message, QStringLiteral("Entity `%1` does not exist or is deleted.").arg(other));
    QVERIFY(f.service->transactionById(gone.txnId)->affectedEntityIds.isEmpty());
}

void MemoryServiceTest::references_data()
{
    QTest::addColumn<QString>("attributeName");
    QTest::addColumn<QString>("target");  // "live", "deleted", "other-type", "missing"
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message"); // %1 the referenced id, empty when accepted

    QTest::newRow("live agent") << "owner" << "live" << "" << "";
    QTest::newRow("missing") << "owner" << "missing" << "attributes.owner" << "Referenced entity `%1` does not exist.";
    QTest::newRow("soft-deleted") << "owner" << "deleted" << "attributes.owner"
                                  << "Referenced entity `%1` is soft-deleted.";
    QTest::newRow("other type") << "owner" << "other-type" << "attributes.owner"
                                << "Reference type mismatch: expected `agent`, got `document`.";
    QTest::newRow("array element") << "watchers" << "deleted" << "attributes.watchers[1]"
                                   << "Referenced entity `%1` is soft-deleted.";
}

void MemoryServiceTest::references()
{
    QFETCH(QString, attributeName);
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(QString, message);
    MemoryServiceFixture f;
    QVERIFY(f.service->registerEntityType(taskType(), f.context).isOk());
    const QString live = f.agent(QStringLiteral("live"));
    QString referenced = live;
    if (target == QLatin1String("missing"))
        referenced = QStringLiteral("NO-SUCH-ID");
    else if (target == QLatin1String("other-type"))
        referenced = f.document(QStringLiteral("Doc"));
    else if (target == QLatin1String("deleted")) {
        referenced = f.agent(QStringLiteral("gone"));
        QVERIFY(f.service->deleteEntity(referenced, f.context).isOk());
    }
    const AnyCodable value = attributeName == QLatin1String("watchers")
        ? AnyCodable(AnyCodable::Array{live, referenced})
        : AnyCodable(referenced);
    const auto result =
        f.service->registerEntity(QStringLiteral("task"), {{attributeName, value}}, {}, std::nullopt, f.context);
    if (message.isEmpty()) {
        QVERIFY(result.isOk());
        return;
    }
    QCOMPARE(result.errors.size(), 1);
    QCOMPARE(result.errors.first().code, Code::invalidReference);
    QCOMPARE(result.errors.first().path, path);
    QCOMPARE(result.errors.first().message, message.contains(QLatin1String("%1")) ? message.arg(referenced) : message);
}

void MemoryServiceTest::deleteCascadesToLiveRelations()
{
    MemoryServiceFixture f;
    const QString a = f.agent(QStringLiteral("a"));
    const QString b = f.agent(QStringLiteral("b"));
    const QString c = f.agent(QStringLiteral("c"));
    const QString out = f.relate(QStringLiteral("references"), a, b);
    const QString in = f.relate(QStringLiteral("references"), b, a);
    const QString self = f.relate(QStringLiteral("references"), a, a);
    const QString earlier = f.relate(QStringLiteral("references"), c, a);
    QVERIFY(f.service->deleteEntity(c, f.context).isOk());
    const auto earlierDeletion = f.service->relationById(earlier)->deletionTxnId;

    const auto deleted = f.service->deleteEntity(a, {QStringLiteral("remover"), {}}, QStringLiteral("cleanup"));
    QVERIFY(deleted.isOk());
    const auto txn = f.service->transactionById(deleted.txnId);
    QCOMPARE(txn->note, std::optional<QString>(QStringLiteral("cleanup")));
    QStringList cascaded = txn->affectedRelationIds;
    cascaded.sort();
    QStringList expected{out, in, self};
    expected.sort();
    QCOMPARE(cascaded, expected);
    const auto entity = f.service->getEntity(a);
    QCOMPARE(entity->deletionTxnId, std::optional<QString>(deleted.txnId));
    QCOMPARE(entity->deletedByAgent, std::optional<QString>(QStringLiteral("remover")));
    QCOMPARE(entity->updatedAt, entity->createdAt);
    for (const auto& id : expected) {
        const auto relation = f.service->relationById(id);
        QCOMPARE(relation->deletionTxnId, std::optional<QString>(deleted.txnId));
        QCOMPARE(relation->deletedAt, entity->deletedAt);
    }
    QCOMPARE(f.service->relationById(earlier)->deletionTxnId, earlierDeletion);
    QVERIFY(f.service->getRelations(b, MemoryService::RelationDirection::both, false).isEmpty());
    QCOMPARE(f.service->getRelations(b, MemoryService::RelationDirection::both, true).size(), 2);
    QVERIFY(entity->decodedAttributes());

    const auto again = f.service->deleteEntity(a, f.context);
    QCOMPARE(again.errors.first().message, QStringLiteral("Entity `%1` does not exist or is already deleted.").arg(a));
    const auto relationToDeleted = f.service->registerRelation(QStringLiteral("references"), b, a, std::nullopt, {},
                                                               f.context);
    QCOMPARE(relationToDeleted.errors.first().path, QStringLiteral("target_id"));
}

void MemoryServiceTest::queryGraphFiltersBeforeTheLimit()
{
    MemoryServiceFixture f;
    const QString oldest = f.document(QStringLiteral("C"), {QStringLiteral("a")});
    const QString newer = f.document(QStringLiteral("A"), {QStringLiteral("a"), QStringLiteral("b")});
    const QString deleted = f.document(QStringLiteral("D"), {QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(f.service->deleteEntity(deleted, f.context).isOk());
    for (int i = 0; i < 3; ++i)
        f.agent(QStringLiteral("newest-%1").arg(i));
    const auto doc = std::optional<QString>(QStringLiteral("document"));

    QCOMPARE(ids(f.service->queryGraph(doc, std::nullopt, 2, false)), (QStringList{newer, oldest}));
    QCOMPARE(ids(f.service->queryGraph(doc, std::nullopt, 1, false)), QStringList{newer});
    QCOMPARE(ids(f.service->queryGraph(doc, QStringList{}, std::nullopt, false)), (QStringList{newer, oldest}));
    QCOMPARE(ids(f.service->queryGraph(doc, QStringList{QStringLiteral("b"), QStringLiteral("a")}, std::nullopt, false)),
             QStringList{newer});
    QCOMPARE(ids(f.service->queryGraph(doc, QStringList{QStringLiteral("a")}, 1, true)), QStringList{deleted});
    QCOMPARE(ids(f.service->queryGraph(doc, std::nullopt, std::nullopt, true)),
             (QStringList{deleted, newer, oldest}));
    QCOMPARE(f.service->queryGraph(std::nullopt, std::nullopt, std::nullopt, false).size(), 5);
    QVERIFY(f.service->queryGraph(doc, std::nullopt, 0, false).isEmpty());
    QVERIFY(f.service->queryGraph(QStringLiteral("Document"), std::nullopt, std::nullopt, false).isEmpty());
    QCOMPARE(f.service->entityTypeCounts(), (QHash<QString, int>{{QStringLiteral("document"), 2},
                                                                 {QStringLiteral("agent"), 3}}));
}

void MemoryServiceTest::getRelationsByDirection()
{
    MemoryServiceFixture f;
    const QString a = f.agent(QStringLiteral("a"));
    const QString b = f.agent(QStringLiteral("b"));
    f.relate(QStringLiteral("references"), a, a);
    f.relate(QStringLiteral("references"), a, b);
    using D = MemoryService::RelationDirection;
    QCOMPARE(f.service->getRelations(a, D::both, false).size(), 3);
    QCOMPARE(f.service->getRelations(a, D::outgoing, false).size(), 2);
    QCOMPARE(f.service->getRelations(a, D::incoming, false).size(), 1);
    QCOMPARE(f.service->getRelations(b, D::incoming, false).size(), 1);
    QCOMPARE(f.service->relationTypeCounts(), (QHash<QString, int>{{QStringLiteral("references"), 2}}));
}

void MemoryServiceTest::auditListsTheEntityTransactionsNewestFirst()
{
    MemoryServiceFixture f;
    const QString a = f.agent(QStringLiteral("a"));
    const QString b = f.agent(QStringLiteral("b"));
    QVERIFY(f.service->updateEntity(a, {{QStringLiteral("name"), "A"}}, f.context).isOk());
    QVERIFY(!f.service->updateEntity(a, {{QStringLiteral("unknown"), 1}}, f.context).isOk());
    f.relate(QStringLiteral("references"), a, b);
    QVERIFY(f.service->deleteEntity(a, f.context).isOk());

    const auto trail = f.service->auditEntity(a);
    QCOMPARE(transactionOperations(trail), (QStringList{QStringLiteral("delete_entity"),
                                                        QStringLiteral("update_entity"),
                                                        QStringLiteral("register_entity")}));
    // The same list a filter over the whole log gives.
    const auto filtered = MemoryService::transactionsAffecting(f.service->fetchTransactions(), a);
    QCOMPARE(transactionOperations(filtered), transactionOperations(trail));
    QCOMPARE(transactionOperations(f.service->auditEntity(b)), QStringList{QStringLiteral("register_entity")});
    QVERIFY(f.service->auditEntity(a.toLower()).isEmpty());
    QVERIFY(f.service->auditEntity(QStringLiteral("never-written")).isEmpty());
    QCOMPARE(f.service->fetchTransactions(2).size(), 2);
    QCOMPARE(f.service->fetchTransactions().first().operation, QStringLiteral("delete_entity"));
}

void MemoryServiceTest::registeredTypesReachTheNextWrite()
{
    MemoryServiceFixture f;
    QVERIFY(!f.service->registerEntity(QStringLiteral("person"), {}, {}, std::nullopt, f.context).isOk());
    const auto first = f.service->registerEntityType(personType(false), f.context);
    QVERIFY(first.isOk());
    QCOMPARE(first.id, QStringLiteral("person"));
    QVERIFY(f.service->registerEntity(QStringLiteral("person"), {}, {}, std::nullopt, f.context).isOk());
    const auto overlayVersion = [&] {
        const auto layers = f.service->ontologyLayers();
        for (const auto& layer : layers.value())
            if (layer.ontology.id == QLatin1String("org"))
                return layer.ontology.provenance.version;
        return qint64(-1);
    };
    QCOMPARE(overlayVersion(), qint64(2));
    QVERIFY(f.service->registerEntityType(personType(true), f.context).isOk());
    QCOMPARE(overlayVersion(), qint64(3));
    // The registering agent is stamped on the type, whatever the definition claimed.
    const auto person = f.service->effectiveOntology().value().entityTypes.value(QStringLiteral("person"));
    QCOMPARE(person.provenance.addedBy, ProvenanceSource::agent(f.context.agentId));
    QCOMPARE(person.attributes.value(QStringLiteral("email")).constraints.unique, true);

    // A reserved name is rejected and leaves the overlay as it was.
    const auto reserved = f.service->registerEntityType(entityType(QStringLiteral("memory"), {}), f.context);
    QCOMPARE(codes(reserved.errors), QStringList{QStringLiteral("reserved-name")});
    QCOMPARE(overlayVersion(), qint64(3));
    const auto txn = f.service->transactionById(first.txnId);
    QVERIFY(txn->affectedEntityIds.isEmpty() && txn->affectedRelationIds.isEmpty());
    QVERIFY(txn->inputPayloadJSON.contains("\"name\":\"person\""));

    RelationType follows;
    follows.name = QStringLiteral("follows");
    follows.label = QStringLiteral("follows");
    follows.provenance = ProvenanceMeta::fresh(ProvenanceSource::user());
    QVERIFY(f.service->registerRelationType(follows, f.context).isOk());
    const QString a = f.agent(QStringLiteral("a"));
    QVERIFY(f.service->registerRelation(QStringLiteral("follows"), a, a, std::nullopt, {}, f.context).isOk());
}

void MemoryServiceTest::relationChecksRunInStages()
{
    MemoryServiceFixture f;
    const QString agent = f.agent(QStringLiteral("a"));
    const QString doc = f.document(QStringLiteral("Doc"));
    const auto undefined = f.service->registerRelation(QStringLiteral("likes"), doc, agent, std::nullopt, {}, f.context);
    QCOMPARE(undefined.errors.first().message, QStringLiteral("Relation type `likes` is not defined."));
    QCOMPARE(f.service->transactionById(undefined.txnId)->validationOutcome,
             QStringLiteral("rejected: missing-relation-type"));
    const auto noSource = f.service->registerRelation(QStringLiteral("references"), QStringLiteral("x"),
                                                      QStringLiteral("y"), std::nullopt, {}, f.context);
    QCOMPARE(codes(noSource.errors), QStringList{QStringLiteral("invalid-reference")});
    QCOMPARE(noSource.errors.first().path, QStringLiteral("source_id"));
    const auto pair = f.service->registerRelation(QStringLiteral("authored_by"), agent, agent, std::nullopt, {}, f.context);
    QCOMPARE(codes(pair.errors), QStringList{QStringLiteral("invalid-pair")});
    const auto twice1 = f.relate(QStringLiteral("authored_by"), doc, agent);
    const auto twice2 = f.relate(QStringLiteral("authored_by"), doc, agent);
    QVERIFY(!twice1.isEmpty() && !twice2.isEmpty() && twice1 != twice2);
    // Relation registrations name no entity, so entity trails stay as they were.
    QCOMPARE(f.service->auditEntity(doc).size(), 1);
}

void MemoryServiceTest::paletteFollowsTheStoredGraph()
{
    MemoryServiceFixture f;
    QVERIFY(f.service->paletteAssignments(12).isEmpty());
    const QString agent = f.agent(QStringLiteral("a"));
    const QString doc = f.document(QStringLiteral("Doc"));
    QVERIFY(f.service->registerEntity(QStringLiteral("routine"), {{QStringLiteral("routine_id"), "r"}}, {},
                                      std::nullopt, f.context)
                .isOk());
    const auto unrelated = f.service->paletteAssignments(12);
    QCOMPARE(unrelated.value(QStringLiteral("agent")), 8);
    QCOMPARE(unrelated.value(QStringLiteral("document")), 8);
    f.relate(QStringLiteral("authored_by"), doc, agent);
    QCOMPARE(f.service->paletteAssignments(12),
             (QHash<QString, int>{{QStringLiteral("agent"), 8}, {QStringLiteral("document"), 2},
                                  {QStringLiteral("routine"), 11}}));
    f.relate(QStringLiteral("references"), agent, doc);
    QCOMPARE(f.service->paletteAssignments(12).value(QStringLiteral("document")), 0);
    // A relation whose other end is soft-deleted plays no part.
    const QString doc2 = f.document(QStringLiteral("Doc2"));
    QVERIFY(f.service->deleteEntity(doc, f.context).isOk());
    f.relate(QStringLiteral("references"), agent, doc2);
    QCOMPARE(f.service->paletteAssignments(12).value(QStringLiteral("document")), 2);
    QVERIFY(f.service->paletteAssignments(0).isEmpty());
    QCOMPARE(f.service->fetchEntities(false).size(), 3);
    QCOMPARE(f.service->fetchEntities(true).size(), 4);
    QCOMPARE(MemoryService::liveRelations(f.service->fetchRelations(true)).size(), 1);
}

void MemoryServiceTest::idsWithQuotesAndSemicolonsStayData()
{
    MemoryServiceFixture f;
    const QString hostile = QStringLiteral("x'); DROP TABLE \"MemoryEntity\"; --");
    const MemoryWriteContext context{hostile, hostile};
    const QString agent = f.agent(hostile); // an attribute value
    QVERIFY(!agent.isEmpty());
    QVERIFY(!f.service->getEntity(hostile));
    QVERIFY(!f.service->updateEntity(hostile, {}, context).isOk());
    QVERIFY(!f.service->deleteEntity(hostile, context).isOk());
    QVERIFY(!f.service->registerEntity(hostile, {}, {hostile}, hostile, context).isOk());
    QVERIFY(f.service->registerEntity(QStringLiteral("document"), {{QStringLiteral("title"), hostile}}, {hostile},
                                      hostile, context)
                .isOk());
    QVERIFY(f.service->queryGraph(hostile, std::nullopt, std::nullopt, true).isEmpty());
    QVERIFY(f.service->auditEntity(hostile).isEmpty());
    QVERIFY(f.service->getRelations(hostile, MemoryService::RelationDirection::both, true).isEmpty());
    const auto duplicate = f.service->registerEntity(QStringLiteral("agent"), {{QStringLiteral("agent_id"), hostile}},
                                                     {}, std::nullopt, context);
    QCOMPARE(codes(duplicate.errors), QStringList{QStringLiteral("unique-violation")});
    QCOMPARE(f.rowCount(QStringLiteral("MemoryEntity")), 2);
    const auto docs = f.service->queryGraph(QStringLiteral("document"), QStringList{hostile}, std::nullopt, false);
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs.first().bodyPath, std::optional<QString>(hostile));
    QCOMPARE(docs.first().createdByAgent, hostile);
    QCOMPARE(f.service->transactionById(docs.first().creationTxnId)->executionId, hostile);
}

void MemoryServiceTest::metaOntologyDescribesTheRules()
{
    const auto meta = MemoryService::getMetaOntology();
    QCOMPARE(meta.size(), 13);
    QCOMPARE(meta.value(QStringLiteral("type_name_pattern")), AnyCodable("^[a-z][a-z0-9_]*$"));
    QCOMPARE(meta.value(QStringLiteral("max_markdown_length")), AnyCodable(65536));
    QCOMPARE(meta.value(QStringLiteral("max_nesting_depth")).kind(), AnyCodable::Kind::integer);
    QStringList reserved;
    for (const auto& name : meta.value(QStringLiteral("reserved_type_names")).toArray())
        reserved.append(name.toString());
    reserved.sort();
    QCOMPARE(reserved, (QStringList{"attribute", "entity", "memory", "ontology", "relation", "type"}));
    QCOMPARE(meta.value(QStringLiteral("primitives")),
             AnyCodable(AnyCodable::Array{"string", "integer", "number", "boolean", "datetime", "url", "markdown"}));
    QCOMPARE(MemoryService::getMetaOntology(), meta);
}

void MemoryServiceTest::onlyTheActiveTemplateLayerIsMerged()
{
    MemoryServiceFixture f;
    const auto templateLayer = [](const QString& project, const QString& typeName) {
        Ontology layer = Ontology::empty(QStringLiteral("template:") + project, QStringLiteral("1.0.0"),
                                         ProvenanceSource::templateNamed(project));
        layer.extends = QStringLiteral("builtin");
        layer.entityTypes.insert(typeName, entityType(typeName, {}));
        return layer;
    };
    const auto resolves = [&](const QString& typeName) {
        return f.service->effectiveOntology().value().entityTypes.contains(typeName);
    };
    QVERIFY(!f.service->bootstrap(templateLayer(QStringLiteral("/home/ann/shop"), QStringLiteral("note"))));
    QVERIFY(resolves(QStringLiteral("note")));
    QVERIFY(f.service->registerEntity(QStringLiteral("note"), {}, {}, std::nullopt, f.context).isOk());
    QVERIFY(!f.service->bootstrap(templateLayer(QStringLiteral("/home/bob/shop"), QStringLiteral("memo"))));
    QVERIFY(resolves(QStringLiteral("memo")));
    QVERIFY(!resolves(QStringLiteral("note")));
    QVERIFY(!f.service->bootstrap());
    QVERIFY(!resolves(QStringLiteral("memo")));
    QVERIFY(resolves(QStringLiteral("document")));
    QCOMPARE(f.rowCount(QStringLiteral("MemoryOntologyRecord")), 4);
}

void MemoryServiceTest::ontologyCacheLastsUntilBootstrap()
{
    MemoryServiceFixture f;
    QVERIFY(!f.document(QStringLiteral("one")).isEmpty());
    // An unreadable overlay is left out; the core still serves every write.
    QVERIFY(f.exec(QStringLiteral("UPDATE \"MemoryOntologyRecord\" SET \"contentJSON\" = 'x' WHERE \"id\" = 'org'")));
    QVERIFY(!f.service->bootstrap());
    QVERIFY(!f.document(QStringLiteral("two")).isEmpty());
    const auto overlayGone = f.service->registerEntityType(personType(false), f.context);
    QCOMPARE(codes(overlayGone.errors), QStringList{QStringLiteral("type-mismatch")});
    QVERIFY(overlayGone.errors.first().message.startsWith(QStringLiteral("Failed to persist overlay: ")));

    // The merge is cached: a broken core is only noticed after the next bootstrap.
    QVERIFY(f.exec(QStringLiteral("UPDATE \"MemoryOntologyRecord\" SET \"contentJSON\" = 'x' WHERE \"id\" = 'builtin'")));
    QVERIFY(!f.document(QStringLiteral("three")).isEmpty());
    QVERIFY(!f.service->bootstrap());
    const auto broken = f.service->registerEntity(QStringLiteral("document"), {{QStringLiteral("title"), "four"}}, {},
                                                  std::nullopt, f.context);
    QCOMPARE(codes(broken.errors), QStringList{QStringLiteral("missing-entity-type")});
    QVERIFY(broken.errors.first().message.startsWith(QStringLiteral("Failed to load ontology: ")));
    QVERIFY(!f.service->effectiveOntology());
    QVERIFY(!f.service->ontologyLayers());
}

void MemoryServiceTest::writesLogTheirOutcome()
{
    MemoryServiceFixture f;
    const QString a = f.agent(QStringLiteral("a"));
    const QString b = f.agent(QStringLiteral("b"));
    MemoryLogCapture capture;

    QVERIFY(f.service->updateEntity(a, {{QStringLiteral("name"), "A"}, {QStringLiteral("department"), "d"}}, f.context)
                .isOk());
    QVERIFY(f.service->updateEntity(a, {}, f.context).isOk());
    f.relate(QStringLiteral("references"), a, b);
    f.relate(QStringLiteral("references"), b, b);
    QVERIFY(f.service->deleteEntity(b, f.context).isOk());
    RelationType follows;
    follows.name = QStringLiteral("follows");
    follows.label = QStringLiteral("follows");
    follows.provenance = ProvenanceMeta::fresh(ProvenanceSource::user());
    QVERIFY(f.service->registerRelationType(follows, f.context).isOk());
    QVERIFY(f.service->registerEntityType(personType(false), f.context).isOk());
    QStringList labels;
    for (int i = 0; i < 33; ++i)
        labels.append(QStringLiteral("l%1").arg(i));
    QVERIFY(!f.service->registerEntity(QStringLiteral("document"), {{QStringLiteral("extra"), 1}}, labels, std::nullopt,
                                       {QStringLiteral("system"), {}})
                 .isOk());

    const QStringList expected{
        QStringLiteral("[Memory] service: update_entity ok id=%1 keys=[\"department\", \"name\"]").arg(a),
        QStringLiteral("[Memory] service: update_entity ok id=%1 keys=[]").arg(a),
        QStringLiteral("[Memory] service: register_relation ok type=references %1 → %2").arg(a, b),
        QStringLiteral("[Memory] service: register_relation ok type=references %1 → %1").arg(b),
        QStringLiteral("[Memory] service: delete_entity ok id=%1 cascadedRelations=2").arg(b),
        QStringLiteral("[Memory] service: register_relation_type ok name=follows"),
        QStringLiteral("[Memory] service: register_entity_type ok name=person by=dept/scout"),
        QStringLiteral("[Memory] service: register_entity REJECTED — 3 error(s) by=system"),
        QStringLiteral("[Memory]     [invalid-labels] labels: Entity has 33 labels; max is 32."),
    };
    QCOMPARE(capture.lines.mid(0, expected.size()), expected);
    QCOMPARE(capture.lines.size(), expected.size() + 2);
    QVERIFY(capture.lines.last().startsWith(QStringLiteral("[Memory]     [")));

    // A payload that cannot be written is still checked; its transaction keeps an empty payload.
    const auto unwritable = f.service->registerEntity(
        QStringLiteral("document"), {{QStringLiteral("title"), std::numeric_limits<double>::quiet_NaN()}}, {},
        std::nullopt, f.context);
    QVERIFY(!unwritable.isOk());
    QCOMPARE(f.service->transactionById(unwritable.txnId)->inputPayloadJSON, QByteArray());

    // A failed save is not logged.
    f.failInsertsInto(QStringLiteral("MemoryWriteTransaction"));
    capture.lines.clear();
    QVERIFY(!f.service->updateEntity(a, {}, f.context).isOk());
    QVERIFY(capture.lines.isEmpty());
}

VELMO_TEST_MAIN(MemoryServiceTest)
#include "tst_memory_service.moc"
