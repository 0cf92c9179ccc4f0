#pragma once
// Why the desktop could not give the app a global hotkey.
#include <QString>

namespace velmo {

enum class HotkeyBackendError {
    waylandSession,   // Wayland offers no global key grabs
    noDisplay,        // no X display to talk to
    keyNotOnKeyboard, // the key of the binding is not on the current layout
    grabRefused,      // another application holds the combination (BadAccess)
};

QString describe(HotkeyBackendError error);

} // namespace velmo
