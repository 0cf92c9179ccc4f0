#include "memory/ontology/AttributeShape.h"

#include "memory/ontology/EnumText.h"
#include "memory/ontology/OntologyJson.h"

#include <algorithm>

namespace velmo {

const QList<AttributePrimitive>& allAttributePrimitives()
{
    static const QList<AttributePrimitive> all{AttributePrimitive::string, AttributePrimitive::integer,
        AttributePrimitive::number, AttributePrimitive::boolean, AttributePrimitive::datetime, AttributePrimitive::url,
        AttributePrimitive::markdown};
    return all;
}

QString primitiveText(AttributePrimitive primitive)
{
    switch (primitive) {
    case AttributePrimitive::string: return QStringLiteral("string");
    case AttributePrimitive::integer: return QStringLiteral("integer");
    case AttributePrimitive::number: return QStringLiteral("number");
    case AttributePrimitive::boolean: return QStringLiteral("boolean");
    case AttributePrimitive::datetime: return QStringLiteral("datetime");
    case AttributePrimitive::url: return QStringLiteral("url");
    case AttributePrimitive::markdown: return QStringLiteral("markdown");
    }
    return {};
}

std::optional<AttributePrimitive> primitiveFromText(const QString& text)
{
    return enumFromText(allAttributePrimitives(), primitiveText, text);
}

QString shapeKindText(AttributeShape::Kind kind)
{
    switch (kind) {
    case AttributeShape::Kind::scalar: return QStringLiteral("scalar");
    case AttributeShape::Kind::array: return QStringLiteral("array");
    case AttributeShape::Kind::object: return QStringLiteral("object");
    case AttributeShape::Kind::enumeration: return QStringLiteral("enumeration");
    case AttributeShape::Kind::reference: return QStringLiteral("reference");
    }
    return {};
}

std::optional<AttributeShape::Kind> shapeKindFromText(const QString& text)
{
    return enumFromText(QList{AttributeShape::Kind::scalar, AttributeShape::Kind::array, AttributeShape::Kind::object,
                              AttributeShape::Kind::enumeration, AttributeShape::Kind::reference},
                        shapeKindText, text);
}

AttributeShape AttributeShape::scalar(AttributePrimitive primitive)
{
    AttributeShape shape;
    shape.m_kind = Kind::scalar;
    shape.m_primitive = primitive;
    return shape;
}

AttributeShape AttributeShape::array(const AttributeShape& element)
{
    AttributeShape shape;
    shape.m_kind = Kind::array;
    shape.m_element = std::make_shared<const AttributeShape>(element);
    return shape;
}

AttributeShape AttributeShape::object(const Fields& fields)
{
    AttributeShape shape;
    shape.m_kind = Kind::object;
    shape.m_fields = fields;
    return shape;
}

AttributeShape AttributeShape::enumeration(const QStringList& values)
{
    AttributeShape shape;
    shape.m_kind = Kind::enumeration;
    shape.m_values = values;
    return shape;
}

AttributeShape AttributeShape::reference(const QString& entityType)
{
    AttributeShape shape;
    shape.m_kind = Kind::reference;
    shape.m_entityType = entityType;
    return shape;
}

int AttributeShape::nestingDepth() const
{
    switch (m_kind) {
    case Kind::array:
        return 1 + m_element->nestingDepth();
    case Kind::object: {
        int deepest = 0;
        for (const AttributeShape& field : m_fields)
            deepest = std::max(deepest, field.nestingDepth());
        return 1 + deepest;
    }
    default:
        return 0;
    }
}

bool AttributeShape::operator==(const AttributeShape& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::scalar: return m_primitive == other.m_primitive;
    case Kind::array: return *m_element == *other.m_element;
    case Kind::object: return m_fields == other.m_fields;
    case Kind::enumeration: return m_values == other.m_values;
    case Kind::reference: return m_entityType == other.m_entityType;
    }
    return false;
}

QJsonObject AttributeShape::toJson() const
{
    return ontologyjson::write(*this);
}

Result<AttributeShape, CodingError> AttributeShape::fromJson(const QJsonValue& json)
{
    return jsonfields::guarded<AttributeShape>([&] { return ontologyjson::readShape(json, {}); });
}

} // namespace velmo
