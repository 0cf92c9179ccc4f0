#include "shell/WindowDrag.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QtMath>

namespace velmo {

bool WindowDrag::startsDrag(QPointF pressedAt, QPointF now)
{
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    return qAbs(now.x() - pressedAt.x()) > distance || qAbs(now.y() - pressedAt.y()) > distance;
}

} // namespace velmo
