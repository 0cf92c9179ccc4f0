#include "AppComposition.h"

#include "AppMobileRelay.h"
#include "agents/providers/AIServiceFactory.h"
#include "agents/providers/ToolProcessGroups.h"
#include "agents/sessions/AgentSessionManager.h"
#include "platform/KeychainHelper.h"
#include "platform/FileOpener.h"
#include "platform/FontconfigPreload.h"
#include "platform/SharedGraphicsContext.h"
#include "platform/X11DisplayLoss.h"
#include "files/ProjectLink.h"
#include "files/viewer/FileViewerWindowController.h"
#include "platform/PlatformTheme.h"
#include "rendering/MarkdownLinks.h"
#include "app/FileViewerBinding.h"
#include "app/environment/CompletionSound.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "app/environment/ViewTypes.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/PrivatePath.h"
#include "core/SettingsStore.h"
#include "app/OnboardingServices.h"
#include "app/PanelViews.h"
#include "shell/zen/ZenModeWindowService.h"
#include "app/environment/AppChatEnvironment.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/MCPConflictResolverAdapter.h"
#include "app/environment/SingleInstance.h"
#include "app/environment/ThemeFollower.h"
#include "platform/X11HotkeyBackend.h"
#include "chat/ChatViewModel.h"
#include "rendering/RenderCacheWarmer.h"
#include "rendering/highlight/SharedCodeHighlighter.h"
#include "rendering/highlight/SyntaxHighlighterService.h"
#include "shell/PanelWindowService.h"
#include "provisioning/CLIUpdateService.h"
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
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>
#include <QStandardPaths>
#include <QSystemTrayIcon>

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

namespace velmo {

namespace {

// Whether the process chose the desktop portal's platform theme for Qt to read.
bool g_portalTheme = false;

AppEnvironmentParts environmentParts(MCPConflictResolver* mcpConflicts, CompletionSound* chime,
                                     const ReleaseHosts& releaseHosts, const AnalyticsConfig& analytics)
{
    SettingsStore& settings = SettingsStore::shared();
    AppEnvironmentParts parts;
    parts.settings = &settings;
    parts.releaseHosts = releaseHosts;
    parts.analytics = analytics;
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

AppDelegateParts delegateParts(PanelViews& panelViews, const ZenSite& zenSite, std::function<void()> startRelay,
    std::function<void()> stopRelay, std::function<void()> quit)
{
    AppDelegateParts parts;
    parts.askBeforeQuit = &QuitConfirmation::askInDialog;
    parts.startMobileRelay = std::move(startRelay);
    parts.stopMobileRelay = std::move(stopRelay);
    parts.settings = &SettingsStore::shared();
    parts.makePanelService = [&panelViews, quit] {
        std::unique_ptr<PanelWindowService> service = panelViews.makePanelService();
        QObject::connect(service.get(), &PanelWindowService::quitRequested, qApp, [quit] {
            logInfo(app) << QStringLiteral("delegate: quit requested from a panel");
            quit();
        });
        return service;
    };
    parts.makeHotkeyBackend = [] { return std::make_unique<X11HotkeyBackend>(); };
    parts.zenMode = [&panelViews, zenSite] {
        return std::make_unique<ZenModeWindowService>(&panelViews.engine(), &SettingsStore::shared(), zenSite);
    };
    return parts;
}

} // namespace

// Members go in the order they are made and end in reverse: the store
// outlives the environment, whose services hold its connection; the
// workspaces' conflict checks outlive the environment that owns them; one
// highlighter colours the code of every view and outlives them; the chat
// state goes before the environment it reads.
struct AppComposition::Parts {
    Parts(SingleInstance& instance, const ReleaseHosts& releaseHosts, const ZenSite& zenSite,
        const AnalyticsConfig& analytics)
        : instance(instance)
        , releaseHosts(releaseHosts)
        , mcpConflicts(SettingsStore::shared())
        , delegate(delegateParts(panelViews, zenSite, [this] { startRelay(); }, [this] { stopRelay(); },
                                 [this] { delegate.quitApp(); }))
        , environment(environmentParts(&mcpConflicts, &chime, releaseHosts, analytics))
    {
    }

    SingleInstance& instance;
    ReleaseHosts releaseHosts;
    std::unique_ptr<ObjectStore> store;
    MCPConflictResolverAdapter mcpConflicts;
    SyntaxHighlighterService highlighter;
    PanelViews panelViews;
    AppDelegate delegate;
    CompletionSound chime;
    AppEnvironment environment;
    std::unique_ptr<AppChatEnvironment> chatEnvironment;
    std::unique_ptr<ChatViewModel> chat;
    RenderCacheWarmer renderCacheWarmer;
    std::unique_ptr<SettingsWindow> settingsWindow;
    std::unique_ptr<MobileRelayService> mobileRelay;
    SetupGate gate;
    std::unique_ptr<QWindow> rootWindow;

