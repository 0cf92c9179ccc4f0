#include "app/environment/MemoryServiceAdapter.h"

#include "memory/ontology/TemplateOntologyImporter.h"
#include "memory/store/MemoryService.h"

#include <QFileInfo>

namespace velmo {

MemoryServiceAdapter::MemoryServiceAdapter(ModelContext& context)
    : m_service(std::make_unique<MemoryService>(context))
{
}

MemoryServiceAdapter::~MemoryServiceAdapter() = default;

std::optional<QString> MemoryServiceAdapter::bootstrap()
{
    if (const auto failure = m_service->bootstrap())
        return failure->description();
    return std::nullopt;
}

// `folder` is "<project>/_ontology"; the layer is named after the project and keyed by its path.
Result<MemoryServiceLink::TemplateCounts, QString> MemoryServiceAdapter::bootstrapWithTemplate(
    const QString&, const QString& folder)
{
    const auto imported = TemplateOntologyImporter::importProjectOntology(QFileInfo(folder).path());
    if (!imported)
        return describe(imported.error());
    if (const auto failure = m_service->bootstrap(imported.value()))
        return failure->description();
    return TemplateCounts{int(imported.value().entityTypes.size()), int(imported.value().relationTypes.size())};
}

} // namespace velmo
