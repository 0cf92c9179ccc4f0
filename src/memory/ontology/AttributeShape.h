#pragma once
// The structure of an attribute's value: a scalar primitive, an array of a
// shape, an object of named shapes, an enumeration of texts or a reference to
// an entity of a named type.
#include "core/Result.h"
#include "memory/ontology/CodingError.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmo {

enum class AttributePrimitive { string, integer, number, boolean, datetime, url, markdown };

// All seven, in declaration order.
const QList<AttributePrimitive>& allAttributePrimitives();
QString primitiveText(AttributePrimitive primitive);
std::optional<AttributePrimitive> primitiveFromText(const QString& text);

class AttributeShape {
public:
    enum class Kind { scalar, array, object, enumeration, reference };
    using Fields = QMap<QString, AttributeShape>;

    AttributeShape() = default; // a string scalar

    static AttributeShape scalar(AttributePrimitive primitive);
    static AttributeShape array(const AttributeShape& element);
    static AttributeShape object(const Fields& fields);
    static AttributeShape enumeration(const QStringList& values);
    static AttributeShape reference(const QString& entityType);

    Kind kind() const { return m_kind; }
    AttributePrimitive primitive() const { return m_primitive; }
    const AttributeShape& element() const { return *m_element; } // array shapes only
    const Fields& fields() const { return m_fields; }
    const QStringList& values() const { return m_values; }
    const QString& entityType() const { return m_entityType; }

    // 0 for scalars, enumerations and references; 1 + element for arrays;
    // 1 + deepest field for objects (1 without fields).
    int nestingDepth() const;

    bool operator==(const AttributeShape& other) const;

    QJsonObject toJson() const;
    static Result<AttributeShape, CodingError> fromJson(const QJsonValue& json);

private:
    Kind m_kind = Kind::scalar;
    AttributePrimitive m_primitive = AttributePrimitive::string;
    std::shared_ptr<const AttributeShape> m_element;
    Fields m_fields;
    QStringList m_values;
    QString m_entityType;
};

QString shapeKindText(AttributeShape::Kind kind);
std::optional<AttributeShape::Kind> shapeKindFromText(const QString& text);

} // namespace velmo
