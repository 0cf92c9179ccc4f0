#include "app/AppBrowser.h"
#include "app/BrowserSetupBinding.h"
#include "app/ContentHosting.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/environment/AppEnvironment.h"
#include "bridge/memory/MemoryCommandExecutor.h"
#include "browser/WebEnginePage.h"
#include "core/Log.h"
#include "shell/PanelWindowService.h"

namespace velmo {

namespace {

BrowserControllerHooks hooksFor(QPointer<AppEnvironment> env, QPointer<PanelWindowService> panels,
                                QPointer<ContentHosting> content)
{
    BrowserControllerHooks hooks;
    hooks.activeThread = [env]() -> std::optional<ActiveThread> {
        AgentSessionManager* sessions = env ? env->activeFullSessionManager() : nullptr;
        RoutineExecution* thread = sessions ? sessions->activeExecution() : nullptr;
        if (!thread)
            return std::nullopt;
        return ActiveThread{thread->agent().id, thread->agent().name, thread->persistedId()};
    };
    hooks.memory = [env](const MemoryCommand& command, const std::optional<QString>& agentId,
                         const std::optional<QString>& threadId) {
        return executeMemoryCommand(command, agentId, threadId, env ? env->memoryService() : nullptr);
    };
    hooks.projectFolder = [env] { return env ? env->projectFolder() : QString(); };
    hooks.adminMode = [env] { return env && env->isAdminMode(); };
    // With the panels hidden the browser panel comes back with them.
    hooks.showPanel = [panels] {
        if (!panels)
            return;
        if (panels->arePanelsVisible())
            return panels->showBrowserPanel();
        panels->createBrowserPanel();
        panels->rememberBrowserPanelForNextShow();
    };
    hooks.hidePanel = [panels] {
        if (panels)
            panels->hideBrowserPanel();
    };
    // An agent's result: a tab named after the agent and thread that sent it.
    if (content) {
        hooks.showAnalysis = content->agentAnalysisHook();
    } else {
        hooks.showAnalysis = [](const QByteArray& analysisJSON, const BrowserMessage&) {
            const bool decoded = decodeHookAnalysisResult(analysisJSON).has_value();
            if (decoded)
                logError(browser) << QStringLiteral("panel: analysis result received; no analysis panel to show it");
            return decoded;
        };
    }
    return hooks;
}

} // namespace

AppBrowser::AppBrowser(QQmlEngine& engine, const QString& storageFolder)
    : m_profile(std::make_unique<BrowserProfile>(storageFolder))
{
    QQuickWebEngineProfile* profile = m_profile->profile();
    m_controller = std::make_unique<InAppBrowserController>([&engine, profile](QObject* popupRequest) {
        return std::make_unique<WebEnginePage>(engine, profile, popupRequest);
    });
    m_panel = std::make_unique<BrowserPanelModel>(m_controller->tabManager());
    m_panel->setCookieImport({&CookieImportService::hasExportedCookieFile,
        [profile = m_profile.get()] { return CookieImportService::importCookies(*profile); }});
}

AppBrowser::~AppBrowser() = default;

void AppBrowser::wire(AppEnvironment* environment, PanelWindowService* service, ContentHosting* content)
{
    const QPointer<AppEnvironment> env(environment);
    const QPointer<PanelWindowService> panels(service);
    m_controller->setHooks(hooksFor(env, panels, content));
    QObject::disconnect(m_servicesFollow);
    if (content) {
        m_controller->overlayActions().setPorts(content->overlayPorts());
        // An analysis asked for before the store was there runs now.
        m_servicesFollow = QObject::connect(content, &ContentHosting::servicesReady, &m_controller->overlayActions(),
            &OverlayActions::localAnalysisBecameReady);
    }
    m_panel->setCloseRequested([panels] {
        if (panels)
            panels->hideBrowserPanel();
    });
    QObject::disconnect(m_setupFollow);
    if (!environment)
        return;
    m_setupFollow = bindBrowserSetup(*environment, *m_panel);
}

} // namespace velmo
