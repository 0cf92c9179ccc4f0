#pragma once
// "Show in Files": asks the desktop's file manager over D-Bus to show the item
// selected in its folder; without one, opens the containing folder. The item
// itself is never opened (that could run it).
#include <QString>

namespace velmo {

class FileManagerReveal {
public:
    // True when the file manager took the request, false when the folder was opened instead.
    static bool reveal(const QString& path);
};

} // namespace velmo
