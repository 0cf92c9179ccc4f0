#include "platform/X11WindowHints.h"

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmo::X11WindowHints {

namespace {

constexpr long kNetWmStateAdd = 1;
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;

// One short-lived connection per call: these hints are set once per panel.
struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

void sendToRoot(Display* display, Window window, Atom type, long a0, long a1, long a2)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    event.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

bool makeSticky(quintptr windowId)
{
    Connection x;
    if (!x.display || !windowId)
        return false;
    const Window window = Window(windowId);
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(x.display, "_NET_WM_STATE_STICKY", False);
    const Atom desktop = XInternAtom(x.display, "_NET_WM_DESKTOP", False);
    // A window not yet mapped is read by the window manager when it maps it;
    // a mapped one only listens to requests.
    const unsigned long all = kAllDesktops;
    XChangeProperty(x.display, window, desktop, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&all), 1);
    sendToRoot(x.display, window, state, kNetWmStateAdd, long(sticky), 0);
    sendToRoot(x.display, window, desktop, long(kAllDesktops), 0, 0);
    XFlush(x.display);
    return true;
}

bool skipTaskbarAndPager(quintptr windowId)
{
    Connection x;
    if (!x.display || !windowId)
        return false;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    sendToRoot(x.display, Window(windowId), state, kNetWmStateAdd,
        long(XInternAtom(x.display, "_NET_WM_STATE_SKIP_TASKBAR", False)),
        long(XInternAtom(x.display, "_NET_WM_STATE_SKIP_PAGER", False)));
    XFlush(x.display);
    return true;
}

namespace {

// The 32-bit items of a window property; empty when it is absent.
std::vector<unsigned long> readProperty(Display* display, Window window, const char* name, Atom type, long length = 64)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &actualType, &format, &count, &remaining,
            &data) == Success && data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

} // namespace

// Window managers that know the sticky state report it; others (openbox) only
// put the window on all desktops.
bool isSticky(quintptr windowId)
{
    Connection x;
    if (!x.display || !windowId)
        return false;
    const Window window = Window(windowId);
    const unsigned long sticky = XInternAtom(x.display, "_NET_WM_STATE_STICKY", False);
    const auto states = readProperty(x.display, window, "_NET_WM_STATE", XA_ATOM);
    const auto desktop = readProperty(x.display, window, "_NET_WM_DESKTOP", XA_CARDINAL);
    const bool allDesktops = !desktop.empty() && (desktop.front() & kAllDesktops) == kAllDesktops;
    return allDesktops || std::find(states.begin(), states.end(), sticky) != states.end();
}

std::vector<quintptr> stackingOrder()
{
    Connection x;
    if (!x.display)
        return {};
    constexpr long kManyWindows = 1 << 16;
    const auto clients = readProperty(x.display, DefaultRootWindow(x.display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW,
        kManyWindows);
    return {clients.begin(), clients.end()};
}

} // namespace velmo::X11WindowHints
