// The fixed table of structural rules published to agents: the same
// constants the meta-ontology validators enforce.
#include "memory/store/MemoryService.h"

#include "memory/ontology/MetaOntologyRules.h"

namespace velmo {

QMap<QString, AnyCodable> MemoryService::getMetaOntology()
{
    namespace rules = MetaOntologyRules;
    AnyCodable::Array reserved;
    for (const auto& name : rules::reservedTypeNames())
        reserved.append(name);
    AnyCodable::Array primitives;
    for (const auto primitive : allAttributePrimitives())
        primitives.append(primitiveText(primitive));
    return {
        {QStringLiteral("type_name_pattern"), rules::typeNamePattern},
        {QStringLiteral("type_name_max_length"), rules::typeNameMaxLength},
        {QStringLiteral("attribute_name_pattern"), rules::attributeNamePattern},
        {QStringLiteral("attribute_name_max_length"), rules::attributeNameMaxLength},
        {QStringLiteral("max_attributes_per_type"), rules::maxAttributesPerType},
        {QStringLiteral("max_nesting_depth"), rules::maxNestingDepth},
        {QStringLiteral("max_labels_per_entity"), rules::maxLabelsPerEntity},
        {QStringLiteral("max_label_length"), rules::maxLabelLength},
        {QStringLiteral("max_string_length"), rules::maxStringLength},
        {QStringLiteral("max_markdown_length"), rules::maxMarkdownLength},
        {QStringLiteral("max_array_length"), rules::maxArrayLength},
        {QStringLiteral("reserved_type_names"), AnyCodable(reserved)},
        {QStringLiteral("primitives"), AnyCodable(primitives)},
    };
}

} // namespace velmo
