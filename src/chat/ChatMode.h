#pragma once
// The chat's mode, derived on every read from the plan flag and the active
// thread's loop flag.
#include <QObject>
#include <QString>

namespace velmo {

inline namespace ChatModeEnums {
Q_NAMESPACE
enum class ChatMode { default_, plan, longRunning };
Q_ENUM_NS(ChatMode)
} // namespace ChatModeEnums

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
