#pragma once
// The entity detail pane's content: header, attribute, label and provenance
// rows, the relations at the entity (each listed once) and its audit trail.
// One relations query, one read of the entity with the other ends of its
// relations and one audit query per load.
#include "memory/store/MemoryRecords.h"
#include "ui/controls/RecordRowModel.h"

#include <QColor>
#include <QObject>
#include <QStringList>

namespace velmo {

class MemoryService;
struct MemoryTypePalette;

class MemoryEntityDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a tab")
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString entityId READ entityId NOTIFY changed)
    Q_PROPERTY(QString typeName READ typeName NOTIFY changed)
    Q_PROPERTY(QColor typeColor READ typeColor NOTIFY changed)
    Q_PROPERTY(bool deleted READ deleted NOTIFY changed)
    Q_PROPERTY(QString bodyPath READ bodyPath NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
    Q_PROPERTY(QString relationsTitle READ relationsTitle NOTIFY changed)
    Q_PROPERTY(QString auditTitle READ auditTitle NOTIFY changed)
    Q_PROPERTY(velmo::RecordRowModel* attributes READ attributes CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* provenance READ provenance CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* relations READ relations CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* audit READ audit CONSTANT)

public:
    explicit MemoryEntityDetail(QObject* parent = nullptr);

    // What the pane shows of one entity, read off the GUI thread.
    struct Content {
        std::optional<MemoryEntity> entity;
        QColor typeColor;
        QList<RecordRow> attributes, provenance, relations, audit;
    };
    // Reads what the entity `id` shows: nothing (the hint) when there is no
    // such entity, or it is deleted and `withDeleted` is off.
    static Content read(const MemoryService& service, const MemoryTypePalette& colors, const QString& id,
                        bool withDeleted);
    void show(Content content);

    bool found() const { return m_entity.has_value(); }
    QString entityId() const { return m_entity ? m_entity->id : QString(); }
    QString typeName() const { return m_entity ? m_entity->typeName : QString(); }
    QColor typeColor() const { return m_typeColor; }
    bool deleted() const { return m_entity && m_entity->deletedAt.has_value(); }
    QString bodyPath() const { return m_entity ? m_entity->bodyPath.value_or(QString()) : QString(); }
    QStringList labels() const { return m_entity ? m_entity->labels : QStringList(); }
    QString relationsTitle() const { return QStringLiteral("Relations (%1)").arg(m_relations->count()); }
    QString auditTitle() const { return QStringLiteral("Audit (%1)").arg(m_audit->count()); }
    RecordRowModel* attributes() const { return m_attributes; }
    RecordRowModel* provenance() const { return m_provenance; }
    RecordRowModel* relations() const { return m_relations; }
    RecordRowModel* audit() const { return m_audit; }

signals:
    void changed();

private:
    static QList<MemoryRelation> liveRelationsAt(const MemoryService& service, const QString& id);
    // The entity `id` and the type names of the entities at the relations' other ends.
    static std::pair<std::optional<MemoryEntity>, QHash<QString, QString>>
    entityWithEndTypes(const MemoryService& service, const QString& id, const QList<MemoryRelation>& relations);
    static QList<RecordRow> provenanceRows(const MemoryEntity& entity);
    static QList<RecordRow> relationRows(const QList<MemoryRelation>& relations, const QString& entityId,
                                         const QHash<QString, QString>& otherTypes, const MemoryTypePalette& colors);
    static QList<RecordRow> auditRows(const MemoryService& service, const QString& entityId);

    std::optional<MemoryEntity> m_entity;
    QColor m_typeColor;
    RecordRowModel* m_attributes;
    RecordRowModel* m_provenance;
    RecordRowModel* m_relations;
    RecordRowModel* m_audit;
};

} // namespace velmo
