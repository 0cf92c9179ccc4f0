// Decoding and encoding of the bridge's request and reply frames and of the
// memory commands they carry.
#include "bridge/BrowserMessage.h"
#include "bridge/BrowserResponse.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::BrowserResponse)

namespace {

QByteArray frame(const QByteArray& command)
{
    return R"({"id":"r1","command":)" + command + "}";
}

QByteArray memoryFrame(const QByteArray& memory)
{
    return frame(R"({"command":"memory","params":)" + memory + "}");
}

QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// The browser channel's lines while it lives, debug included, by level.
class BrowserLogLines {
public:
    BrowserLogLines()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.browser.debug=true"));
        m_previous = qInstallMessageHandler(&BrowserLogLines::handle);
    }
    ~BrowserLogLines() { qInstallMessageHandler(m_previous); }
    QString at(QtMsgType type) const
    {
        QStringList lines;
        for (const auto& [kind, line] : s_lines)
            if (kind == type)
                lines << line;
        return lines.join(u'\n');
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) { s_lines.append({type, message}); }
    static inline QList<std::pair<QtMsgType, QString>> s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestBridgeFrames : public QObject {
    Q_OBJECT

private slots:
    void decodesValidFrames_data();
    void decodesValidFrames();
    void rejectsWholeFrame_data();
    void rejectsWholeFrame();
    void readsPlainFramesAsQtsReaderDoes_data();
    void readsPlainFramesAsQtsReaderDoes();
    void readsDefaultsAndOptionals();
    void memoryCommandsRoundTrip_data();
    void memoryCommandsRoundTrip();
    void writesRepliesWithoutAbsentKeys();
    void repliesReadBackWhatIsWritten();
    void writtenRepliesAreQtsCompactJson_data();
    void writtenRepliesAreQtsCompactJson();
    void handlingLineShowsOnlyTheOriginAtInfo();
    void handlingLineNamesCommandAndOrigin_data();
    void handlingLineNamesCommandAndOrigin();
};

void TestBridgeFrames::decodesValidFrames_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");

    QTest::newRow("navigate") << frame(R"({"command":"navigate","params":{"url":"https://a.example"}})")
                              << int(BrowserCommandType::navigate);
    QTest::newRow("extract profile_data") << frame(R"({"command":"extract","params":{"type":"profile_data"}})")
                                          << int(BrowserCommandType::extract);
    QTest::newRow("screenshot without params") << frame(R"({"command":"screenshot"})") << int(BrowserCommandType::screenshot);
    QTest::newRow("screenshot params null") << frame(R"({"command":"screenshot","params":null})")
                                            << int(BrowserCommandType::screenshot);
    QTest::newRow("scroll") << frame(R"({"command":"scroll","params":{"direction":"bottom"}})")
                            << int(BrowserCommandType::scroll);
    QTest::newRow("execute_js empty script") << frame(R"({"command":"execute_js","params":{"script":""}})")
                                             << int(BrowserCommandType::executeJS);
    QTest::newRow("close with any params") << frame(R"({"command":"close","params":42})") << int(BrowserCommandType::close);
    QTest::newRow("get_status with object params") << frame(R"({"command":"get_status","params":{"x":[1]}})")
                                                   << int(BrowserCommandType::getStatus);
    QTest::newRow("open_analysis_panel text unparsed")
        << frame(R"({"command":"open_analysis_panel","params":{"analysisJSON":"not json"}})")
        << int(BrowserCommandType::openAnalysisPanel);
    QTest::newRow("extra keys everywhere")
        << QByteArray(R"({"id":"r1","x":1,"agentId":null,"command":{"command":"navigate","y":2,"params":{"url":"u","z":3}}})")
        << int(BrowserCommandType::navigate);
    QTest::newRow("get_meta_ontology any params") << memoryFrame(R"({"op":"get_meta_ontology","params":"anything"})")
                                                  << int(BrowserCommandType::memory);
    QTest::newRow("query_graph empty params") << memoryFrame(R"({"op":"query_graph","params":{}})")
                                              << int(BrowserCommandType::memory);
    QTest::newRow("register_relation weight 1") << memoryFrame(
        R"({"op":"register_relation","params":{"typeName":"t","sourceId":"a","targetId":"b","weight":1}})")
                                                << int(BrowserCommandType::memory);
}

void TestBridgeFrames::decodesValidFrames()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    const auto decoded = BrowserMessage::decode(json);
    QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error()));
    QCOMPARE(int(decoded.value().command.type), type);
    QCOMPARE(decoded.value().id, QStringLiteral("r1"));
}

