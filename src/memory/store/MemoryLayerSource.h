#pragma once
// The memory service's access to the stored ontology layers
// (MemoryOntologyRecord): bootstraps of the core, template and overlay
// layers, the prioritised layers for the merger, and the overlay record a
// type registration saves together with its transaction.
#include "memory/ontology/Ontology.h"
#include "memory/ontology/OntologyMerger.h"
#include "memory/store/MemoryFailure.h"
#include "memory/store/MemoryGraphStore.h"

namespace velmo {

class MemoryLayerSource {
public:
    explicit MemoryLayerSource(MemoryGraphStore& store);

    // The template layer of the active project; other projects' template
    // layers stay stored but are not merged. None: no template layer is merged.
    void setActiveTemplate(const std::optional<QString>& layerId) { m_activeTemplate = layerId; }

    std::optional<MemoryFailure> bootstrapBuiltInCore();
    std::optional<MemoryFailure> bootstrapTemplateBaseline(const Ontology& ontology);
    std::optional<MemoryFailure> bootstrapOrgOverlay();
    Result<QList<OntologyMerger::Layer>, MemoryFailure> loadLayers() const;
    // The "org" record holding the given overlay (created when missing), unsaved.
    Result<MemoryOntologyRecord, QString> overlayRecord(const Ontology& overlay) const;

    static qint64 priorityOf(const QString& recordId);

private:
    std::optional<MemoryFailure> saveRecord(const MemoryOntologyRecord& record);
    bool isMerged(const QString& recordId) const;

    MemoryGraphStore& m_store;
    std::optional<QString> m_activeTemplate;
};

} // namespace velmo
