#pragma once
// Global keyboard shortcuts: which action, which key with which modifiers.
// Stored as {"keyCode":49,"modifiers":6144} under four settings keys.
#include "platform/HotkeyKeyEvent.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmo {

class SettingsStore;

enum class HotkeyAction { toggleApp, focusChatInput, toggleLayout, toggleZenMode, pushToTalk, toggleDemoRecording };
enum class HotkeyActivationMode { toggle, holdToActivate };

QString rawValue(HotkeyAction action);
std::optional<HotkeyAction> hotkeyActionFromRaw(const QString& raw);
const QList<HotkeyAction>& allHotkeyActions();
QString rawValue(HotkeyActivationMode mode);
std::optional<HotkeyActivationMode> hotkeyActivationModeFromRaw(const QString& raw);

struct HotkeyBinding {
    static constexpr uint32_t command = HotkeyModifier::command;
    static constexpr uint32_t shift = HotkeyModifier::shift;
    static constexpr uint32_t option = HotkeyModifier::option;
    static constexpr uint32_t control = HotkeyModifier::control;

    uint16_t keyCode = 0;
    uint32_t modifiers = 0;

    bool operator==(const HotkeyBinding&) const = default;

    QJsonObject toJson() const;
    // Both keys are required; a key code outside 0...65535 fails.
    static std::optional<HotkeyBinding> fromJson(const QJsonObject& json);
    static std::optional<HotkeyBinding> fromJsonBytes(const QByteArray& bytes);

    // "Ctrl+Alt+Shift+Super+Space": modifiers in that fixed order, then the key.
    QString displayText() const;

    // The built-in binding of an action (pushToTalk and toggleDemoRecording included).
    static HotkeyBinding defaultFor(HotkeyAction action);
    // The settings key of the four stored bindings; empty for the other two actions.
    static QString settingsKey(HotkeyAction action);
    // The stored binding, else the default; reading never writes.
    static HotkeyBinding stored(const SettingsStore& settings, HotkeyAction action);
    static void store(SettingsStore& settings, HotkeyAction action, const HotkeyBinding& binding);
};

} // namespace velmo
