#pragma once
// One entity or relation type of the shown ontology layer: schema rows,
// attributes with their shapes and flags, allowed relations and type pairs.
#include "memory/ontology/Ontology.h"
#include "ui/controls/RecordRowModel.h"

#include <QColor>
#include <QObject>

namespace velmo {

class MemoryTypeColors;

// "string", "array<integer>", "object{a, b}", "enum(x | y)", "reference<person>".
QString attributeShapeText(const AttributeShape& shape);

class MemoryOntologyTypeDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a tab")
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool isRelation READ isRelation NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QColor typeColor READ typeColor NOTIFY changed)
    Q_PROPERTY(QString notFoundLead READ notFoundLead NOTIFY changed)
    Q_PROPERTY(QString attributesTitle READ attributesTitle NOTIFY changed)
    Q_PROPERTY(QStringList outgoingRelations READ outgoingRelations NOTIFY changed)
    Q_PROPERTY(QStringList incomingRelations READ incomingRelations NOTIFY changed)
    Q_PROPERTY(velmo::RecordRowModel* schema READ schema CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* attributes READ attributes CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* pairs READ pairs CONSTANT)

public:
    explicit MemoryOntologyTypeDetail(QObject* parent = nullptr);

    // No ontology or no key: nothing selected (the hint).
    void load(const Ontology* ontology, bool isRelation, const std::optional<QString>& name,
              const MemoryTypeColors* colors);

    bool selected() const { return m_selected; }
    bool found() const { return m_found; }
    bool isRelation() const { return m_isRelation; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QColor typeColor() const { return m_color; }
    // The not-found message is this text, the name in monospace, then
    // " not found in this layer.": plain texts, no markup.
    QString notFoundLead() const { return m_isRelation ? QStringLiteral("Relation type ") : QStringLiteral("Entity type "); }
    QString attributesTitle() const { return QStringLiteral("Attributes (%1)").arg(m_attributes->count()); }
    QStringList outgoingRelations() const { return m_outgoing; }
    QStringList incomingRelations() const { return m_incoming; }
    RecordRowModel* schema() const { return m_schema; }
    RecordRowModel* attributes() const { return m_attributes; }
    RecordRowModel* pairs() const { return m_pairs; }

signals:
    void changed();

private:
    void showEntityType(const EntityType& type);
    void showRelationType(const RelationType& type, const MemoryTypeColors* colors);

    bool m_selected = false;
    bool m_found = false;
    bool m_isRelation = false;
    QString m_name;
    QString m_label;
    QColor m_color;
    QStringList m_outgoing;
    QStringList m_incoming;
    RecordRowModel* m_schema;
    RecordRowModel* m_attributes;
    RecordRowModel* m_pairs;
};

} // namespace velmo
