#include "memory/ontology/BuiltInCoreOntology.h"
#include "memory/ontology/MetaOntologyRules.h"
#include "memory/ontology/OntologyMerger.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTimeZone>

using namespace velmo;

namespace {

const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

Ontology withFixedDates(Ontology layer)
{
    layer.provenance.addedAt = kReferenceDate;
    for (EntityType& type : layer.entityTypes)
        type.provenance.addedAt = kReferenceDate;
    for (RelationType& type : layer.relationTypes)
        type.provenance.addedAt = kReferenceDate;
    return layer;
}

} // namespace

class TestBuiltInCore : public QObject {
    Q_OBJECT

private slots:
    void matchesGolden()
    {
        QFile golden(test::sourceDir() + QStringLiteral("/tests/memory/ontology/core-ontology.golden.json"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QJsonObject expected = QJsonDocument::fromJson(golden.readAll()).object();
        QVERIFY(!expected.isEmpty());
        const QJsonObject actual = withFixedDates(BuiltInCoreOntology::ontology()).toJson().value();
        if (actual != expected)
            qWarning().noquote() << QJsonDocument(actual).toJson(QJsonDocument::Indented);
        QCOMPARE(actual, expected);
    }

    void textsAndKeys()
    {
        const QJsonObject json = BuiltInCoreOntology::ontology().toJson().value();
        QStringList keys = json.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"entityTypes", "id", "provenance", "relationTypes", "version"}));
        const QString agentName = BuiltInCoreOntology::ontology()
                                      .entityTypes.value("agent")
                                      .attributes.value("name")
                                      .constraints.description.value();
        QCOMPARE(agentName.size(), 45);
        QCOMPARE(BuiltInCoreOntology::version, QStringLiteral("1.0.0"));
    }

    void oneMomentPerBuild()
    {
        const Ontology layer = BuiltInCoreOntology::ontology();
        for (const EntityType& type : layer.entityTypes)
            QCOMPARE(type.provenance, layer.provenance);
        for (const RelationType& type : layer.relationTypes)
            QCOMPARE(type.provenance, layer.provenance);
        QCOMPARE(layer.provenance.addedBy, ProvenanceSource::builtIn());
    }

    void decodesToTheSameValue()
    {
        const Ontology layer = BuiltInCoreOntology::ontology();
        QCOMPARE(Ontology::decode(layer.encode().value()).value(), layer);
    }

    void passesTheRulesAndMergesCleanly()
    {
        const Ontology layer = BuiltInCoreOntology::ontology();
        for (const EntityType& type : layer.entityTypes)
            QVERIFY(MetaOntologyRules::validateEntityType(type, layer).isValid);
        for (const RelationType& type : layer.relationTypes)
            QVERIFY(MetaOntologyRules::validateRelationType(type, layer).isValid);
        const auto merged = OntologyMerger::merge({{layer, 0}});
        QVERIFY(merged.isValid());
        QVERIFY(merged.overrides.isEmpty());
    }

    void payloadsAgainstTheCore()
    {
        const Ontology layer = BuiltInCoreOntology::ontology();
        const EntityType document = layer.entityTypes.value("document");
        QVERIFY(MetaOntologyRules::validateEntityAttributes({{"title", "Plan"}}, document).isValid);
        const auto untitled = MetaOntologyRules::validateEntityAttributes({{"kind", "json"}}, document);
        QCOMPARE(untitled.errors.size(), 1);
        QCOMPARE(untitled.errors[0].path, QStringLiteral("attributes.title"));

        const RelationType authoredBy = layer.relationTypes.value("authored_by");
        QVERIFY(!MetaOntologyRules::validateRelation(authoredBy, "agent", "agent", std::nullopt, {}).isValid);
        QVERIFY(MetaOntologyRules::validateRelation(authoredBy, "routine", "agent", std::nullopt,
            {{"at", "2024-05-01T10:00:00Z"}}).isValid);
        QVERIFY(MetaOntologyRules::validateRelation(layer.relationTypes.value("references"), "agent", "routine",
            std::nullopt, {}).isValid);
    }
};

VELMO_TEST_MAIN(TestBuiltInCore)
#include "tst_builtin_core.moc"
