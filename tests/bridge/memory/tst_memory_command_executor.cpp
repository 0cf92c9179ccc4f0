// Memory commands run against a real memory service and store: statuses,
// payload texts and what is recorded.
#include "MemoryStoreFixture.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "bridge/memory/MemoryPayloads.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::MemoryEntity)

namespace {

MemoryCommand command(const QByteArray& json)
{
    const auto decoded = MemoryCommand::fromJson(QJsonDocument::fromJson(json).object());
    return decoded.ok() ? decoded.value() : MemoryCommand{};
}

QJsonObject payload(const MemoryResultData& result)
{
    return QJsonDocument::fromJson(result.payload.toUtf8()).object();
}

} // namespace

class TestMemoryCommandExecutor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void answersErrorWithoutService();
    void registersWithWriteContextDefaults();
    void refusesBadTextsWithoutRecording_data();
    void refusesBadTextsWithoutRecording();
    void reportsRejectedWrites();
    void deletedEntityIsNotFound();
    void listsRelationsAndAudit();
    void readsOntologies();
    void entityTextIsItsObjectsCompactJson_data();
    void entityTextIsItsObjectsCompactJson();

private:
    QString registerAgent(const QString& agentId, const std::optional<QString>& byAgent = QStringLiteral("dept/a"));

    std::unique_ptr<test::MemoryStoreFixture> m_memory;
};

void TestMemoryCommandExecutor::init()
{
    m_memory = std::make_unique<test::MemoryStoreFixture>();
    QVERIFY(m_memory->open());
}

QString TestMemoryCommandExecutor::registerAgent(const QString& agentId, const std::optional<QString>& byAgent)
{
    const MemoryResultData result = executeMemoryCommand(
        command(R"({"op":"register_entity","params":{"typeName":"agent","attributesJSON":"{\"agent_id\":\")"
                + agentId.toUtf8() + R"(\"}","labels":["team"]}})"),
        byAgent, QStringLiteral("thread-9"), m_memory->service.get());
    return result.status == QLatin1String("ok") ? payload(result).value("id").toString() : QString();
}

void TestMemoryCommandExecutor::answersErrorWithoutService()
{
    const MemoryResultData result = executeMemoryCommand(command(R"({"op":"get_meta_ontology"})"), {}, {}, nullptr);
    QCOMPARE(result.status, QStringLiteral("error"));
    QCOMPARE(result.payload,
             QStringLiteral("{\"message\": \"MemoryService unavailable \u2014 has the workspace finished initializing?\"}"));
}

void TestMemoryCommandExecutor::registersWithWriteContextDefaults()
{
    const MemoryResultData written = executeMemoryCommand(
        command(R"({"op":"register_entity","params":{"typeName":"agent","attributesJSON":"{\"agent_id\":\"x/y\"}"}})"),
        std::nullopt, std::nullopt, m_memory->service.get());
    QCOMPARE(written.status, QStringLiteral("ok"));
    // Compact, keys ascending: id before txn_id.
    QVERIFY(written.payload.startsWith(QStringLiteral("{\"id\":\"")));
    QVERIFY(written.payload.contains(QStringLiteral("\",\"txn_id\":\"")));
    const QString id = payload(written).value("id").toString();

    const MemoryResultData audit = executeMemoryCommand(command(R"({"op":"audit_entity","params":{"id":")"
                                                                + id.toUtf8() + R"("}})"),
                                                        {}, {}, m_memory->service.get());
    const QJsonObject transaction = payload(audit).value("transactions").toArray().first().toObject();
    QCOMPARE(transaction.value("agent_id").toString(), QStringLiteral("system"));
    QCOMPARE(transaction.value("execution_id").toString(), QString());
    QCOMPARE(transaction.value("operation").toString(), QStringLiteral("register_entity"));
    QCOMPARE(transaction.value("id").toString(), payload(written).value("txn_id").toString());

    const QJsonObject entity = payload(executeMemoryCommand(
        command(R"({"op":"get_entity","params":{"id":")" + id.toUtf8() + R"("}})"), {}, {}, m_memory->service.get()));
    QCOMPARE(entity.value("created_by").toString(), QStringLiteral("system"));
    QCOMPARE(entity.value("attributes").toObject().value("agent_id").toString(), QStringLiteral("x/y"));
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(entity.value("created_at").toString()).hasMatch());
    QVERIFY(!entity.contains("deleted_at"));
    QVERIFY(!entity.contains("body_path"));
}