void TestBridgeFrames::rejectsWholeFrame_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // The first fault in reading order is the one reported, with its key path.
    QTest::newRow("not JSON") << QByteArray("{nope") << "not valid JSON (unterminated object at offset 2)";
    QTest::newRow("top level array") << QByteArray("[1]") << "the top level is not a JSON object";
    QTest::newRow("missing id") << QByteArray(R"({"command":{"command":"close"}})") << "missing required key 'id'";
    QTest::newRow("numeric id") << QByteArray(R"({"id":7,"command":{"command":"close"}})")
                                << "expected string at 'id' but found number";
    QTest::newRow("numeric id before numeric agentId") << QByteArray(R"({"id":7,"agentId":8,"command":{"command":"close"}})")
                                                       << "expected string at 'id' but found number";
    QTest::newRow("numeric agentId") << QByteArray(R"({"id":"a","agentId":8,"command":{"command":"close"}})")
                                     << "expected string at 'agentId' but found number";
    QTest::newRow("agentName array") << QByteArray(R"({"id":"a","agentName":[],"command":{"command":"close"}})")
                                     << "expected string at 'agentName' but found array";
    QTest::newRow("threadId Boolean") << QByteArray(R"({"id":"a","threadId":true,"command":{"command":"close"}})")
                                      << "expected string at 'threadId' but found boolean";
    QTest::newRow("null command") << QByteArray(R"({"id":"a","command":null})") << "missing required key 'command'";
    QTest::newRow("command text") << QByteArray(R"({"id":"a","command":"close"})")
                                  << "expected object at 'command' but found string";
    QTest::newRow("command without name") << frame("{}") << "missing required key 'command.command'";
    QTest::newRow("camel-case command") << frame(R"({"command":"getStatus"})")
                                        << "unknown command 'getStatus' at 'command.command'";
    QTest::newRow("navigate without params") << frame(R"({"command":"navigate"})")
                                             << "missing required key 'command.params'";
    QTest::newRow("navigate params array") << frame(R"({"command":"navigate","params":[]})")
                                           << "expected object at 'command.params' but found array";
    QTest::newRow("navigate url number") << frame(R"({"command":"navigate","params":{"url":3}})")
                                         << "expected string at 'command.params.url' but found number";
    QTest::newRow("waitForLoad as 1") << frame(R"({"command":"navigate","params":{"url":"u","waitForLoad":1}})")
                                      << "expected boolean at 'command.params.waitForLoad' but found number";
    QTest::newRow("screenshot empty params") << frame(R"({"command":"screenshot","params":{}})")
                                             << "missing required key 'command.params.fullPage'";
    QTest::newRow("screenshot params text") << frame(R"({"command":"screenshot","params":"x"})")
                                            << "expected object at 'command.params' but found string";
    QTest::newRow("extract profileData") << frame(R"({"command":"extract","params":{"type":"profileData"}})")
                                         << "unknown extract type 'profileData' at 'command.params.type'";
    QTest::newRow("scroll unknown direction") << frame(R"({"command":"scroll","params":{"direction":"left"}})")
                                              << "unknown scroll direction 'left' at 'command.params.direction'";
    QTest::newRow("scroll fractional amount")
        << frame(R"({"command":"scroll","params":{"direction":"up","amount":2.5}})")
        << "expected a 64-bit integer at 'command.params.amount'";
    QTest::newRow("scroll amount past 64 bits")
        << frame(R"({"command":"scroll","params":{"direction":"up","amount":1e19}})")
        << "expected a 64-bit integer at 'command.params.amount'";
    QTest::newRow("execute_js null script") << frame(R"({"command":"execute_js","params":{"script":null}})")
                                            << "missing required key 'command.params.script'";
    QTest::newRow("memory without params") << frame(R"({"command":"memory"})") << "missing required key 'command.params'";
    QTest::newRow("memory without op") << memoryFrame(R"({"params":{}})") << "missing required key 'command.params.op'";
    QTest::newRow("memory op number") << memoryFrame(R"({"op":5})")
                                      << "expected string at 'command.params.op' but found number";
    QTest::newRow("memory op wrong case") << memoryFrame(R"({"op":"Get_Entity","params":{"id":"x"}})")
                                          << "unknown memory operation 'Get_Entity' at 'command.params.op'";
    QTest::newRow("memory op hyphens") << memoryFrame(R"({"op":"get-entity","params":{"id":"x"}})")
                                       << "unknown memory operation 'get-entity' at 'command.params.op'";
    QTest::newRow("get_entity without params") << memoryFrame(R"({"op":"get_entity"})")
                                               << "missing required key 'command.params.params'";
    QTest::newRow("get_entity params array") << memoryFrame(R"({"op":"get_entity","params":[]})")
                                             << "expected object at 'command.params.params' but found array";
    QTest::newRow("get_entity id number") << memoryFrame(R"({"op":"get_entity","params":{"id":5}})")
                                          << "expected string at 'command.params.params.id' but found number";
    QTest::newRow("audit_entity without id") << memoryFrame(R"({"op":"audit_entity","params":{}})")
                                             << "missing required key 'command.params.params.id'";
    QTest::newRow("register_entity without anything") << memoryFrame(R"({"op":"register_entity","params":{}})")
                                                      << "missing required key 'command.params.params.typeName'";
    QTest::newRow("register_entity without attributesJSON")
        << memoryFrame(R"({"op":"register_entity","params":{"typeName":"t"}})")
        << "missing required key 'command.params.params.attributesJSON'";
    QTest::newRow("attributes as object")
        << memoryFrame(R"({"op":"register_entity","params":{"typeName":"t","attributesJSON":{}}})")
        << "expected string at 'command.params.params.attributesJSON' but found object";
    QTest::newRow("labels as text")
        << memoryFrame(R"({"op":"register_entity","params":{"typeName":"t","attributesJSON":"{}","labels":"a"}})")
        << "expected array at 'command.params.params.labels' but found string";
    QTest::newRow("weight as text") << memoryFrame(
        R"({"op":"register_relation","params":{"typeName":"t","sourceId":"a","targetId":"b","weight":"1"}})")
                                    << "expected number at 'command.params.params.weight' but found string";
    QTest::newRow("query_graph params text") << memoryFrame(R"({"op":"query_graph","params":"x"})")
                                             << "expected object at 'command.params.params' but found string";
    QTest::newRow("limit as text") << memoryFrame(R"({"op":"query_graph","params":{"limit":"3"}})")
                                   << "expected integer at 'command.params.params.limit' but found string";
    QTest::newRow("limit fraction") << memoryFrame(R"({"op":"query_graph","params":{"limit":2.5}})")
                                    << "expected a 64-bit integer at 'command.params.params.limit'";
    QTest::newRow("label not text") << memoryFrame(R"({"op":"query_graph","params":{"labels":["a",1]}})")
                                    << "expected string at 'command.params.params.labels[1]' but found number";
}

