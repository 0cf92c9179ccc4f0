#include "app/PanelViews.h"
#include "recording/DemoRecordingService.h"

#include "app/AppBrowser.h"
#include "app/BrowserPanelWindow.h"
#include "app/CalendarHosting.h"
#include "app/KnowledgeGraphHosting.h"
#include "app/ContentHosting.h"
#include "app/HostedPanel.h"
#include "app/environment/AppEnvironment.h"
#include "core/SettingsStore.h"
#include "organization/WorkspaceManager.h"
#include "persistence/ObjectStore.h"
#include "sidebar/OrchestratorSidebar.h"

#include "core/NotificationHub.h"
#include "memory/ui/MemoryInspectorPanel.h"
#include "chat/ChatViewModel.h"
#include "shell/PanelWindowService.h"
#include "core/Log.h"
#include "shell/QmlPanelWindow.h"
#include "shell/SetupGate.h"
#include "ui/controls/LocalImageProvider.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QDir>
#include <QQmlComponent>
#include <QStandardPaths>

namespace velmo {

namespace {
const QUrl kChatContent(QStringLiteral("qrc:/qt/qml/Velmo/Sidebar/LeftOrchestratorView.qml"));
const QUrl kProjectContent(QStringLiteral("qrc:/qt/qml/Velmo/Shell/RightProjectPanel.qml"));
const QUrl kMemoryInspectorContent(QStringLiteral("qrc:/qt/qml/Velmo/Memory/MemoryInspectorPanelView.qml"));
const QUrl kRootWindow(QStringLiteral("qrc:/qt/qml/Velmo/Shell/RootWindow.qml"));
} // namespace

PanelViews::PanelViews()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(&m_engine);
    installRemoteImageProvider(&m_engine);
    installLocalImageProvider(&m_engine);
    m_calendar = std::make_unique<CalendarHosting>(m_engine);
    m_graph = std::make_unique<KnowledgeGraphHosting>(m_engine);
    m_content = std::make_unique<ContentHosting>(m_engine);
}

PanelViews::~PanelViews()
{
    // The browser's views live in this engine: they go first.
    m_browser.reset();
}

void PanelViews::setChat(ChatViewModel* chat)
{
    m_chat = chat;
}

std::unique_ptr<PanelWindowService> PanelViews::makePanelService()
{
    auto service = std::make_unique<PanelWindowService>();
    service->windowFactory().setMaker(PanelType::chat, [this](const PanelWindowRequest& request) {
        // The content services come with the first panel, over the app's store.
        m_content->setEnvironment(qobject_cast<AppEnvironment*>(request.environment));
        m_content->attachStore(request.store);
        const QVariantMap properties{
            {QStringLiteral("sidebar"), QVariant::fromValue<QObject*>(sidebarFor(request))}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kChatContent, properties,
            request.frame);
    });
    service->windowFactory().setMaker(PanelType::project, [this](const PanelWindowRequest& request) {
        const QVariantMap properties{{QStringLiteral("environment"), QVariant::fromValue(request.environment)}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kProjectContent, properties,
            request.frame);
    });
    service->windowFactory().setMaker(PanelType::browser, [this](const PanelWindowRequest& request) {
        if (!m_browser) {
            const QString storage = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                        .filePath(QStringLiteral("WebProfile"));
            m_browser = std::make_unique<AppBrowser>(m_engine, storage);
        }
        auto* environment = qobject_cast<AppEnvironment*>(request.environment);
        m_content->setEnvironment(environment);
        m_content->attachStore(request.store);
        m_browser->wire(environment, request.service, m_content.get());
        return std::make_unique<BrowserPanelWindow>(m_engine, request.service, *m_browser, request.frame);
    });
    service->windowFactory().setMaker(PanelType::memoryInspector, [this](const PanelWindowRequest& request) {
        return makeMemoryInspector(request);
    });
    m_graph->install(*service);
    m_calendar->install(*service);
    m_content->install(*service);
    return service;
}

std::unique_ptr<PanelWindow> PanelViews::makeMemoryInspector(const PanelWindowRequest& request)
{
    auto [window, panel] = makeHostedPanel<MemoryInspectorPanel>(m_engine, request, kMemoryInspectorContent);
    if (!panel)
        return std::move(window);
    // Each showing starts the panel afresh.
    QObject::connect(window->window(), &QWindow::visibleChanged, panel, [panel](bool visible) {
        if (visible)
            panel->beginShowing();
    });
    PanelWindowService* panels = request.service;
    QObject::connect(panel, &MemoryInspectorPanel::closeRequested, panel, [panels] {
        if (panels)
            panels->hideMemoryInspectorPanel();
    });
    QObject::connect(panel, &MemoryInspectorPanel::openInGraphRequested, panel, [this, panels](const QString& entityId) {
        m_graph->openEntityInGraph(panels, entityId);
    });
    followMemoryEnvironment(panel, request.environment);
    return std::move(window);
}

OrchestratorSidebar* PanelViews::sidebarFor(const PanelWindowRequest& request)
{
    if (!m_sidebar) {
        m_sidebar = std::make_unique<OrchestratorSidebar>();
        m_sidebar->setSettings(&SettingsStore::shared());
        m_sidebar->setChat(m_chat);
    }
    OrchestratorSidebar* sidebar = m_sidebar.get();
    if (request.store)
        sidebar->setContext(&request.store->mainContext());
    auto* environment = qobject_cast<AppEnvironment*>(request.environment);
    if (!environment)
        return sidebar;
    QObject::disconnect(environment, nullptr, sidebar, nullptr);
    sidebar->setWorkspaceManager(environment->workspaceManager());
    sidebar->setRecorder(environment->demoRecordingService());
    const auto follow = [sidebar, environment] {
        sidebar->setSessionManager(environment->activeFullSessionManager());
        sidebar->setPanelLayout(environment->panelLayout());
    };
    follow();
    QObject::connect(environment, &AppEnvironment::agentSessionManagerChanged, sidebar, follow);
    QObject::connect(environment, &AppEnvironmentSettings::panelLayoutChanged, sidebar, follow);
    ModelContext* context = request.store ? &request.store->mainContext() : nullptr;
    sidebar->bootstrap().setStart([environment = QPointer<AppEnvironment>(environment), context] {
        if (environment)
            environment->bootstrap(context);
    });
    // The start-up bootstraps before it makes the panels; the sidebar must not repeat it.
    if (environment->workspaceManager()->modelContext())
        sidebar->bootstrap().markStarted();
    return sidebar;
}

void PanelViews::compileAhead(bool setupComplete)
{
    if (setupComplete)
        m_compileAhead.start({kRootWindow, QmlPanelWindow::chromeUrl(), kChatContent, kProjectContent});
    else
        m_compileAhead.start({kRootWindow});
}

QWindow* PanelViews::makeRootWindow(SetupGate* gate)
{
    QQmlComponent component(&m_engine, kRootWindow);
    QObject* made = component.createWithInitialProperties({{QStringLiteral("gate"), QVariant::fromValue<QObject*>(gate)}});
    auto* window = qobject_cast<QWindow*>(made);
    if (!window) {
        logError(app) << QStringLiteral("rootView: could not make the window: ") + component.errorString();
        delete made;
    }
    return window;
}

} // namespace velmo
