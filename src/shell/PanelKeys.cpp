#include "shell/PanelKeys.h"

namespace velmo {

PanelKeyAction panelKeyAction(PanelType kind, int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where the key is, not what was meant.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        return PanelKeyAction::escape;
    if (key == Qt::Key_Comma && held == Qt::ControlModifier)
        return PanelKeyAction::openSettings;
    if (key == Qt::Key_Q && held == Qt::ControlModifier)
        return PanelKeyAction::quit;
    if (kind != PanelType::chat)
        return PanelKeyAction::none;
    if (key == Qt::Key_W && held == Qt::ControlModifier)
        return PanelKeyAction::closeThread;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && held.testFlag(Qt::ShiftModifier)))
        return PanelKeyAction::cycleChatMode;
    return PanelKeyAction::none;
}

} // namespace velmo
