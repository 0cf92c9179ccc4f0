#pragma once
// Whether a path lies inside the project, decided on canonical paths compared
// component by component: /p/proj-old is not inside /p/proj, "../" and links
// that lead out are resolved before the test. A path that cannot be resolved
// (a name too long, a loop of links) is outside.
#include "platform/ResolvedPath.h"

#include <QString>

namespace velmo {

class ProjectContainment {
public:
    // The canonical form of `path`; for a path that does not exist (yet), its
    // nearest existing folder made canonical with the rest appended. Empty when
    // it cannot be resolved.
    static QString canonical(const QString& path);
    // Strictly below `root` (the root itself is not inside).
    static bool isStrictlyInside(const QString& path, const QString& root);
    // `path` is `root` or below it.
    static bool isInsideOrRoot(const QString& path, const QString& root);
    // The item may be trashed or moved: strictly inside, and neither the root
    // nor one of its ancestors. The item itself is not resolved when it is a
    // link (trashing a link removes the link, not its target).
    static bool mayRemove(const QString& item, const QString& root);
    // The regular file `path` (the root or below it), opened along its
    // resolved path without following links; not open when it is outside, not
    // a regular file, or a link appeared on the way since it was resolved.
    static ResolvedFile openFileInside(const QString& path, const QString& root);
};

} // namespace velmo
