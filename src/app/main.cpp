// Velmo's entry point: one running app per user, the application delegate,
// the app-wide environment, the object store, the chat state that follows the
// active workspace, and an orderly exit on Quit, SIGTERM and SIGINT (and an
// immediate one when the X server goes away).
#include "AppMobileRelay.h"
#include "agents/providers/AIServiceFactory.h"
#include "agents/sessions/AgentSessionManager.h"
#include "platform/FileOpener.h"
#include "files/ProjectLink.h"
#include "files/viewer/FileViewerWindowController.h"
#include "platform/KeychainHelper.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "platform/LoginEnvironment.h"
#include "core/AppLogging.h"
#include "platform/PlatformTheme.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "app/FileViewerBinding.h"
#include "app/OnboardingServices.h"
#include "app/PanelViews.h"
#include "shell/zen/ZenModeWindowService.h"
#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/CompletionSound.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/MCPConflictResolverAdapter.h"
#include "app/environment/SingleInstance.h"
#include "app/environment/ThemeFollower.h"
#include "app/environment/ViewTypes.h"
#include "platform/X11DisplayLoss.h"
#include "platform/X11HotkeyBackend.h"
#include "chat/ChatViewModel.h"
#include "rendering/MarkdownLinks.h"
#include "rendering/RenderCacheWarmer.h"
#include "rendering/SharedCodeHighlighter.h"
#include "rendering/highlight/SyntaxHighlighterService.h"
#include "shell/PanelWindowService.h"
#include "provisioning/UpdateGateService.h"
#include "shell/SetupGate.h"
#include "persistence/ObjectStore.h"
#include "settings/AutostartEntry.h"
#include "settings/SettingsViewModel.h"
#include "settings/SettingsWindow.h"
#include "app/environment/AppSpeech.h"
#include "app/hotkeys/GlobalHotkeyManager.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QStandardPaths>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// The views' QML modules are linked in statically.
Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ZenPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RenderingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ProvisioningPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RecordingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SpeechPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MermaidPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileMarkdownPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileViewerPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RelayPlugin)

using namespace velmo;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop from the main thread.
void installQuitSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
        logInfo(app) << QStringLiteral("app: received signal %1, quitting").arg(int(byte));
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

AppEnvironmentParts environmentParts(MCPConflictResolver* mcpConflicts, CompletionSound* chime)
{
    SettingsStore& settings = SettingsStore::shared();
    AppEnvironmentParts parts;
    parts.settings = &settings;
    parts.launchArguments = QCoreApplication::arguments();
    parts.storeFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    parts.wipeSecrets = &KeychainHelper::deleteAll;
    parts.makeSessionManager = [&settings](AppEnvironment* environment, ModelContext* context) {
        auto manager = std::make_unique<AgentSessionManager>(environment, context, &settings);
        AgentSessionManager* full = manager.get();
        return MadeSessionManager{std::move(manager), full};
    };
    parts.mcpConflicts = mcpConflicts;
    parts.makeAIService = [](AIProvider provider) -> std::unique_ptr<AIServiceProtocol> { return makeAIService(provider); };
    parts.makeAIConfigurationService = [](AIProvider provider) { return makeAIConfigurationService(provider); };
    parts.playCompletionSound = [chime] { chime->play(); };
    return parts;
}