void TestBridgeFrames::rejectsWholeFrame()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const auto decoded = BrowserMessage::decode(json);
    QVERIFY(!decoded.ok());
    QCOMPARE(decoded.error(), error);
    QVERIFY(!BrowserMessage::decodePlain(json));
}

void TestBridgeFrames::readsPlainFramesAsQtsReaderDoes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("plain");
    const auto memory = [](const QByteArray& params) {
        return QByteArray(R"({"id":"m1","agentId":"dept/a","threadId":"t","command":{"command":"memory","params":)")
            + params + "}}";
    };
    // In plain form: read without Qt's reader.
    QTest::newRow("get_status with origin")
        << QByteArray(R"({"id":"x","agentId":"a/b","agentName":"Ada","threadId":"t1","command":{"command":"get_status"}})")
        << true;
    QTest::newRow("keys in any order") << QByteArray(R"({"command":{"command":"close"},"threadId":"t","id":""})") << true;
    QTest::newRow("get_entity") << memory(R"({"op":"get_entity","params":{"id":"E-1"}})") << true;
    QTest::newRow("query_graph filters")
        << memory(R"({"op":"query_graph","params":{"typeName":"t","labels":["a","b c"],"limit":-123456789012345}})")
        << true;
    QTest::newRow("query_graph without params") << memory(R"({"op":"query_graph"})") << true;
    QTest::newRow("query_graph null params") << memory(R"({"op":"query_graph","params":null})") << true;
    QTest::newRow("register_relation integral weight") << memory(
        R"({"op":"register_relation","params":{"typeName":"r","sourceId":"a","targetId":"b","weight":0}})") << true;
    QTest::newRow("get_relations") << memory(R"({"op":"get_relations","params":{"entityId":"e","direction":"in"}})")
                                   << true;
    QTest::newRow("get_meta_ontology any params") << memory(R"({"op":"get_meta_ontology","params":[true]})") << true;
    QTest::newRow("navigate") << frame(R"({"command":"navigate","params":{"url":"https://a.example/p?q=1","waitForLoad":false}})")
                              << true;
    QTest::newRow("navigate null waitForLoad") << frame(R"({"command":"navigate","params":{"url":"u","waitForLoad":null}})")
                                               << true;
    QTest::newRow("extract") << frame(R"({"command":"extract","params":{"type":"html","selector":"div > a[href='x']"}})")
                             << true;
    QTest::newRow("screenshot null params") << frame(R"({"command":"screenshot","params":null})") << true;
    QTest::newRow("screenshot") << frame(R"({"command":"screenshot","params":{"fullPage":true}})") << true;
    QTest::newRow("scroll") << frame(R"({"command":"scroll","params":{"direction":"bottom","amount":0}})") << true;
    QTest::newRow("execute_js") << frame(R"({"command":"execute_js","params":{"script":"return [1, {a: 2}];"}})")
                                << true;
    QTest::newRow("unread values of every kind") << QByteArray(
        R"({"id":"x","extra":[null,true,false,-1,{"a":[[]]}],"command":{"command":"close","params":{"b":{}}}})")
                                                 << true;
    // Valid frames in other forms: read by Qt's reader.
    QTest::newRow("white space") << QByteArray(R"({ "id":"x", "command":{"command":"close"}})") << false;
    QTest::newRow("escaped text") << QByteArray(R"({"id":"x\"y","command":{"command":"close"}})") << false;
    QTest::newRow("text beyond ASCII") << QByteArray(R"({"id":"é","command":{"command":"close"}})") << false;
    QTest::newRow("key given twice") << QByteArray(R"({"id":"x","id":"y","command":{"command":"close"}})") << false;
    QTest::newRow("whole fraction") << frame(R"({"command":"scroll","params":{"direction":"up","amount":2.0}})")
                                    << false;
    QTest::newRow("exponent") << frame(R"({"command":"scroll","params":{"direction":"up","amount":1e3}})") << false;
    QTest::newRow("16 digits") << frame(R"({"command":"scroll","params":{"direction":"up","amount":1234567890123456}})")
                               << false;
    QTest::newRow("digits past 64 bits") << QByteArray(
        R"({"id":"x","extra":123456789012345678901234567890,"command":{"command":"close"}})") << false;
    QTest::newRow("minus zero") << frame(R"({"command":"scroll","params":{"direction":"up","amount":-0}})") << false;
    QTest::newRow("attributes text") << memory(
        R"({"op":"update_entity","params":{"id":"e","attributesJSON":"{\"a\":1}"}})") << false;
    QTest::newRow("deeply nested extra") << QByteArray(R"({"id":"x","extra":)" + QByteArray(20, '[')
                                                       + QByteArray(20, ']') + R"(,"command":{"command":"close"}})")
                                         << false;
}