void TestMemoryCommandExecutor::refusesBadTextsWithoutRecording_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("attributes array")
        << QByteArray(R"({"op":"register_entity","params":{"typeName":"agent","attributesJSON":"[1]"}})")
        << "Invalid attributes JSON: ";
    QTest::newRow("attributes not JSON")
        << QByteArray(R"({"op":"update_entity","params":{"id":"e","attributesJSON":"{"}})") << "Invalid attributes JSON: ";
    QTest::newRow("entity type not a definition")
        << QByteArray(R"({"op":"register_entity_type","params":{"definitionJSON":"[]"}})") << "Invalid EntityType JSON: ";
    QTest::newRow("relation type not JSON")
        << QByteArray(R"({"op":"register_relation_type","params":{"definitionJSON":"x"}})") << "Invalid RelationType JSON: ";
}

void TestMemoryCommandExecutor::refusesBadTextsWithoutRecording()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, messageStart);
    const int before = m_memory->transactionCount();
    const MemoryResultData result = executeMemoryCommand(command(json), {}, {}, m_memory->service.get());
    QCOMPARE(result.status, QStringLiteral("error"));
    QVERIFY2(payload(result).value("message").toString().startsWith(messageStart), qPrintable(result.payload));
    QVERIFY(result.payload.startsWith(QStringLiteral("{\"message\": \"")));
    QCOMPARE(m_memory->transactionCount(), before);
}

void TestMemoryCommandExecutor::reportsRejectedWrites()
{
    const int before = m_memory->transactionCount();
    const MemoryResultData result = executeMemoryCommand(
        command(R"({"op":"register_entity","params":{"typeName":"no_such_type","attributesJSON":""}})"), {}, {},
        m_memory->service.get());
    QCOMPARE(result.status, QStringLiteral("rejected"));
    const QJsonObject rejected = payload(result);
    QVERIFY(!rejected.value("txn_id").toString().isEmpty());
    const QJsonObject error = rejected.value("errors").toArray().first().toObject();
    QVERIFY(!error.value("code").toString().isEmpty());
    QVERIFY(error.contains("path") && error.contains("message"));
    QCOMPARE(m_memory->transactionCount(), before + 1);
}

void TestMemoryCommandExecutor::deletedEntityIsNotFound()
{
    const QString id = registerAgent(QStringLiteral("ops/one"));
    QVERIFY(!id.isEmpty());
    const MemoryResultData deleted = executeMemoryCommand(
        command(R"({"op":"delete_entity","params":{"id":")" + id.toUtf8() + R"(","note":"gone"}})"), {}, {},
        m_memory->service.get());
    QCOMPARE(deleted.status, QStringLiteral("ok"));

    const MemoryResultData found = executeMemoryCommand(
        command(R"({"op":"get_entity","params":{"id":")" + id.toUtf8() + R"("}})"), {}, {}, m_memory->service.get());
    QCOMPARE(found.status, QStringLiteral("not_found"));
    QCOMPARE(found.payload, QStringLiteral("{\"id\": \"%1\"}").arg(id));

    const QJsonObject listed = payload(executeMemoryCommand(command(R"({"op":"query_graph"})"), {}, {},
                                                            m_memory->service.get()));
    QCOMPARE(listed.value("count").toInt(), 0);

    const QJsonArray audit = payload(executeMemoryCommand(
        command(R"({"op":"audit_entity","params":{"id":")" + id.toUtf8() + R"("}})"), {}, {},
        m_memory->service.get())).value("transactions").toArray();
    QCOMPARE(audit.size(), 2);
    QCOMPARE(audit.at(0).toObject().value("operation").toString(), QStringLiteral("delete_entity"));
    QCOMPARE(audit.at(0).toObject().value("note").toString(), QStringLiteral("gone"));
    QCOMPARE(audit.at(1).toObject().value("operation").toString(), QStringLiteral("register_entity"));
}

