#pragma once
// A remembered project folder: its canonical path with the device and inode it
// had, so that a folder replaced by another at the same path is noticed
// ("stale"). Access to a bookmarked folder needs no grant here.
#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace velmo {

enum class BookmarkError { notAFolder, undecodable, folderMissing };
QString describe(BookmarkError error);

struct ResolvedBookmark {
    QString folder;
    bool isStale = false;   // the path now names another folder
};

class FolderBookmark {
public:
    static Result<QByteArray, BookmarkError> create(const QString& folder);
    static Result<ResolvedBookmark, BookmarkError> resolve(const QByteArray& bookmark);
    // The path the bookmark was made for, whether a folder is there or not; "" when unreadable.
    static QString path(const QByteArray& bookmark);
};

} // namespace velmo
