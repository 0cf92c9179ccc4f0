#pragma once
// Where a context menu opens in its window: at the pressed point, going right
// and down from it, or left or up from it where the window has no room that
// way, as a desktop's own menus do. Where it has room on neither side, the
// menu moves in only as far as it must.
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MenuPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The menu's top-left corner in window coordinates; `pressed` is in the
    // same coordinates, `margin` the room kept from the window's edges.
    Q_INVOKABLE static QPointF place(const QPointF& pressed, const QSizeF& menu, const QSizeF& window, qreal margin);
};

} // namespace velmo
