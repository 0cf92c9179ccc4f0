#include "shell/PanelKeys.h"

namespace velmo {

PanelKeyAction panelKeyAction(PanelType kind, int key, Qt::KeyboardModifiers modifiers, bool focusOnControl)
{
    // The keypad flag says where the key is, not what was meant.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        return PanelKeyAction::escape;
    if (key == Qt::Key_Comma && held == Qt::ControlModifier)
        return PanelKeyAction::openSettings;
    if (key == Qt::Key_Q && held == Qt::ControlModifier)
        return PanelKeyAction::quit;
    if (key == Qt::Key_F6 && (held == Qt::NoModifier || held == Qt::ShiftModifier))
        return held == Qt::ShiftModifier ? PanelKeyAction::previousPanel : PanelKeyAction::nextPanel;
    if (kind != PanelType::chat)
        return PanelKeyAction::none;
    if (key == Qt::Key_W && held == Qt::ControlModifier)
        return PanelKeyAction::closeThread;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && held.testFlag(Qt::ShiftModifier)))
        return focusOnControl ? PanelKeyAction::none : PanelKeyAction::cycleChatMode;
    return PanelKeyAction::none;
}

std::optional<PanelType> panelAfter(PanelType from, const QList<PanelType>& shown, bool backwards)
{
    if (shown.isEmpty())
        return std::nullopt;
    QList<PanelType> order;
    for (PanelType kind : kAllPanelTypes)
        if (shown.contains(kind) || kind == from)
            order.append(kind);
    const qsizetype size = order.size();
    const qsizetype at = order.indexOf(from);
    for (qsizetype step = 1; step <= size; ++step) {
        const PanelType next = order[(at + (backwards ? size - step : step)) % size];
        if (shown.contains(next))
            return next;
    }
    return std::nullopt;
}

} // namespace velmo
