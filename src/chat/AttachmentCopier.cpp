#include "chat/AttachmentCopier.h"

#include "chat/PastedImageStore.h"
#include "platform/FileService.h"
#include "core/Log.h"
#include "core/PrivatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace velmo {

QString AttachmentCopier::attachmentsFolder(const QString& projectFolder)
{
    return QDir(projectFolder).filePath(QStringLiteral(".velmo/attachments"));
}

QString AttachmentCopier::appAttachmentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/attachments");
}

QString AttachmentCopier::copyInto(const QString& folder, const QString& file)
{
    const QString fileName = QFileInfo(file).fileName();
    const QString prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString destination = FileService::uniqueDestination(prefix + '_' + fileName, folder);
    QFile source(file);
    if (!source.copy(destination)) {
        logError(chat) << QStringLiteral("Failed to copy attachment %1: %2").arg(fileName, source.errorString());
        return file;
    }
    // A copy takes its source's mode; the app's copy is the user's alone.
    PrivatePath::tightenFile(destination);
    logDebug(chat) << QStringLiteral("Copied attachment to: ") + destination;
    return destination;
}

QStringList AttachmentCopier::copyAll(const QString& projectFolder, const QStringList& files)
{
    const QString folder = attachmentsFolder(projectFolder);
    PrivatePath::makeFolder(folder); // a failure shows in the copies below
    QStringList listed;
    for (const QString& file : files)
        listed.append(copyInto(folder, file));
    return listed;
}

QStringList AttachmentCopier::keepTemporary(const QStringList& files, const QString& temporaryFolder)
{
    const QDir temporary(temporaryFolder);
    const QString folder = appAttachmentsFolder();
    bool folderReady = false;
    QStringList listed;
    for (const QString& file : files) {
        if (QFileInfo(file).absoluteDir() != temporary) {
            listed.append(file);
            continue;
        }
        if (!folderReady) {
            // Private like the temporary folder; a failure shows in the copies below.
            PastedImageStore::ensurePrivateFolder(folder);
            folderReady = true;
        }
        listed.append(copyInto(folder, file));
    }
    return listed;
}

} // namespace velmo
