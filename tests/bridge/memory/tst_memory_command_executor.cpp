// Memory commands run against a real memory service and store: statuses,
// payload texts and what is recorded.
#include "MemoryStoreFixture.h"
#include "bridge/memory/AttributesJson.h"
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
    void attributesAreWrittenAsTheyReadBack_data();
    void attributesAreWrittenAsTheyReadBack();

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

void TestMemoryCommandExecutor::attributesAreWrittenAsTheyReadBack_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Already in the written form (copied as they stand).
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("one text") << QByteArray(R"({"agent_id":"bench/agent"})");
    QTest::newRow("scalars") << QByteArray(R"({"a":1,"b":-2,"c":0,"d":true,"e":false,"f":null})");
    QTest::newRow("nested") << QByteArray(R"({"a":[1,"x",[],{}],"b":{"c":{"d":[null]}}})");
    QTest::newRow("18 digits") << QByteArray(R"({"n":123456789012345678,"o":-123456789012345678})");
    QTest::newRow("past double precision") << QByteArray(R"({"n":9007199254740993})");
    QTest::newRow("ASCII key order") << QByteArray(R"({"A":1,"_":2,"a":3,"a b":4,"aa":5,"b":6})");
    QTest::newRow("punctuation") << QByteArray(R"({"s":" !#$%&'()*+,-./:;<=>?@[]^_`{|}~"})");
    // Written otherwise than stored.
    QTest::newRow("empty text") << QByteArray();
    QTest::newRow("keys out of order") << QByteArray(R"({"b":1,"a":2})");
    QTest::newRow("shorter key after longer") << QByteArray(R"({"b":1,"aa":2})");
    QTest::newRow("nested keys out of order") << QByteArray(R"({"o":{"b":1,"a":[{"d":1,"c":2}]}})");
    QTest::newRow("duplicate keys") << QByteArray(R"({"a":1,"a":2})");
    QTest::newRow("white space") << QByteArray("{ \"a\" : [ 1 , 2 ] ,\n\t\"b\" : { } }  ");
    QTest::newRow("19 digits") << QByteArray(R"({"n":1234567890123456789})");
    QTest::newRow("64-bit limits") << QByteArray(R"({"max":9223372036854775807,"min":-9223372036854775808})");
    QTest::newRow("just past 64 bits") << QByteArray(R"({"a":9223372036854775808})");
    QTest::newRow("just past 64 bits, negative") << QByteArray(R"({"a":-9223372036854775809})");
    QTest::newRow("past 64 bits") << QByteArray(R"({"a":18446744073709551616})");
    QTest::newRow("fractions") << QByteArray(R"({"w":3.14159265358979,"x":1.5,"y":-0.25,"z":0.1})");
    QTest::newRow("whole fractions") << QByteArray(R"({"v":2.5e1,"w":1E+2,"x":1.0,"y":-2.00,"z":1e2})");
    QTest::newRow("exponents") << QByteArray(R"({"u":5e-324,"v":-1e-300,"w":1e22,"x":1e-7,"y":1.5e300,"z":1e21})");
    QTest::newRow("whole doubles at 64 bits") << QByteArray(R"({"x":1e18,"y":9.2e18,"z":9.3e18,"m":-9.3e18})");
    QTest::newRow("minus zero") << QByteArray(R"({"a":-0})");
    QTest::newRow("zero fractions") << QByteArray(R"({"b":-0.0,"c":0.0,"d":0e5})");
    QTest::newRow("unicode") << QByteArray(R"({"Z":"€","z":"😀","é":"ü"})");
    QTest::newRow("escapes") << QByteArray(
        R"({"s":"quote \" back \\ slash \/ nl \n tab \t bs \b ff \f cr \r ctl \u0001 \u001f del \u007f"})");
    QTest::newRow("unicode escapes") << QByteArray(R"({"\u00e9":"\u00e9\ud83d\ude00\u2028"})");
    QTest::newRow("lone surrogates") << QByteArray(R"({"s":"\ud800 \udfff"})");
    QTest::newRow("raw delete") << QByteArray("{\"s\":\"a\x7f" "b\"}");
    QTest::newRow("keys across planes") << QByteArray(R"({"\uffff":1,"😀":2,"\ue000":3,"a":4})");
    QTest::newRow("deeper than copied") << QByteArray("{\"a\":" + QByteArray(40, '[') + QByteArray(40, ']') + "}");
    // Unreadable as attributes: {}.
    QTest::newRow("not JSON") << QByteArray("not json");
    QTest::newRow("unterminated") << QByteArray(R"({"a":1)");
    QTest::newRow("missing value") << QByteArray(R"({"a":})");
    QTest::newRow("leading zero") << QByteArray(R"({"a":01})");
    QTest::newRow("trailing text") << QByteArray(R"({"a":1}x)");
    QTest::newRow("number too large for a double") << QByteArray(R"({"a":1e400})");
    QTest::newRow("raw control character") << QByteArray("{\"s\":\"a\tb\"}");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"s\":\"\xff\"}");
    QTest::newRow("top-level array") << QByteArray("[1]");
    QTest::newRow("top-level text") << QByteArray(R"("x")");
    QTest::newRow("top-level null") << QByteArray("null");
    QTest::newRow("nested past the parser's limit")
        << QByteArray("{\"a\":" + QByteArray(2000, '[') + QByteArray(2000, ']') + "}");
}

// The text is the attributes of entityObject(), which reads them into
// AnyCodable values and writes those back through Qt's JSON writer.
void TestMemoryCommandExecutor::attributesAreWrittenAsTheyReadBack()
{
    QFETCH(QByteArray, stored);
    const MemoryEntity entity = MemoryEntity::create(QStringLiteral("e"), QStringLiteral("t"), stored, {}, QString(),
                                                     QString(), std::nullopt, QDateTime::currentDateTimeUtc());
    const QJsonObject read = memorypayload::entityObject(entity).value("attributes").toObject();
    QByteArray written("[");
    memorypayload::appendAttributesJson(written, stored);
    QCOMPARE(written, "[" + QJsonDocument(read).toJson(QJsonDocument::Compact));
}

VELMO_TEST_MAIN(TestMemoryCommandExecutor)
#include "tst_memory_command_executor.moc"
