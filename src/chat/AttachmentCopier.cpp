#include "chat/AttachmentCopier.h"

#include "platform/FileService.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace velmo {

QString AttachmentCopier::attachmentsFolder(const QString& projectFolder)
{
    return QDir(projectFolder).filePath(QStringLiteral(".velmo/attachments"));
}

QStringList AttachmentCopier::copyAll(const QString& projectFolder, const QStringList& files)
{
    const QString folder = attachmentsFolder(projectFolder);
    QDir().mkpath(folder); // a failure shows in the copies below
    QStringList listed;
    for (const QString& file : files) {
        const QString fileName = QFileInfo(file).fileName();
        const QString prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        const QString destination = FileService::uniqueDestination(prefix + '_' + fileName, folder);
        QFile source(file);
        if (source.copy(destination)) {
            logDebug(chat) << QStringLiteral("Copied attachment to: ") + destination;
            listed.append(destination);
        } else {
            logError(chat) << QStringLiteral("Failed to copy attachment %1: %2").arg(fileName, source.errorString());
            listed.append(file);
        }
    }
    return listed;
}

} // namespace velmo
