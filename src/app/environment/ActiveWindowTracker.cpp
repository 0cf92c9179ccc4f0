#include "app/environment/ActiveWindowTracker.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmo {
namespace {

std::optional<QByteArray> windowProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &remaining, &data)
            != Success
        || !data)
        return std::nullopt;
    const int unit = format == 32 ? int(sizeof(long)) : format / 8;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(count) * unit);
    XFree(data);
    if (actualType == 0)
        return std::nullopt;
    return bytes;
}

} // namespace

ActiveWindowTracker::ActiveWindowTracker()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        m_display = XOpenDisplay(nullptr);
}

ActiveWindowTracker::~ActiveWindowTracker()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<unsigned long> ActiveWindowTracker::activeWindow() const
{
    if (!m_display)
        return std::nullopt;
    const auto bytes = windowProperty(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!bytes || bytes->size() < int(sizeof(long)))
        return std::nullopt;
    const unsigned long window = *reinterpret_cast<const unsigned long*>(bytes->constData());
    return window == 0 ? std::nullopt : std::optional(window);
}

bool ActiveWindowTracker::isOwnWindow(unsigned long window)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [window](QWindow* w) { return w->winId() == WId(window); });
}

QString ActiveWindowTracker::windowName(unsigned long window) const
{
    if (!m_display)
        return QStringLiteral("unknown");
    if (const auto name = windowProperty(m_display, window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
        name && !name->isEmpty())
        return QString::fromUtf8(*name);
    if (const auto name = windowProperty(m_display, window, "WM_NAME", XA_STRING); name && !name->isEmpty())
        return QString::fromLatin1(*name);
    return QStringLiteral("unknown");
}

void ActiveWindowTracker::activate(unsigned long window) const
{
    if (!m_display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // source indication: pager
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

} // namespace velmo
