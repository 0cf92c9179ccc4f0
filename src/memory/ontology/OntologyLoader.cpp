#include "memory/ontology/OntologyLoader.h"

#include "core/Log.h"
#include "memory/ontology/BuiltInCoreOntology.h"

namespace velmo {

namespace {

OntologyLayerRecord newRecord(const QString& id, const Ontology& ontology, const QByteArray& content)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {id, ontology.version, ontology.extends, content, now, now};
}

OntologyLoaderError encodingFailed(const QString& layerId, const CodingError& error)
{
    return {OntologyLoaderError::Kind::encodingFailed, layerId, describe(error)};
}

// What a re-import may change; provenance times differ on every import.
bool sameTypes(const Ontology& stored, const Ontology& imported)
{
    return stored.version == imported.version && stored.extends == imported.extends
        && stored.entityTypes == imported.entityTypes && stored.relationTypes == imported.relationTypes;
}

} // namespace

qint64 OntologyLayerPriority::forRecordId(const QString& recordId)
{
    if (recordId == BuiltInCoreOntology::layerId)
        return builtIn;
    if (recordId.startsWith(OntologyLoader::templatePrefix))
        return templateLayer;
    return other;
}

QString describe(const OntologyLoaderError& error)
{
    switch (error.kind) {
    case OntologyLoaderError::Kind::storeFailed:
        return QStringLiteral("Ontology layer store failed: %1").arg(error.detail);
    case OntologyLoaderError::Kind::encodingFailed:
        return QStringLiteral("Could not encode ontology layer %1: %2").arg(error.layerId, error.detail);
    case OntologyLoaderError::Kind::decodingFailed:
        return QStringLiteral("Could not decode ontology layer %1: %2").arg(error.layerId, error.detail);
    }
    return {};
}

OntologyLoader::OntologyLoader(OntologyLayerStore& store)
    : m_store(store)
{
}

Result<std::optional<OntologyLayerRecord>, OntologyLoaderError> OntologyLoader::fetchRecord(const QString& id)
{
    auto record = m_store.layerRecord(id);
    if (!record)
        return OntologyLoaderError{OntologyLoaderError::Kind::storeFailed, id, record.error()};
    return record.value();
}

std::optional<OntologyLoaderError> OntologyLoader::save(const OntologyLayerRecord& record)
{
    if (const auto error = m_store.saveLayerRecord(record))
        return OntologyLoaderError{OntologyLoaderError::Kind::storeFailed, record.id, *error};
    return std::nullopt;
}

std::optional<OntologyLoaderError> OntologyLoader::bootstrapBuiltInCore()
{
    const Ontology core = BuiltInCoreOntology::ontology();
    const auto content = core.encode();
    if (!content)
        return encodingFailed(core.id, content.error());
    auto fetched = fetchRecord(BuiltInCoreOntology::layerId);
    if (!fetched)
        return fetched.error();
    std::optional<OntologyLayerRecord> record = fetched.value();
    if (!record) {
        if (auto error = save(newRecord(BuiltInCoreOntology::layerId, core, content.value())))
            return error;
        logDebug(memory) << QStringLiteral("ontology: bootstrapped built-in core v") + BuiltInCoreOntology::version;
        return std::nullopt;
    }
    if (record->version == BuiltInCoreOntology::version)
        return std::nullopt;
    record->version = BuiltInCoreOntology::version;
    record->contentJSON = content.value();
    record->lastModifiedAt = QDateTime::currentDateTimeUtc();
    if (auto error = save(*record))
        return error;
    logDebug(memory) << QStringLiteral("ontology: built-in core upgraded to v") + BuiltInCoreOntology::version;
    return std::nullopt;
}

std::optional<OntologyLoaderError> OntologyLoader::bootstrapTemplateBaseline(const Ontology& ontology)
{
    m_activeTemplate = ontology.id;
    const auto content = ontology.encode();
    if (!content)
        return encodingFailed(ontology.id, content.error());
    auto fetched = fetchRecord(ontology.id);
    if (!fetched)
        return fetched.error();
    std::optional<OntologyLayerRecord> record = fetched.value();
    if (!record) {
        if (auto error = save(newRecord(ontology.id, ontology, content.value())))
            return error;
        logDebug(memory) << QStringLiteral("ontology: bootstrapped template baseline %1 v%2").arg(ontology.id, ontology.version);
        return std::nullopt;
    }
    // Re-imported at each bootstrap: a changed folder reaches the store.
    const auto stored = Ontology::decode(record->contentJSON);
    if (stored && sameTypes(stored.value(), ontology))
        return std::nullopt;
    record->version = ontology.version;
    record->contentJSON = content.value();
    record->lastModifiedAt = QDateTime::currentDateTimeUtc();
    if (auto error = save(*record))
        return error;
    logDebug(memory) << QStringLiteral("ontology: refreshed template baseline %1 v%2").arg(ontology.id, ontology.version);
    return std::nullopt;
}

std::optional<OntologyLoaderError> OntologyLoader::bootstrapOrgOverlay()
{
    auto fetched = fetchRecord(overlayId);
    if (!fetched)
        return fetched.error();
    if (fetched.value())
        return std::nullopt;
    const Ontology overlay = Ontology::empty(overlayId, overlayVersion, ProvenanceSource::user());
    const auto content = overlay.encode();
    if (!content)
        return encodingFailed(overlayId, content.error());
    if (auto error = save(newRecord(overlayId, overlay, content.value())))
        return error;
    logDebug(memory) << QStringLiteral("ontology: bootstrapped empty org overlay");
    return std::nullopt;
}

bool OntologyLoader::isMerged(const QString& recordId) const
{
    return !recordId.startsWith(templatePrefix) || recordId == m_activeTemplate;
}

Result<QList<OntologyMerger::Layer>, OntologyLoaderError> OntologyLoader::loadLayers()
{
    auto records = m_store.layerRecords();
    if (!records)
        return OntologyLoaderError{OntologyLoaderError::Kind::storeFailed, {}, records.error()};
    QList<OntologyMerger::Layer> layers;
    for (const OntologyLayerRecord& record : records.value()) {
        if (!isMerged(record.id))
            continue;
        const auto ontology = Ontology::decode(record.contentJSON);
        if (!ontology) {
            const OntologyLoaderError error{OntologyLoaderError::Kind::decodingFailed, record.id, describe(ontology.error())};
            // Only the core is indispensable; any other unreadable layer is left
            // out rather than blocking every write until it is repaired.
            if (record.id == BuiltInCoreOntology::layerId)
                return error;
            logError(memory) << QStringLiteral("ontology: skipped layer — ") + describe(error);
            continue;
        }
        layers.append({ontology.value(), OntologyLayerPriority::forRecordId(record.id)});
    }
    return layers;
}

std::optional<OntologyLoaderError> OntologyLoader::saveOrgOverlay(const Ontology& ontology)
{
    const auto content = ontology.encode();
    if (!content)
        return encodingFailed(overlayId, content.error());
    auto fetched = fetchRecord(overlayId);
    if (!fetched)
        return fetched.error();
    std::optional<OntologyLayerRecord> record = fetched.value();
    if (!record)
        return save(newRecord(overlayId, ontology, content.value()));
    record->contentJSON = content.value();
    record->version = ontology.version;
    record->lastModifiedAt = QDateTime::currentDateTimeUtc();
    return save(*record);
}

Result<OntologyMerger::MergeResult, OntologyLoaderError> OntologyLoader::mergedLayers()
{
    auto layers = loadLayers();
    if (!layers)
        return layers.error();
    return OntologyMerger::merge(layers.value());
}

} // namespace velmo
