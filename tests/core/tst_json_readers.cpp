// The shared JSON readers: the strict one names the failing key path in texts
// peers see; the lenient one skips fields of the wrong type.
#include "core/LooseJsonFields.h"
#include "core/StrictJsonReader.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

using namespace velmo;

namespace {

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Reads `key` of `json` the way `read` names and renders what came out.
QString readAs(StrictJsonReader& in, const QString& read, const char* key)
{
    const auto show = [](const auto& value) { return value ? QStringLiteral("value") : QStringLiteral("absent"); };
    if (read == QLatin1String("requiredString")) {
        const auto v = in.requiredString(key);
        return v ? *v : show(v);
    }
    if (read == QLatin1String("optionalString")) {
        const auto v = in.optionalString(key);
        return v ? *v : show(v);
    }
    if (read == QLatin1String("requiredBool"))
        return show(in.requiredBool(key));
    if (read == QLatin1String("optionalInteger")) {
        const auto v = in.optionalInteger(key);
        return v ? QString::number(*v) : show(v);
    }
    if (read == QLatin1String("optionalNumber"))
        return show(in.optionalNumber(key));
    if (read == QLatin1String("optionalStringArray")) {
        const auto v = in.optionalStringArray(key);
        return v ? v->join(QLatin1Char(',')) : show(v);
    }
    if (read == QLatin1String("optionalStringMap")) {
        const auto v = in.optionalStringMap(key);
        return v ? QStringList(v->keys()).join(QLatin1Char(',')) : show(v);
    }
    if (read == QLatin1String("requiredObject"))
        return show(in.requiredObject(key));
    return show(in.optionalObject(key));
}

} // namespace

