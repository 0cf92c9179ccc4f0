#include "platform/X11WindowObserver.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmo {
namespace {

constexpr long kSourcePager = 2;
constexpr long kNetWmStateRemove = 0;
// _NET_MOVERESIZE_WINDOW flags: x, y, width and height present, north-west gravity.
constexpr long kMoveResizeAll = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11) | NorthWestGravity;

// A property of 32-bit items (longs in Xlib's client form); empty when missing.
std::vector<unsigned long> cardinals(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actualType, &format, &count, &remaining, &data)
            == Success
        && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Errors about windows that went away meanwhile are expected; they must not end the app.
// Xlib's default handler ends the process, so every use of the connection runs
// under this guard. Requests without a reply report their errors later, so
// after those the guard syncs before it puts the previous handler back;
// requests with replies report theirs at once.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

class IgnoreErrors {
public:
    enum class Sync { no, yes };
    explicit IgnoreErrors(Display* display, Sync sync = Sync::yes)
        : m_display(display)
        , m_sync(sync)
        , m_previous(XSetErrorHandler(ignoreErrors))
    {
    }
    ~IgnoreErrors()
    {
        if (m_sync == Sync::yes)
            XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoreErrors(const IgnoreErrors&) = delete;
    IgnoreErrors& operator=(const IgnoreErrors&) = delete;

private:
    Display* m_display;
    Sync m_sync;
    XErrorHandler m_previous;
};

} // namespace

X11WindowObserver::X11WindowObserver(QObject* parent)
    : QObject(parent)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        m_display = XOpenDisplay(nullptr);
    if (m_display)
        m_root = DefaultRootWindow(m_display);
}

X11WindowObserver::~X11WindowObserver()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long X11WindowObserver::atom(const char* name) const { return XInternAtom(m_display, name, False); }

void X11WindowObserver::start()
{
    if (!m_display || m_notifier)
        return;
    IgnoreErrors guard(m_display);
    XSelectInput(m_display, m_root, PropertyChangeMask);
    readWorkArea();
    XFlush(m_display);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11WindowObserver::readEvents);
    followActiveWindow();
}

// Drains everything queued; several moves of the followed window in one batch
// are answered once, from the window's state as it is now.
void X11WindowObserver::readEvents()
{
    {
        IgnoreErrors guard(m_display);
        drainEvents();
    }
    // The guard's closing sync, like any round trip, can move new events into
    // Xlib's queue without the socket becoming readable again: they are read
    // on the next turn instead of waiting for the next event.
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        QTimer::singleShot(0, this, &X11WindowObserver::readEvents);
}

void X11WindowObserver::drainEvents()
{
    const Atom activeAtom = atom("_NET_ACTIVE_WINDOW");
    const Atom workAreaAtom = atom("_NET_WORKAREA");
    const Atom desktopAtom = atom("_NET_CURRENT_DESKTOP");
    const Atom extentsAtom = atom("_NET_FRAME_EXTENTS");
    while (XPending(m_display) > 0) {
        bool activeChanged = false;
        bool configured = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == m_root && event.xproperty.atom == activeAtom)
                activeChanged = true;
            else if (event.type == PropertyNotify && event.xproperty.window == m_root
                && (event.xproperty.atom == workAreaAtom || event.xproperty.atom == desktopAtom))
                readWorkArea();
            else if (event.type == PropertyNotify && m_followed && event.xproperty.window == m_followed
                && event.xproperty.atom == extentsAtom)
                m_followedExtents = frameExtents(m_followed);
            else if (event.type == ConfigureNotify && m_followed && event.xconfigure.window == m_followed)
                configured = true;
            else if (event.type == DestroyNotify && m_followed && event.xdestroywindow.window == m_followed)
                follow(0);
        }
        if (activeChanged)
            followActiveWindow();
        if (configured && m_followed)
            emit windowConfigured(m_followed);
    }
}

