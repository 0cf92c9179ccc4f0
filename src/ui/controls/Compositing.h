#pragma once
// Whether a compositing manager draws the desktop. Without one, a window's
// transparent pixels show as black, so surfaces that would be translucent draw
// their fill blended onto the opaque panel background instead.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmo {

class Compositing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Read once when the singleton is made: panels pick their look when they open.
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)

public:
    explicit Compositing(bool available, QObject* parent = nullptr);
    static Compositing* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // True on X11 when the screen's compositing-manager selection has an owner;
    // false on every other platform (offscreen included).
    static bool managerRunning();

    // `fill` as drawn: itself under a compositor, else `fill` laid over the
    // opaque `base`, which gives the same colour without transparency.
    static QColor surfaceColor(bool composited, const QColor& fill, const QColor& base);

    bool isAvailable() const { return m_available; }
    Q_INVOKABLE QColor surfaceColor(const QColor& fill, const QColor& base) const;

private:
    bool m_available;
};

} // namespace velmo
