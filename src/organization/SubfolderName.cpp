#include "organization/SubfolderName.h"

#include "core/Log.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

bool isSingleFolderName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QSet<QString> singleFolderNames(const QStringList& names)
{
    QSet<QString> kept;
    for (const QString& name : names) {
        if (isSingleFolderName(name))
            kept.insert(name);
        else
            logWarning(template_) << QStringLiteral("template: ignored a subfolder name that is not one folder (%1 characters)")
                                   .arg(name.size());
    }
    return kept;
}

bool isContainedSubfolder(const QString& folder, const QString& name)
{
    if (!isSingleFolderName(name))
        return false;
    const QFileInfo sub(QDir(folder).filePath(name));
    if (!sub.isDir() || sub.isSymLink())
        return false;
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString resolved = sub.canonicalFilePath();
    return !base.isEmpty() && !resolved.isEmpty() && QFileInfo(resolved).absolutePath() == base;
}

} // namespace velmo
