#pragma once
// Reads a project's ontology folder (one EntityType document per file under
// entity-types/, one RelationType document per file under relation-types/)
// into one template layer that extends the built-in core. Reads only: links
// are never followed and files over 1 MiB are refused.
#include "memory/ontology/Ontology.h"

namespace velmo {

struct TemplateImportError {
    enum class Kind { directoryNotFound, listingFailed, decodeFailed };

    Kind kind = Kind::directoryNotFound;
    QString path;       // the folder, or the file that failed
    QString underlying; // why listing, reading or decoding failed

    bool operator==(const TemplateImportError&) const = default;
};
QString describe(const TemplateImportError& error);

namespace TemplateOntologyImporter {

inline constexpr qint64 maxFileSize = 1024 * 1024;
inline const QString folderName = QStringLiteral("_ontology");

// The layer "template:<name>" from the folder.
Result<Ontology, TemplateImportError> importOntology(const QString& name, const QString& directory);
// The same, with the layer keyed by the given id.
Result<Ontology, TemplateImportError> importOntology(
    const QString& name, const QString& directory, const QString& layerId);
// A project's _ontology folder. The layer is named after the project folder's
// last component and keyed by its full path, so two projects with the same
// folder name never share a stored layer.
Result<Ontology, TemplateImportError> importProjectOntology(const QString& projectFolder);
QString layerIdForProject(const QString& projectFolder);

} // namespace TemplateOntologyImporter

} // namespace velmo