void X11WindowObserver::followActiveWindow()
{
    const auto active = cardinals(m_display, m_root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    const unsigned long window = active.empty() ? 0 : active.front();
    if (window == 0 || window == m_followed)
        return;
    if (isOwnWindow(window)) {
        follow(0);
        return;
    }
    // Dialogs, menus and tool windows leave the window followed before.
    if (isRegularWindow(window))
        follow(window);
}

void X11WindowObserver::follow(unsigned long window)
{
    if (window == m_followed)
        return;
    if (m_followed)
        XSelectInput(m_display, m_followed, NoEventMask);
    m_followed = window;
    if (m_followed) {
        XSelectInput(m_display, m_followed, StructureNotifyMask | PropertyChangeMask);
        m_followedExtents = frameExtents(m_followed);
    }
    XFlush(m_display);
    emit followedWindowChanged(m_followed);
}

bool X11WindowObserver::isOwnWindow(unsigned long window) const
{
    if (m_ownWindowTest && m_ownWindowTest(window))
        return true;
    const auto pid = cardinals(m_display, window, atom("_NET_WM_PID"), XA_CARDINAL);
    return !pid.empty() && long(pid.front()) == long(::getpid());
}

bool X11WindowObserver::isRegularWindow(unsigned long window) const
{
    // The first standard type counts; toolkits put their own (such as KDE's
    // override type of undecorated windows) in front of it.
    for (unsigned long type : cardinals(m_display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM)) {
        char* name = XGetAtomName(m_display, type);
        const bool standard = name && QByteArray(name).startsWith("_NET_WM_WINDOW_TYPE_");
        if (name)
            XFree(name);
        if (standard)
            return type == atom("_NET_WM_WINDOW_TYPE_NORMAL");
    }
    Window transientFor = 0;
    return !XGetTransientForHint(m_display, window, &transientFor) || transientFor == 0;
}

// Kept from the root's properties and read again when they change, so a
// drag costs no round trip for it.
void X11WindowObserver::readWorkArea()
{
    const auto desktop = cardinals(m_display, m_root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const auto areas = cardinals(m_display, m_root, atom("_NET_WORKAREA"), XA_CARDINAL);
    const std::size_t index = 4 * (desktop.empty() ? 0 : desktop.front());
    if (areas.size() < index + 4)
        m_workArea.reset();
    else
        m_workArea = QRect{int(long(areas[index])), int(long(areas[index + 1])), int(areas[index + 2]), int(areas[index + 3])};
}

std::optional<QRect> X11WindowObserver::visibleFrame(const QRect& screen) const
{
    if (!m_display)
        return std::nullopt;
    if (!m_workArea)
        return screen;
    const QRect clipped = m_workArea->intersected(screen);
    return clipped.isEmpty() ? std::nullopt : std::optional(clipped);
}

QMargins X11WindowObserver::frameExtents(unsigned long window) const
{
    const auto extents = cardinals(m_display, window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (extents.size() < 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

std::optional<QRect> X11WindowObserver::readFrame(unsigned long window) const
{
    if (!m_display || !window)
        return std::nullopt;
    IgnoreErrors guard(m_display, IgnoreErrors::Sync::no);
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(m_display, window, &rootReturn, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    if (!XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child))
        return std::nullopt;
    const QMargins extents = window == m_followed ? m_followedExtents : frameExtents(window);
    return QRect(QPoint(x, y), QSize(int(width), int(height))).marginsAdded(extents);
}

void X11WindowObserver::writeFrame(unsigned long window, const QRect& frame)
{
    if (!m_display || !window)
        return;
    IgnoreErrors guard(m_display);
    const auto send = [this, window](Atom type, long a0, long a1, long a2, long a3, long a4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = a0;
        event.xclient.data.l[1] = a1;
        event.xclient.data.l[2] = a2;
        event.xclient.data.l[3] = a3;
        event.xclient.data.l[4] = a4;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    };
    // A maximised window would not take the new size.
    send(atom("_NET_WM_STATE"), kNetWmStateRemove, long(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
        long(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), kSourcePager, 0);
    const QMargins extents = window == m_followed ? m_followedExtents : frameExtents(window);
    const long horizontal = extents.left() + extents.right();
    const long vertical = extents.top() + extents.bottom();
    send(atom("_NET_MOVERESIZE_WINDOW"), kMoveResizeAll | (kSourcePager << 12), frame.x(), frame.y(),
        std::max(1L, frame.width() - horizontal), std::max(1L, frame.height() - vertical));
    XFlush(m_display);
}

} // namespace velmo
