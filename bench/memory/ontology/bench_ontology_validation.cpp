// Validating entity payloads against an effective ontology merged from three
// layers (core, template, overlay) of 200 entity types in all.
#include "support/QtBenchmarkMain.h"
#include "memory/ontology/BuiltInCoreOntology.h"
#include "memory/ontology/MetaOntologyRules.h"
#include "memory/ontology/OntologyMerger.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

constexpr int kPayloads = 10000;

AttributeDefinition attribute(const QString& name, const AttributeShape& shape, bool required = false)
{
    AttributeDefinition definition{name, shape, {}};
    definition.constraints.required = required;
    return definition;
}

EntityType generatedType(int index, const ProvenanceSource& source)
{
    EntityType type;
    type.name = QStringLiteral("type_%1").arg(index);
    type.label = type.name;
    type.plural = type.name + QLatin1Char('s');
    type.provenance = ProvenanceMeta::fresh(source);
    QList<AttributeDefinition> attributes{
        attribute("title", AttributeShape::scalar(AttributePrimitive::string), true),
        attribute("count", AttributeShape::scalar(AttributePrimitive::integer)),
        attribute("status", AttributeShape::enumeration({"open", "closed", "pending"})),
        attribute("tags", AttributeShape::array(AttributeShape::scalar(AttributePrimitive::string))),
        attribute("address", AttributeShape::object({{"city", AttributeShape::scalar(AttributePrimitive::string)},
                                 {"zip", AttributeShape::scalar(AttributePrimitive::integer)}})),
        attribute("due", AttributeShape::scalar(AttributePrimitive::datetime)),
        attribute("link", AttributeShape::scalar(AttributePrimitive::url)),
        attribute("code", AttributeShape::scalar(AttributePrimitive::string)),
    };
    attributes[1].constraints.min = 0;
    attributes[1].constraints.max = 1000;
    attributes[3].constraints.max = 16;
    attributes[7].constraints.pattern = QStringLiteral("^[A-Z]{2}-[0-9]+$");
    for (const AttributeDefinition& definition : attributes)
        type.attributes.insert(definition.name, definition);
    return type;
}

Ontology generatedLayer(const QString& id, int first, int count, const ProvenanceSource& source)
{
    Ontology layer = Ontology::empty(id, QStringLiteral("1.0.0"), source);
    for (int i = first; i < first + count; ++i) {
        const EntityType type = generatedType(i, source);
        layer.entityTypes.insert(type.name, type);
    }
    return layer;
}

// Core (3 types) + template types 0..119 + overlay types 100..196 (20 overrides): 200 in all.
Ontology effectiveOntology()
{
    const QList<OntologyMerger::Layer> layers{
        {BuiltInCoreOntology::ontology(), 0},
        {generatedLayer("template:/bench", 0, 120, ProvenanceSource::templateNamed("bench")), 100},
        {generatedLayer("org", 100, 97, ProvenanceSource::agent("bench/agent")), 1000},
    };
    return OntologyMerger::merge(layers).effective;
}

struct Payload {
    QString typeName;
    AttributeMap attributes;
    QStringList labels;
};

QList<Payload> generatedPayloads()
{
    QList<Payload> payloads;
    payloads.reserve(kPayloads);
    for (int i = 0; i < kPayloads; ++i) {
        AttributeMap attributes{
            {"title", QStringLiteral("Entity number %1").arg(i)},
            {"count", i % 1200}, // every sixth is out of range
            {"status", i % 7 == 0 ? "unknown" : "open"},
            {"tags", AnyCodable::Array{"alpha", "beta", "gamma"}},
            {"address", AnyCodable::Object{{"city", "Oslo"}, {"zip", 150}}},
            {"due", "2025-06-01T12:00:00Z"},
            {"link", "https://example.org/items/42"},
            {"code", i % 5 == 0 ? "bad code" : "AB-1234"},
        };
        payloads.append({QStringLiteral("type_%1").arg(i % 197), attributes, {"one", "two"}});
    }
    return payloads;
}

void BM_ValidateEntityPayloads(benchmark::State& state)
{
    const Ontology effective = effectiveOntology();
    const QList<Payload> payloads = generatedPayloads();
    qsizetype findings = 0;
    for (auto _ : state) {
        findings = 0;
        for (const Payload& payload : payloads) {
            const auto type = effective.entityTypes.constFind(payload.typeName);
            findings += MetaOntologyRules::validateLabels(payload.labels).errors.size();
            findings += MetaOntologyRules::validateEntityAttributes(payload.attributes, *type).errors.size();
        }
        benchmark::DoNotOptimize(findings);
    }
    state.SetItemsProcessed(state.iterations() * payloads.size());
    state.counters["findings"] = double(findings);
    state.counters["types"] = double(effective.entityTypes.size());
}
BENCHMARK(BM_ValidateEntityPayloads)->Unit(benchmark::kMillisecond);

void BM_MergeThreeLayers(benchmark::State& state)
{
    const QList<OntologyMerger::Layer> layers{
        {BuiltInCoreOntology::ontology(), 0},
        {generatedLayer("template:/bench", 0, 120, ProvenanceSource::templateNamed("bench")), 100},
        {generatedLayer("org", 100, 97, ProvenanceSource::agent("bench/agent")), 1000},
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(OntologyMerger::merge(layers));
}
BENCHMARK(BM_MergeThreeLayers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
