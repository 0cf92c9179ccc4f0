#pragma once
// The stored ontology layers (MemoryOntologyRecord) as the ontology loader
// reads and writes them, and the memory service's access to that loader:
// bootstraps, the prioritised layers for the merger, and the overlay record a
// type registration saves together with its transaction.
#include "memory/ontology/OntologyLayerStore.h"
#include "memory/ontology/OntologyLoader.h"
#include "memory/store/MemoryFailure.h"
#include "memory/store/MemoryGraphStore.h"

namespace velmo {

class MemoryLayerSource : public OntologyLayerStore {
public:
    explicit MemoryLayerSource(MemoryGraphStore& store);

    // The template layer of the active project; other projects' template
    // layers stay stored but are not merged. None: no template layer is merged.
    void setActiveTemplate(const std::optional<QString>& layerId) { m_loader.setActiveTemplateLayer(layerId); }

    std::optional<MemoryFailure> bootstrapBuiltInCore();
    std::optional<MemoryFailure> bootstrapTemplateBaseline(const Ontology& ontology);
    std::optional<MemoryFailure> bootstrapOrgOverlay();
    Result<QList<OntologyMerger::Layer>, MemoryFailure> loadLayers();
    // The "org" record the loader would write for this overlay, unsaved.
    Result<MemoryOntologyRecord, QString> overlayRecord(const Ontology& overlay);

    // OntologyLayerStore
    Result<std::optional<OntologyLayerRecord>, QString> layerRecord(const QString& id) override;
    Result<QList<OntologyLayerRecord>, QString> layerRecords() override;
    std::optional<QString> saveLayerRecord(const OntologyLayerRecord& record) override;

private:
    MemoryGraphStore& m_store;
    OntologyLoader m_loader;
    // While set, records the loader writes are kept here instead of saved.
    std::optional<QList<OntologyLayerRecord>> m_held;
};

} // namespace velmo