    void makeChat();
    void makeSettingsWindow();
    void wireGate();
    // The phone relay lives from the panels' start to the quit.
    void startRelay();
    void stopRelay();
};

void AppComposition::prepareProcess()
{
    // Named before the application object, so that it makes no context of its own.
    SharedGraphicsContext::reserve();
    // The in-app browser, the file viewer's Markdown diagrams and its HTML
    // previews use Qt WebEngine, which must be readied once, before the
    // application object exists.
    prepareMermaidWebEngine();
    // File and folder dialogs are the desktop's own where its portal is on the session bus.
    g_portalTheme = choosePlatformTheme();
    // The fonts' configuration loads beside the application object's making,
    // on a thread of its own: after every change to the environment above.
    preloadFontconfig();
}

void AppComposition::prepareApplication(QApplication& application)
{
    // Qt has read the theme; the app's children choose their own.
    if (g_portalTheme)
        qunsetenv("QT_QPA_PLATFORMTHEME");
    // After the application object: Qt's xcb plugin sets its own Xlib handler as it connects.
    installX11DisplayLossHandler();
    SharedGraphicsContext::startMaking();
    application.setQuitOnLastWindowClosed(false);
    registerViewTypes();
    // The project explorer opens files in the viewer.
    FileOpener::setHandler([](const QString& path) { FileViewerWindowController::shared().show(path); });
}

AppComposition::AppComposition(SingleInstance& instance, const ReleaseHosts& releaseHosts, const ZenSite& zenSite,
    const AnalyticsConfig& analytics)
    : m(std::make_unique<Parts>(instance, releaseHosts, zenSite, analytics))
{
    // The engine's loader thread compiles the first views while this thread
    // opens the store, which waits for the graphics driver to finish loading.
    m->panelViews.compileAhead(m->environment.isAISetupComplete());
    // The highlighter's worker starts at the first request.
    setSharedCodeHighlighter(&m->highlighter);
    bindFileViewer(FileViewerWindowController::shared(), m->panelViews.engine(), m->environment);
    followLayoutStyle(m->environment, *Theme::instance());
    // A relative link in the chat opens the active project's file it names.
    MarkdownLinks::setLocalLinkOpener([environment = &m->environment](const QString& link) {
        const std::optional<QString> project = environment->projectDirectory();
        return project && ProjectLink::open(link, *project);
    });
}

AppComposition::~AppComposition()
{
    MarkdownLinks::setLocalLinkOpener({});
    ToolProcessGroups::shared().setRecordProblemHandler({});
    m.reset();
    // The services asked their tools to end; what of their groups is left ends now.
    ToolProcessGroups::shared().endAll();
    setSharedCodeHighlighter(nullptr);
}

std::optional<StoreFailure> AppComposition::start()
{
    // The per-user folder holds the bridge token and the agents' tools.
    PrivatePath::makeFolder(QDir::homePath() + QStringLiteral("/.velmo"));
    auto opened = ObjectStore::openDefault();
    if (!opened)
        return opened.error();
    m->store = std::move(opened.value());
    // Conversations a run that ended during an outage could not write are told of now.
    m->environment.saveAlert()->keepOutageMark(QFileInfo(m->store->filePath()).dir().filePath(QStringLiteral("unsaved-conversations")),
                                               m->store->filePath());
    // Under the store's lock: a group still recorded is a dead run's, before any thread starts a tool.
    ToolProcessGroups::shared().setRecordFile(QFileInfo(m->store->filePath()).dir().filePath(QStringLiteral("tool-groups")));
    ToolProcessGroups::shared().setRecordProblemHandler([notices = &m->environment.notices()](const QString& text) {
        notices->set(AppNotices::Topic::toolRecord, text);
    });
    ToolProcessGroups::shared().endLeftovers();
    m->makeChat();
    // The login autostart entry follows the stored preference and this executable's path.
    AutostartEntry::sync(SettingsStore::shared().boolValue(QLatin1String(SettingsViewModel::kLaunchAtLoginKey), false),
        QCoreApplication::applicationFilePath());
    m->makeSettingsWindow();
    QObject::connect(&m->instance, &SingleInstance::showRequested, &m->delegate, &AppDelegate::showApp);
    // With the tray icon hidden, launching Velmo again is the way to its settings.
    QObject::connect(&m->instance, &SingleInstance::showRequested, m->settingsWindow.get(), [this] {
        if (!SettingsStore::shared().boolValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), true))
            m->settingsWindow->open();
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m->delegate, [this] { terminate(); });
    m->wireGate();
    return std::nullopt;
}

// One chat state for the app's lifetime, following the active workspace.
void AppComposition::Parts::makeChat()
{
    chatEnvironment = std::make_unique<AppChatEnvironment>(environment, &store->mainContext());
    chat = std::make_unique<ChatViewModel>(chatEnvironment.get(), &store->mainContext());
    chat->setRenderCacheWarmer(renderCacheWarmer.hook());
    chatEnvironment->follow(chat.get());
    panelViews.setChat(chat.get());
}

void AppComposition::Parts::makeSettingsWindow()
{
    settingsWindow = std::make_unique<SettingsWindow>(panelViews.engine(), SettingsStore::shared());
    settingsWindow->setEnvironment(&environment, environment.workspaceManager());
    settingsWindow->setHotkeyControl([this]() -> HotkeyControl* { return delegate.hotkeyManager(); });
    settingsWindow->setMeetingCaptureControl([this]() -> MeetingCaptureControl* { return environment.speech(); });
    settingsWindow->setModelSetup(
        [](SettingsViewModel& model) { model.setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable()); });
    settingsWindow->setMobileRelay([this]() -> QObject* { return mobileRelay.get(); });
    settingsWindow->setToolPathInUse([this](AIProvider provider) -> std::optional<QString> {
        const AIServiceProtocol* service = environment.aiService();
        return service && service->provider() == provider ? service->binaryPath() : std::nullopt;
    });
    // The AI Provider tab looks tool releases up where the rest of the app does.
    settingsWindow->setUpdateServiceMaker(
        [this] { return CLIUpdateService::makeDefault(&SettingsStore::shared(), nullptr, releaseHosts); });
    settingsWindow->followSettingsRequests();
}

