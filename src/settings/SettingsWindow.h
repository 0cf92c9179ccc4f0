#pragma once
// The one settings window: made on first opening from the module's QML with a
// fresh settings model, raised and focused when opened again, and released
// when the user closes it (not when a hide of the app hides it). The tool update service is not released with it:
// an update started in the window runs to its end after the window closes,
// and the next window shows it.
#include "model/AIProvider.h"
#include "settings/MeetingPermissionProbes.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace velmo {

class AIProviderSettingsModel;
class CLIUpdateService;
class DemoRecordingSettingsModel;
class HotkeyControl;
class MeetingCaptureControl;
class MeetingSettingsModel;
class HotkeySettingsViewModel;
class SettingsStore;
class SettingsTabsModel;
class SettingsViewModel;
class WorkspaceManager;

class SettingsWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 480;

    SettingsWindow(QQmlEngine& engine, SettingsStore& store, QObject* parent = nullptr);
    ~SettingsWindow() override;

    // The environment the next window's model forwards to.
    void setEnvironment(QObject* environment, WorkspaceManager* workspaces);
    // Called on each model the window makes (the app sets what only it knows).
    void setModelSetup(std::function<void(SettingsViewModel&)> setup) { m_modelSetup = std::move(setup); }

    // The running hotkey listener, asked for each time the Hotkey tab acts.
    void setHotkeyControl(std::function<HotkeyControl*()> source) { m_hotkeyControl = std::move(source); }

    // Meeting capture, once the app has one; its tuning is handed over live.
    void setMeetingCaptureControl(std::function<MeetingCaptureControl*()> source) { m_meetingControl = std::move(source); }

    // How the Meetings tab looks for the microphone, speech models and screen capture; the system's by default.
    void setMeetingProbes(std::function<MeetingPermissionProbes()> probes) { m_meetingProbes = std::move(probes); }

    // How the tool update service is made, on the first opening; the app's own by default.
    void setUpdateServiceMaker(std::function<CLIUpdateService*()> make) { m_makeUpdates = std::move(make); }

    // The executable the app's service for a tool launches, which the AI Provider tab names until its check ends.
    void setToolPathInUse(std::function<std::optional<QString>(AIProvider)> source) { m_toolPathInUse = std::move(source); }

    // The phone relay the Mobile tab shows, once the app has one.
    void setMobileRelay(std::function<QObject*()> source) { m_mobileRelay = std::move(source); }
    // The relay came (or went): an open window's Mobile tab follows it.
    void mobileRelayChanged();

    // Opens on the app's settings request (the tray's "Settings...", the chat's command).
    void followSettingsRequests();
    void open();
    void close();
    QWindow* window() const { return m_window; }
    SettingsViewModel* viewModel() const { return m_model.get(); }
    SettingsTabsModel* tabs() const { return m_tabs.get(); }
    HotkeySettingsViewModel* hotkeys() const { return m_hotkeys.get(); }
    AIProviderSettingsModel* providers() const { return m_providers.get(); }
    // Made on first opening and kept for the app's life.
    CLIUpdateService* updateService() const { return m_updates.get(); }
    MeetingSettingsModel* meetings() const { return m_meetings.get(); }
    DemoRecordingSettingsModel* recording() const { return m_recording.get(); }

signals:
    void opened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QQmlEngine& m_engine;
    SettingsStore& m_store;
    QPointer<QObject> m_environment;
    QPointer<WorkspaceManager> m_workspaces;
    std::function<void(SettingsViewModel&)> m_modelSetup;
    std::unique_ptr<SettingsViewModel> m_model;
    std::function<HotkeyControl*()> m_hotkeyControl;
    std::unique_ptr<SettingsTabsModel> m_tabs;
    std::unique_ptr<HotkeySettingsViewModel> m_hotkeys;
    std::function<CLIUpdateService*()> m_makeUpdates;
    std::unique_ptr<CLIUpdateService> m_updates;
    std::unique_ptr<AIProviderSettingsModel> m_providers;
    std::function<std::optional<QString>(AIProvider)> m_toolPathInUse;
    std::function<MeetingCaptureControl*()> m_meetingControl;
    std::unique_ptr<MeetingSettingsModel> m_meetings;
    std::function<MeetingPermissionProbes()> m_meetingProbes;
    std::unique_ptr<DemoRecordingSettingsModel> m_recording;
    std::function<QObject*()> m_mobileRelay;
    QPointer<QWindow> m_window;
};

} // namespace velmo
