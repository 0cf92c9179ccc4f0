#pragma once
// Where a button's tip goes in its window: below the button, or above it when
// there is no room below, or beside it when the window is too low for either
// (a one-row bar). The tip never covers its own button, which a click would
// otherwise hit first.
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class ToolTipPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The tip's top-left corner in window coordinates; `anchor` is the button
    // in the same coordinates, `gap` the space left between the two.
    Q_INVOKABLE static QPointF place(const QRectF& anchor, const QSizeF& tip, const QSizeF& window, qreal gap);
};

} // namespace velmo
