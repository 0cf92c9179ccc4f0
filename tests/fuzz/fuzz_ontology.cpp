// Ontology documents and the attribute payloads checked against them: what
// decodes goes through the meta-rules, and attribute maps through the payload
// rules of every entity type of the built-in core ontology and of the document.
#include "FuzzTarget.h"
#include "memory/ontology/AnyCodable.h"
#include "memory/ontology/BuiltInCoreOntology.h"
#include "memory/ontology/MetaOntologyRules.h"
#include "memory/ontology/Ontology.h"

namespace {

using namespace velmo;

void checkDefinitions(const Ontology& ontology)
{
    for (const EntityType& type : ontology.entityTypes)
        MetaOntologyRules::validateEntityType(type, ontology);
    for (const RelationType& type : ontology.relationTypes)
        MetaOntologyRules::validateRelationType(type, ontology);
}

void checkPayload(const AttributeMap& attributes, const Ontology& ontology)
{
    for (const EntityType& type : ontology.entityTypes) {
        const ValidationResult result = MetaOntologyRules::validateEntityAttributes(attributes, type);
        fuzz::require(result.isValid == result.errors.isEmpty(), "a payload is valid exactly when it has no errors");
    }
    for (const RelationType& type : ontology.relationTypes)
        MetaOntologyRules::validateRelation(type, QStringLiteral("person"), QStringLiteral("project"), 0.5, attributes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Ontology core = BuiltInCoreOntology::ontology();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto document = Ontology::decode(bytes);
    if (document)
        checkDefinitions(document.value());
    const auto attributes = decodeAttributesJSON(bytes);
    if (attributes) {
        checkPayload(attributes.value(), core);
        if (document)
            checkPayload(attributes.value(), document.value());
    }
    return 0;
}
