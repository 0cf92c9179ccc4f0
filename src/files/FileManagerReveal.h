#pragma once
// "Show in Files": asks the desktop's file manager over D-Bus to show the item
// selected in its folder; without one, or without its answer in time, opens the
// containing folder. The item itself is never opened (that could run it).
// Nothing waits on D-Bus: the call returns at once and the answer comes later.
#include <QString>
#include <functional>

namespace velmo {

class FileManagerReveal {
public:
    static constexpr int kAnswerLimitMs = 3000;
    // `done` (optional) hears whether the file manager took the request (true)
    // or the folder was opened instead (false).
    static void reveal(const QString& path, std::function<void(bool)> done = {});
};

} // namespace velmo
