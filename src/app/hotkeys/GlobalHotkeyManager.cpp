#include "app/hotkeys/GlobalHotkeyManager.h"

#include "core/Log.h"
#include "core/SettingsStore.h"

#include <array>

namespace velmo {
namespace {

constexpr std::array<std::pair<uint16_t, int>, 9> kWorkspaceDigits{
    {{18, 1}, {19, 2}, {20, 3}, {21, 4}, {23, 5}, {22, 6}, {26, 7}, {28, 8}, {25, 9}}};

} // namespace

GlobalHotkeyManager::GlobalHotkeyManager(Callback toggleApp, const SettingsStore& settings,
    std::unique_ptr<HotkeyBackend> backend, HotkeyClock clock, QObject* parent)
    : QObject(parent)
    , m_currentBinding(HotkeyBinding::defaultFor(HotkeyAction::toggleApp))
    , m_backend(std::move(backend))
    , m_clock(std::move(clock))
{
    // Every action gets its binding here, the two without a stored one their
    // fixed default, so no action the owner gives a handler is left without keys.
    for (HotkeyAction action : allHotkeyActions())
        m_bindings[action] = HotkeyBinding::stored(settings, action);
    m_handlers[HotkeyAction::toggleApp] = std::move(toggleApp);
}

GlobalHotkeyManager::~GlobalHotkeyManager()
{
    if (m_isListening)
        stop();
}

void GlobalHotkeyManager::setHandler(HotkeyAction action, Callback callback)
{
    m_handlers[action] = std::move(callback);
    regrabWhileListening();
}

void GlobalHotkeyManager::setHoldHandlers(HotkeyAction action, Callback holdStarted, Callback holdEnded)
{
    m_holdActivateHandlers[action] = std::move(holdStarted);
    m_holdDeactivateHandlers[action] = std::move(holdEnded);
    regrabWhileListening();
}

bool GlobalHotkeyManager::hasAction(HotkeyAction action) const
{
    const auto handles = [action](const std::map<HotkeyAction, Callback>& map) {
        const auto it = map.find(action);
        return it != map.end() && it->second;
    };
    return handles(m_handlers) || handles(m_holdActivateHandlers);
}

void GlobalHotkeyManager::regrabWhileListening()
{
    if (!m_isListening || !m_backend)
        return;
    m_backend->releaseGrabs();
    registerGrabs();
}

void GlobalHotkeyManager::setActivationMode(HotkeyAction action, HotkeyActivationMode mode)
{
    m_activationModes[action] = mode;
}

void GlobalHotkeyManager::setWorkspaceSwitchHandler(WorkspaceSwitch handler)
{
    m_workspaceSwitchHandler = std::move(handler);
}

HotkeyActivationMode GlobalHotkeyManager::activationMode(HotkeyAction action) const
{
    if (const auto it = m_activationModes.find(action); it != m_activationModes.end())
        return it->second;
    return action == HotkeyAction::pushToTalk ? HotkeyActivationMode::holdToActivate : HotkeyActivationMode::toggle;
}

void GlobalHotkeyManager::updateBinding(HotkeyAction action, const HotkeyBinding& binding)
{
    m_bindings[action] = binding;
    logInfo(hotkey) << QStringLiteral("updated binding for %1: %2").arg(rawValue(action), binding.displayText());
    regrabWhileListening();
}

bool GlobalHotkeyManager::tryBinding(HotkeyAction action, const HotkeyBinding& binding)
{
    updateBinding(action, binding);
    return !m_isListening || !m_backend || !m_failedRegistrations.contains(action);
}

std::optional<HotkeyBinding> GlobalHotkeyManager::binding(HotkeyAction action) const
{
    if (const auto it = m_bindings.find(action); it != m_bindings.end())
        return it->second;
    return std::nullopt;
}

void GlobalHotkeyManager::start()
{
    stop();
    if (!m_isEnabled)
        return;
    m_unavailableReason.reset();
    m_failedRegistrations.clear();
    if (m_backend) {
        HotkeyBackend::Listener listener{
            [this](const HotkeyKeyEvent& e) { return handleKeyDown(e); },
            [this](const HotkeyKeyEvent& e) { handleKeyUp(e); },
            [this](uint32_t modifiers) { handleModifiersChanged(modifiers); },
        };
        if (const auto error = m_backend->start(std::move(listener))) {
            m_unavailableReason = error;
            logWarning(hotkey) << QStringLiteral("global hotkeys unavailable: %1").arg(describe(*error));
            return;
        }
        registerGrabs();
    }
    setListening(true);
    logInfo(hotkey) << QStringLiteral("started listening for hotkeys (keyDown + keyUp + flagsChanged)");
}

void GlobalHotkeyManager::stop()
{
    if (m_backend)
        m_backend->stop();
    m_activeHoldAction.reset();
    m_holdStartTime.reset();
    setListening(false);
    logInfo(hotkey) << QStringLiteral("stopped listening for hotkeys");
}

// Every binding whose action exists, and the workspace digits with and without
// Shift, is reserved on its own; one refused combination leaves the others
// working. A key without an action stays with the other applications.
void GlobalHotkeyManager::registerGrabs()
{
    m_failedRegistrations.clear();
    for (const auto& [action, binding] : m_bindings) {
        if (!hasAction(action))
            continue;
        if (const auto error = m_backend->grab({binding.keyCode, binding.modifiers})) {
            m_failedRegistrations.append(action);
            logWarning(hotkey) << QStringLiteral("could not register %1 (%2): %3")
                          .arg(rawValue(action), binding.displayText(), describe(*error));
            emit registrationFailed(action, *error);
        }
    }
    if (!m_workspaceSwitchHandler)
        return;
    for (const auto& [keyCode, number] : kWorkspaceDigits) {
        for (uint32_t extra : {0u, HotkeyBinding::shift}) {
            if (const auto error = m_backend->grab({keyCode, kWorkspaceModifiers | extra}); error && extra == 0)
                logWarning(hotkey) << QStringLiteral("could not register workspace switch %1: %2").arg(number).arg(describe(*error));
        }
    }
}

std::optional<int> GlobalHotkeyManager::workspaceNumber(uint16_t keyCode)
{
    for (const auto& [code, number] : kWorkspaceDigits) {
        if (code == keyCode)
            return number;
    }
    return std::nullopt;
}

bool GlobalHotkeyManager::handleKeyDown(const HotkeyKeyEvent& event)
{
    if (event.isRepeat && m_activeHoldAction)
        return true;
    if (tryWorkspaceSwitch(event))
        return true;
    const auto action = matchingAction(event);
    if (!action)
        return false;
    if (activationMode(*action) == HotkeyActivationMode::holdToActivate) {
        if (!m_activeHoldAction)
            beginHold(*action);
        return true;
    }
    if (event.isRepeat)
        return true;
    logDebug(hotkey) << QStringLiteral("hotkey triggered (toggle): %1").arg(rawValue(*action));
    fire(m_handlers, *action);
    return true;
}

bool GlobalHotkeyManager::tryWorkspaceSwitch(const HotkeyKeyEvent& event)
{
    if (!m_workspaceSwitchHandler)
        return false;
    const bool modifiersMatch = (event.modifiers & kWorkspaceModifiers) == kWorkspaceModifiers
        && !(event.modifiers & HotkeyBinding::command);
    const auto number = workspaceNumber(event.keyCode);
    if (!modifiersMatch || !number)
        return false;
    logDebug(hotkey) << QStringLiteral("workspace switch: Ctrl+Alt+%1").arg(*number);
    m_workspaceSwitchHandler(*number);
    return true;
}

std::optional<HotkeyAction> GlobalHotkeyManager::matchingAction(const HotkeyKeyEvent& event) const
{
    const uint32_t pressed = event.modifiers & kComparedModifiers;
    for (const auto& [action, binding] : m_bindings) {
        if (hasAction(action) && binding.keyCode == event.keyCode && (binding.modifiers & kComparedModifiers) == pressed)
            return action;
    }
    return std::nullopt;
}

void GlobalHotkeyManager::handleKeyUp(const HotkeyKeyEvent& event)
{
    if (!m_activeHoldAction)
        return;
    const auto held = binding(*m_activeHoldAction);
    if (held && held->keyCode == event.keyCode)
        endHold(*m_activeHoldAction, QStringLiteral("keyUp"));
}

void GlobalHotkeyManager::handleModifiersChanged(uint32_t modifiers)
{
    if (!m_activeHoldAction)
        return;
    const auto held = binding(*m_activeHoldAction);
    if (!held)
        return;
    const uint32_t required = held->modifiers & kComparedModifiers;
    if ((modifiers & required) != required)
        endHold(*m_activeHoldAction, QStringLiteral("modifierRelease"));
}

void GlobalHotkeyManager::beginHold(HotkeyAction action)
{
    m_activeHoldAction = action;
    m_holdStartTime = m_clock();
    logDebug(hotkey) << QStringLiteral("hotkey hold started: %1").arg(rawValue(action));
    fire(m_holdActivateHandlers, action);
}

void GlobalHotkeyManager::endHold(HotkeyAction action, const QString& reason)
{
    const qint64 durationMs = m_holdStartTime ? m_clock() - *m_holdStartTime : 0;
    m_activeHoldAction.reset();
    m_holdStartTime.reset();
    if (durationMs < kHoldDebounceThresholdMs) {
        logDebug(hotkey) << QStringLiteral("hotkey hold too short (%1ms), treating as toggle: %2").arg(durationMs).arg(rawValue(action));
        fire(m_holdDeactivateHandlers, action);
        fire(m_handlers, action);
        return;
    }
    logDebug(hotkey) << QStringLiteral("hotkey hold ended (%1, %2ms): %3").arg(reason).arg(durationMs).arg(rawValue(action));
    fire(m_holdDeactivateHandlers, action);
}

void GlobalHotkeyManager::fire(const std::map<HotkeyAction, Callback>& map, HotkeyAction action) const
{
    if (const auto it = map.find(action); it != map.end() && it->second)
        it->second();
}

void GlobalHotkeyManager::setListening(bool listening)
{
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    emit isListeningChanged();
}

} // namespace velmo
