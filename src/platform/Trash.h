#pragma once
// The freedesktop.org Trash: files/ holds the item, info/<name>.trashinfo its
// original path (percent-encoded) and deletion date, so desktop trash tools
// can list and restore it.
#include "core/Result.h"

#include <QString>

namespace velmo {

enum class TrashError { itemMissing, trashUnavailable, moveFailed };
QString describe(TrashError error);

class Trash {
public:
    // The user's home trash ($XDG_DATA_HOME/Trash).
    static QString homeTrashPath();
    // Moves the item to the Trash of its file system; returns its path inside the Trash.
    static Result<QString, TrashError> moveToTrash(const QString& path);
    // The Path= value of a .trashinfo file: percent-encoded, "/" kept.
    static QByteArray encodeInfoPath(const QString& path);
};

} // namespace velmo
