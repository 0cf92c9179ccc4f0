#pragma once
// Turns system-wide key combinations into the app's actions: once per press
// (toggle) or for as long as the keys are held (hold to activate, with a hold
// under 0.3 s also firing the action's toggle callback), and Ctrl+Alt+1...9
// into workspace switches. It knows no action's meaning: the owner registers
// the callbacks. Lives on the main thread.
#include "platform/HotkeyBinding.h"
#include "platform/HotkeyBackend.h"
#include "platform/HotkeyControl.h"
#include "app/hotkeys/HotkeyClock.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

namespace velmo {

class SettingsStore;

class GlobalHotkeyManager : public QObject, public HotkeyControl {
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled)

public:
    using Callback = std::function<void()>;
    using WorkspaceSwitch = std::function<void(int number)>;

    static constexpr qint64 kHoldDebounceThresholdMs = 300;
    // Workspace switches take Ctrl+Alt with a top-row digit; Shift does not matter.
    static constexpr uint32_t kWorkspaceModifiers = HotkeyBinding::control | HotkeyBinding::option;

    // Reads every action's binding once (the four stored ones, and the fixed
    // push-to-talk and demo recording keys); `toggleApp` becomes handlers[toggleApp].
    GlobalHotkeyManager(Callback toggleApp, const SettingsStore& settings, std::unique_ptr<HotkeyBackend> backend,
        HotkeyClock clock = steadyHotkeyClock(), QObject* parent = nullptr);
    ~GlobalHotkeyManager() override;

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isListening() const override { return m_isListening; }
    HotkeyBinding currentBinding() const { return m_currentBinding; }

    // A binding's key is grabbed only while its action has a handler (toggle or hold).
    void setHandler(HotkeyAction action, Callback callback);
    void setHoldHandlers(HotkeyAction action, Callback holdStarted, Callback holdEnded);
    void setActivationMode(HotkeyAction action, HotkeyActivationMode mode);
    void setWorkspaceSwitchHandler(WorkspaceSwitch handler);
    HotkeyActivationMode activationMode(HotkeyAction action) const;
    bool hasAction(HotkeyAction action) const;

    // Sets one binding (not written to the settings); re-reserved while listening.
    void updateBinding(HotkeyAction action, const HotkeyBinding& binding);
    std::optional<HotkeyBinding> binding(HotkeyAction action) const;

    // Sets one binding and tells whether its keys were reserved (always while not listening).
    bool tryBinding(HotkeyAction action, const HotkeyBinding& binding) override;

    void start() override;
    void stop() override;

    // Why global hotkeys are off, when the desktop refused them at the last start.
    std::optional<HotkeyBackendError> unavailableReason() const override { return m_unavailableReason; }
    // Actions whose combination could not be reserved at the last start.
    QList<HotkeyAction> failedRegistrations() const { return m_failedRegistrations; }

    // Event entry points (the backend calls them; tests feed synthetic events).
    bool handleKeyDown(const HotkeyKeyEvent& event);
    void handleKeyUp(const HotkeyKeyEvent& event);
    void handleModifiersChanged(uint32_t modifiers);

    std::optional<HotkeyAction> activeHoldAction() const { return m_activeHoldAction; }

    // The Ctrl+Alt+digit table: virtual key code of a top-row digit to 1...9.
    static std::optional<int> workspaceNumber(uint16_t keyCode);

signals:
    void isListeningChanged();
    void registrationFailed(velmo::HotkeyAction action, velmo::HotkeyBackendError error);

private:
    static constexpr uint32_t kComparedModifiers =
        HotkeyBinding::command | HotkeyBinding::shift | HotkeyBinding::option | HotkeyBinding::control;

    void registerGrabs();
    void regrabWhileListening();
    bool tryWorkspaceSwitch(const HotkeyKeyEvent& event);
    std::optional<HotkeyAction> matchingAction(const HotkeyKeyEvent& event) const;
    void beginHold(HotkeyAction action);
    void endHold(HotkeyAction action, const QString& reason);
    void fire(const std::map<HotkeyAction, Callback>& map, HotkeyAction action) const;
    void setListening(bool listening);

    bool m_isEnabled = true;
    bool m_isListening = false;
    HotkeyBinding m_currentBinding;
    std::map<HotkeyAction, HotkeyBinding> m_bindings;
    std::map<HotkeyAction, HotkeyActivationMode> m_activationModes;
    std::map<HotkeyAction, Callback> m_handlers;
    std::map<HotkeyAction, Callback> m_holdActivateHandlers;
    std::map<HotkeyAction, Callback> m_holdDeactivateHandlers;
    std::optional<HotkeyAction> m_activeHoldAction;
    std::optional<qint64> m_holdStartTime;
    WorkspaceSwitch m_workspaceSwitchHandler;
    std::unique_ptr<HotkeyBackend> m_backend;
    HotkeyClock m_clock;
    std::optional<HotkeyBackendError> m_unavailableReason;
    QList<HotkeyAction> m_failedRegistrations;
};

} // namespace velmo
