#include "settings/SettingsWindow.h"

#include "agents/providers/AIServiceFactory.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "provisioning/CLIUpdateService.h"
#include "recording/DemoRecordingSettingsModel.h"
#include "settings/AIProviderSettingsModel.h"
#include "settings/MeetingSettingsModel.h"
#include "organization/WorkspaceManager.h"
#include "settings/HotkeySettingsViewModel.h"
#include "settings/SettingsTabsModel.h"
#include "settings/SettingsViewModel.h"
#include "ui/controls/UserWindows.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

namespace velmo {

namespace {
const QUrl kWindowUrl(QStringLiteral("qrc:/qt/qml/Velmo/Settings/SettingsWindow.qml"));
}

SettingsWindow::SettingsWindow(QQmlEngine& engine, SettingsStore& store, QObject* parent)
    : QObject(parent), m_engine(engine), m_store(store)
{
}

SettingsWindow::~SettingsWindow() { delete m_window.data(); }

void SettingsWindow::setEnvironment(QObject* environment, WorkspaceManager* workspaces)
{
    m_environment = environment;
    m_workspaces = workspaces;
}

void SettingsWindow::followSettingsRequests()
{
    connect(&NotificationHub::shared(), &NotificationHub::openSettingsRequested, this, &SettingsWindow::open,
        Qt::UniqueConnection);
}

void SettingsWindow::open()
{
    if (!m_window) {
        m_model = std::make_unique<SettingsViewModel>(m_store, m_environment, m_workspaces);
        if (m_modelSetup)
            m_modelSetup(*m_model);
        m_tabs = std::make_unique<SettingsTabsModel>(m_model.get());
        m_hotkeys = std::make_unique<HotkeySettingsViewModel>(m_store, m_hotkeyControl);
        if (!m_updates)
            m_updates.reset(m_makeUpdates ? m_makeUpdates() : CLIUpdateService::makeDefault(&m_store));
        m_providers = std::make_unique<AIProviderSettingsModel>(m_model.get(), m_updates.get(),
            [](AIProvider provider) { return makeAIService(provider); });
        m_providers->setPathInUse(m_toolPathInUse);
        m_meetings = std::make_unique<MeetingSettingsModel>(m_store, m_model.get(), m_meetingControl,
            m_meetingProbes ? m_meetingProbes() : MeetingPermissionProbes::system());
        m_recording = std::make_unique<DemoRecordingSettingsModel>(m_store);
        QQmlComponent component(&m_engine, kWindowUrl);
        QObject* made = component.isReady() ? component.createWithInitialProperties(
                            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(m_model.get())},
                                {QStringLiteral("tabs"), QVariant::fromValue<QObject*>(m_tabs.get())},
                                {QStringLiteral("hotkeys"), QVariant::fromValue<QObject*>(m_hotkeys.get())},
                                {QStringLiteral("providers"), QVariant::fromValue<QObject*>(m_providers.get())},
                                {QStringLiteral("meetings"), QVariant::fromValue<QObject*>(m_meetings.get())},
                                {QStringLiteral("recording"), QVariant::fromValue<QObject*>(m_recording.get())},
                                {QStringLiteral("mobile"), QVariant::fromValue<QObject*>(m_mobileRelay ? m_mobileRelay() : nullptr)}})
                                            : nullptr;
        m_window = qobject_cast<QWindow*>(made);
        if (!m_window) {
            logError(settings) << QStringLiteral("window: could not make the settings window: ") + component.errorString();
            delete made;
            release();
            return;
        }
        QQmlEngine::setObjectOwnership(m_window, QQmlEngine::CppOwnership);
        m_window->installEventFilter(this);
        placeUserWindow(*m_window);
    }
    presentUserWindow(*m_window);
    emit opened();
}

// Released once the user closed the window (its close button, Escape): a hide
// of the app hides it too, and the show that follows brings it back as it was.
bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        QTimer::singleShot(0, this, [this] {
            if (m_window && !m_window->isVisible())
                release();
        });
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindow::mobileRelayChanged()
{
    if (m_window)
        m_window->setProperty("mobile", QVariant::fromValue<QObject*>(m_mobileRelay ? m_mobileRelay() : nullptr));
}

void SettingsWindow::close()
{
    if (m_window)
        m_window->close();
}

// The window and its models go together once it is closed; the next opening
// reads every value afresh.
void SettingsWindow::release()
{
    if (m_window)
        m_window->deleteLater();
    m_window = nullptr;
    if (m_tabs)
        m_tabs.release()->deleteLater();
    if (m_providers)
        m_providers.release()->deleteLater();
    if (m_meetings)
        m_meetings.release()->deleteLater();
    if (m_recording)
        m_recording.release()->deleteLater();
    // A recording in progress ends with the window: key presses reach the app again.
    if (m_hotkeys) {
        m_hotkeys->stopRecording();
        m_hotkeys.release()->deleteLater();
    }
    if (m_model)
        m_model.release()->deleteLater();
}

} // namespace velmo
