#include "OntologyFixtures.h"
#include "memory/ontology/MetaOntologyRules.h"
#include "support/TestEnvironment.h"

using namespace velmo;
using namespace velmo::test;
using Code = ValidationError::ErrorCode;

Q_DECLARE_METATYPE(QList<velmo::ValidationError::ErrorCode>)

namespace {

QList<Code> codes(const QList<ValidationError>& errors)
{
    QList<Code> list;
    for (const ValidationError& error : errors)
        list.append(error.code);
    return list;
}

QStringList paths(const QList<ValidationError>& errors)
{
    QStringList list;
    for (const ValidationError& error : errors)
        list.append(error.path);
    return list;
}

AttributeShape text()
{
    return AttributeShape::scalar(AttributePrimitive::string);
}

} // namespace

class TestDefinitionRules : public QObject {
    Q_OBJECT

private slots:
    void typeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<Code>>("expected");
        const QString a64(64, QLatin1Char('a'));
        QTest::newRow("reserved") << "memory" << QList<Code>{Code::reservedName};
        QTest::newRow("reserved is exact") << "Memory" << QList<Code>{Code::invalidName};
        QTest::newRow("64 letters") << a64 << QList<Code>{};
        QTest::newRow("65 letters") << a64 + "a" << QList<Code>{Code::nameTooLong};
        QTest::newRow("65 and invalid") << a64 + "A" << QList<Code>{Code::nameTooLong, Code::invalidName};
        QTest::newRow("digit first") << "1abc" << QList<Code>{Code::invalidName};
        QTest::newRow("underscore first") << "_abc" << QList<Code>{Code::invalidName};
        QTest::newRow("hyphen") << "a-b" << QList<Code>{Code::invalidName};
        QTest::newRow("blank") << "a b" << QList<Code>{Code::invalidName};
        QTest::newRow("empty") << "" << QList<Code>{Code::invalidName};
        QTest::newRow("trailing newline") << "note\n" << QList<Code>{Code::invalidName};
        QTest::newRow("leading newline") << "\nnote" << QList<Code>{Code::invalidName};
        QTest::newRow("non-ascii letter") << "caf\u00e9" << QList<Code>{Code::invalidName};
        QTest::newRow("a") << "a" << QList<Code>{};
        QTest::newRow("a_1") << "a_1" << QList<Code>{};
        QTest::newRow("x9") << "x9" << QList<Code>{};
    }

    void typeNames()
    {
        QFETCH(QString, name);
        QFETCH(QList<Code>, expected);
        const auto errors = MetaOntologyRules::validateTypeName(name, "name");
        QCOMPARE(codes(errors), expected);
        for (const ValidationError& error : errors) {
            QCOMPARE(error.path, QStringLiteral("name"));
            QVERIFY(!error.context);
        }
    }

    void nameLengthCountsCharacters()
    {
        // 64 characters of which each is a letter with a combining accent: 128 UTF-16 units.
        QString accented;
        for (int i = 0; i < 64; ++i)
            accented += QStringLiteral("e\u0301");
        const auto errors = MetaOntologyRules::validateAttributeName(accented, "attributes.x.name");
        QCOMPARE(codes(errors), QList<Code>{Code::invalidName});
        const auto longer = MetaOntologyRules::validateAttributeName(accented + "e", "attributes.x.name");
        QCOMPARE(codes(longer), (QList<Code>{Code::nameTooLong, Code::invalidName}));
        QCOMPARE(longer[0].message, QStringLiteral("Attribute name `%1` is longer than 64 chars.").arg(accented + "e"));
    }

    void messages()
    {
        const auto type = MetaOntologyRules::validateTypeName("Memory", "name");
        QCOMPARE(type[0].message, QStringLiteral("`Memory` does not match `^[a-z][a-z0-9_]*$`."));
        QCOMPARE(MetaOntologyRules::validateTypeName("type", "name")[0].message, QStringLiteral("`type` is reserved."));
        QCOMPARE(MetaOntologyRules::validateAttributeName("Title", "p")[0].message,
            QStringLiteral("Attribute name `Title` does not match `^[a-z][a-z0-9_]*$`."));
    }

    void attributeCount()
    {
        const Ontology ontology = layer("x", {});
        QList<AttributeDefinition> attributes;
        for (int i = 0; i < 64; ++i)
            attributes.append(textAttribute(QStringLiteral("a%1").arg(i)));
        QVERIFY(MetaOntologyRules::validateEntityType(entityType("note", attributes), ontology).isValid);

        attributes.append(textAttribute("Bad"));
        const auto result = MetaOntologyRules::validateEntityType(entityType("note", attributes), ontology);
        QCOMPARE(codes(result.errors), (QList<Code>{Code::tooManyAttributes, Code::invalidName}));
        QCOMPARE(result.errors[0].path, QStringLiteral("attributes"));
        QCOMPARE(result.errors[0].message, QStringLiteral("Entity type has 65 attributes; max is 64."));
        QCOMPARE(result.errors[1].path, QStringLiteral("attributes.Bad.name"));

        RelationType relation = relationType("cites");
        for (const AttributeDefinition& definition : attributes)
            relation.attributes.insert(definition.name, definition);
        QCOMPARE(MetaOntologyRules::validateRelationType(relation, ontology).errors[0].message,
            QStringLiteral("Relation type has 65 attributes; max is 64."));
    }

    void nameCollisionUsesTheAttributeName()
    {
        EntityType type = entityType("note");
        type.attributes.insert("title", textAttribute("Heading"));
        const auto result = MetaOntologyRules::validateEntityType(type, layer("x", {}));
        QCOMPARE(codes(result.errors), (QList<Code>{Code::nameCollision, Code::invalidName}));
        QCOMPARE(paths(result.errors), (QStringList{"attributes.title", "attributes.Heading.name"}));
        QCOMPARE(result.errors[0].message, QStringLiteral("Map key `title` does not match attribute name `Heading`."));
    }

    void nesting()
    {
        const Ontology ontology = layer("x", {});
        const auto depth3 = AttributeShape::array(AttributeShape::array(AttributeShape::array(text())));
        QVERIFY(MetaOntologyRules::validateAttributeDefinition(attribute("deep", depth3), "attributes.deep", ontology).isEmpty());

        const auto depth4 = AttributeShape::array(AttributeShape::array(
            AttributeShape::array(AttributeShape::array(AttributeShape::reference("ghost")))));
        const auto errors = MetaOntologyRules::validateAttributeDefinition(attribute("deep", depth4), "attributes.deep", ontology);
        QCOMPARE(codes(errors), (QList<Code>{Code::nestingTooDeep, Code::missingEntityType}));
        QCOMPARE(errors[0].path, QStringLiteral("attributes.deep.shape"));
        QCOMPARE(errors[0].message, QStringLiteral("Attribute `deep` has nesting depth 4; max is 3."));
        QCOMPARE(errors[1].path, QStringLiteral("attributes.deep.shape.element.element.element.element"));
    }

    void referencesInsideObjects()
    {
        const auto shape = AttributeShape::object({{"owner", AttributeShape::reference("person")}, {"tag", text()}});
        const auto errors = MetaOntologyRules::validateShape(shape, "attributes.meta.shape", layer("x", {}));
        QCOMPARE(codes(errors), QList<Code>{Code::missingEntityType});
        QCOMPARE(errors[0].path, QStringLiteral("attributes.meta.shape.fields.owner"));
        QCOMPARE(errors[0].message,
            QStringLiteral("Reference attribute targets entity type `person`, which is not defined in the ontology."));
        QVERIFY(MetaOntologyRules::validateShape(shape, "p", layer("x", {entityType("person")})).isEmpty());
    }

    void selfReferenceFailsUntilDefined()
    {
        EntityType type = entityType("person", {attribute("manager", AttributeShape::reference("person"))});
        type.extends = QStringLiteral("person");
        const auto first = MetaOntologyRules::validateEntityType(type, layer("x", {}));
        QCOMPARE(codes(first.errors), (QList<Code>{Code::missingEntityType, Code::invalidExtends}));
        QCOMPARE(first.errors[1].message,
            QStringLiteral("Entity type `person` extends `person`, which is not defined in the ontology."));
        QVERIFY(MetaOntologyRules::validateEntityType(type, layer("x", {type})).isValid);
    }

    void relationLists()
    {
        EntityType type = entityType("note");
        type.validOutgoingRelations = {"cites", "ghost"};
        type.validIncomingRelations = {"phantom"};
        const auto result = MetaOntologyRules::validateEntityType(type, layer("x", {}, {relationType("cites")}));
        QCOMPARE(codes(result.errors), (QList<Code>{Code::missingRelationType, Code::missingRelationType}));
        QCOMPARE(paths(result.errors), (QStringList{"validOutgoingRelations", "validIncomingRelations"}));
        QCOMPARE(result.errors[0].message,
            QStringLiteral("Entity type `note` lists outgoing relation `ghost`, which is not defined in the ontology."));
        QCOMPARE(result.errors[1].message,
            QStringLiteral("Entity type `note` lists incoming relation `phantom`, which is not defined in the ontology."));
    }

    void relationPairs()
    {
        const Ontology ontology = layer("x", {entityType("note")});
        const RelationType type = relationType("cites", {{"note", "note"}, {"ghost", "phantom"}, {"note", "ghost"}});
        const auto result = MetaOntologyRules::validateRelationType(type, ontology);
        QCOMPARE(paths(result.errors),
            (QStringList{"validPairs[1].sourceType", "validPairs[1].targetType", "validPairs[2].targetType"}));
        QCOMPARE(result.errors[0].message,
            QStringLiteral("Relation type `cites` lists pair source `ghost`, which is not a defined entity type."));
        QCOMPARE(result.errors[1].message,
            QStringLiteral("Relation type `cites` lists pair target `phantom`, which is not a defined entity type."));
        QCOMPARE(MetaOntologyRules::validateRelationType(relationType("plain"), layer("x", {})), ValidationResult::ok());
    }

    void allFindingsInOrder()
    {
        EntityType type = entityType("entity", {attribute("ref", AttributeShape::reference("ghost"))});
        type.extends = QStringLiteral("ghost");
        type.validOutgoingRelations = {"ghost"};
        const auto result = MetaOntologyRules::validateEntityType(type, layer("x", {}));
        QCOMPARE(codes(result.errors), (QList<Code>{Code::reservedName, Code::missingEntityType, Code::invalidExtends,
                                           Code::missingRelationType}));
        QVERIFY(!result.isValid);
    }
};

VELMO_TEST_MAIN(TestDefinitionRules)
#include "tst_definition_rules.moc"
