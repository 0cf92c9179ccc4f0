#pragma once
// The desktop shell around the floating panels: the tray item and its menu,
// the panel service, the global hotkeys and their actions, showing and hiding
// the whole app in one step (focus goes back to the window that had it), the
// start-up after launch and the shutdown in a fixed order.
#include "app/environment/QuitConfirmation.h"
#include "shell/AppWindowStack.h"
#include "shell/PanelServiceLink.h"
#include "shell/ZenModeLink.h"
#include "platform/HotkeyBackend.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantAnimation>
#include <QVariantMap>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace velmo {

class ActiveWindowTracker;
class DemoRecordingService;
class AppEnvironment;
class GlobalHotkeyManager;
class ObjectStore;
class SettingsStore;

struct AppDelegateParts {
    SettingsStore* settings = nullptr;
    std::function<std::unique_ptr<PanelServiceLink>()> makePanelService;
    std::function<std::unique_ptr<HotkeyBackend>()> makeHotkeyBackend;
    // Zen mode's background window; made with the delegate.
    std::function<std::unique_ptr<ZenModeLink>()> zenMode;
    // The phone relay: started once the panels are up (after the browser
    // bridge), stopped at quit before the bridge and the workspaces.
    std::function<void()> startMobileRelay;
    std::function<void()> stopMobileRelay;
    // What the user is asked at a quit while conversations cannot be written; none: the quit goes on.
    QuitConfirmation::Ask askBeforeQuit;
    bool showTrayItem = true;
};

class AppDelegate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAppVisible READ isAppVisible NOTIFY isAppVisibleChanged)
    Q_PROPERTY(bool isInSetupMode READ isInSetupMode NOTIFY isInSetupModeChanged)
    Q_PROPERTY(bool isTrayItemShown READ isTrayItemShown NOTIFY trayItemShownChanged)

public:
    static constexpr int kPanelWaitStepMs = 50;
    // A launch that is set up already asks for the panels a moment before the
    // panel service exists: it looks again this often, for 2.5 s at most.
    static constexpr int kPanelCheckMs = 2;
    static constexpr int kPanelChecks = 1250;

    explicit AppDelegate(AppDelegateParts parts, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Handed over by the root view.
    void setEnvironment(AppEnvironment* environment);
    void setObjectStore(ObjectStore* store) { m_store = store; }
    // Its close button quits in setup mode (there are no panels to come back
    // to yet) and hides it afterwards; the window itself is never closed.
    void setMainWindow(QWindow* window);

    // Normal start: waits for the panel service, then services, store, panels, bridge.
    QCoro::Task<> initializeApp();
    // Runs `work` once the start under way has drawn its panels' first frame
    // (or given up), at once when none is under way: for work the panels do
    // not need to show, which would otherwise hold them back.
    void afterLaunch(std::function<void()> work);
    // End of a first run: the same, with the tray item added and setup marked complete.
    Q_INVOKABLE void setupDidComplete();
    QCoro::Task<> runSetupHandoff();
    // Shrinks the onboarding window into the tray icon while fading it out.
    QCoro::Task<> runHandoffCollapseAnimation();
    // Fits the onboarding window to the size its card reports ({"size": QSizeF}).
    void handleSetupPanelResize(const QVariantMap& userInfo);
    QSizeF lastReportedSetupPanelSize() const { return m_lastReportedSetupPanelSize; }

    Q_INVOKABLE void toggleApp();
    // A hide takes every window of the app and a show gives back what it took,
    // stacked as it was (the window stack); the panels, zen mode and the setup
    // window are hidden and shown by their owners on the way.
    Q_INVOKABLE void showApp();
    Q_INVOKABLE void hideApp();
    Q_INVOKABLE void openSettings();
    // The zen-mode service's login handler.
    void openVideoSiteForLogin();
    Q_INVOKABLE void quitApp();

    // Hotkey actions.
    void focusChatInput();
    // Push-to-talk held and released.
    void dictationStart();
    void dictationEnd();
    void cycleLayout();
    void switchWorkspace(int number);
    // Starts or stops a demo recording (recording needs it enabled in Settings).
    void toggleDemoRecording();

    bool isAppVisible() const { return m_isAppVisible; }
    bool isInSetupMode() const { return m_isInSetupMode; }
    PanelServiceLink* panelService() const { return m_panelService.get(); }
    GlobalHotkeyManager* hotkeyManager() const { return m_hotkeyManager.get(); }
    ZenModeLink* zenMode() const { return m_zenMode.get(); }
    // The zen hotkey and the toggle notification: off when on, else on.
    void toggleZenMode();
    QSystemTrayIcon* trayItem() const { return m_trayItem; }
    // Makes the tray item and its menu unless it exists: at launch once set
    // up, when the onboarding reaches the hand-off step that points at it, and
    // at the hand-off itself when the desktop had no tray until then.
    void makeTrayItem();
    // The tray item exists and is not hidden by the user's preference.
    bool isTrayItemShown() const;
    // The tray menu's entries as shown now ("-" for a separator).
    QStringList menuEntries() const;
    // The tray menu itself, built anew at every opening.
    QMenu* trayMenu() const { return m_menu; }

signals:
    void isAppVisibleChanged();
    void isInSetupModeChanged();
    void trayItemShownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeMenu();
    void followTrayPreference();
    void rebuildMenu();
    void addZenEntries();
    void registerHotkeys();
    void onMainQueue(void (AppDelegate::*handler)());
    void setAppVisible(bool visible);
    void trackIfEnabled(const QString& event);
    bool hasEnvironmentAndPanels() const;
    void pulseTrayItem();
    QCoro::Task<> launchPanels();
    void finishLaunch();
    void followInDemoRecording(DemoRecordingService& recorder);
    void startServicesAfterPanels();

    AppDelegateParts m_parts;
    bool m_isAppVisible = false;
    bool m_isInSetupMode = true;
    QSystemTrayIcon* m_trayItem = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<QWindow> m_mainWindow;
    AppWindowStack m_windowStack;
    std::optional<unsigned long> m_previousActiveWindow;
    std::unique_ptr<ActiveWindowTracker> m_windows;
    std::unique_ptr<PanelServiceLink> m_panelService;
    std::unique_ptr<GlobalHotkeyManager> m_hotkeyManager;
    std::unique_ptr<ZenModeLink> m_zenMode;
    QPointer<AppEnvironment> m_environment;
    ObjectStore* m_store = nullptr;
    QSizeF m_lastReportedSetupPanelSize;
    bool m_isLaunching = false;
    std::vector<std::function<void()>> m_afterLaunch;
    QPointer<QVariantAnimation> m_setupShrink;
};

} // namespace velmo
