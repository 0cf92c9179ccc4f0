#pragma once
// What a key press in a panel means, decided before the panel's content sees it.
#include "shell/PanelType.h"

#include <QList>
#include <Qt>
#include <optional>

namespace velmo {

enum class PanelKeyAction {
    none,          // the content handles the key
    closeThread,   // Ctrl+W in the chat panel
    cycleChatMode, // Shift+Tab in the chat panel
    escape,        // Escape in any panel; what it does depends on the kind
    openSettings,  // Ctrl+, in any panel, as the tray menu shows it
    quit,          // Ctrl+Q in any panel, as the tray menu shows it
    nextPanel,     // F6 in any panel: the keyboard goes on to the next shown panel
    previousPanel, // Shift+F6: back to the one before
};

// Ctrl+Shift+W is not Ctrl+W. Shift+Tab arrives as Backtab; both spellings
// count, and it cycles the mode unless `focusOnControl` (a button or row the
// keyboard reached, or a text field): that one takes the key itself.
PanelKeyAction panelKeyAction(PanelType kind, int key, Qt::KeyboardModifiers modifiers, bool focusOnControl = false);

// The panel F6 (or Shift+F6, `backwards`) moves the keyboard to from `from`
// among the shown panels, in the order of kAllPanelTypes and around; `from`
// itself when it is the only one shown, none when nothing is.
std::optional<PanelType> panelAfter(PanelType from, const QList<PanelType>& shown, bool backwards);

} // namespace velmo
