#pragma once
// What the hotkey manager needs of the desktop: key combinations reserved
// system-wide, and the key events of those combinations while they are held.
#include "platform/HotkeyBackendError.h"
#include "platform/HotkeyKeyEvent.h"

#include <functional>
#include <optional>

namespace velmo {

struct HotkeyGrab {
    uint16_t keyCode = 0;
    uint32_t modifiers = 0; // binding mask
};

class HotkeyBackend {
public:
    struct Listener {
        std::function<bool(const HotkeyKeyEvent&)> keyDown;
        std::function<void(const HotkeyKeyEvent&)> keyUp;
        // The modifiers held after a modifier key went down or up.
        std::function<void(uint32_t modifiers)> modifiersChanged;
    };

    virtual ~HotkeyBackend() = default;
    // Starts delivering events to the listener; an error when the desktop offers no global keys.
    virtual std::optional<HotkeyBackendError> start(Listener listener) = 0;
    // Reserves one combination (whatever the state of Num Lock and Caps Lock).
    virtual std::optional<HotkeyBackendError> grab(const HotkeyGrab& grab) = 0;
    virtual void releaseGrabs() = 0;
    // Releases every grab and stops delivering events.
    virtual void stop() = 0;
};

} // namespace velmo
