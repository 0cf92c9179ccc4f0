#include "ui/controls/DismissArea.h"

#include <QMouseEvent>
#include <utility>

namespace velmo {

DismissArea::DismissArea(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

bool DismissArea::dismisses(Qt::MouseButton button, bool secondOfDoubleClick, bool releasedInside)
{
    return button == Qt::LeftButton && !secondOfDoubleClick && releasedInside;
}

void DismissArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_secondOfDoubleClick = false;
    event->accept();
}

// The window sends this right after the press that made the double-click.
void DismissArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_secondOfDoubleClick = true;
    event->accept();
}

void DismissArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pressed = std::exchange(m_pressed, false);
    const bool inside = contains(event->position());
    event->accept();
    if (pressed && dismisses(event->button(), m_secondOfDoubleClick, inside))
        emit dismissed();
}

void DismissArea::mouseUngrabEvent()
{
    m_pressed = false;
}

} // namespace velmo