void AppComposition::Parts::startRelay()
{
    if (mobileRelay)
        return;
    mobileRelay = startMobileRelay(environment, panelViews.engine());
    // A settings window opened earlier (from the tray, or at set-up's hand-off) shows it.
    if (settingsWindow)
        settingsWindow->mobileRelayChanged();
}

// Stopped, not released: a settings window still open at quit keeps its object.
void AppComposition::Parts::stopRelay()
{
    if (mobileRelay)
        mobileRelay->stop();
}

// The root window is the setup gate: it starts the app once setup is
// complete, whether it was at launch or becomes so in the window.
void AppComposition::Parts::wireGate()
{
    gate.setSetupComplete(environment.isAISetupComplete());
    gate.setSetupModelMaker([this](QObject* parent) -> QObject* {
        SetupViewModel* model = makeSetupViewModel(environment, delegate, QCoreApplication::arguments(), parent);
        model->begin();
        return model;
    });
    QObject::connect(&environment, &AppEnvironmentSettings::isAISetupCompleteChanged, &gate,
        [this] { gate.setSetupComplete(environment.isAISetupComplete()); });
    const auto handOver = [this] {
        delegate.setEnvironment(&environment);
        delegate.setObjectStore(store.get());
    };
    QObject::connect(&gate, &SetupGate::alreadySetup, &delegate, [this, handOver] {
        handOver();
        logInfo(app) << QStringLiteral("delegate: initializing app (setup already complete)");
        delegate.initializeApp();
    });
    QObject::connect(&gate, &SetupGate::setupHandoff, &delegate, [this, handOver] {
        handOver();
        delegate.setupDidComplete();
    });
    // Each appearance of the root window asks the environment's update gate.
    // A start that is set up already asks as it builds the panels: the first
    // request readies TLS, tens of milliseconds on this thread, and its answer
    // comes over the network later anyway, so it waits for their first frame.
    QObject::connect(&gate, &SetupGate::updateCheckRequested, environment.updateGateService(),
        [this, gateService = QPointer(environment.updateGateService())] {
            delegate.afterLaunch([gateService] {
                if (gateService)
                    gateService->checkForUpdate();
            });
        });
    rootWindow.reset(panelViews.makeRootWindow(&gate));
    if (!environment.isAISetupComplete())
        delegate.setMainWindow(rootWindow.get());
    delegate.applicationDidFinishLaunching();
    if (environment.isAISetupComplete()) {
        delegate.setMainWindow(rootWindow.get());
        gate.readyContentShown();
    }
}

void AppComposition::terminate()
{
    m->delegate.applicationWillTerminate();
}

QQmlEngine& AppComposition::engine()
{
    return m->panelViews.engine();
}

AppDelegate& AppComposition::delegate()
{
    return m->delegate;
}

AppEnvironment& AppComposition::environment()
{
    return m->environment;
}

ChatViewModel* AppComposition::chat() const
{
    return m->chat.get();
}

ObjectStore* AppComposition::store() const
{
    return m->store.get();
}

QWindow* AppComposition::rootWindow() const
{
    return m->rootWindow.get();
}

MobileRelayService* AppComposition::mobileRelay() const
{
    return m->mobileRelay.get();
}

} // namespace velmo
