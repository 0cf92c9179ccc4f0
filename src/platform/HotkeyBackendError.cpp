#include "platform/HotkeyBackendError.h"

namespace velmo {

QString describe(HotkeyBackendError error)
{
    switch (error) {
    case HotkeyBackendError::waylandSession:
        return QStringLiteral("Global hotkeys are not available in a Wayland session");
    case HotkeyBackendError::noDisplay:
        return QStringLiteral("Global hotkeys need an X11 display, and none is available");
    case HotkeyBackendError::keyNotOnKeyboard:
        return QStringLiteral("The key of this shortcut is not on the current keyboard layout");
    case HotkeyBackendError::grabRefused:
        return QStringLiteral("Another application already uses this shortcut");
    }
    return {};
}

} // namespace velmo
