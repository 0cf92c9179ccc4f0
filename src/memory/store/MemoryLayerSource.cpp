#include "memory/store/MemoryLayerSource.h"

namespace velmo {
namespace {

OntologyLayerRecord layerRecordFrom(const MemoryOntologyRecord& r)
{
    return {r.id, r.version, r.extendsId, r.contentJSON, r.loadedAt, r.lastModifiedAt};
}

MemoryOntologyRecord memoryRecordFrom(const OntologyLayerRecord& r)
{
    return {r.id, r.version, r.extendsId, r.contentJSON, r.loadedAt, r.lastModifiedAt};
}

std::optional<MemoryFailure> failureFrom(const std::optional<OntologyLoaderError>& error)
{
    if (!error)
        return std::nullopt;
    return MemoryFailure{error->kind == OntologyLoaderError::Kind::storeFailed ? MemoryError::storeFailed
                                                                               : MemoryError::layerUnreadable,
                         describe(*error)};
}

} // namespace

MemoryLayerSource::MemoryLayerSource(MemoryGraphStore& store) : m_store(store), m_loader(*this) {}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapBuiltInCore()
{
    return failureFrom(m_loader.bootstrapBuiltInCore());
}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapTemplateBaseline(const Ontology& ontology)
{
    return failureFrom(m_loader.bootstrapTemplateBaseline(ontology));
}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapOrgOverlay()
{
    return failureFrom(m_loader.bootstrapOrgOverlay());
}

Result<QList<OntologyMerger::Layer>, MemoryFailure> MemoryLayerSource::loadLayers()
{
    auto layers = m_loader.loadLayers();
    if (!layers)
        return *failureFrom(layers.error());
    return layers.value();
}

Result<MemoryOntologyRecord, QString> MemoryLayerSource::overlayRecord(const Ontology& overlay)
{
    m_held.emplace();
    const auto error = m_loader.saveOrgOverlay(overlay);
    const QList<OntologyLayerRecord> held = *m_held;
    m_held.reset();
    if (error)
        return describe(*error);
    if (held.isEmpty())
        return QStringLiteral("the overlay record was not written");
    return memoryRecordFrom(held.last());
}

Result<std::optional<OntologyLayerRecord>, QString> MemoryLayerSource::layerRecord(const QString& id)
{
    const auto record = m_store.ontologyRecord(id);
    if (!record)
        return std::optional<OntologyLayerRecord>();
    return std::optional<OntologyLayerRecord>(layerRecordFrom(*record));
}

Result<QList<OntologyLayerRecord>, QString> MemoryLayerSource::layerRecords()
{
    QList<OntologyLayerRecord> records;
    for (const auto& record : m_store.ontologyRecords())
        records.append(layerRecordFrom(record));
    return records;
}

std::optional<QString> MemoryLayerSource::saveLayerRecord(const OntologyLayerRecord& record)
{
    if (m_held) {
        m_held->append(record);
        return std::nullopt;
    }
    MemoryStoreBatch batch;
    batch.ontologyRecords.append(memoryRecordFrom(record));
    return m_store.save(batch);
}

} // namespace velmo
