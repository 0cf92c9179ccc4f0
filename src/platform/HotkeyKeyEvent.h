#pragma once
// One keyboard event as the hotkey manager sees it: the key's virtual key code
// and the held modifiers as a binding mask (command, shift, option, control).
#include <cstdint>

namespace velmo {

// Modifier masks of a binding and of key events; command is the Super key here.
namespace HotkeyModifier {
constexpr uint32_t command = 0x100;
constexpr uint32_t shift = 0x200;
constexpr uint32_t option = 0x800;
constexpr uint32_t control = 0x1000;
} // namespace HotkeyModifier

struct HotkeyKeyEvent {
    uint16_t keyCode = 0;
    uint32_t modifiers = 0;
    bool isRepeat = false;
};

} // namespace velmo