class TestJsonReaders : public QObject {
    Q_OBJECT
private slots:
    void strictReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("failure");
        const int none = int(StrictJsonReader::Failure::none);
        const int missing = int(StrictJsonReader::Failure::missingKey);
        const int wrong = int(StrictJsonReader::Failure::wrongType);
        QTest::newRow("string") << QByteArray(R"({"k":"x"})") << "requiredString" << "x" << "" << none;
        QTest::newRow("required missing") << QByteArray("{}") << "requiredString" << "absent"
                                          << "missing required key 'cmd.k'" << missing;
        QTest::newRow("required null") << QByteArray(R"({"k":null})") << "requiredString" << "absent"
                                       << "missing required key 'cmd.k'" << missing;
        QTest::newRow("optional missing") << QByteArray("{}") << "optionalString" << "absent" << "" << none;
        QTest::newRow("optional null") << QByteArray(R"({"k":null})") << "optionalString" << "absent" << "" << none;
        QTest::newRow("number for text") << QByteArray(R"({"k":1})") << "optionalString" << "absent"
                                         << "expected string at 'cmd.k' but found number" << wrong;
        QTest::newRow("0/1 for Boolean") << QByteArray(R"({"k":1})") << "requiredBool" << "absent"
                                         << "expected boolean at 'cmd.k' but found number" << wrong;
        QTest::newRow("integer") << QByteArray(R"({"k":-42})") << "optionalInteger" << "-42" << "" << none;
        QTest::newRow("integral double") << QByteArray(R"({"k":3.0})") << "optionalInteger" << "3" << "" << none;
        QTest::newRow("fraction") << QByteArray(R"({"k":1.5})") << "optionalInteger" << "absent"
                                  << "expected a 64-bit integer at 'cmd.k'" << wrong;
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"k":1e19})") << "optionalInteger" << "absent"
                                        << "expected a 64-bit integer at 'cmd.k'" << wrong;
        QTest::newRow("text for integer") << QByteArray(R"({"k":"3"})") << "optionalInteger" << "absent"
                                          << "expected integer at 'cmd.k' but found string" << wrong;
        QTest::newRow("object for number") << QByteArray(R"({"k":{}})") << "optionalNumber" << "absent"
                                           << "expected number at 'cmd.k' but found object" << wrong;
        QTest::newRow("string array") << QByteArray(R"({"k":["a","b"]})") << "optionalStringArray" << "a,b" << ""
                                      << none;
        QTest::newRow("array element") << QByteArray(R"({"k":["a",true]})") << "optionalStringArray" << "absent"
                                       << "expected string at 'cmd.k[1]' but found boolean" << wrong;
        QTest::newRow("string map") << QByteArray(R"({"k":{"a":"1","b":"2"}})") << "optionalStringMap" << "a,b"
                                    << "" << none;
        QTest::newRow("map value") << QByteArray(R"({"k":{"a":[]}})") << "optionalStringMap" << "absent"
                                   << "expected string at 'cmd.k.a' but found array" << wrong;
        QTest::newRow("array for object") << QByteArray(R"({"k":[]})") << "requiredObject" << "absent"
                                          << "expected object at 'cmd.k' but found array" << wrong;
        QTest::newRow("optional object null") << QByteArray(R"({"k":null})") << "optionalObject" << "absent" << ""
                                              << none;
    }
    void strictReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QFETCH(int, failure);
        StrictJsonReader in(parse(json.constData()), QStringLiteral("cmd"));
        QCOMPARE(readAs(in, read, "k"), value);
        QCOMPARE(in.error(), error);
        QCOMPARE(in.failed(), !error.isEmpty());
        QCOMPARE(int(in.failure()), failure);
    }

    void strictKeepsTheFirstFailure()
    {
        StrictJsonReader in(parse(R"({"a":1,"c":"x"})"), {});
        QVERIFY(!in.requiredString("a"));
        QVERIFY(!in.requiredString("b"));
        QVERIFY(!in.requiredString("c")); // reads after a failure do nothing
        QCOMPARE(in.error(), QStringLiteral("expected string at 'a' but found number"));
        QCOMPARE(in.failure(), StrictJsonReader::Failure::wrongType);
        in.fail(QStringLiteral("later"));
        QCOMPARE(in.error(), QStringLiteral("expected string at 'a' but found number"));
    }

    // A key finds its value however it is given: an ASCII or UTF-8 literal,
    // a QString, or Latin-1.
    void strictFindsKeysInEveryEncoding()
    {
        StrictJsonReader in(parse(R"({"plain":"a","clé":"b","ключ":"c","🙂":"d"})"), {});
        QCOMPARE(in.requiredString("plain"), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(in.requiredString(QLatin1StringView("plain")), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(in.requiredString(u8"clé"), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(in.requiredString(QLatin1StringView("cl\xe9")), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(in.requiredString(QStringLiteral("ключ")), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(in.requiredString("🙂"), std::optional<QString>(QStringLiteral("d")));
        QVERIFY(!in.failed());
        QVERIFY(!in.optionalString("cle"));
    }

    void strictPathsNest()
    {
        StrictJsonReader top(parse(R"({"params":{"n":"x"}})"), QStringLiteral("command"));
        const auto params = top.requiredObject("params");
        QVERIFY(params);
        StrictJsonReader in(*params, top.pathOf("params"));
        QVERIFY(!in.optionalInteger("n"));
        QCOMPARE(in.error(), QStringLiteral("expected integer at 'command.params.n' but found string"));
        QCOMPARE(StrictJsonReader(QJsonObject(), {}).pathOf("top"), QStringLiteral("top"));
    }

    // A reader of a member object names its path from its parent's only
    // when a failure is written, at any depth and for every kind of failure.
    void strictMemberReadersNameTheirPath()
    {
        const QJsonObject top = parse(R"({"params":{"inner":{"n":"x","list":["a",2]}}})");
        const QJsonObject params = top.value("params").toObject();
        const QJsonObject inner = params.value("inner").toObject();
        for (const QString& head : {QString(), QStringLiteral("command")}) {
            const QString lead = head.isEmpty() ? QString() : head + u'.';
            StrictJsonReader topReader(top, head);
            StrictJsonReader paramsReader(params, topReader, "params");
            QCOMPARE(paramsReader.path(), lead + "params");
            StrictJsonReader typeMismatch(inner, paramsReader, "inner");
            QVERIFY(!typeMismatch.optionalInteger("n"));
            QCOMPARE(typeMismatch.error(), "expected integer at '" + lead + "params.inner.n' but found string");
            QCOMPARE(typeMismatch.problem().path, lead + "params.inner.n");
            StrictJsonReader missing(inner, paramsReader, "inner");
            QVERIFY(!missing.requiredBool("absent"));
            QCOMPARE(missing.error(), "missing required key '" + lead + "params.inner.absent'");
            StrictJsonReader element(inner, paramsReader, "inner");
            QVERIFY(!element.requiredStringArray("list"));
            QCOMPARE(element.error(), "expected string at '" + lead + "params.inner.list[1]' but found number");
            StrictJsonReader failed(inner, paramsReader, "inner");
            failed.fail(QStringLiteral("refused"));
            QCOMPARE(failed.problem().path, lead + "params.inner");
            QVERIFY(!paramsReader.failed());
        }
    }

    void looseText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray(R"({"k":"x"})") << "x";
        QTest::newRow("missing") << QByteArray("{}") << "-";
        QTest::newRow("null") << QByteArray(R"({"k":null})") << "-";
        QTest::newRow("number") << QByteArray(R"({"k":7})") << "-";
        QTest::newRow("object") << QByteArray(R"({"k":{"a":"b"}})") << "-";
    }
    void looseText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(loosejson::text(parse(json.constData()), "k").value_or(QStringLiteral("-")), text);
    }

    // Whole numbers in the signed 64-bit range read exactly; every other
    // number is absent rather than cast out of range.
    void looseInteger_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("value");
        using V = std::optional<qint64>;
        QTest::newRow("small") << QByteArray(R"({"k":12})") << V(12);
        QTest::newRow("negative") << QByteArray(R"({"k":-3})") << V(-3);
        QTest::newRow("whole double") << QByteArray(R"({"k":2.0})") << V(2);
        QTest::newRow("largest") << QByteArray(R"({"k":9223372036854775807})") << V(std::numeric_limits<qint64>::max());
        QTest::newRow("2^53 + 1 read exactly") << QByteArray(R"({"k":9007199254740993})") << V(9007199254740993);
        QTest::newRow("lowest") << QByteArray(R"({"k":-9223372036854775808})") << V(std::numeric_limits<qint64>::min());
        QTest::newRow("fraction") << QByteArray(R"({"k":1.5})") << V();
        QTest::newRow("2^63") << QByteArray(R"({"k":9223372036854775808})") << V();
        QTest::newRow("beyond 2^64") << QByteArray(R"({"k":18755555555555555555})") << V();
        QTest::newRow("1e300") << QByteArray(R"({"k":1e300})") << V();
        QTest::newRow("-1e19") << QByteArray(R"({"k":-1e19})") << V();
        QTest::newRow("1e400 (infinite)") << QByteArray(R"({"k":1e400})") << V();
        QTest::newRow("text") << QByteArray(R"({"k":"12"})") << V();
        QTest::newRow("missing") << QByteArray("{}") << V();
    }
    void looseInteger()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(loosejson::integer(parse(json.constData()), "k"), value);
    }

    void looseObjectList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count"); // -1: absent
        QTest::newRow("objects") << QByteArray(R"({"k":[{"a":1},{}]})") << 2;
        QTest::newRow("empty") << QByteArray(R"({"k":[]})") << 0;
        QTest::newRow("one non-object") << QByteArray(R"({"k":[{},"x"]})") << -1;
        QTest::newRow("not an array") << QByteArray(R"({"k":{}})") << -1;
        QTest::newRow("missing") << QByteArray("{}") << -1;
    }
    void looseObjectList()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const auto list = loosejson::objectList(parse(json.constData()), "k");
        QCOMPARE(list ? int(list->size()) : -1, count);
    }
};

VELMO_TEST_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
