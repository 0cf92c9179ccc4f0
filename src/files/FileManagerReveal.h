#pragma once
// "Show in Files": asks the desktop's file manager over D-Bus to show the item
// selected in its folder; without one, or without its answer in time, opens the
// containing folder. The item itself is never opened (that could run it).
// Nothing waits on D-Bus or on the opener: the call returns at once and the
// outcome comes later; when nothing could show the folder the caller says so.
#include <QString>
#include <functional>

namespace velmo {

enum class RevealOutcome { shownByFileManager, folderOpened, nothingOpened };

class FileManagerReveal {
public:
    static constexpr int kAnswerLimitMs = 3000;
    // `done` (optional) hears whether the file manager took the request, the
    // folder was opened instead, or nothing could open it.
    static void reveal(const QString& path, std::function<void(RevealOutcome)> done = {});
    // What the user reads when nothing could show the item's folder.
    static QString failureText(const QString& path);
};

} // namespace velmo
