#include "OntologyFixtures.h"
#include "memory/ontology/MetaOntologyRules.h"
#include "support/TestEnvironment.h"

#include <cmath>

using namespace velmo;
using namespace velmo::test;
using Code = ValidationError::ErrorCode;

Q_DECLARE_METATYPE(velmo::AnyCodable)
Q_DECLARE_METATYPE(velmo::AttributeShape)

namespace {

AttributeShape scalar(AttributePrimitive primitive)
{
    return AttributeShape::scalar(primitive);
}

QString characters(int count, const QString& unit = QStringLiteral("a"))
{
    return unit.repeated(count);
}

AnyCodable::Array elements(int count)
{
    AnyCodable::Array array;
    for (int i = 0; i < count; ++i)
        array.append(i);
    return array;
}

} // namespace

class TestPayloadRules : public QObject {
    Q_OBJECT

private slots:
    void labels()
    {
        QStringList labels(33, QStringLiteral("tag"));
        labels[4] = characters(70, "\u00e9");
        const auto result = MetaOntologyRules::validateLabels(labels);
        QCOMPARE(result.errors.size(), 2);
        QCOMPARE(result.errors[0].path, QStringLiteral("labels"));
        QCOMPARE(result.errors[0].message, QStringLiteral("Entity has 33 labels; max is 32."));
        QCOMPARE(result.errors[1].path, QStringLiteral("labels[4]"));
        QCOMPARE(result.errors[1].message,
            QStringLiteral("Label `%1\u2026` is longer than 64 chars.").arg(characters(40, "\u00e9")));
        QCOMPARE(result.errors[1].code, Code::invalidLabels);

        QStringList fine(32, characters(64, "e\u0301"));
        QVERIFY(MetaOntologyRules::validateLabels(fine).isValid);
        QVERIFY(MetaOntologyRules::validateLabels({"", "", "dup", "dup"}).isValid);
    }

