#include "OntologyFixtures.h"
#include "memory/ontology/Ontology.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <cmath>

Q_DECLARE_METATYPE(velmo::CodingError::Kind)
Q_DECLARE_METATYPE(velmo::AttributeShape)

using namespace velmo;
using namespace velmo::test;

namespace {

// A complete entity type document; tests remove or replace members to break it.
const char* kEntityType = R"({
  "name": "note", "label": "Note", "plural": "Notes",
  "attributes": {"title": {"name": "title", "shape": {"kind": "scalar", "primitive": "string"},
                           "constraints": {"required": true, "unique": false}}},
  "validOutgoingRelations": [], "validIncomingRelations": [],
  "provenance": {"addedBy": {"kind": "agent", "id": "eng/bot"}, "addedAt": 12.5, "version": 3}
})";

const char* kRelationType = R"({
  "name": "cites", "label": "cites", "directed": false, "weightRequired": true,
  "weightRange": {"min": 0, "max": 1}, "attributes": {},
  "validPairs": [{"sourceType": "note", "targetType": "note"}],
  "render": {"style": "dashed"},
  "provenance": {"addedBy": {"kind": "template", "name": "research"}, "addedAt": 0, "version": 1}
})";

QJsonObject edited(const char* base, const QString& path, const QJsonValue& value, bool remove = false)
{
    // path "a.b.c": replaces or removes a nested member
    std::function<QJsonObject(QJsonObject, QStringList)> apply = [&](QJsonObject object, QStringList keys) {
        const QString key = keys.takeFirst();
        if (keys.isEmpty()) {
            if (remove)
                object.remove(key);
            else
                object.insert(key, value);
        } else {
            object.insert(key, apply(object.value(key).toObject(), keys));
        }
        return object;
    };
    return apply(jsonObject(base), path.split(QLatin1Char('.')));
}

} // namespace

