#include "memory/store/MemoryLayerSource.h"

#include "app/core/Log.h"
#include "memory/ontology/BuiltInCoreOntology.h"

namespace velmo {
namespace {

const QString kOverlayId = QStringLiteral("org");
const QString kTemplatePrefix = QStringLiteral("template:");

MemoryFailure unreadable(const CodingError& error)
{
    return {MemoryError::layerUnreadable, describe(error)};
}

MemoryOntologyRecord newRecord(const QString& id, const Ontology& ontology, const QByteArray& content)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {id, ontology.version, ontology.extends, content, now, now};
}

} // namespace

MemoryLayerSource::MemoryLayerSource(MemoryGraphStore& store) : m_store(store) {}

qint64 MemoryLayerSource::priorityOf(const QString& recordId)
{
    if (recordId == BuiltInCoreOntology::layerId)
        return 0;
    if (recordId.startsWith(kTemplatePrefix))
        return 100;
    return 1000;
}

std::optional<MemoryFailure> MemoryLayerSource::saveRecord(const MemoryOntologyRecord& record)
{
    MemoryStoreBatch batch;
    batch.ontologyRecords.append(record);
    if (const auto error = m_store.save(batch))
        return MemoryFailure{MemoryError::storeFailed, *error};
    return std::nullopt;
}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapBuiltInCore()
{
    const Ontology core = BuiltInCoreOntology::ontology();
    const auto content = core.encode();
    if (!content)
        return unreadable(content.error());
    auto record = m_store.ontologyRecord(BuiltInCoreOntology::layerId);
    if (!record) {
        if (auto failure = saveRecord(newRecord(BuiltInCoreOntology::layerId, core, content.value())))
            return failure;
        log(LogChannel::memory, QStringLiteral("ontology: bootstrapped built-in core v%1").arg(core.version),
            LogLevel::debug);
        return std::nullopt;
    }
    if (record->version == BuiltInCoreOntology::version)
        return std::nullopt;
    record->version = core.version;
    record->contentJSON = content.value();
    record->lastModifiedAt = QDateTime::currentDateTimeUtc();
    if (auto failure = saveRecord(*record))
        return failure;
    log(LogChannel::memory, QStringLiteral("ontology: built-in core upgraded to v%1").arg(core.version),
        LogLevel::debug);
    return std::nullopt;
}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapTemplateBaseline(const Ontology& ontology)
{
    const auto content = ontology.encode();
    if (!content)
        return unreadable(content.error());
    auto record = m_store.ontologyRecord(ontology.id);
    if (record && record->contentJSON == content.value())
        return std::nullopt;
    // Re-imported at each bootstrap: the stored layer follows the project's folder.
    MemoryOntologyRecord updated = record ? *record : newRecord(ontology.id, ontology, content.value());
    updated.version = ontology.version;
    updated.contentJSON = content.value();
    updated.lastModifiedAt = QDateTime::currentDateTimeUtc();
    if (auto failure = saveRecord(updated))
        return failure;
    if (!record)
        log(LogChannel::memory,
            QStringLiteral("ontology: bootstrapped template baseline %1 v%2").arg(ontology.id, ontology.version),
            LogLevel::debug);
    return std::nullopt;
}

std::optional<MemoryFailure> MemoryLayerSource::bootstrapOrgOverlay()
{
    if (m_store.ontologyRecord(kOverlayId))
        return std::nullopt;
    const Ontology overlay = Ontology::empty(kOverlayId, QStringLiteral("0.0.1"), ProvenanceSource::user());
    const auto content = overlay.encode();
    if (!content)
        return unreadable(content.error());
    if (auto failure = saveRecord(newRecord(kOverlayId, overlay, content.value())))
        return failure;
    log(LogChannel::memory, QStringLiteral("ontology: bootstrapped empty org overlay"), LogLevel::debug);
    return std::nullopt;
}

bool MemoryLayerSource::isMerged(const QString& recordId) const
{
    return !recordId.startsWith(kTemplatePrefix) || recordId == m_activeTemplate;
}

Result<QList<OntologyMerger::Layer>, MemoryFailure> MemoryLayerSource::loadLayers() const
{
    QList<OntologyMerger::Layer> layers;
    for (const auto& record : m_store.ontologyRecords()) {
        if (!isMerged(record.id))
            continue;
        auto ontology = Ontology::decode(record.contentJSON);
        if (!ontology) {
            // Only the core is indispensable; another unreadable layer is left
            // out rather than blocking every write.
            if (record.id == BuiltInCoreOntology::layerId)
                return unreadable(ontology.error());
            log(LogChannel::memory,
                QStringLiteral("ontology: skipped unreadable layer %1 — %2").arg(record.id, describe(ontology.error())),
                LogLevel::error);
            continue;
        }
        layers.append({ontology.value(), priorityOf(record.id)});
    }
    return layers;
}

Result<MemoryOntologyRecord, QString> MemoryLayerSource::overlayRecord(const Ontology& overlay) const
{
    const auto content = overlay.encode();
    if (!content)
        return describe(content.error());
    auto record = m_store.ontologyRecord(kOverlayId);
    if (!record)
        return newRecord(kOverlayId, overlay, content.value());
    record->contentJSON = content.value();
    record->version = overlay.version;
    record->lastModifiedAt = QDateTime::currentDateTimeUtc();
    return *record;
}

} // namespace velmo
