#pragma once
// File operations of the project explorer: move or copy into a folder without
// ever overwriting (a clashing name gets "-1", "-2", ...), and move to the Trash.
#include "core/Result.h"

#include <QString>

namespace velmo {

enum class FileServiceError { sourceMissing, destinationExists, permissionDenied, operationFailed, trashFailed };
QString describe(FileServiceError error);

class FileService {
public:
    // The path in `folder` for `fileName` under which nothing exists yet:
    // notes.md, notes-1.md, notes-2.md...; archive.tar.gz gives archive.tar-1.gz.
    static QString uniqueDestination(const QString& fileName, const QString& folder);

    // Both return the item's new path.
    static Result<QString, FileServiceError> moveItem(const QString& source, const QString& destinationFolder);
    static Result<QString, FileServiceError> copyItem(const QString& source, const QString& destinationFolder);
    // Returns the item's path inside the Trash.
    static Result<QString, FileServiceError> moveToTrash(const QString& path);
};

} // namespace velmo
