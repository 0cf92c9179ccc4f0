#pragma once
// The chat's mode, derived on every read from the plan flag and the active
// thread's loop flag.
#include <QString>

namespace velmo {

enum class ChatMode { default_, plan, longRunning };

// "default", "plan", "longRunning".
inline QString rawValue(ChatMode mode)
{
    switch (mode) {
    case ChatMode::plan: return QStringLiteral("plan");
    case ChatMode::longRunning: return QStringLiteral("longRunning");
    case ChatMode::default_: break;
    }
    return QStringLiteral("default");
}

} // namespace velmo