    // One value against one shape (with no constraints): the findings' messages.
    void values_data()
    {
        QTest::addColumn<AnyCodable>("value");
        QTest::addColumn<AttributeShape>("shape");
        QTest::addColumn<QStringList>("messages");
        const auto integer = scalar(AttributePrimitive::integer);
        const auto datetime = scalar(AttributePrimitive::datetime);
        const auto string = scalar(AttributePrimitive::string);
        const auto none = QStringList{};

        QTest::newRow("integer 2.5") << AnyCodable(2.5) << integer << QStringList{"Expected integer, got Double."};
        QTest::newRow("integer text") << AnyCodable("3") << integer << QStringList{"Expected integer, got String."};
        QTest::newRow("integer 3.0") << AnyCodable(3.0) << integer << none;
        QTest::newRow("integer beyond 64 bits") << AnyCodable(1e20) << integer
                                                << QStringList{"Expected integer, got Double."};
        QTest::newRow("integer int64 max") << AnyCodable(std::numeric_limits<qint64>::max()) << integer << none;
        QTest::newRow("number int") << AnyCodable(4) << scalar(AttributePrimitive::number) << none;
        QTest::newRow("number bool") << AnyCodable(true) << scalar(AttributePrimitive::number)
                                     << QStringList{"Expected number, got Bool."};
        QTest::newRow("boolean 1") << AnyCodable(1) << scalar(AttributePrimitive::boolean)
                                   << QStringList{"Expected boolean, got Int."};
        QTest::newRow("datetime Z") << AnyCodable("2024-02-29T13:45:00Z") << datetime << none;
        QTest::newRow("datetime offset") << AnyCodable("2024-02-29T13:45:00+05:30") << datetime << none;
        QTest::newRow("datetime negative offset") << AnyCodable("2024-02-29T13:45:00-08:00") << datetime << none;
        QTest::newRow("datetime value") << AnyCodable(QDateTime::currentDateTimeUtc()) << datetime << none;
        QTest::newRow("date only") << AnyCodable("2024-02-29") << datetime
                                   << QStringList{"Expected datetime (ISO 8601), got String."};
        QTest::newRow("fractional seconds") << AnyCodable("2024-02-29T13:45:00.5Z") << datetime
                                            << QStringList{"Expected datetime (ISO 8601), got String."};
        QTest::newRow("no zone") << AnyCodable("2024-02-29T13:45:00") << datetime
                                 << QStringList{"Expected datetime (ISO 8601), got String."};
        QTest::newRow("impossible date") << AnyCodable("2023-02-29T13:45:00Z") << datetime
                                         << QStringList{"Expected datetime (ISO 8601), got String."};
        QTest::newRow("trailing newline") << AnyCodable("2024-02-29T13:45:00Z\n") << datetime
                                          << QStringList{"Expected datetime (ISO 8601), got String."};
        QTest::newRow("datetime number") << AnyCodable(5) << datetime
                                         << QStringList{"Expected datetime (ISO 8601), got Int."};
        QTest::newRow("url") << AnyCodable("https://example.org/x?y=1") << scalar(AttributePrimitive::url) << none;
        QTest::newRow("relative url") << AnyCodable("docs/readme.md") << scalar(AttributePrimitive::url) << none;
        QTest::newRow("bad url") << AnyCodable("not a url") << scalar(AttributePrimitive::url)
                                 << QStringList{"Value `not a url` is not a valid URL."};
        QTest::newRow("empty url") << AnyCodable("") << scalar(AttributePrimitive::url)
                                   << QStringList{"Value `` is not a valid URL."};
        QTest::newRow("url number") << AnyCodable(1) << scalar(AttributePrimitive::url)
                                    << QStringList{"Expected url string, got Int."};
        QTest::newRow("string 1024") << AnyCodable(characters(1024)) << string << none;
        QTest::newRow("string 1025") << AnyCodable(characters(1025)) << string
                                     << QStringList{"String exceeds 1024 chars (got 1025)."};
        QTest::newRow("string 1024 clusters") << AnyCodable(characters(1024, "e\u0301")) << string << none;
        QTest::newRow("string emoji clusters") << AnyCodable(characters(1025, "\U0001F44D\U0001F3FD")) << string
                                               << QStringList{"String exceeds 1024 chars (got 1025)."};
        QTest::newRow("string array") << AnyCodable(AnyCodable::Array{}) << string
                                      << QStringList{"Expected string, got Array<Any>."};
        QTest::newRow("markdown 65536") << AnyCodable(characters(65536)) << scalar(AttributePrimitive::markdown) << none;
        QTest::newRow("markdown 65537") << AnyCodable(characters(65537)) << scalar(AttributePrimitive::markdown)
                                        << QStringList{"Markdown exceeds 65536 chars (got 65537)."};
        QTest::newRow("markdown object") << AnyCodable(AnyCodable::Object{}) << scalar(AttributePrimitive::markdown)
                                         << QStringList{"Expected markdown string, got Dictionary<String, Any>."};
        QTest::newRow("null passes") << AnyCodable() << integer << none;
        QTest::newRow("reference int") << AnyCodable(7) << AttributeShape::reference("person")
                                       << QStringList{"Expected string (entity id), got Int."};
        QTest::newRow("enum int") << AnyCodable(7) << AttributeShape::enumeration({"a"})
                                  << QStringList{"Expected string (enum), got Int."};
        QTest::newRow("array elements") << AnyCodable(AnyCodable::Array{1, "x", AnyCodable(), 2.5})
                                        << AttributeShape::array(integer)
                                        << QStringList{"Expected integer, got String.", "Expected integer, got Double."};
        QTest::newRow("not an array") << AnyCodable("x") << AttributeShape::array(integer)
                                      << QStringList{"Expected array, got String."};
        QTest::newRow("not an object") << AnyCodable(1) << AttributeShape::object({})
                                       << QStringList{"Expected object, got Int."};
        QTest::newRow("missing field passes")
            << AnyCodable(AnyCodable::Object{}) << AttributeShape::object({{"city", string}}) << none;
    }

    void values()
    {
        QFETCH(AnyCodable, value);
        QFETCH(AttributeShape, shape);
        QFETCH(QStringList, messages);
        QStringList found;
        for (const ValidationError& error : MetaOntologyRules::validateValue(value, shape, "attributes.x"))
            found.append(error.message);
        QCOMPARE(found, messages);
    }

