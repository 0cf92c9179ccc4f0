#include "organization/FolderIdentity.h"

#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

QString folderIdentity(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    return resolvedPath(folder).value_or(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

} // namespace velmo
