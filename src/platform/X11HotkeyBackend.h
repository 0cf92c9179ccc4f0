#pragma once
// Global hotkeys on X11: XGrabKey on the root window through the app's own
// display connection, each combination grabbed with every Num Lock / Caps Lock
// variant; detectable auto-repeat tells a held key from a new press. A grab
// another client holds (BadAccess) is a failed registration. In a Wayland
// session, or without a display, it reports itself unavailable.
#include "platform/HotkeyBackend.h"

#include <QList>
#include <QObject>
#include <QSet>

class QSocketNotifier;
typedef struct _XDisplay Display;
union _XEvent;

namespace velmo {

class X11HotkeyBackend : public QObject, public HotkeyBackend {
    Q_OBJECT
public:
    explicit X11HotkeyBackend(QObject* parent = nullptr);
    ~X11HotkeyBackend() override;

    std::optional<HotkeyBackendError> start(Listener listener) override;
    std::optional<HotkeyBackendError> grab(const HotkeyGrab& grab) override;
    void releaseGrabs() override;
    void stop() override;

    // Whether the session can offer global key grabs at all.
    static std::optional<HotkeyBackendError> sessionSupport();

private:
    struct Grabbed {
        unsigned keycode;
        unsigned mask;
    };

    void readModifierMasks();
    unsigned toX11Mask(uint32_t modifiers) const;
    uint32_t toBindingMask(unsigned state) const;
    unsigned modifierBitOf(unsigned keycode) const;
    void processEvents();
    void handleKeyPress(const _XEvent& event);
    void handleKeyRelease(const _XEvent& event);
    std::optional<uint16_t> virtualKeyCode(unsigned keycode) const;
    bool nextIsRepeatOf(const _XEvent& release);

    Display* m_display = nullptr;
    unsigned long m_root = 0;
    QSocketNotifier* m_notifier = nullptr;
    Listener m_listener;
    unsigned m_numLockMask = 0;
    unsigned m_altMask = 0;
    unsigned m_superMask = 0;
    unsigned m_modifierKeyMasks[256] = {};
    bool m_detectableRepeat = false;
    QSet<unsigned> m_pressed;
    QList<Grabbed> m_grabs;
};

} // namespace velmo
