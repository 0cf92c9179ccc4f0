#include "organization/Template.h"

namespace velmo {

Template Template::fromManifest(const TemplateManifest& manifest, const QString& folder,
                                QList<Department> departments, QList<Agent> systemAgents,
                                QSet<QString> runtimeKnownSubfolders, std::optional<QString> handbook)
{
    Template organization;
    organization.id = manifest.id;
    organization.name = manifest.name;
    organization.description = manifest.description;
    organization.version = manifest.version;
    organization.icon = manifest.icon;
    organization.sourcePath = folder;
    organization.departments = std::move(departments);
    organization.systemAgents = std::move(systemAgents);
    organization.runtimeKnownSubfolders = std::move(runtimeKnownSubfolders);
    organization.handbook = std::move(handbook);
    organization.defaultAgentId = manifest.defaultAgentId;
    organization.defaultHotkeys = manifest.defaultHotkeys;
    return organization;
}

} // namespace velmo
