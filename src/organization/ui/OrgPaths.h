#pragma once
// Whether a path lies in a folder, decided on canonical paths compared by whole
// components ("org2/x" is not inside "org").
#include <QString>

namespace velmo {

// The canonical form of a path that may not exist yet: its nearest existing
// ancestor resolved, the missing rest appended.
QString canonicalOrCleanPath(const QString& path);
bool isPathInsideFolder(const QString& path, const QString& folder);
// The path relative to the folder when inside it, else the file name.
QString displayPathInFolder(const QString& path, const QString& folder);

} // namespace velmo
