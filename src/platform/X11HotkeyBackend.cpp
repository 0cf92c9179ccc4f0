#include "platform/X11HotkeyBackend.h"

#include "platform/KeyCodes.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace velmo {
namespace {

// Xlib reports protocol errors through one process-wide handler; while a grab
// is checked, errors of our connection are recorded instead of ending the process.
Display* g_trappedDisplay = nullptr;
int g_trappedError = 0;

int recordError(Display* display, XErrorEvent* event)
{
    if (display == g_trappedDisplay && g_trappedError == 0)
        g_trappedError = event->error_code;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : m_display(display)
    {
        g_trappedDisplay = display;
        g_trappedError = 0;
        m_previous = XSetErrorHandler(recordError);
    }
    ~ErrorTrap()
    {
        XSetErrorHandler(m_previous);
        g_trappedDisplay = nullptr;
    }
    int sync()
    {
        XSync(m_display, False);
        return g_trappedError;
    }

private:
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace

X11HotkeyBackend::X11HotkeyBackend(QObject* parent)
    : QObject(parent)
{
}

X11HotkeyBackend::~X11HotkeyBackend() { stop(); }

std::optional<HotkeyBackendError> X11HotkeyBackend::sessionSupport()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return HotkeyBackendError::waylandSession;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return HotkeyBackendError::noDisplay;
    return std::nullopt;
}

std::optional<HotkeyBackendError> X11HotkeyBackend::start(Listener listener)
{
    stop();
    if (const auto unsupported = sessionSupport())
        return unsupported;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return HotkeyBackendError::noDisplay;
    m_listener = std::move(listener);
    m_root = DefaultRootWindow(m_display);
    readModifierMasks();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
    m_detectableRepeat = supported;
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotkeyBackend::processEvents);
    return std::nullopt;
}

// Which modifier bit each key sets, and which bits Num Lock, Alt and Super use on this keyboard.
void X11HotkeyBackend::readModifierMasks()
{
    std::fill(std::begin(m_modifierKeyMasks), std::end(m_modifierKeyMasks), 0u);
    m_numLockMask = 0;
    m_altMask = Mod1Mask;
    m_superMask = Mod4Mask;
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map)
        return;
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code == 0)
                continue;
            m_modifierKeyMasks[code] |= 1u << modifier;
            if (code == numLock)
                m_numLockMask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
}

unsigned X11HotkeyBackend::toX11Mask(uint32_t modifiers) const
{
    unsigned mask = 0;
    if (modifiers & HotkeyModifier::shift)
        mask |= ShiftMask;
    if (modifiers & HotkeyModifier::control)
        mask |= ControlMask;
    if (modifiers & HotkeyModifier::option)
        mask |= m_altMask;
    if (modifiers & HotkeyModifier::command)
        mask |= m_superMask;
    return mask;
}

uint32_t X11HotkeyBackend::toBindingMask(unsigned state) const
{
    uint32_t modifiers = 0;
    if (state & ShiftMask)
        modifiers |= HotkeyModifier::shift;
    if (state & ControlMask)
        modifiers |= HotkeyModifier::control;
    if (state & m_altMask)
        modifiers |= HotkeyModifier::option;
    if (state & m_superMask)
        modifiers |= HotkeyModifier::command;
    return modifiers;
}

unsigned X11HotkeyBackend::modifierBitOf(unsigned keycode) const
{
    return keycode < 256 ? m_modifierKeyMasks[keycode] : 0;
}

std::optional<HotkeyBackendError> X11HotkeyBackend::grab(const HotkeyGrab& grab)
{
    if (!m_display)
        return HotkeyBackendError::noDisplay;
    const auto key = KeyCodes::find(grab.keyCode);
    const KeyCode keycode = key ? XKeysymToKeycode(m_display, key->keysym) : 0;
    if (keycode == 0)
        return HotkeyBackendError::keyNotOnKeyboard;
    const unsigned base = toX11Mask(grab.modifiers);
    const unsigned locks[] = {0u, unsigned(LockMask), m_numLockMask, LockMask | m_numLockMask};
    QList<Grabbed> added;
    ErrorTrap trap(m_display);
    for (unsigned lock : locks) {
        const Grabbed g{keycode, base | lock};
        if (std::any_of(added.begin(), added.end(), [&](const Grabbed& a) { return a.mask == g.mask; }))
            continue; // without Num Lock on the keyboard two variants coincide
        XGrabKey(m_display, keycode, g.mask, m_root, False, GrabModeAsync, GrabModeAsync);
        added.append(g);
    }
    if (trap.sync() != 0) {
        for (const Grabbed& g : added)
            XUngrabKey(m_display, int(g.keycode), g.mask, m_root);
        trap.sync();
        return HotkeyBackendError::grabRefused;
    }
    m_grabs += added;
    return std::nullopt;
}

void X11HotkeyBackend::releaseGrabs()
{
    if (!m_display)
        return;
    for (const Grabbed& g : std::as_const(m_grabs))
        XUngrabKey(m_display, int(g.keycode), g.mask, m_root);
    m_grabs.clear();
    m_pressed.clear();
    XSync(m_display, False);
}

void X11HotkeyBackend::stop()
{
    if (!m_display)
        return;
    releaseGrabs();
    delete m_notifier;
    m_notifier = nullptr;
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_listener = {};
}

void X11HotkeyBackend::processEvents()
{
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == KeyPress)
            handleKeyPress(event);
        else if (event.type == KeyRelease)
            handleKeyRelease(event);
    }
}

std::optional<uint16_t> X11HotkeyBackend::virtualKeyCode(unsigned keycode) const
{
    const KeySym keysym = XkbKeycodeToKeysym(m_display, KeyCode(keycode), 0, 0);
    if (const auto key = KeyCodes::findByKeysym(uint32_t(keysym)))
        return key->keyCode;
    return std::nullopt;
}

void X11HotkeyBackend::handleKeyPress(const XEvent& event)
{
    const unsigned keycode = event.xkey.keycode;
    if (const unsigned bit = modifierBitOf(keycode)) {
        if (m_listener.modifiersChanged)
            m_listener.modifiersChanged(toBindingMask(event.xkey.state | bit));
        return;
    }
    const bool isRepeat = m_pressed.contains(keycode);
    m_pressed.insert(keycode);
    const auto code = virtualKeyCode(keycode);
    if (code && m_listener.keyDown)
        m_listener.keyDown({*code, toBindingMask(event.xkey.state), isRepeat});
}

void X11HotkeyBackend::handleKeyRelease(const XEvent& event)
{
    const unsigned keycode = event.xkey.keycode;
    if (const unsigned bit = modifierBitOf(keycode)) {
        if (m_listener.modifiersChanged)
            m_listener.modifiersChanged(toBindingMask(event.xkey.state & ~bit));
        return;
    }
    // Without detectable auto-repeat a held key sends release/press pairs with one time stamp.
    if (!m_detectableRepeat && nextIsRepeatOf(event)) {
        XEvent press;
        XNextEvent(m_display, &press);
        handleKeyPress(press);
        return;
    }
    m_pressed.remove(keycode);
    const auto code = virtualKeyCode(keycode);
    if (code && m_listener.keyUp)
        m_listener.keyUp({*code, toBindingMask(event.xkey.state), false});
}

bool X11HotkeyBackend::nextIsRepeatOf(const XEvent& release)
{
    if (XEventsQueued(m_display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(m_display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.xkey.keycode && next.xkey.time == release.xkey.time;
}

} // namespace velmo
