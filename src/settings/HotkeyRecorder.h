#pragma once
// Turns one key press made while a hotkey is being recorded into a binding:
// Escape cancels, a press without Ctrl, Alt, Shift or Super keeps waiting, and
// a key the binding table cannot name is refused. The key is identified by
// its X11 keysym, so the recorded binding is the key the user sees.
#include "platform/HotkeyBinding.h"

#include <QString>
#include <optional>

class QKeyEvent;

namespace velmo {

struct HotkeyRecording {
    enum class Outcome { cancelled, waiting, unsupported, recorded };
    Outcome outcome = Outcome::waiting;
    HotkeyBinding binding;
};

namespace HotkeyRecorder {

HotkeyRecording interpret(const QKeyEvent& event);
// The keysym when the platform gave none (offscreen, synthetic events), from Qt's key.
uint32_t keysymOf(const QKeyEvent& event);

inline const QString kUnsupportedText = QStringLiteral("key not supported");

} // namespace HotkeyRecorder
} // namespace velmo