class TestOntologyDocuments : public QObject {
    Q_OBJECT

private slots:
    void entityTypeReadFailures_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<CodingError::Kind>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("detailPart");
        const auto missing = CodingError::Kind::keyNotFound;
        const auto null = CodingError::Kind::valueNotFound;
        const auto mismatch = CodingError::Kind::typeMismatch;
        const auto corrupted = CodingError::Kind::dataCorrupted;
        QTest::newRow("no validOutgoingRelations") << edited(kEntityType, "validOutgoingRelations", {}, true) << missing
                                                   << "validOutgoingRelations" << "";
        QTest::newRow("null validOutgoingRelations") << edited(kEntityType, "validOutgoingRelations", QJsonValue::Null)
                                                     << null << "validOutgoingRelations" << "";
        QTest::newRow("no label") << edited(kEntityType, "label", {}, true) << missing << "label" << "";
        QTest::newRow("no required") << edited(kEntityType, "attributes.title.constraints.required", {}, true)
                                     << missing << "attributes.title.constraints.required" << "";
        QTest::newRow("no unique") << edited(kEntityType, "attributes.title.constraints.unique", {}, true) << missing
                                   << "attributes.title.constraints.unique" << "";
        QTest::newRow("empty constraints") << edited(kEntityType, "attributes.title.constraints", QJsonObject())
                                           << missing << "attributes.title.constraints.required" << "";
        QTest::newRow("date text") << edited(kEntityType, "provenance.addedAt", "2024-01-01T00:00:00Z") << mismatch
                                   << "provenance.addedAt" << "";
        QTest::newRow("fractional version") << edited(kEntityType, "provenance.version", 1.5) << corrupted
                                            << "provenance.version" << "does not fit a 64-bit integer";
        QTest::newRow("version beyond 64 bits") << edited(kEntityType, "provenance.version", 1e19) << corrupted
                                                << "provenance.version" << "";
        QTest::newRow("unknown shape kind")
            << edited(kEntityType, "attributes.title.shape", QJsonObject{{"kind", "tuple"}}) << corrupted
            << "attributes.title.shape.kind" << "\"tuple\"";
        QTest::newRow("unknown primitive")
            << edited(kEntityType, "attributes.title.shape", QJsonObject{{"kind", "scalar"}, {"primitive", "uuid"}})
            << corrupted << "attributes.title.shape.primitive" << "\"uuid\"";
        QTest::newRow("reference without entityType")
            << edited(kEntityType, "attributes.title.shape", QJsonObject{{"kind", "reference"}}) << missing
            << "attributes.title.shape.entityType" << "";
        QTest::newRow("unknown source kind")
            << edited(kEntityType, "provenance.addedBy", QJsonObject{{"kind", "robot"}}) << corrupted
            << "provenance.addedBy.kind" << "\"robot\"";
        QTest::newRow("agent without id") << edited(kEntityType, "provenance.addedBy", QJsonObject{{"kind", "agent"}})
                                          << missing << "provenance.addedBy.id" << "";
        QTest::newRow("label not text") << edited(kEntityType, "label", 5) << mismatch << "label" << "a string, found a number";
        QTest::newRow("relation name not text")
            << edited(kEntityType, "validIncomingRelations", QJsonArray{true}) << mismatch
            << "validIncomingRelations[0]" << "a string, found a Boolean";
        QTest::newRow("null relation name")
            << edited(kEntityType, "validIncomingRelations", QJsonArray{QJsonValue::Null}) << null
            << "validIncomingRelations[0]" << "";
    }

    void entityTypeReadFailures()
    {
        QFETCH(QJsonObject, document);
        QFETCH(CodingError::Kind, kind);
        QFETCH(QString, path);
        QFETCH(QString, detailPart);
        auto read = EntityType::fromJson(document);
        QVERIFY(!read.ok());
        QCOMPARE(read.error().kind, kind);
        QCOMPARE(read.error().path, path);
        QVERIFY2(describe(read.error()).contains(detailPart), qPrintable(describe(read.error())));
    }

    void entityTypeLenientReads()
    {
        auto empty = EntityType::fromJson(edited(kEntityType, "validOutgoingRelations", QJsonArray()));
        QVERIFY(empty.ok());
        auto strayValues = EntityType::fromJson(edited(kEntityType, "attributes.title.shape",
            QJsonObject{{"kind", "scalar"}, {"primitive", "integer"}, {"values", QJsonArray{"a"}}}));
        QVERIFY(strayValues.ok());
        QCOMPARE(strayValues.value().attributes.value("title").shape, AttributeShape::scalar(AttributePrimitive::integer));
        auto mismatchedKey = EntityType::fromJson(edited(kEntityType, "attributes.heading",
            jsonObject(kEntityType).value("attributes").toObject().value("title")));
        QVERIFY(mismatchedKey.ok());
        QCOMPARE(mismatchedKey.value().attributes.value("heading").name, QStringLiteral("title"));
        auto unknownKey = EntityType::fromJson(edited(kEntityType, "futureField", 1));
        QVERIFY(unknownKey.ok());
    }

    void optionalFieldsRoundTrip()
    {
        auto read = EntityType::fromJson(jsonObject(kEntityType));
        QVERIFY(read.ok());
        const QJsonObject written = read.value().toJson().value();
        for (const char* key : {"extends", "description", "icon", "colorHint"})
            QVERIFY2(!written.contains(key), key);
        QCOMPARE(written.value("provenance").toObject().value("addedAt").toDouble(), 12.5);
        QCOMPARE(EntityType::fromJson(written).value(), read.value());
    }

    void nullDefaultReadsAsAbsent()
    {
        auto read = AttributeConstraints::fromJson(jsonObject(R"({"required":true,"unique":false,"default":null})"));
        QVERIFY(read.ok());
        QVERIFY(!read.value().defaultValue);
        QVERIFY(!read.value().toJson().value().contains("default"));
        auto withDefault = AttributeConstraints::fromJson(jsonObject(R"({"required":true,"unique":false,"default":[1,"x"]})"));
        QCOMPARE(*withDefault.value().defaultValue, AnyCodable(AnyCodable::Array{1, "x"}));
    }

    void relationTypeReads()
    {
        auto read = RelationType::fromJson(jsonObject(kRelationType));
        QVERIFY(read.ok());
        const RelationType type = read.value();
        QCOMPARE(type.weightRange->min, 0.0);
        QCOMPARE(type.weightRange->max, 1.0);
        QCOMPARE(type.render->style, EdgeStyle::dashed);
        QVERIFY(!type.render->color);
        QCOMPARE(type.provenance.addedBy, ProvenanceSource::templateNamed("research"));
        QCOMPARE(type.toJson().value().value("render").toObject(), QJsonObject({{"style", "dashed"}}));
        QCOMPARE(RelationType::fromJson(type.toJson().value()).value(), type);

        for (const char* key : {"directed", "weightRequired", "validPairs", "provenance"})
            QVERIFY2(!RelationType::fromJson(edited(kRelationType, key, {}, true)).ok(), key);
        QVERIFY(!RelationType::fromJson(edited(kRelationType, "weightRange.max", {}, true)).ok());
        QVERIFY(!RelationType::fromJson(edited(kRelationType, "render", QJsonObject{{"style", "wavy"}})).ok());

        QJsonObject nulls = jsonObject(kRelationType);
        for (const char* key : {"weightRange", "render", "description"})
            nulls.insert(key, QJsonValue::Null);
        auto lenient = RelationType::fromJson(nulls);
        QVERIFY(lenient.ok());
        QVERIFY(!lenient.value().weightRange && !lenient.value().render && !lenient.value().description);
        const QJsonObject written = lenient.value().toJson().value();
        for (const char* key : {"weightRange", "render", "description"})
            QVERIFY2(!written.contains(key), key);
    }

    void weightRangeContains_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("contained");
        QTest::newRow("lower bound") << 0.0 << 1.0 << 0.0 << true;
        QTest::newRow("inside") << 0.0 << 1.0 << 0.5 << true;
        QTest::newRow("upper bound") << 0.0 << 1.0 << 1.0 << true;
        QTest::newRow("below") << 0.0 << 1.0 << -0.001 << false;
        QTest::newRow("above") << 0.0 << 1.0 << 1.5 << false;
        QTest::newRow("nan weight") << 0.0 << 1.0 << std::nan("") << false;
        QTest::newRow("nan bound") << std::nan("") << 1.0 << 0.5 << false;
        QTest::newRow("inverted range") << 2.0 << 1.0 << 1.5 << false;
    }

    void weightRangeContains()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, weight);
        QFETCH(bool, contained);
        QCOMPARE((WeightRange{min, max}.contains(weight)), contained);
    }

    void unwritableNumbersFail()
    {
        RelationType type = relationType("cites");
        type.weightRange = WeightRange{0, HUGE_VAL};
        auto written = type.encode();
        QVERIFY(!written.ok());
        QCOMPARE(written.error().path, QStringLiteral("weightRange.max"));

        EntityType entity = entityType("note", {textAttribute("title")});
        entity.attributes["title"].constraints.min = std::nan("");
        QVERIFY(!entity.encode().ok());
        entity.attributes["title"].constraints.min.reset();
        entity.attributes["title"].constraints.defaultValue = AnyCodable::unsupported("Widget");
        auto failed = entity.encode();
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error().path, QStringLiteral("attributes.title.constraints.default"));

        Ontology ontology = layer("org", {entity});
        QVERIFY(!ontology.encode().ok());
    }

    void nestingDepth_data()
    {
        QTest::addColumn<AttributeShape>("shape");
        QTest::addColumn<int>("depth");
        const auto text = AttributeShape::scalar(AttributePrimitive::string);
        QTest::newRow("scalar") << text << 0;
        QTest::newRow("enumeration") << AttributeShape::enumeration({"a"}) << 0;
        QTest::newRow("reference") << AttributeShape::reference("note") << 0;
        QTest::newRow("empty object") << AttributeShape::object({}) << 1;
        QTest::newRow("array of scalars") << AttributeShape::array(text) << 1;
        QTest::newRow("array of arrays") << AttributeShape::array(AttributeShape::array(text)) << 2;
        QTest::newRow("array of objects")
            << AttributeShape::array(AttributeShape::object({{"a", text}})) << 2;
        QTest::newRow("object of list of lists")
            << AttributeShape::object({{"a", text}, {"b", AttributeShape::array(AttributeShape::array(text))}}) << 3;
    }

    void nestingDepth()
    {
        QFETCH(AttributeShape, shape);
        QFETCH(int, depth);
        QCOMPARE(shape.nestingDepth(), depth);
        QCOMPARE(AttributeShape::fromJson(shape.toJson()).value(), shape);
    }

    void equality()
    {
        const EntityType base = entityType("note", {textAttribute("a"), textAttribute("b")});
        EntityType reordered = entityType("note", {textAttribute("b"), textAttribute("a")});
        QCOMPARE(reordered, base);

        EntityType relations = base;
        relations.validOutgoingRelations = {"x", "y"};
        EntityType swapped = base;
        swapped.validOutgoingRelations = {"y", "x"};
        QVERIFY(!(relations == swapped));

        EntityType later = base;
        later.provenance.addedAt = later.provenance.addedAt.addSecs(1);
        QVERIFY(!(later == base));

        RelationType pairs = relationType("cites", {{"a", "b"}, {"c", "d"}});
        RelationType pairsSwapped = relationType("cites", {{"c", "d"}, {"a", "b"}});
        QVERIFY(!(pairs == pairsSwapped));

        QVERIFY(!(ProvenanceSource::templateNamed("a") == ProvenanceSource::templateNamed("b")));
        QVERIFY(ProvenanceSource::builtIn() == ProvenanceSource::builtIn());
        QVERIFY(!(ProvenanceSource::builtIn() == ProvenanceSource::user()));
        QVERIFY(!(AttributeShape::enumeration({"a", "b"}) == AttributeShape::enumeration({"b", "a"})));

        AttributeConstraints whole;
        whole.defaultValue = AnyCodable(1);
        AttributeConstraints fractional;
        fractional.defaultValue = AnyCodable(1.0);
        QCOMPARE(whole, fractional); // defaults compare as JSON values
    }

    void ontologyRoundTrip()
    {
        Ontology ontology = layer("template:/home/ann/shop", {entityType("note", {textAttribute("title", true)})},
            {relationType("cites", {{"note", "note"}})});
        ontology.extends = QStringLiteral("builtin");
        auto bytes = ontology.encode();
        QVERIFY(bytes.ok());
        QVERIFY(!bytes.value().contains('\n'));
        QCOMPARE(Ontology::decode(bytes.value()).value(), ontology);

        auto notJson = Ontology::decode("{\"id\":");
        QCOMPARE(notJson.error().kind, CodingError::Kind::malformedJson);
        auto array = Ontology::decode("[]");
        QCOMPARE(array.error().kind, CodingError::Kind::typeMismatch);
        auto deep = Ontology::decode(R"({"id":"x","version":"1","entityTypes":{"bad":{}},"relationTypes":{},
            "provenance":{"addedBy":{"kind":"user"},"addedAt":0,"version":1}})");
        QCOMPARE(deep.error().path, QStringLiteral("entityTypes.bad.name"));
    }

    void emptyLayer()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Ontology overlay = Ontology::empty("org", "0.0.1", ProvenanceSource::user());
        QCOMPARE(overlay.id, QStringLiteral("org"));
        QVERIFY(!overlay.extends);
        QVERIFY(overlay.entityTypes.isEmpty() && overlay.relationTypes.isEmpty());
        QCOMPARE(overlay.provenance.addedBy, ProvenanceSource::user());
        QCOMPARE(overlay.provenance.version, 1);
        QVERIFY(overlay.provenance.addedAt >= before.addMSecs(-1));
    }
};

VELMO_TEST_MAIN(TestOntologyDocuments)
#include "tst_ontology_documents.moc"