// A plain frame reads to the message Qt's reader gives; any other frame is
// left to that reader, and decode() answers both alike.
void TestBridgeFrames::readsPlainFramesAsQtsReaderDoes()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, plain);
    const auto general = BrowserMessage::fromJson(parse(json));
    QVERIFY2(general.ok(), qPrintable(general.ok() ? QString() : general.error()));
    const auto read = BrowserMessage::decodePlain(json);
    QCOMPARE(read.has_value(), plain);
    if (read)
        QVERIFY(*read == general.value());
    const auto decoded = BrowserMessage::decode(json);
    QVERIFY(decoded.ok());
    QVERIFY(decoded.value() == general.value());
}

void TestBridgeFrames::readsDefaultsAndOptionals()
{
    const auto command = [](const QByteArray& json) { return BrowserMessage::decode(frame(json)).value().command; };
    QCOMPARE(command(R"({"command":"navigate","params":{"url":"u"}})").waitForLoad, true);
    QCOMPARE(command(R"({"command":"navigate","params":{"url":"u","waitForLoad":null}})").waitForLoad, true);
    QCOMPARE(command(R"({"command":"navigate","params":{"url":"u","waitForLoad":false}})").waitForLoad, false);
    QCOMPARE(command(R"({"command":"screenshot"})").fullPage, false);
    QCOMPARE(command(R"({"command":"screenshot","params":{"fullPage":true}})").fullPage, true);
    QCOMPARE(command(R"({"command":"scroll","params":{"direction":"up"}})").amount, std::nullopt);
    QCOMPARE(command(R"({"command":"scroll","params":{"direction":"up","amount":0}})").amount, std::optional<qint64>(0));

    const auto memory = [](const QByteArray& json) {
        return BrowserMessage::decode(memoryFrame(json)).value().command.memory;
    };
    const MemoryCommand noFilters = memory(R"({"op":"query_graph"})");
    QCOMPARE(noFilters, memory(R"({"op":"query_graph","params":null})"));
    QCOMPARE(noFilters, memory(R"({"op":"query_graph","params":{}})"));
    QVERIFY(!noFilters.typeName && !noFilters.labels && !noFilters.limit);
    QCOMPARE(memory(R"({"op":"register_entity","params":{"typeName":"t","attributesJSON":""}})").labels,
             std::optional<QStringList>(QStringList()));
    QCOMPARE(memory(R"({"op":"get_relations","params":{"entityId":"e","limit":9}})").limit, std::nullopt);
    QCOMPARE(memory(R"({"op":"audit_entity","params":{"id":"e"}})").id, std::optional<QString>("e"));
}