void TestMemoryCommandExecutor::listsRelationsAndAudit()
{
    const QString agent = registerAgent(QStringLiteral("ops/two"));
    const MemoryResultData document = executeMemoryCommand(
        command(R"({"op":"register_entity","params":{"typeName":"document","attributesJSON":"{\"title\":\"Plan\"}"}})"),
        QStringLiteral("dept/a"), {}, m_memory->service.get());
    QCOMPARE(document.status, QStringLiteral("ok"));
    const QString documentId = payload(document).value("id").toString();
    const MemoryResultData relation = executeMemoryCommand(
        command(R"({"op":"register_relation","params":{"typeName":"authored_by","sourceId":")" + documentId.toUtf8()
                + R"(","targetId":")" + agent.toUtf8() + R"("}})"),
        QStringLiteral("dept/a"), {}, m_memory->service.get());
    QCOMPARE(relation.status, QStringLiteral("ok"));

    const auto relationsOf = [&](const QByteArray& direction) {
        return payload(executeMemoryCommand(
            command(R"({"op":"get_relations","params":{"entityId":")" + agent.toUtf8() + R"(")" + direction + "}}"),
            {}, {}, m_memory->service.get()));
    };
    QCOMPARE(relationsOf(R"(,"direction":"outgoing")").value("count").toInt(), 0);
    QCOMPARE(relationsOf(R"(,"direction":"incoming")").value("count").toInt(), 1);
    const QJsonObject both = relationsOf(R"(,"direction":"INCOMING")");
    QCOMPARE(both.value("count").toInt(), 1);
    const QJsonObject listed = both.value("relations").toArray().first().toObject();
    QCOMPARE(listed.value("source_id").toString(), documentId);
    QCOMPARE(listed.value("type").toString(), QStringLiteral("authored_by"));
    QCOMPARE(listed.value("created_by").toString(), QStringLiteral("dept/a"));
    QVERIFY(!listed.contains("weight"));
}

void TestMemoryCommandExecutor::readsOntologies()
{
    const MemoryResultData meta = executeMemoryCommand(command(R"({"op":"get_meta_ontology"})"), {}, {},
                                                       m_memory->service.get());
    QCOMPARE(meta.status, QStringLiteral("ok"));
    const QJsonObject rules = payload(meta);
    QCOMPARE(rules.size(), 13);
    QVERIFY(meta.payload.startsWith(QStringLiteral("{\"attribute_name_max_length\":64,\"attribute_name_pattern\":")));
    QCOMPARE(rules.value("primitives").toArray(),
             QJsonArray({"string", "integer", "number", "boolean", "datetime", "url", "markdown"}));
    QCOMPARE(rules.value("reserved_type_names").toArray().size(), 6);

    const MemoryResultData effective = executeMemoryCommand(command(R"({"op":"get_effective_ontology"})"), {}, {},
                                                            m_memory->service.get());
    QCOMPARE(effective.status, QStringLiteral("ok"));
    QVERIFY(payload(effective).value("entityTypes").toObject().contains("agent"));
}

void TestMemoryCommandExecutor::entityTextIsItsObjectsCompactJson_data()
{
    QTest::addColumn<MemoryEntity>("entity");
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    QTest::newRow("plain") << MemoryEntity::create(QStringLiteral("e1"), QStringLiteral("agent"),
                                                   R"({"agent_id":"a"})", {}, QStringLiteral("dept/a"),
                                                   QStringLiteral("t1"), std::nullopt, at);
    MemoryEntity rich = MemoryEntity::create(
        QStringLiteral("e\"2"), QStringLiteral("doc\\ument"),
        R"({"z":1.5,"a":3,"big":1e21,"neg":-0.25,"t":true,"n":null,"o":{"y":[1,"x\n"],"b":{}},"u":"é😀\u0001"})",
        {QStringLiteral("team \"a\""), QStringLiteral("ü")}, QStringLiteral("dept/\u00e9"), QStringLiteral("t2"),
        QStringLiteral("notes\\doc.md"), at);
    rich.deletedAt = at.addSecs(60);
    rich.deletedByAgent = QStringLiteral("dept/b");
    rich.lastUpdatedByAgent = QStringLiteral("dept/c");
    rich.updatedAt = at.addDays(1);
    QTest::newRow("every field, escapes and numbers") << rich;
    QTest::newRow("no attributes") << MemoryEntity::create(QStringLiteral("e3"), QStringLiteral("agent"), QByteArray(),
                                                           {QString()}, QString(), QString(), QString(), at);
    QTest::newRow("unreadable attributes") << MemoryEntity::create(QStringLiteral("e4"), QStringLiteral("agent"),
                                                                   "not json", {}, QStringLiteral("a"),
                                                                   QStringLiteral("t"), std::nullopt, at);
}

void TestMemoryCommandExecutor::entityTextIsItsObjectsCompactJson()
{
    QFETCH(MemoryEntity, entity);
    QCOMPARE(memorypayload::entityJson(entity),
             QJsonDocument(memorypayload::entityObject(entity)).toJson(QJsonDocument::Compact));
}

VELMO_TEST_MAIN(TestMemoryCommandExecutor)
#include "tst_memory_command_executor.moc"