    void typeMismatchCarriesContext()
    {
        const auto errors = MetaOntologyRules::validateValue(AnyCodable(2.5), scalar(AttributePrimitive::integer), "attributes.n");
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].code, Code::typeMismatch);
        QCOMPARE(errors[0].path, QStringLiteral("attributes.n"));
        QCOMPARE(*errors[0].context, (AttributeMap{{"expected", "integer"}, {"got", "Double"}}));
        const auto url = MetaOntologyRules::validateValue(AnyCodable("a b"), scalar(AttributePrimitive::url), "p");
        QCOMPARE(url[0].code, Code::typeMismatch);
        QVERIFY(!url[0].context);
        const auto length = MetaOntologyRules::validateValue(AnyCodable(characters(1025)), scalar(AttributePrimitive::string), "p");
        QCOMPARE(length[0].code, Code::stringTooLong);
        QVERIFY(!length[0].context);
    }

    void nestedPaths()
    {
        const auto shape = AttributeShape::array(AttributeShape::object(
            {{"city", scalar(AttributePrimitive::string)}, {"zip", scalar(AttributePrimitive::integer)}}));
        const AnyCodable value(AnyCodable::Array{AnyCodable::Object{{"city", "Oslo"}},
            AnyCodable::Object{{"city", 5}, {"country", "NO"}}});
        const auto errors = MetaOntologyRules::validateValue(value, shape, "attributes.addresses");
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0].path, QStringLiteral("attributes.addresses[1].city"));
        QCOMPARE(errors[1].path, QStringLiteral("attributes.addresses[1].country"));
        QCOMPARE(errors[1].code, Code::unknownAttribute);
        QCOMPARE(errors[1].message, QStringLiteral("Object has unexpected key `country`; allowed: city, zip."));
        QVERIFY(!errors[1].context);
        const auto noFields = MetaOntologyRules::validateValue(
            AnyCodable(AnyCodable::Object{{"k", 1}}), AttributeShape::object({}), "attributes.o");
        QCOMPARE(noFields[0].message, QStringLiteral("Object has unexpected key `k`; allowed: ."));
    }

    void enumeration()
    {
        const auto errors = MetaOntologyRules::validateValue(
            AnyCodable("Open"), AttributeShape::enumeration({"open", "closed"}), "attributes.status");
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].code, Code::enumViolation);
        QCOMPARE(errors[0].path, QStringLiteral("attributes.status"));
        QCOMPARE(errors[0].message, QStringLiteral("Value `Open` is not one of [\"open\", \"closed\"]."));
        QCOMPARE(*errors[0].context, (AttributeMap{{"allowed", AnyCodable::Array{"open", "closed"}}, {"got", "Open"}}));
        const auto empty = MetaOntologyRules::validateValue(AnyCodable("x"), AttributeShape::enumeration({}), "p");
        QCOMPARE(empty[0].message, QStringLiteral("Value `x` is not one of []."));
    }

    void numericBounds()
    {
        AttributeConstraints constraints;
        constraints.min = 1;
        constraints.max = 10;
        const auto integer = scalar(AttributePrimitive::integer);
        const auto below = MetaOntologyRules::validateConstraints(AnyCodable(0), constraints, integer, "attributes.n");
        QCOMPARE(below.size(), 1);
        QCOMPARE(below[0].code, Code::outOfRange);
        QCOMPARE(below[0].message, QStringLiteral("Value 0.0 is below min 1.0."));
        QCOMPARE(*below[0].context, (AttributeMap{{"min", 1.0}, {"got", 0.0}}));
        const auto above = MetaOntologyRules::validateConstraints(AnyCodable(11), constraints, integer, "attributes.n");
        QCOMPARE(above[0].message, QStringLiteral("Value 11.0 exceeds max 10.0."));
        QCOMPARE(*above[0].context, (AttributeMap{{"max", 10.0}, {"got", 11.0}}));
        QVERIFY(MetaOntologyRules::validateConstraints(AnyCodable(1), constraints, integer, "p").isEmpty());
        QVERIFY(MetaOntologyRules::validateConstraints(AnyCodable(10.0), constraints, integer, "p").isEmpty());
        // bounds mean nothing for texts, and a wrong kind is left to the kind test
        QVERIFY(MetaOntologyRules::validateConstraints(AnyCodable("zzzzzzzzzzzz"), constraints,
            scalar(AttributePrimitive::string), "p").isEmpty());
        QVERIFY(MetaOntologyRules::validateConstraints(AnyCodable("x"), constraints, integer, "p").isEmpty());
    }

    void arrayLengths()
    {
        const auto shape = AttributeShape::array(scalar(AttributePrimitive::integer));
        AttributeConstraints capped;
        const auto hard = MetaOntologyRules::validateConstraints(AnyCodable(elements(4097)), capped, shape, "attributes.l");
        QCOMPARE(hard.size(), 1);
        QCOMPARE(hard[0].code, Code::arrayLengthOutOfRange);
        QCOMPARE(hard[0].message, QStringLiteral("Array length 4097 exceeds runtime hard cap 4096."));
        QVERIFY(MetaOntologyRules::validateConstraints(AnyCodable(elements(4096)), capped, shape, "p").isEmpty());

        AttributeConstraints bounded;
        bounded.min = 2;
        bounded.max = 3;
        QCOMPARE(MetaOntologyRules::validateConstraints(AnyCodable(elements(5)), bounded, shape, "p")[0].message,
            QStringLiteral("Array length 5 exceeds max 3.0."));
        QCOMPARE(MetaOntologyRules::validateConstraints(AnyCodable(elements(1)), bounded, shape, "p")[0].message,
            QStringLiteral("Array length 1 is below min 2.0."));
        QVERIFY(!MetaOntologyRules::validateConstraints(AnyCodable(elements(1)), bounded, shape, "p")[0].context);
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("digit anywhere") << "[0-9]" << "a1" << true;
        QTest::newRow("no digit") << "[0-9]" << "ab" << false;
        QTest::newRow("anchored capitals") << "^[A-Z]+$" << "ABC" << true;
        QTest::newRow("anchored capitals, one lower") << "^[A-Z]+$" << "ABcD" << false;
        QTest::newRow("case-sensitive") << "abc" << "ABC" << false;
        QTest::newRow("uncompilable") << "([a-z" << "abc" << false;
        QTest::newRow("catastrophic backtracking") << "^(a+)+$" << QString(40, QLatin1Char('a')) + "b" << false;
        QTest::newRow("nested quantifiers") << "(x+x+)+y" << QString(5000, QLatin1Char('x')) << false;
    }

    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        AttributeConstraints constraints;
        constraints.pattern = pattern;
        const auto errors = MetaOntologyRules::validateConstraints(
            AnyCodable(text), constraints, scalar(AttributePrimitive::string), "attributes.code");
        QCOMPARE(errors.isEmpty(), passes);
        if (!passes) {
            QCOMPARE(errors[0].code, Code::patternMismatch);
            QCOMPARE(errors[0].message, QStringLiteral("String does not match required pattern `%1`.").arg(pattern));
        }
    }

    void entityAttributes()
    {
        EntityType type = entityType("document", {textAttribute("title", true), textAttribute("kind", true)});
        type.attributes["kind"].constraints.defaultValue = AnyCodable("markdown");
        const AttributeMap given{{"title", AnyCodable()}, {"colour", "red"}};
        const auto result = MetaOntologyRules::validateEntityAttributes(given, type);
        QCOMPARE(result.errors.size(), 2);
        QCOMPARE(result.errors[0].code, Code::requiredMissing);
        QCOMPARE(result.errors[0].path, QStringLiteral("attributes.title"));
        QCOMPARE(result.errors[0].message, QStringLiteral("Required attribute `title` missing on entity type `document`."));
        QCOMPARE(result.errors[1].code, Code::unknownAttribute);
        QCOMPARE(result.errors[1].message, QStringLiteral("Unknown attribute `colour` on entity type `document`."));
        QVERIFY(MetaOntologyRules::validateEntityAttributes({{"title", "x"}}, type).isValid);

        EntityType child = entityType("memo", {}, ProvenanceSource::user());
        child.extends = QStringLiteral("document");
        QCOMPARE(MetaOntologyRules::validateEntityAttributes({{"title", "x"}}, child).errors[0].code, Code::unknownAttribute);
    }

    void valueAndConstraintsBothRun()
    {
        AttributeDefinition definition = attribute("code", scalar(AttributePrimitive::string));
        definition.constraints.pattern = QStringLiteral("^[A-Z]+$");
        EntityType type = entityType("item", {definition});
        const auto result = MetaOntologyRules::validateEntityAttributes({{"code", characters(1025)}}, type);
        QCOMPARE(result.errors.size(), 2);
        QCOMPARE(result.errors[0].code, Code::stringTooLong);
        QCOMPARE(result.errors[1].code, Code::patternMismatch);
    }

    void relations()
    {
        RelationType type = relationType("authored", {{"person", "document"}});
        type.directed = false;
        const auto reversed = MetaOntologyRules::validateRelation(type, "document", "person", std::nullopt, {});
        QCOMPARE(reversed.errors.size(), 1);
        QCOMPARE(reversed.errors[0].code, Code::invalidPair);
        QCOMPARE(reversed.errors[0].path, QStringLiteral("pair"));
        QCOMPARE(reversed.errors[0].message,
            QStringLiteral("Relation type `authored` does not allow (document \u2192 person)."));
        QCOMPARE(*reversed.errors[0].context,
            (AttributeMap{{"expected_pairs", AnyCodable::Array{"person \u2192 document"}}, {"got", "document \u2192 person"}}));
        QVERIFY(MetaOntologyRules::validateRelation(type, "person", "document", std::nullopt, {}).isValid);
        QVERIFY(MetaOntologyRules::validateRelation(relationType("any"), "x", "y", std::nullopt, {}).isValid);
    }

    void weights()
    {
        RelationType type = relationType("rates");
        type.weightRequired = true;
        type.weightRange = WeightRange{0, 1};
        const auto missing = MetaOntologyRules::validateRelation(type, "a", "b", std::nullopt, {});
        QCOMPARE(missing.errors[0].code, Code::requiredMissing);
        QCOMPARE(missing.errors[0].path, QStringLiteral("weight"));
        QCOMPARE(missing.errors[0].message, QStringLiteral("Relation type `rates` requires a weight."));
        QVERIFY(MetaOntologyRules::validateRelation(type, "a", "b", 0.0, {}).isValid);
        QVERIFY(MetaOntologyRules::validateRelation(type, "a", "b", 1.0, {}).isValid);
        const auto outside = MetaOntologyRules::validateRelation(type, "a", "b", 1.5, {});
        QCOMPARE(outside.errors[0].code, Code::invalidWeight);
        QCOMPARE(outside.errors[0].message,
            QStringLiteral("Weight 1.5 is outside allowed range [0.0, 1.0] for relation type `rates`."));
        QCOMPARE(MetaOntologyRules::validateRelation(type, "a", "b", std::nan(""), {}).errors[0].code, Code::invalidWeight);

        type.weightRequired = false; // a weight given where none is required is still range-tested
        QCOMPARE(MetaOntologyRules::validateRelation(type, "a", "b", -2.0, {}).errors[0].code, Code::invalidWeight);
        QVERIFY(MetaOntologyRules::validateRelation(type, "a", "b", std::nullopt, {}).isValid);
    }

    void relationAttributes()
    {
        RelationType type = relationType("rates", {{"a", "b"}});
        type.weightRequired = true;
        type.attributes.insert("score", attribute("score", scalar(AttributePrimitive::integer), true));
        const auto result = MetaOntologyRules::validateRelation(type, "b", "a", std::nullopt, {{"note", "x"}});
        QCOMPARE(result.errors.size(), 4);
        QCOMPARE(result.errors[0].path, QStringLiteral("weight"));
        QCOMPARE(result.errors[1].path, QStringLiteral("pair"));
        QCOMPARE(result.errors[2].message, QStringLiteral("Required relation attribute `score` missing on relation type `rates`."));
        QCOMPARE(result.errors[3].message, QStringLiteral("Unknown relation attribute `note` on relation type `rates`."));
    }
};

VELMO_TEST_MAIN(TestPayloadRules)
#include "tst_payload_rules.moc"
