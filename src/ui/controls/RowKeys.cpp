#include "ui/controls/RowKeys.h"

#include <algorithm>

namespace velmo {

int RowKeys::action(int key, int modifiers)
{
    // The keypad flag says where the key is, not what was meant.
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return None;
    const bool shift = held.testFlag(Qt::ShiftModifier);
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift))
        return OpenMenu;
    if (shift)
        return None;
    switch (key) {
    case Qt::Key_Up: return Up;
    case Qt::Key_Down: return Down;
    case Qt::Key_Left: return Left;
    case Qt::Key_Right: return Right;
    case Qt::Key_Home: return First;
    case Qt::Key_End: return Last;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return Activate;
    default: return None;
    }
}

int RowKeys::step(int action, int current, int count, int columns)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return action == Last ? count - 1 : 0;
    const int across = std::max(1, columns);
    const bool grid = across > 1;
    int target = current;
    switch (action) {
    case Up: target = current - across; break;
    case Down: target = current + across; break;
    case Left: target = grid ? current - 1 : current; break;
    case Right: target = grid ? current + 1 : current; break;
    case First: return 0;
    case Last: return count - 1;
    default: return current;
    }
    return target >= 0 && target < count ? target : current;
}

bool RowKeys::togglesFold(int action, bool isFolder, bool isExpanded)
{
    if (!isFolder)
        return false;
    return (action == Left && isExpanded) || (action == Right && !isExpanded);
}

bool RowKeys::moveCurrentRow(QObject* list, int action)
{
    if (!list)
        return false;
    const int current = list->property("currentIndex").toInt();
    const int to = step(action, current, list->property("count").toInt());
    if (to < 0 || to == current)
        return false;
    list->setProperty("currentIndex", to);
    // ListView.Contain: the row scrolls into view only as far as it must.
    constexpr int kContain = 4;
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, to), Q_ARG(int, kContain));
    return true;
}

} // namespace velmo
