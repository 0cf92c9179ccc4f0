#pragma once
// One keyboard event as the hotkey manager sees it: the key's virtual key code
// and the held modifiers as a binding mask (command, shift, option, control).
#include <cstdint>

namespace velmo {

struct HotkeyKeyEvent {
    uint16_t keyCode = 0;
    uint32_t modifiers = 0;
    bool isRepeat = false;
};

} // namespace velmo