void TestBridgeFrames::memoryCommandsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("memory");
    QTest::newRow("register_entity") << QByteArray(
        R"({"op":"register_entity","params":{"typeName":"person","attributesJSON":"{\"a\":1}","labels":["x"],"bodyPath":"p.md"}})");
    QTest::newRow("update_entity") << QByteArray(R"({"op":"update_entity","params":{"id":"e","attributesJSON":""}})");
    QTest::newRow("delete_entity note") << QByteArray(R"({"op":"delete_entity","params":{"id":"e","note":"old"}})");
    QTest::newRow("register_relation") << QByteArray(
        R"({"op":"register_relation","params":{"typeName":"knows","sourceId":"a","targetId":"b","weight":0.5}})");
    QTest::newRow("query_graph") << QByteArray(R"({"op":"query_graph","params":{"typeName":"t","labels":["a"],"limit":3}})");
    QTest::newRow("get_relations") << QByteArray(R"({"op":"get_relations","params":{"entityId":"e","direction":"incoming"}})");
    QTest::newRow("register_entity_type") << QByteArray(R"({"op":"register_entity_type","params":{"definitionJSON":"{}"}})");
    QTest::newRow("get_effective_ontology") << QByteArray(R"({"op":"get_effective_ontology"})");
}

void TestBridgeFrames::memoryCommandsRoundTrip()
{
    QFETCH(QByteArray, memory);
    const auto first = MemoryCommand::fromJson(parse(memory));
    QVERIFY(first.ok());
    const auto second = MemoryCommand::fromJson(first.value().toJson());
    QVERIFY(second.ok());
    QCOMPARE(second.value(), first.value());

    // A whole request frame survives writing and reading too.
    BrowserMessage message = BrowserMessage::decode(memoryFrame(memory)).value();
    message.agentId = QStringLiteral("dept/agent");
    const auto reread = BrowserMessage::fromJson(message.toJson());
    QVERIFY(reread.ok());
    QCOMPARE(reread.value(), message);
}

void TestBridgeFrames::writesRepliesWithoutAbsentKeys()
{
    BrowserMessage request;
    request.id = QStringLiteral("q");

    const QJsonObject bare = BrowserResponse::succeeded(request, std::nullopt).toJson();
    QVERIFY(!bare.contains("data"));
    QVERIFY(!bare.contains("error"));

    const QJsonObject empty = BrowserResponse::succeeded(request, ResponseData::empty()).toJson();
    QCOMPARE(empty.value("data").toObject(), QJsonObject({{"type", "empty"}}));

    const QJsonObject status = ResponseData::status(false, std::nullopt, std::nullopt).toJson();
    QCOMPARE(status.value("data").toObject(), QJsonObject({{"isOpen", false}}));

    const QJsonObject failure = BrowserResponse::failed(request, QStringLiteral("WebView not ready")).toJson();
    QCOMPARE(failure, QJsonObject({{"id", "q"}, {"success", false}, {"error", "WebView not ready"}}));

    const QJsonObject memory = ResponseData::memory({QStringLiteral("ok"), QStringLiteral("{}")}).toJson();
    QCOMPARE(memory.value("type").toString(), QStringLiteral("memory_result"));
    QCOMPARE(memory.value("data").toObject(), QJsonObject({{"status", "ok"}, {"payload", "{}"}}));
}

