#include "settings/HotkeyRecorder.h"

#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace velmo::HotkeyRecorder {
namespace {

constexpr uint32_t kEscapeKeysym = 0xff1b;

uint32_t modifierMask(Qt::KeyboardModifiers mods)
{
    uint32_t mask = 0;
    if (mods & Qt::ControlModifier)
        mask |= HotkeyBinding::control;
    if (mods & Qt::AltModifier)
        mask |= HotkeyBinding::option;
    if (mods & Qt::ShiftModifier)
        mask |= HotkeyBinding::shift;
    if (mods & Qt::MetaModifier)
        mask |= HotkeyBinding::command;
    return mask;
}

// Events made without the X server (offscreen, synthetic) carry no keysym;
// Qt's key names the same key for the printable ASCII and the named keys.
uint32_t fallbackKeysym(int key)
{
    if (key >= 0x20 && key <= 0x7e)
        return uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return kEscapeKeysym;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    default: return 0;
    }
}

} // namespace

// With Shift held X reports the shifted symbol ("K", "!"); the table knows
// the unshifted ones, so Latin capitals are folded back.
uint32_t keysymOf(const QKeyEvent& event)
{
    uint32_t keysym = event.nativeVirtualKey();
    if (keysym == 0)
        keysym = fallbackKeysym(event.key());
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    return keysym;
}

HotkeyRecording interpret(const QKeyEvent& event)
{
    const uint32_t keysym = keysymOf(event);
    if (keysym == kEscapeKeysym || event.key() == Qt::Key_Escape)
        return {HotkeyRecording::Outcome::cancelled, {}};
    const uint32_t mask = modifierMask(event.modifiers());
    // A modifier going down alone, or a key without any modifier, is not a combination yet.
    const bool isModifierKey = event.key() == Qt::Key_Control || event.key() == Qt::Key_Alt
        || event.key() == Qt::Key_Shift || event.key() == Qt::Key_Meta || event.key() == Qt::Key_Super_L
        || event.key() == Qt::Key_Super_R || event.key() == Qt::Key_AltGr;
    if (mask == 0 || isModifierKey)
        return {HotkeyRecording::Outcome::waiting, {}};
    const auto key = KeyCodes::findByKeysym(keysym);
    if (!key)
        return {HotkeyRecording::Outcome::unsupported, {}};
    return {HotkeyRecording::Outcome::recorded, HotkeyBinding{key->keyCode, mask}};
}

} // namespace velmo::HotkeyRecorder
