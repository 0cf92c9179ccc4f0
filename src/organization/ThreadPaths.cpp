#include "organization/ThreadPaths.h"

#include <QDir>

namespace velmo {

ThreadPaths ThreadPaths::of(const std::optional<QString>& projectFolder, const std::optional<QString>& organizationFolder)
{
    ThreadPaths paths;
    paths.filed = organizationFolder.value_or(projectFolder.value_or(QString()));
    paths.hasFolder = projectFolder.has_value();
    if (!projectFolder)
        return paths;
    // A folder's records were filed under the folder while it held no
    // organization, and under whichever organization folder it ran.
    const QDir folder(*projectFolder);
    for (const QString& other : {*projectFolder, folder.filePath(QStringLiteral(".velmo/organization")),
                                 folder.filePath(QStringLiteral("velmo-org"))})
        if (other != paths.filed && !paths.older.contains(other))
            paths.older.append(other);
    return paths;
}

bool ThreadPaths::offers(const QString& projectPath, bool isArchived) const
{
    return (isArchived && owns(projectPath)) || (hasFolder && projectPath.isEmpty());
}

Predicate ThreadPaths::offered() const
{
    const Predicate own = Predicate::equals(QStringLiteral("isArchived"), true)
        && Predicate::equals(QStringLiteral("projectPath"), filed);
    if (!hasFolder)
        return own;
    return own || Predicate::equals(QStringLiteral("projectPath"), QString());
}

} // namespace velmo