void TestBridgeFrames::repliesReadBackWhatIsWritten()
{
    BrowserMessage request;
    request.id = QStringLiteral("q");
    const QList<ResponseData> cases{
        ResponseData::navigation(QStringLiteral("https://a/"), QStringLiteral("A")),
        ResponseData::extraction(QStringLiteral("body"), BrowserExtractType::profileData),
        ResponseData::screenshot(QStringLiteral("iVBO"), 800, 600),
        ResponseData::jsResult(QStringLiteral("42")),
        ResponseData::status(true, QStringLiteral("https://a/"), std::nullopt),
        ResponseData::memory({QStringLiteral("rejected"), QStringLiteral("{\"errors\":[]}")}),
        ResponseData::empty(),
    };
    for (const ResponseData& data : cases) {
        const BrowserResponse written = BrowserResponse::succeeded(request, data);
        const auto read = BrowserResponse::fromJson(QJsonDocument::fromJson(written.encode()).object());
        QVERIFY(read.ok());
        BrowserResponse expected = written;
        expected.replyRoute = 0; // not on the wire
        QCOMPARE(read.value(), expected);
    }
}

void TestBridgeFrames::writtenRepliesAreQtsCompactJson_data()
{
    QTest::addColumn<BrowserResponse>("response");
    BrowserMessage request;
    request.id = QStringLiteral("q\"1");
    // Texts that every escape and encoding rule of the writer touches.
    const QString tricky = QStringLiteral("quote \" back \\ slash / tab \t nl \n cr \r bs \b ff \f ")
        + QChar(0x01) + QChar(0x1f) + QChar(0x7f) + QStringLiteral(" é € ") + QString::fromUcs4(U"😀")
        + QStringLiteral(" line ") + QChar(0x2028) + QStringLiteral(" nul ") + QChar(0)
        + QStringLiteral(" lone ") + QChar(0xd83d) + QStringLiteral(" low ") + QChar(0xde00) + QChar(0xd800);
    QTest::newRow("navigation") << BrowserResponse::succeeded(request, ResponseData::navigation(tricky, QString()));
    QTest::newRow("extraction") << BrowserResponse::succeeded(
        request, ResponseData::extraction(tricky, BrowserExtractType::profileData));
    QTest::newRow("screenshot") << BrowserResponse::succeeded(
        request, ResponseData::screenshot(QString(70000, u'A'), 4294967296LL, -1));
    QTest::newRow("js result") << BrowserResponse::succeeded(request, ResponseData::jsResult(tricky));
    // Long texts are written in pieces: here surrogate pairs and escapes
    // fall across the pieces' ends.
    QString emoji = QStringLiteral("a");
    QString quotes;
    for (int i = 0; i < 5000; ++i) {
        emoji += QString::fromUcs4(U"😀");
        quotes += QStringLiteral("\"\n") + QChar(0x01);
    }
    QTest::newRow("long emoji text") << BrowserResponse::succeeded(request, ResponseData::jsResult(emoji));
    QTest::newRow("long escaped text") << BrowserResponse::succeeded(request, ResponseData::jsResult(quotes));
    QTest::newRow("status, closed") << BrowserResponse::succeeded(
        request, ResponseData::status(false, std::nullopt, std::nullopt));
    QTest::newRow("status, url and title") << BrowserResponse::succeeded(
        request, ResponseData::status(true, QStringLiteral("https://a/?q=\"x\""), tricky));
    QTest::newRow("status, title only") << BrowserResponse::succeeded(
        request, ResponseData::status(true, std::nullopt, QStringLiteral("T")));
    QTest::newRow("memory") << BrowserResponse::succeeded(
        request, ResponseData::memory({QStringLiteral("ok"), QStringLiteral(R"({"entity":{"id":"e","labels":["a\"b"]}})")}));
    QTest::newRow("empty") << BrowserResponse::succeeded(request, ResponseData::empty());
    QTest::newRow("no data") << BrowserResponse::succeeded(request, std::nullopt);
    QTest::newRow("failure") << BrowserResponse::failed(request, tricky);
    BrowserResponse both = BrowserResponse::succeeded(request, ResponseData::jsResult(QString()));
    both.error = QString();
    QTest::newRow("data and an empty error") << both;
}

