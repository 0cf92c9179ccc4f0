#include "memory/ontology/AnyCodable.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::AnyCodable)
Q_DECLARE_METATYPE(velmo::AnyCodable::Kind)

namespace {

AnyCodable readText(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]");
    auto value = AnyCodable::read(document.array().at(0));
    return value ? value.value() : AnyCodable::unsupported(QStringLiteral("read failed"));
}

QByteArray writeText(const AnyCodable& value)
{
    auto json = value.write();
    return json ? writeJsonText(json.value()) : QByteArray("<failed>");
}

} // namespace

class TestAnyCodable : public QObject {
    Q_OBJECT

private slots:
    void readsNumbersAndLiterals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<AnyCodable::Kind>("kind");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("integer") << QByteArray("1") << AnyCodable::Kind::integer << QByteArray("1");
        QTest::newRow("whole with fraction") << QByteArray("1.0") << AnyCodable::Kind::integer << QByteArray("1");
        QTest::newRow("exponent") << QByteArray("1e2") << AnyCodable::Kind::integer << QByteArray("100");
        QTest::newRow("fraction") << QByteArray("1.5") << AnyCodable::Kind::double_ << QByteArray("1.5");
        QTest::newRow("large double") << QByteArray("1e20") << AnyCodable::Kind::double_ << QByteArray("1e+20");
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << AnyCodable::Kind::integer
                                   << QByteArray("9223372036854775807");
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << AnyCodable::Kind::integer
                                   << QByteArray("-9223372036854775808");
        QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << AnyCodable::Kind::double_
                                        << QByteArray("9223372036854776000");
        QTest::newRow("far beyond 64 bits") << QByteArray("123456789012345678901234") << AnyCodable::Kind::double_
                                            << QByteArray("1.2345678901234569e+23");
        QTest::newRow("true") << QByteArray("true") << AnyCodable::Kind::boolean << QByteArray("true");
        QTest::newRow("false") << QByteArray("false") << AnyCodable::Kind::boolean << QByteArray("false");
        QTest::newRow("null") << QByteArray("null") << AnyCodable::Kind::null << QByteArray("null");
        QTest::newRow("string") << QByteArray("\"1\"") << AnyCodable::Kind::string << QByteArray("\"1\"");
        QTest::newRow("object with null") << QByteArray("{\"b\":null,\"a\":[1,2.5]}") << AnyCodable::Kind::object
                                          << QByteArray("{\"a\":[1,2.5],\"b\":null}");
    }

    void readsNumbersAndLiterals()
    {
        QFETCH(QByteArray, json);
        QFETCH(AnyCodable::Kind, kind);
        QFETCH(QByteArray, written);
        const AnyCodable value = readText(json);
        QCOMPARE(value.kind(), kind);
        QCOMPARE(writeText(value), written);
        QCOMPARE(readText(writeText(value)), value);
    }

    void wholeDoubleWritesAsInteger()
    {
        const AnyCodable two(2.0);
        QCOMPARE(two.kind(), AnyCodable::Kind::double_);
        QCOMPARE(writeText(two), QByteArray("2"));
        QCOMPARE(readText(writeText(two)).kind(), AnyCodable::Kind::integer);
        QCOMPARE(readText(writeText(two)).toInteger(), 2);
    }

    void nullMemberSurvives()
    {
        auto decoded = decodeAttributesJSON("{\"gone\":null,\"kept\":1}");
        QVERIFY(decoded.ok());
        QVERIFY(decoded.value().contains(QStringLiteral("gone")));
        QVERIFY(decoded.value().value(QStringLiteral("gone")).isNull());
        auto encoded = encodeAttributesJSON(decoded.value());
        QVERIFY(encoded.ok());
        QCOMPARE(encoded.value(), QByteArray("{\"gone\":null,\"kept\":1}"));
    }

    void unreadableElementFailsAtTheContainer()
    {
        // The JSON reader never hands over such a value; a built NaN stands in for it.
        QJsonArray array{1, std::nan("")};
        QJsonObject object{{QStringLiteral("list"), array}};
        auto read = AnyCodable::read(QJsonValue(object), QStringLiteral("attributes"));
        QVERIFY(!read.ok());
        QCOMPARE(read.error().kind, CodingError::Kind::dataCorrupted);
        QCOMPARE(read.error().detail, QStringLiteral("AnyCodable: unsupported value"));
        QCOMPARE(read.error().path, QStringLiteral("attributes"));
    }

    void writesProgramValues_data()
    {
        QTest::addColumn<AnyCodable>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("float widened") << AnyCodable(0.5f) << QByteArray("0.5");
        QTest::newRow("int32") << AnyCodable(int(-7)) << QByteArray("-7");
        QTest::newRow("point in time")
            << AnyCodable(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 450), QTimeZone(3600)))
            << QByteArray("\"2024-03-05T06:08:09Z\"");
        QTest::newRow("url") << AnyCodable(QUrl(QStringLiteral("https://example.org/a b")))
                             << QByteArray("\"https://example.org/a%20b\"");
        QTest::newRow("nested")
            << AnyCodable(AnyCodable::Object{{"z", AnyCodable::Array{true, nullptr}}, {"a", "x"}})
            << QByteArray("{\"a\":\"x\",\"z\":[true,null]}");
    }

    void writesProgramValues()
    {
        QFETCH(AnyCodable, value);
        QFETCH(QByteArray, written);
        QCOMPARE(writeText(value), written);
    }

    void unwritableValuesFail_data()
    {
        QTest::addColumn<AnyCodable>("value");
        QTest::addColumn<QString>("detail");
        QTest::newRow("unsupported") << AnyCodable::fromVariant(QVariant(QSize(1, 2)))
                                     << QStringLiteral("AnyCodable: cannot encode value of type QSize");
        QTest::newRow("nan") << AnyCodable(std::nan("")) << QStringLiteral("AnyCodable: cannot encode value of type Double");
        QTest::newRow("infinity nested") << AnyCodable(AnyCodable::Array{1, HUGE_VAL})
                                         << QStringLiteral("AnyCodable: cannot encode value of type Double");
    }

    void unwritableValuesFail()
    {
        QFETCH(AnyCodable, value);
        QFETCH(QString, detail);
        auto written = value.write();
        QVERIFY(!written.ok());
        QCOMPARE(written.error().kind, CodingError::Kind::invalidValue);
        QCOMPARE(written.error().detail, detail);
        AttributeMap map{{QStringLiteral("fine"), 1}, {QStringLiteral("bad"), value}};
        QVERIFY(!encodeAttributesJSON(map).ok());
    }

    void encodesAttributeMapsSorted()
    {
        QCOMPARE(encodeAttributesJSON({}).value(), QByteArray("{}"));
        AttributeMap map{{QStringLiteral("b"), 1}, {QStringLiteral("a"), AnyCodable::Object{{"y", 1}, {"x", 2}}}};
        QCOMPARE(encodeAttributesJSON(map).value(), QByteArray("{\"a\":{\"x\":2,\"y\":1},\"b\":1}"));
    }

    // Plain maps are written by hand: the text must be what Qt's writer gives.
    void plainMapsMatchQtsWriter_data()
    {
        QTest::addColumn<AnyCodable>("map");
        const auto object = [](AnyCodable::Object members) { return AnyCodable(std::move(members)); };
        QTest::newRow("scalars") << object({{"b", true}, {"n", AnyCodable()}, {"i", -42}, {"s", "agent-7/x y"}});
        QTest::newRow("large integer") << object({{"big", qint64(9007199254740993)}, {"min", std::numeric_limits<qint64>::min()}});
        QTest::newRow("nested") << object({{"list", AnyCodable::Array{1, "a", AnyCodable::Array{}, AnyCodable::Object{}}},
                                          {"o", AnyCodable::Object{{"Z", 1}, {"_", 2}, {"a", 3}}}});
        QTest::newRow("escaped text") << object({{"s", "quote \" back\\ tab\t line\n"}});
        QTest::newRow("non-ASCII text") << object({{"s", QStringLiteral("caf\u00e9 \U0001F600")}, {QStringLiteral("k\u00e9"), 1}});
        QTest::newRow("double") << object({{"d", 0.1}, {"e", 1e300}, {"w", 2.0}});
        QTest::newRow("date") << object({{"at", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)}});
        QTest::newRow("control and delete") << object({{"s", QStringLiteral("\x01\x7f")}});
    }

    void plainMapsMatchQtsWriter()
    {
        QFETCH(AnyCodable, map);
        const auto viaQt = map.write();
        QVERIFY(viaQt.ok());
        QCOMPARE(encodeAttributesJSON(map.toObject()).value(),
                 QJsonDocument(viaQt.value().toObject()).toJson(QJsonDocument::Compact));
    }

    void decodeRejectsNonObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<CodingError::Kind>("kind");
        QTest::newRow("malformed") << QByteArray("{\"a\":") << CodingError::Kind::malformedJson;
        QTest::newRow("array") << QByteArray("[1]") << CodingError::Kind::typeMismatch;
        QTest::newRow("empty") << QByteArray() << CodingError::Kind::malformedJson;
        QTest::newRow("huge number") << QByteArray("{\"a\":1e400}") << CodingError::Kind::malformedJson;
    }

    void decodeRejectsNonObjects()
    {
        QFETCH(QByteArray, json);
        QFETCH(CodingError::Kind, kind);
        auto decoded = decodeAttributesJSON(json);
        QVERIFY(!decoded.ok());
        QCOMPARE(decoded.error().kind, kind);
    }

    void equality_data()
    {
        QTest::addColumn<AnyCodable>("left");
        QTest::addColumn<AnyCodable>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("1 == 1.0") << AnyCodable(1) << AnyCodable(1.0) << true;
        QTest::newRow("1 != 1.5") << AnyCodable(1) << AnyCodable(1.5) << false;
        QTest::newRow("true != 1") << AnyCodable(true) << AnyCodable(1) << false;
        QTest::newRow("\"1\" != 1") << AnyCodable("1") << AnyCodable(1) << false;
        QTest::newRow("null == null") << AnyCodable() << AnyCodable() << true;
        QTest::newRow("null != 0") << AnyCodable() << AnyCodable(0) << false;
        QTest::newRow("null != empty string") << AnyCodable() << AnyCodable("") << false;
        QTest::newRow("nan != nan") << AnyCodable(std::nan("")) << AnyCodable(std::nan("")) << false;
        QTest::newRow("0.0 == -0.0") << AnyCodable(0.0) << AnyCodable(-0.0) << true;
        QTest::newRow("canonically equivalent")
            << AnyCodable(QStringLiteral("caf\u00e9")) << AnyCodable(QStringLiteral("cafe\u0301")) << true;
        QTest::newRow("flat array 1 vs 1.0") << AnyCodable(AnyCodable::Array{1, "a"})
                                             << AnyCodable(AnyCodable::Array{1.0, "a"}) << true;
        QTest::newRow("array order") << AnyCodable(AnyCodable::Array{1, 2}) << AnyCodable(AnyCodable::Array{2, 1})
                                     << false;
        QTest::newRow("object insertion order")
            << AnyCodable(wrapAttributes(QJsonDocument::fromJson("{\"a\":1,\"b\":true}").object()))
            << AnyCodable(wrapAttributes(QJsonDocument::fromJson("{\"b\":true,\"a\":1}").object())) << true;
        QTest::newRow("nested with null") << AnyCodable(AnyCodable::Array{AnyCodable(), AnyCodable::Array{1}})
                                          << AnyCodable(AnyCodable::Array{AnyCodable(), AnyCodable::Array{1}}) << true;
        QTest::newRow("unwritable") << AnyCodable::unsupported(QStringLiteral("Thing"))
                                    << AnyCodable::unsupported(QStringLiteral("Thing")) << false;
    }

    void equality()
    {
        QFETCH(AnyCodable, left);
        QFETCH(AnyCodable, right);
        QFETCH(bool, equal);
        QCOMPARE(left == right, equal);
        QCOMPARE(right == left, equal);
    }

    void wrapsPlainValues()
    {
        const QVariantMap plain{{"n", 3}, {"big", QVariant::fromValue(quint64(1) << 63)}, {"f", 1.25},
            {"list", QStringList{"a", "b"}}, {"json", QJsonValue(QJsonObject{{"k", true}})}, {"none", QVariant()}};
        const AttributeMap wrapped = wrapAttributes(plain);
        QCOMPARE(wrapped.value("n").kind(), AnyCodable::Kind::integer);
        QCOMPARE(wrapped.value("big").kind(), AnyCodable::Kind::unsupported); // beyond 64-bit signed
        QCOMPARE(wrapped.value("list"), AnyCodable(AnyCodable::Array{"a", "b"}));
        QCOMPARE(wrapped.value("json"), AnyCodable(AnyCodable::Object{{"k", true}}));
        QVERIFY(wrapped.value("none").isNull());
        QVERIFY(!encodeAttributesJSON(wrapped).ok());
    }

    void wrapsGenericJsonKeepingKinds()
    {
        const QJsonObject generic = QJsonDocument::fromJson("{\"zero\":0,\"one\":1,\"yes\":true,\"no\":false}").object();
        const AttributeMap wrapped = wrapAttributes(generic);
        QCOMPARE(wrapped.value(QStringLiteral("zero")).kind(), AnyCodable::Kind::integer);
        QCOMPARE(wrapped.value(QStringLiteral("yes")).kind(), AnyCodable::Kind::boolean);
        QCOMPARE(encodeAttributesJSON(wrapped).value(), QByteArray("{\"no\":false,\"one\":1,\"yes\":true,\"zero\":0}"));
    }
};

VELMO_TEST_MAIN(TestAnyCodable)
#include "tst_any_codable.moc"
