#include "organization/ThreadPaths.h"

#include "organization/OrgWorkspace.h"

namespace velmo {

ThreadPaths ThreadPaths::of(const std::optional<QString>& projectFolder, const std::optional<QString>& organizationFolder)
{
    ThreadPaths paths;
    paths.filed = organizationFolder.value_or(projectFolder.value_or(QString()));
    paths.read = {paths.filed};
    if (!projectFolder)
        return paths;
    // A folder's threads were filed under the folder while it held no
    // organization, and under "" by its default organization.
    for (const QString& older : {OrgWorkspace::organizationFolderURL(*projectFolder), *projectFolder, QString()})
        if (!paths.read.contains(older))
            paths.read.append(older);
    return paths;
}

} // namespace velmo
