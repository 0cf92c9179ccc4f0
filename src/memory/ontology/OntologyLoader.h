#pragma once
// Keeps the memory graph's ontology layers in the object store: stores the
// built-in core, a template layer and the organisation overlay when missing,
// refreshes the core and the active template, and reads the layers back with
// their merge priorities. It keeps no copy of any layer.
#include "memory/ontology/OntologyLayerStore.h"
#include "memory/ontology/OntologyMerger.h"

namespace velmo {

namespace OntologyLayerPriority {
inline constexpr qint64 builtIn = 0;
inline constexpr qint64 templateLayer = 100;
inline constexpr qint64 other = 1000;
// Exactly "builtin" 0, any id beginning with "template:" 100, everything else 1000.
qint64 forRecordId(const QString& recordId);
} // namespace OntologyLayerPriority

struct OntologyLoaderError {
    enum class Kind { storeFailed, encodingFailed, decodingFailed };

    Kind kind = Kind::storeFailed;
    QString layerId;
    QString detail; // the store's text or the coder's description

    bool operator==(const OntologyLoaderError&) const = default;
};
QString describe(const OntologyLoaderError& error);

class OntologyLoader {
public:
    static inline const QString overlayId = QStringLiteral("org");
    static inline const QString overlayVersion = QStringLiteral("0.0.1");
    static inline const QString templatePrefix = QStringLiteral("template:");

    explicit OntologyLoader(OntologyLayerStore& store);

    // The record "builtin" holds the current core layer afterwards.
    std::optional<OntologyLoaderError> bootstrapBuiltInCore();
    // Stores the template layer under its id, or refreshes the stored one when
    // the folder's types changed; it becomes the one template layer loaded.
    std::optional<OntologyLoaderError> bootstrapTemplateBaseline(const Ontology& ontology);
    std::optional<OntologyLoaderError> bootstrapOrgOverlay();

    // Which template layer is merged: only the active project's. None: no template layer.
    void setActiveTemplateLayer(const std::optional<QString>& layerId) { m_activeTemplate = layerId; }
    std::optional<QString> activeTemplateLayer() const { return m_activeTemplate; }

    // Every merged stored layer with its priority. An unreadable core fails the
    // load; another unreadable layer is left out with an error log line.
    Result<QList<OntologyMerger::Layer>, OntologyLoaderError> loadLayers();
    // Writes the overlay as the record "org", whatever the document's own id.
    std::optional<OntologyLoaderError> saveOrgOverlay(const Ontology& ontology);
    Result<OntologyMerger::MergeResult, OntologyLoaderError> mergedLayers();
    // The stored record with exactly this id, or none.
    Result<std::optional<OntologyLayerRecord>, OntologyLoaderError> fetchRecord(const QString& id);

private:
    std::optional<OntologyLoaderError> save(const OntologyLayerRecord& record);
    bool isMerged(const QString& recordId) const;

    OntologyLayerStore& m_store;
    std::optional<QString> m_activeTemplate;
};

} // namespace velmo
