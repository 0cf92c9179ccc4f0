#include "organization/FolderBookmark.h"
#include "organization/FolderIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace velmo {

QString describe(BookmarkError error)
{
    switch (error) {
    case BookmarkError::notAFolder: return QStringLiteral("The path is not a folder");
    case BookmarkError::undecodable: return QStringLiteral("The bookmark data is not readable");
    case BookmarkError::folderMissing: return QStringLiteral("The bookmarked folder no longer exists");
    }
    return {};
}

namespace {

struct Identity {
    qint64 device = 0;
    qint64 inode = 0;
};

std::optional<Identity> identityOf(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return Identity{static_cast<qint64>(info.st_dev), static_cast<qint64>(info.st_ino)};
}

} // namespace

Result<QByteArray, BookmarkError> FolderBookmark::create(const QString& folder)
{
    const QString canonical = folderIdentity(folder);
    const auto identity = canonical.isEmpty() ? std::nullopt : identityOf(canonical);
    if (!identity)
        return BookmarkError::notAFolder;
    const QJsonObject object{{QStringLiteral("path"), canonical},
                             {QStringLiteral("device"), QString::number(identity->device)},
                             {QStringLiteral("inode"), QString::number(identity->inode)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString FolderBookmark::path(const QByteArray& bookmark)
{
    return QJsonDocument::fromJson(bookmark).object().value(QStringLiteral("path")).toString();
}

Result<ResolvedBookmark, BookmarkError> FolderBookmark::resolve(const QByteArray& bookmark)
{
    const QJsonObject object = QJsonDocument::fromJson(bookmark).object();
    const QString path = object.value(QStringLiteral("path")).toString();
    bool deviceOk = false;
    bool inodeOk = false;
    const qint64 device = object.value(QStringLiteral("device")).toString().toLongLong(&deviceOk);
    const qint64 inode = object.value(QStringLiteral("inode")).toString().toLongLong(&inodeOk);
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !deviceOk || !inodeOk)
        return BookmarkError::undecodable;
    const auto identity = identityOf(path);
    if (!identity)
        return BookmarkError::folderMissing;
    return ResolvedBookmark{path, identity->device != device || identity->inode != inode};
}

} // namespace velmo
