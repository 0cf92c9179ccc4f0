#include "OntologyFixtures.h"
#include "memory/ontology/BuiltInCoreOntology.h"
#include "memory/ontology/OntologyMerger.h"
#include "support/TestEnvironment.h"

using namespace velmo;
using namespace velmo::test;
using OntologyMerger::Layer;
using OntologyMerger::Override;

namespace {

const ProvenanceSource kTemplate = ProvenanceSource::templateNamed("research");
const ProvenanceSource kAgent = ProvenanceSource::agent("eng/bot");

EntityType documentFrom(const ProvenanceSource& source, const QList<AttributeDefinition>& attributes)
{
    return entityType("document", attributes, source);
}

} // namespace

class TestOntologyMerger : public QObject {
    Q_OBJECT

private slots:
    void noLayers()
    {
        const auto result = OntologyMerger::merge({});
        QVERIFY(result.effective.entityTypes.isEmpty() && result.effective.relationTypes.isEmpty());
        QVERIFY(result.overrides.isEmpty());
        QVERIFY(result.isValid());
        QCOMPARE(result.effective.id, QStringLiteral("effective"));
        QCOMPARE(result.effective.version, QStringLiteral("merged"));
        QVERIFY(!result.effective.extends);
        QCOMPARE(result.effective.provenance.addedBy, ProvenanceSource::builtIn());
    }

    void higherPriorityWinsWhateverTheOrder_data()
    {
        QTest::addColumn<bool>("coreFirst");
        QTest::newRow("core first") << true;
        QTest::newRow("template first") << false;
    }

    void higherPriorityWinsWhateverTheOrder()
    {
        QFETCH(bool, coreFirst);
        const Layer core{BuiltInCoreOntology::ontology(), 0};
        const Layer templ{layer("template:x", {documentFrom(kTemplate, {textAttribute("isbn")})}), 100};
        const auto result = OntologyMerger::merge(coreFirst ? QList<Layer>{core, templ} : QList<Layer>{templ, core});
        const EntityType effective = result.effective.entityTypes.value("document");
        QCOMPARE(effective.provenance.addedBy, kTemplate);
        // replaced whole: nothing of the core's document survives
        QCOMPARE(effective.attributes.keys(), QStringList{"isbn"});
        QCOMPARE(result.overrides,
            (QList<Override>{{Override::Kind::entityType, "document", kTemplate, ProvenanceSource::builtIn()}}));
    }

    void threeLayersGiveTwoOverrides()
    {
        const QList<Layer> layers{
            {layer("org", {documentFrom(kAgent, {})}), 1000},
            {layer("builtin", {documentFrom(ProvenanceSource::builtIn(), {})}), 0},
            {layer("template:x", {documentFrom(kTemplate, {})}), 100},
        };
        const auto result = OntologyMerger::merge(layers);
        QCOMPARE(result.effective.entityTypes.value("document").provenance.addedBy, kAgent);
        QCOMPARE(result.overrides,
            (QList<Override>{{Override::Kind::entityType, "document", kTemplate, ProvenanceSource::builtIn()},
                {Override::Kind::entityType, "document", kAgent, kTemplate}}));
    }

    void equalPriorityLaterWins()
    {
        const auto result = OntologyMerger::merge({{layer("template:a", {documentFrom(kTemplate, {textAttribute("a")})}), 100},
            {layer("template:b", {documentFrom(kAgent, {textAttribute("b")})}), 100}});
        QCOMPARE(result.effective.entityTypes.value("document").attributes.keys(), QStringList{"b"});
        QCOMPARE(result.overrides.size(), 1);
        QCOMPARE(result.overrides[0].winningSource, kAgent);
    }

    void identicalRedefinitionStillOverrides()
    {
        const Ontology core = BuiltInCoreOntology::ontology();
        const auto result = OntologyMerger::merge({{core, 0}, {core, 0}});
        QCOMPARE(result.overrides.size(), 5);
        for (const Override& item : result.overrides) {
            QCOMPARE(item.winningSource, ProvenanceSource::builtIn());
            QCOMPARE(item.losingSource, ProvenanceSource::builtIn());
        }
    }

    void entityAndRelationNamesAreSeparate()
    {
        const auto result = OntologyMerger::merge({{layer("a", {entityType("references")}), 0},
            {layer("b", {}, {relationType("references")}), 1000}});
        QVERIFY(result.effective.entityTypes.contains("references"));
        QVERIFY(result.effective.relationTypes.contains("references"));
        QVERIFY(result.overrides.isEmpty());
    }

    void findingsCarryRewrittenPaths()
    {
        const QList<Layer> layers{{BuiltInCoreOntology::ontology(), 0},
            {layer("org", {}, {relationType("cites", {{"document", "ghost"}}, kAgent)}), 1000}};
        const auto result = OntologyMerger::merge(layers);
        QVERIFY(result.effective.relationTypes.contains("cites")); // kept despite its findings
        QVERIFY(!result.isValid());
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors[0].path, QStringLiteral("relationTypes.cites.validPairs[0].targetType"));
        QCOMPARE(result.errors[0].code, ValidationError::ErrorCode::invalidValidPair);

        EntityType broken = documentFrom(kAgent, {});
        broken.validOutgoingRelations = {"ghost"};
        const auto entityResult = OntologyMerger::merge({{BuiltInCoreOntology::ontology(), 0}, {layer("org", {broken}), 1000}});
        QCOMPARE(entityResult.errors[0].path, QStringLiteral("entityTypes.document.validOutgoingRelations"));
        // authored_by's pairs still name `document`, which the overlay keeps defined
        QCOMPARE(entityResult.errors.size(), 1);
    }

    void callersListIsUntouched()
    {
        const QList<Layer> layers{{layer("org", {}), 1000}, {layer("builtin", {}), 0}};
        const QList<Layer> copy = layers;
        OntologyMerger::merge(layers);
        QCOMPARE(layers, copy);
    }

    void overrideKindTexts()
    {
        QCOMPARE(OntologyMerger::kindText(Override::Kind::entityType), QStringLiteral("entityType"));
        QCOMPARE(OntologyMerger::overrideKindFromText("relationType"), std::optional(Override::Kind::relationType));
        QVERIFY(!OntologyMerger::overrideKindFromText("EntityType"));
    }
};

VELMO_TEST_MAIN(TestOntologyMerger)
#include "tst_ontology_merger.moc"
