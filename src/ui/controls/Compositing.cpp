#include "ui/controls/Compositing.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <X11/Xlib.h>

namespace velmo {

Compositing::Compositing(bool available, QObject* parent)
    : QObject(parent)
    , m_available(available)
{
}

Compositing* Compositing::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    return new Compositing(managerRunning(), qmlEngine);
}

bool Compositing::managerRunning()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // A compositing manager owns _NET_WM_CM_S<n> for the screen it composites.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.constData(), False);
    return XGetSelectionOwner(display, atom) != 0;
}

QColor Compositing::surfaceColor(bool composited, const QColor& fill, const QColor& base)
{
    if (composited || fill.alphaF() >= 1.0)
        return fill;
    const QColor opaqueBase = base.toRgb();
    const QColor top = fill.toRgb();
    const double a = top.alphaF();
    const auto mix = [a](double over, double under) { return over * a + under * (1.0 - a); };
    return QColor::fromRgbF(mix(top.redF(), opaqueBase.redF()), mix(top.greenF(), opaqueBase.greenF()),
                            mix(top.blueF(), opaqueBase.blueF()), 1.0);
}

QColor Compositing::surfaceColor(const QColor& fill, const QColor& base) const
{
    return surfaceColor(m_available, fill, base);
}

} // namespace velmo
