#pragma once
// When a press on a panel's background or edge hands the window to the window
// manager: only once the pointer has gone past the platform's drag distance
// with the button held. A move or resize begun on a bare press leaves some
// window managers moving or sizing the panel after the release, until the
// next click.
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class WindowDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whether the pointer, pressed at `pressedAt` and now at `now` (in one
    // item's coordinates), has gone far enough to start the move or resize.
    Q_INVOKABLE static bool startsDrag(QPointF pressedAt, QPointF now);
};

} // namespace velmo
