// The delegate's hotkey registration and the actions the hotkeys fire.
#include "app/environment/AppDelegate.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/AppSpeech.h"
#include "shell/PanelServiceLink.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "organization/WorkspaceManager.h"
#include "recording/DemoRecordingService.h"

#include <QSystemTrayIcon>

#include <QTimer>

namespace velmo {
namespace {

QString takenShortcutsText(const GlobalHotkeyManager& hotkeys)
{
    QStringList taken;
    for (const HotkeyAction action : hotkeys.failedRegistrations())
        taken.append(hotkeys.binding(action).value_or(HotkeyBinding{}).displayText());
    if (taken.isEmpty())
        return {};
    return QStringLiteral("Another program already uses Velmo's global shortcut %1, so it does nothing here. "
                          "Choose another in Settings, Hotkeys.").arg(taken.join(QStringLiteral(", ")));
}

} // namespace

// Callbacks hold the delegate weakly and run their handler one event-loop turn later.
void AppDelegate::onMainQueue(void (AppDelegate::*handler)())
{
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self, handler] {
        if (self)
            (self.data()->*handler)();
    });
}

// Only actions this build has get a key: zen mode without its service leaves
// its combination to the other applications.
void AppDelegate::registerHotkeys()
{
    std::unique_ptr<HotkeyBackend> backend = m_parts.makeHotkeyBackend ? m_parts.makeHotkeyBackend() : nullptr;
    m_hotkeyManager = std::make_unique<GlobalHotkeyManager>(
        [this] { onMainQueue(&AppDelegate::toggleApp); }, *m_parts.settings, std::move(backend));
    GlobalHotkeyManager& hotkeys = *m_hotkeyManager;
    hotkeys.setHandler(HotkeyAction::focusChatInput, [this] { onMainQueue(&AppDelegate::focusChatInput); });
    hotkeys.setHandler(HotkeyAction::toggleLayout, [this] { onMainQueue(&AppDelegate::cycleLayout); });
    hotkeys.setHandler(HotkeyAction::toggleDemoRecording, [this] { onMainQueue(&AppDelegate::toggleDemoRecording); });
    // Push-to-talk dictates while its keys are held; the manager gave it its fixed binding.
    hotkeys.setActivationMode(HotkeyAction::pushToTalk, HotkeyActivationMode::holdToActivate);
    hotkeys.setHoldHandlers(HotkeyAction::pushToTalk, [this] { onMainQueue(&AppDelegate::dictationStart); },
        [this] { onMainQueue(&AppDelegate::dictationEnd); });
    if (m_zenMode)
        hotkeys.setHandler(HotkeyAction::toggleZenMode, [this] { onMainQueue(&AppDelegate::toggleZenMode); });
    hotkeys.setWorkspaceSwitchHandler([this](int number) { switchWorkspace(number); });
    // The "Enable global hotkeys" switch; on unless the user turned it off.
    if (!m_parts.settings->boolValue(QStringLiteral("isHotkeyEnabled"), true)) {
        logInfo(app) << QStringLiteral("delegate: global hotkeys are switched off");
        return;
    }
    hotkeys.start();
    const auto text = [&](HotkeyAction action) { return hotkeys.binding(action).value_or(HotkeyBinding{}).displayText(); };
    // Without a tray the show/hide shortcut is the way back to the app: one another program holds is said on the screen.
    if (m_environment)
        m_environment->notices().set(AppNotices::Topic::hotkeys, takenShortcutsText(hotkeys));
    logInfo(app) << QStringLiteral("delegate: hotkey manager started (%1 toggle, %2 push-to-talk, %3, %4, Ctrl+Alt+1-9 workspaces)")
                    .arg(text(HotkeyAction::toggleApp), text(HotkeyAction::pushToTalk), text(HotkeyAction::focusChatInput),
                        text(HotkeyAction::toggleLayout));
}

void AppDelegate::focusChatInput()
{
    logDebug(app) << QStringLiteral("delegate: focusChatInput called");
    if (!m_isAppVisible)
        showApp();
    if (m_panelService && m_panelService->hasChatPanel())
        m_panelService->focusChatPanel();
    NotificationHub::shared().post(QStringLiteral("focusChatInputRequested"));
}

void AppDelegate::dictationStart()
{
    if (m_environment)
        m_environment->speech()->pushToTalk().holdStarted();
    else
        logDebug(app) << QStringLiteral("delegate: push-to-talk hold started");
}

void AppDelegate::dictationEnd()
{
    if (m_environment)
        m_environment->speech()->pushToTalk().holdEnded();
}

void AppDelegate::toggleZenMode()
{
    if (!m_zenMode)
        return;
    if (m_zenMode->isActive())
        m_zenMode->deactivate();
    else
        m_zenMode->activate();
}

void AppDelegate::cycleLayout()
{
    if (!m_environment)
        return;
    m_environment->setPanelLayout(nextInHotkeyCycle(m_environment->panelLayout()));
    NotificationHub::shared().post(QStringLiteral("panelLayoutDidChange"));
}

// The recorder's outcomes as tray messages; logged when there is no tray.
class TrayRecordingNotifier : public RecordingNotifier {
public:
    explicit TrayRecordingNotifier(AppDelegate* delegate) : m_delegate(delegate) {}
    void notify(const QString& title, const QString& message) override
    {
        logInfo(zen) << QStringLiteral("demoRecording: ") + message;
        if (QSystemTrayIcon* tray = m_delegate ? m_delegate->trayItem() : nullptr)
            tray->showMessage(title, message);
    }

private:
    QPointer<AppDelegate> m_delegate;
};

// The recording's log finds the chat panel through the panel service, and its
// hint names the key the listener has bound.
void AppDelegate::followInDemoRecording(DemoRecordingService& recorder)
{
    recorder.uiStateTracker().setChatPanelFrame([panels = QPointer<AppDelegate>(this)]() -> std::optional<QRectF> {
        const auto frame = panels && panels->m_panelService ? panels->m_panelService->visibleChatPanelFrame() : std::nullopt;
        return frame ? std::optional(QRectF(*frame)) : std::nullopt;
    });
    const auto bound = m_hotkeyManager ? m_hotkeyManager->binding(HotkeyAction::toggleDemoRecording) : std::nullopt;
    recorder.setHotkeyText((bound ? *bound : HotkeyBinding::defaultFor(HotkeyAction::toggleDemoRecording)).displayText());
}

void AppDelegate::toggleDemoRecording()
{
    if (!m_environment) {
        logDebug(app) << QStringLiteral("Demo recording hotkey — appEnvironment is nil!");
        return;
    }
    DemoRecordingService* recorder = m_environment->demoRecordingService();
    logDebug(app) << QStringLiteral("Demo recording hotkey — developerMode: %1, state: %2")
                         .arg(m_parts.settings->boolValue(QStringLiteral("developerMode"), true) ? "true" : "false")
                         .arg(int(recorder->state().kind));
    recorder->setNotifier(std::make_shared<TrayRecordingNotifier>(this));
    followInDemoRecording(*recorder);
    recorder->toggleFromHotkey();
}

void AppDelegate::switchWorkspace(int number)
{
    if (!m_environment || !m_environment->workspaceManager()->isMultiOrgEnabled())
        return;
    QPointer<AppEnvironment> environment = m_environment;
    QTimer::singleShot(0, this, [environment, number] {
        if (!environment)
            return;
        WorkspaceManager* manager = environment->workspaceManager();
        for (OrgWorkspace* workspace : manager->workspaces()) {
            if (workspace->index() == number) {
                manager->switchToWorkspace(workspace);
                return;
            }
        }
    });
}

} // namespace velmo
