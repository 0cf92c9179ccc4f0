#pragma once
// What the hotkey settings may do with the running hotkey listener: switch it
// on or off, and hand it a binding, learning whether the desktop let it have
// the keys.
#include "platform/HotkeyBackendError.h"
#include "platform/HotkeyBinding.h"

#include <optional>

namespace velmo {

class HotkeyControl {
public:
    virtual ~HotkeyControl() = default;
    virtual bool isListening() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Sets the binding; false when another application holds its keys.
    virtual bool tryBinding(HotkeyAction action, const HotkeyBinding& binding) = 0;
    // Why the desktop gave no global keys at the last start.
    virtual std::optional<HotkeyBackendError> unavailableReason() const = 0;
};

} // namespace velmo
