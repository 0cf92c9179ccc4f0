#pragma once
// What a key press in a panel means, decided before the panel's content sees it.
#include "shell/PanelType.h"

#include <Qt>

namespace velmo {

enum class PanelKeyAction {
    none,          // the content handles the key
    closeThread,   // Ctrl+W in the chat panel
    cycleChatMode, // Shift+Tab in the chat panel
    escape,        // Escape in any panel; what it does depends on the kind
    openSettings,  // Ctrl+, in any panel, as the tray menu shows it
    quit,          // Ctrl+Q in any panel, as the tray menu shows it
};

// Ctrl+Shift+W is not Ctrl+W. Shift+Tab arrives as Backtab; both spellings count.
PanelKeyAction panelKeyAction(PanelType kind, int key, Qt::KeyboardModifiers modifiers);

} // namespace velmo
