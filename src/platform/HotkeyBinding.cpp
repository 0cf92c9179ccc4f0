#include "platform/HotkeyBinding.h"

#include "platform/KeyCodes.h"
#include "core/SettingsStore.h"

#include <QJsonDocument>

#include <array>
#include <cmath>

namespace velmo {
namespace {

constexpr std::array<const char*, 6> kActionNames{
    "toggleApp", "focusChatInput", "toggleLayout", "toggleZenMode", "pushToTalk", "toggleDemoRecording"};

constexpr uint32_t kCtrlAlt = HotkeyBinding::control | HotkeyBinding::option;

} // namespace

QString rawValue(HotkeyAction action) { return QString::fromLatin1(kActionNames[size_t(action)]); }

std::optional<HotkeyAction> hotkeyActionFromRaw(const QString& raw)
{
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        if (raw == QLatin1String(kActionNames[i]))
            return HotkeyAction(i);
    }
    return std::nullopt;
}

const QList<HotkeyAction>& allHotkeyActions()
{
    static const QList<HotkeyAction> all{HotkeyAction::toggleApp, HotkeyAction::focusChatInput, HotkeyAction::toggleLayout,
        HotkeyAction::toggleZenMode, HotkeyAction::pushToTalk, HotkeyAction::toggleDemoRecording};
    return all;
}

QString rawValue(HotkeyActivationMode mode)
{
    return mode == HotkeyActivationMode::toggle ? QStringLiteral("toggle") : QStringLiteral("holdToActivate");
}

std::optional<HotkeyActivationMode> hotkeyActivationModeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("toggle"))
        return HotkeyActivationMode::toggle;
    if (raw == QLatin1String("holdToActivate"))
        return HotkeyActivationMode::holdToActivate;
    return std::nullopt;
}

QJsonObject HotkeyBinding::toJson() const
{
    return {{QStringLiteral("keyCode"), int(keyCode)}, {QStringLiteral("modifiers"), qint64(modifiers)}};
}

std::optional<HotkeyBinding> HotkeyBinding::fromJson(const QJsonObject& json)
{
    const QJsonValue code = json.value(QStringLiteral("keyCode"));
    const QJsonValue mods = json.value(QStringLiteral("modifiers"));
    if (!code.isDouble() || !mods.isDouble())
        return std::nullopt;
    const double keyCode = code.toDouble();
    const double modifiers = mods.toDouble();
    if (keyCode != std::floor(keyCode) || keyCode < 0 || keyCode > 65535)
        return std::nullopt;
    if (modifiers != std::floor(modifiers) || modifiers < 0 || modifiers > double(UINT32_MAX))
        return std::nullopt;
    return HotkeyBinding{uint16_t(keyCode), uint32_t(modifiers)};
}

std::optional<HotkeyBinding> HotkeyBinding::fromJsonBytes(const QByteArray& bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? fromJson(doc.object()) : std::nullopt;
}

QString HotkeyBinding::displayText() const
{
    QStringList parts;
    if (modifiers & control)
        parts << QStringLiteral("Ctrl");
    if (modifiers & option)
        parts << QStringLiteral("Alt");
    if (modifiers & shift)
        parts << QStringLiteral("Shift");
    if (modifiers & command)
        parts << QStringLiteral("Super");
    parts << KeyCodes::name(keyCode);
    return parts.join(QLatin1Char('+'));
}

// A lone Option becomes Ctrl+Alt so that plain Alt+key stays with other apps;
// the app toggle is Ctrl+Alt+Space and the layout toggle adds Shift, since
// Ctrl+Alt+L locks the screen on common desktops. Focusing the chat input uses
// the top-left key (grave on PC keyboards, where the section key sits on ISO Macs).
HotkeyBinding HotkeyBinding::defaultFor(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::toggleApp: return {49, kCtrlAlt};
    case HotkeyAction::focusChatInput: return {50, kCtrlAlt};
    case HotkeyAction::toggleLayout: return {37, kCtrlAlt | shift};
    case HotkeyAction::toggleZenMode: return {6, kCtrlAlt};
    case HotkeyAction::pushToTalk: return {0, kCtrlAlt};
    case HotkeyAction::toggleDemoRecording: return {15, kCtrlAlt};
    }
    return {};
}

QString HotkeyBinding::settingsKey(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::toggleApp: return QStringLiteral("hotkeyBinding");
    case HotkeyAction::focusChatInput: return QStringLiteral("focusChatInputBinding");
    case HotkeyAction::toggleLayout: return QStringLiteral("toggleLayoutBinding");
    case HotkeyAction::toggleZenMode: return QStringLiteral("toggleZenModeBinding");
    default: return {};
    }
}

HotkeyBinding HotkeyBinding::stored(const SettingsStore& settings, HotkeyAction action)
{
    const QString key = settingsKey(action);
    if (key.isEmpty())
        return defaultFor(action);
    const auto bytes = settings.dataValue(key);
    if (!bytes)
        return defaultFor(action);
    return fromJsonBytes(*bytes).value_or(defaultFor(action));
}

void HotkeyBinding::store(SettingsStore& settings, HotkeyAction action, const HotkeyBinding& binding)
{
    const QString key = settingsKey(action);
    if (!key.isEmpty())
        settings.setValue(key, QJsonDocument(binding.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace velmo