AppDelegateParts delegateParts(PanelViews& panelViews)
{
    AppDelegateParts parts;
    parts.settings = &SettingsStore::shared();
    parts.makePanelService = [&panelViews] { return panelViews.makePanelService(); };
    parts.makeHotkeyBackend = [] { return std::make_unique<X11HotkeyBackend>(); };
    parts.zenMode = [&panelViews] {
        return std::make_unique<ZenModeWindowService>(&panelViews.engine(), &SettingsStore::shared());
    };
    return parts;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread or child starts: no child inherits the app's secrets.
    LoginEnvironment::withholdSecrets();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.velmo.Velmo"));
    configureAppLogging();
    // Chromium will not start its sandbox for root and would end the app
    // there; as root the web views run without it, and the log says so.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        logWarning(app) << QStringLiteral("app: running as root: web views run without Chromium's sandbox");
    }
    // The in-app browser, the file viewer's Markdown diagrams and its HTML
    // previews use Qt WebEngine, which must be readied once, before the
    // application object exists.
    prepareMermaidWebEngine();
    // File and folder dialogs are the desktop's own where its portal is on the session bus.
    const bool portalTheme = choosePlatformTheme();

    QApplication app(argc, argv);
    // Qt has read the theme; the app's children choose their own.
    if (portalTheme)
        qunsetenv("QT_QPA_PLATFORMTHEME");
    // After the application object: Qt's xcb plugin sets its own Xlib handler as it connects.
    installX11DisplayLossHandler();
    app.setQuitOnLastWindowClosed(false);
    registerViewTypes();
    // The project explorer opens files in the viewer.
    FileOpener::setHandler([](const QString& path) { FileViewerWindowController::shared().show(path); });

    SingleInstance instance;
    if (instance.notifyRunningInstance()) {
        logInfo(app) << QStringLiteral("app: Velmo is already running; asked it to show itself");
        return 0;
    }
    installQuitSignals(app);
    logInfo(app) << QStringLiteral("app: starting %1").arg(appVersionLabel());
    LoginEnvironment::startCapture();

    // The delegate first, then the environment (which honours -factoryReset
    // before any setting is read), then the store, so a reset has already
    // removed the old store files when the store opens.
    // The store outlives the environment, whose services hold its connection.
    // The workspaces' conflict checks outlive the environment that owns them.
    std::unique_ptr<ObjectStore> store;
    MCPConflictResolverAdapter mcpConflicts(SettingsStore::shared());
    // One highlighter colours the code of every view and outlives them; its
    // worker starts at the first request.
    SyntaxHighlighterService highlighter;
    setSharedCodeHighlighter(&highlighter);
    PanelViews panelViews;
    AppDelegate delegate(delegateParts(panelViews));
    CompletionSound chime;
    AppEnvironment environment(environmentParts(&mcpConflicts, &chime));
    bindFileViewer(FileViewerWindowController::shared(), panelViews.engine(), environment);
    followLayoutStyle(environment, *Theme::instance());
    // A relative link in the chat opens the active project's file it names.
    MarkdownLinks::setLocalLinkOpener([&environment](const QString& link) {
        const std::optional<QString> project = environment.projectDirectory();
        return project && ProjectLink::open(link, *project);
    });
    auto opened = ObjectStore::openDefault();
    if (!opened) {
        const QString message = QStringLiteral("Could not create ModelContainer: ") + opened.error().description();
        logError(app) << message;
        return 1;
    }
    store = std::move(opened.value());

    // One chat state for the app's lifetime, following the active workspace;
    // it goes before the environment it reads.
    AppChatEnvironment chatEnvironment(environment, &store->mainContext());
    ChatViewModel chat(&chatEnvironment, &store->mainContext());
    RenderCacheWarmer renderCacheWarmer;
    chat.setRenderCacheWarmer(renderCacheWarmer.hook());
    chatEnvironment.follow(&chat);
    panelViews.setChat(&chat);

    // The login autostart entry follows the stored preference and this executable's path.
    AutostartEntry::sync(SettingsStore::shared().boolValue(QLatin1String(SettingsViewModel::kLaunchAtLoginKey), false),
        QCoreApplication::applicationFilePath());
    SettingsWindow settingsWindow(panelViews.engine(), SettingsStore::shared());
    settingsWindow.setEnvironment(&environment, environment.workspaceManager());
    settingsWindow.setHotkeyControl([&delegate]() -> HotkeyControl* { return delegate.hotkeyManager(); });
    settingsWindow.setMeetingCaptureControl([&environment]() -> MeetingCaptureControl* { return environment.speech(); });
    settingsWindow.setModelSetup([](SettingsViewModel& model) { model.setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable()); });
    const std::unique_ptr<MobileRelayService> mobileRelay = startMobileRelay(environment, panelViews.engine());
    settingsWindow.setMobileRelay([&mobileRelay]() -> QObject* { return mobileRelay.get(); });
    settingsWindow.followSettingsRequests();

    instance.listen();
    QObject::connect(&instance, &SingleInstance::showRequested, &delegate, &AppDelegate::showApp);
    // With the tray icon hidden, launching Velmo again is the way to its settings.
    QObject::connect(&instance, &SingleInstance::showRequested, &settingsWindow, [&settingsWindow] {
        if (!SettingsStore::shared().boolValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), true))
            settingsWindow.open();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);

    // The root window is the setup gate: it starts the app once setup is
    // complete, whether it was at launch or becomes so in the window.
    SetupGate gate;
    gate.setSetupComplete(environment.isAISetupComplete());
    gate.setSetupModelMaker([&environment](QObject* parent) -> QObject* {
        SetupViewModel* model = makeSetupViewModel(environment, QCoreApplication::arguments(), parent);
        model->begin();
        return model;
    });
    QObject::connect(&environment, &AppEnvironmentSettings::isAISetupCompleteChanged, &gate,
        [&] { gate.setSetupComplete(environment.isAISetupComplete()); });
    const auto handOver = [&] {
        delegate.setEnvironment(&environment);
        delegate.setObjectStore(store.get());
    };
    QObject::connect(&gate, &SetupGate::alreadySetup, &delegate, [&] {
        handOver();
        logInfo(app) << QStringLiteral("delegate: initializing app (setup already complete)");
        delegate.initializeApp();
    });
    QObject::connect(&gate, &SetupGate::setupHandoff, &delegate, [&] {
        handOver();
        delegate.setupDidComplete();
    });
    // Each appearance of the root window asks the environment's update gate.
    QObject::connect(&gate, &SetupGate::updateCheckRequested, environment.updateGateService(),
        [gateService = environment.updateGateService()] { gateService->checkForUpdate(); });
    std::unique_ptr<QWindow> rootWindow(panelViews.makeRootWindow(&gate));
    if (!environment.isAISetupComplete())
        delegate.setMainWindow(rootWindow.get());
    delegate.applicationDidFinishLaunching();
    if (environment.isAISetupComplete()) {
        delegate.setMainWindow(rootWindow.get());
        gate.readyContentShown();
    }

    const int status = app.exec();
    logInfo(app) << QStringLiteral("app: terminated cleanly");
    return status;
}