void TestBridgeFrames::writtenRepliesAreQtsCompactJson()
{
    QFETCH(BrowserResponse, response);
    QCOMPARE(response.encode(), QJsonDocument(response.toJson()).toJson(QJsonDocument::Compact));
}

// A navigated address's path, query and credentials reach the log only at debug.
void TestBridgeFrames::handlingLineShowsOnlyTheOriginAtInfo()
{
    const auto message = BrowserMessage::decode(frame(
        R"({"command":"navigate","params":{"url":"https://ann:pw@shop.example.com/orders/42?token=s3cret"}})"));
    QVERIFY(message.ok());
    BrowserLogLines lines;
    logHandlingCommand(message.value());
    const QString info = lines.at(QtInfoMsg);
    QVERIFY2(info.contains(QStringLiteral("Handling command: navigate(url: https://shop.example.com, waitForLoad:")),
        qPrintable(info));
    for (const char* hidden : {"orders", "token", "s3cret", "ann", "pw@"})
        QVERIFY2(!info.contains(QLatin1String(hidden)), hidden);
    QVERIFY(lines.at(QtDebugMsg).contains(QStringLiteral("https://ann:pw@shop.example.com/orders/42?token=s3cret")));
}

void TestBridgeFrames::handlingLineNamesCommandAndOrigin_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("line");
    const auto command = [](const QByteArray& body) {
        return QByteArray(R"({"id":"r1","agentName":"Ada","threadId":"t1","command":)") + body + "}";
    };
    const QString head = QStringLiteral("[Browser] panel: Handling command: ");
    QTest::newRow("no agent or thread") << frame(R"({"command":"get_status"})")
                                        << head + "get_status (agent: user, thread: nil)";
    QTest::newRow("names written verbatim")
        << QByteArray(R"({"id":"r1","agentName":"50% %1","threadId":"%2","command":{"command":"close"}})")
        << head + "close (agent: 50% %1, thread: %2)";
    QTest::newRow("memory") << command(R"({"command":"memory","params":{"op":"get_entity","params":{"id":"e"}}})")
                            << head + "memory(op: get_entity) (agent: Ada, thread: t1)";
    QTest::newRow("navigate") << command(R"({"command":"navigate","params":{"url":"https://a.example/x","waitForLoad":false}})")
                              << head + "navigate(url: https://a.example, waitForLoad: false) (agent: Ada, thread: t1)";
    QTest::newRow("extract with selector") << command(R"({"command":"extract","params":{"type":"html","selector":"#m"}})")
                                           << head + "extract(type: html, selector: #m) (agent: Ada, thread: t1)";
    QTest::newRow("extract without selector") << command(R"({"command":"extract","params":{"type":"text"}})")
                                              << head + "extract(type: text, selector: nil) (agent: Ada, thread: t1)";
    QTest::newRow("screenshot") << command(R"({"command":"screenshot","params":{"fullPage":true}})")
                                << head + "screenshot(fullPage: true) (agent: Ada, thread: t1)";
    QTest::newRow("scroll with amount") << command(R"({"command":"scroll","params":{"direction":"up","amount":-5}})")
                                        << head + "scroll(direction: up, amount: -5) (agent: Ada, thread: t1)";
    QTest::newRow("scroll without amount") << command(R"({"command":"scroll","params":{"direction":"top"}})")
                                           << head + "scroll(direction: top, amount: nil) (agent: Ada, thread: t1)";
    QTest::newRow("execute_js") << command(R"({"command":"execute_js","params":{"script":"return 1;"}})")
                                << head + "execute_js(9 characters) (agent: Ada, thread: t1)";
    QTest::newRow("open_analysis_panel") << command(R"({"command":"open_analysis_panel","params":{"analysisJSON":"{}"}})")
                                         << head + "open_analysis_panel(2 characters) (agent: Ada, thread: t1)";
}

void TestBridgeFrames::handlingLineNamesCommandAndOrigin()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, line);
    const auto message = BrowserMessage::decode(json);
    QVERIFY2(message.ok(), qPrintable(message.ok() ? QString() : message.error()));
    BrowserLogLines lines;
    logHandlingCommand(message.value());
    QCOMPARE(lines.at(QtInfoMsg), line);
}

VELMO_TEST_MAIN(TestBridgeFrames)
#include "tst_bridge_frames.moc"
