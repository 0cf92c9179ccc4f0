#include "memory/ui/MemoryOntologyTypeDetail.h"

#include "memory/ui/MemoryTypeColors.h"
#include "memory/ui/MemoryValueText.h"

#include <algorithm>

namespace velmo {
namespace {

RecordRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QString attributeShapeText(const AttributeShape& shape)
{
    switch (shape.kind()) {
    case AttributeShape::Kind::scalar: return primitiveText(shape.primitive());
    case AttributeShape::Kind::array: return QStringLiteral("array<%1>").arg(attributeShapeText(shape.element()));
    case AttributeShape::Kind::object: {
        QStringList names = shape.fields().keys(); // QMap keys come sorted
        return QStringLiteral("object{%1}").arg(names.join(QStringLiteral(", ")));
    }
    case AttributeShape::Kind::enumeration: return QStringLiteral("enum(%1)").arg(shape.values().join(QStringLiteral(" | ")));
    case AttributeShape::Kind::reference: return QStringLiteral("reference<%1>").arg(shape.entityType());
    }
    return {};
}

MemoryOntologyTypeDetail::MemoryOntologyTypeDetail(QObject* parent)
    : QObject(parent)
    , m_schema(new RecordRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
    , m_attributes(new RecordRowModel({QStringLiteral("name"), QStringLiteral("shapeText"), QStringLiteral("required"),
                                       QStringLiteral("unique"), QStringLiteral("description")}, this))
    , m_pairs(new RecordRowModel({QStringLiteral("sourceType"), QStringLiteral("sourceColor"), QStringLiteral("targetType"),
                                  QStringLiteral("targetColor")}, this))
{
}

void MemoryOntologyTypeDetail::load(const Ontology* ontology, bool isRelation, const std::optional<QString>& name,
                                    const MemoryTypeColors* colors)
{
    m_selected = ontology && name;
    m_isRelation = isRelation;
    m_name = name.value_or(QString());
    m_found = false;
    m_label.clear();
    m_color = colors ? colors->color(m_name) : QColor();
    m_outgoing.clear();
    m_incoming.clear();
    m_schema->setRows({});
    m_attributes->setRows({});
    m_pairs->setRows({});
    if (m_selected) {
        if (isRelation && ontology->relationTypes.contains(m_name))
            showRelationType(ontology->relationTypes.value(m_name), colors);
        else if (!isRelation && ontology->entityTypes.contains(m_name))
            showEntityType(ontology->entityTypes.value(m_name));
    }
    emit changed();
}

void MemoryOntologyTypeDetail::showEntityType(const EntityType& type)
{
    m_found = true;
    m_label = type.label;
    QList<RecordRow> schema{keyValue(QStringLiteral("name"), m_name, true), keyValue(QStringLiteral("label"), type.label, false),
                            keyValue(QStringLiteral("plural"), type.plural, false)};
    if (type.extends)
        schema.append(keyValue(QStringLiteral("extends"), *type.extends, true));
    m_schema->setRows(schema);
    QStringList names = type.attributes.keys();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    QList<RecordRow> attributes;
    for (const auto& attribute : names) {
        const auto& def = type.attributes.value(attribute);
        attributes.append({attribute,
                           {attribute, attributeShapeText(def.shape), def.constraints.required, def.constraints.unique,
                            def.constraints.description.value_or(QString())}});
    }
    m_attributes->setRows(attributes);
    m_outgoing = type.validOutgoingRelations;
    m_incoming = type.validIncomingRelations;
}

void MemoryOntologyTypeDetail::showRelationType(const RelationType& type, const MemoryTypeColors* colors)
{
    m_found = true;
    m_label = type.label;
    QList<RecordRow> schema{keyValue(QStringLiteral("name"), m_name, true), keyValue(QStringLiteral("label"), type.label, false),
                            keyValue(QStringLiteral("directed"), yesNo(type.directed), false),
                            keyValue(QStringLiteral("weight required"), yesNo(type.weightRequired), false)};
    if (type.weightRange) {
        schema.append(keyValue(QStringLiteral("weight range"),
                               shortestDoubleText(type.weightRange->min) + QStringLiteral(" … ")
                                   + shortestDoubleText(type.weightRange->max), false));
    }
    m_schema->setRows(schema);
    QList<RecordRow> pairs;
    for (qsizetype i = 0; i < type.validPairs.size(); ++i) {
        const auto& pair = type.validPairs[i];
        pairs.append({QString::number(i),
                      {pair.sourceType, colors ? colors->color(pair.sourceType) : QColor(), pair.targetType,
                       colors ? colors->color(pair.targetType) : QColor()}});
    }
    m_pairs->setRows(pairs);
}

} // namespace velmo
