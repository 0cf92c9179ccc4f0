#pragma once
// The Ontology tab: the stored layers by priority behind a synthetic
// "Effective" layer (the merge the service validates against), the type names
// of the chosen layer, and the chosen type. A failed reload keeps what the
// last good load showed.
#include "memory/ontology/OntologyMerger.h"
#include "memory/ui/MemoryOntologyTypeDetail.h"
#include "ui/controls/RecordRowModel.h"

#include "memory/ui/MemoryTabActivity.h"

#include <QObject>

namespace velmo {

class MemoryInspectorViewModel;
class MemoryService;
class MemoryTypeColors;

class MemoryOntologyTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel")
    Q_PROPERTY(velmo::RecordRowModel* layers READ layerOptions CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* types READ types CONSTANT)
    Q_PROPERTY(velmo::MemoryOntologyTypeDetail* detail READ detail CONSTANT)
    Q_PROPERTY(QString currentLayerId READ currentLayerId NOTIFY changed)
    Q_PROPERTY(QString selectedTypeKey READ selectedTypeKey NOTIFY changed)
    Q_PROPERTY(bool hasOntology READ hasOntology NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QString entityTypesTitle READ entityTypesTitle NOTIFY changed)
    Q_PROPERTY(QString relationTypesTitle READ relationTypesTitle NOTIFY changed)

public:
    static inline const QString kEffectiveId = QStringLiteral("__effective__");

    MemoryOntologyTab(MemoryInspectorViewModel* viewModel, MemoryTypeColors* colors, QObject* parent = nullptr);

    void setService(MemoryService* service);
    RecordRowModel* layerOptions() const { return m_layerOptions; }
    RecordRowModel* types() const { return m_types; }
    MemoryOntologyTypeDetail* detail() const { return m_detail; }
    QString currentLayerId() const { return m_selectedLayerId.value_or(kEffectiveId); }
    // "entity:<name>" or "relation:<name>"; empty when none is selected.
    QString selectedTypeKey() const;
    bool hasOntology() const { return displayedOntology() != nullptr; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    QString entityTypesTitle() const;
    QString relationTypesTitle() const;

    // Choosing a layer clears the chosen type.
    Q_INVOKABLE void selectLayer(const QString& id);
    Q_INVOKABLE void selectType(bool isRelation, const QString& name);
    Q_INVOKABLE void clearType();
    // No layer or type chosen, as on a first showing.
    void resetSelection();
    void load();
    // A hidden tab reads nothing until it is shown again.
    void setActive(bool active)
    {
        if (m_activity.setActive(active))
            load();
    }

signals:
    void changed();

private:
    const Ontology* displayedOntology() const;
    void present();

    MemoryTabActivity m_activity;
    MemoryInspectorViewModel* m_viewModel;
    MemoryTypeColors* m_colors;
    MemoryService* m_service = nullptr;
    QList<OntologyMerger::Layer> m_layers;
    std::optional<OntologyMerger::MergeResult> m_mergeResult;
    std::optional<QString> m_selectedLayerId;
    std::optional<std::pair<bool, QString>> m_selectedType; // (is relation, name)
    std::optional<QString> m_loadError;
    RecordRowModel* m_layerOptions;
    RecordRowModel* m_types;
    MemoryOntologyTypeDetail* m_detail;
};

} // namespace velmo
