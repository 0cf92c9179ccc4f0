// The delegate's hotkey registration and the actions the hotkeys fire.
#include "app/environment/AppDelegate.h"

#include "agents/sessions/AgentSessionManager.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "app/environment/AgentWorkControl.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/PanelServiceLink.h"
#include "app/environment/ZenModeLink.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "organization/AgentSessionManagerInterface.h"

#include <QTimer>

namespace velmo {
// Callbacks hold the delegate weakly and run their handler one event-loop turn later.
void AppDelegate::onMainQueue(void (AppDelegate::*handler)())
{
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self, handler] {
        if (self)
            (self.data()->*handler)();
    });
}

void AppDelegate::registerHotkeys()
{
    std::unique_ptr<HotkeyBackend> backend = m_parts.makeHotkeyBackend ? m_parts.makeHotkeyBackend() : nullptr;
    m_hotkeyManager = std::make_unique<GlobalHotkeyManager>(
        [this] { onMainQueue(&AppDelegate::toggleApp); }, *m_parts.settings, std::move(backend));
    GlobalHotkeyManager& hotkeys = *m_hotkeyManager;
    hotkeys.setHandler(HotkeyAction::focusChatInput, [this] { onMainQueue(&AppDelegate::focusChatInput); });
    hotkeys.setHandler(HotkeyAction::toggleLayout, [this] { onMainQueue(&AppDelegate::cycleLayout); });
    hotkeys.setHandler(HotkeyAction::toggleZenMode, [this] { onMainQueue(&AppDelegate::handleToggleZenMode); });
    hotkeys.updateBinding(HotkeyAction::toggleDemoRecording, HotkeyBinding::defaultFor(HotkeyAction::toggleDemoRecording));
    hotkeys.setHandler(HotkeyAction::toggleDemoRecording, [this] { onMainQueue(&AppDelegate::toggleDemoRecording); });
    hotkeys.updateBinding(HotkeyAction::pushToTalk, HotkeyBinding::defaultFor(HotkeyAction::pushToTalk));
    hotkeys.setActivationMode(HotkeyAction::pushToTalk, HotkeyActivationMode::holdToActivate);
    hotkeys.setHoldHandlers(HotkeyAction::pushToTalk, [this] { onMainQueue(&AppDelegate::dictationStart); },
        [this] { onMainQueue(&AppDelegate::dictationEnd); });
    hotkeys.setWorkspaceSwitchHandler([this](int number) { switchWorkspace(number); });
    hotkeys.start();
    const auto text = [&](HotkeyAction action) { return hotkeys.binding(action).value_or(HotkeyBinding{}).displayText(); };
    logInfo(app) << QStringLiteral("delegate: hotkey manager started (%1 toggle, %2 push-to-talk, %3, %4, %5, Ctrl+Alt+1-9 workspaces)")
                    .arg(text(HotkeyAction::toggleApp), text(HotkeyAction::pushToTalk), text(HotkeyAction::focusChatInput),
                        text(HotkeyAction::toggleLayout), text(HotkeyAction::toggleZenMode));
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

void AppDelegate::cycleLayout()
{
    if (!m_environment)
        return;
    m_environment->setPanelLayout(nextInHotkeyCycle(m_environment->panelLayout()));
    NotificationHub::shared().post(QStringLiteral("panelLayoutDidChange"));
}

void AppDelegate::toggleDemoRecording()
{
    if (!m_environment) {
        logDebug(app) << QStringLiteral("Demo recording hotkey — appEnvironment is nil!");
        return;
    }
    // Demo recording is not part of this build yet: the hotkey only reports.
    logDebug(app) << QStringLiteral("Demo recording hotkey — developerMode: %1, state: unavailable")
                    .arg(m_environment->developerMode() ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppDelegate::dictationStart()
{
    logDebug(app) << QStringLiteral("delegate: push-to-talk hold started");
    if (!m_environment)
        return;
    auto* work = dynamic_cast<AgentWorkControl*>(m_environment->agentSessionManager());
    auto* sessions = dynamic_cast<AgentSessionManager*>(m_environment->agentSessionManager());
    const bool hasThread = (work && work->activeExecution()) || (sessions && sessions->activeExecution());
    if (!hasThread) {
        logDebug(app) << QStringLiteral("delegate: no active thread — skipping speech capture");
        return;
    }
    // Speech capture is not part of this build yet.
}

void AppDelegate::dictationEnd()
{
    // Without speech capture there is no recording to stop or cancel.
}

void AppDelegate::switchWorkspace(int number)
{
    if (!m_environment || !m_environment->workspaceManager())
        return;
    if (!m_environment->workspaceManager()->isMultiOrgEnabled())
        return;
    QPointer<AppEnvironment> environment = m_environment;
    QTimer::singleShot(0, this, [environment, number] {
        if (!environment || !environment->workspaceManager())
            return;
        WorkspaceManagerLink* manager = environment->workspaceManager();
        for (OrgWorkspaceLink* workspace : manager->workspaces()) {
            if (workspace->index() == number) {
                manager->switchToWorkspace(workspace);
                return;
            }
        }
    });
}

} // namespace velmo
