// Soft and factory reset, and the project folder of the active workspace.
#include "app/environment/AppEnvironment.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "shell/PanelServiceLink.h"
#include "bridge/BrowserBridgeServer.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/WorkspaceManager.h"

#include <QDir>
#include <QFile>

namespace velmo {
void AppEnvironment::softReset()
{
    logInfo(app) << QStringLiteral("🔄 SOFT RESET: begin");
    AgentSessionManagerInterface* sessions = agentSessionManager();
    if (sessions)
        sessions->stopAllAIProcesses();
    if (m_bridge && m_bridgePanels && m_bridgePanels->browserController() && m_bridge->delegate() == m_bridgePanels->browserController()) {
        const int closed = m_bridgePanels->softResetBrowserTabs();
        logInfo(app) << QStringLiteral("🔄 SOFT RESET: closed %1 agent tab(s)").arg(closed);
    } else {
        logWarning(app) << QStringLiteral("🔄 SOFT RESET: no browser controller available — skipping tab reset");
    }
    if (m_bridge)
        m_bridge->softReset();
    if (sessions)
        sessions->resetProcessGate();
    logInfo(app) << QStringLiteral("🔄 SOFT RESET: done");
}

void AppEnvironment::retireBrowserTabs(const QString& threadId)
{
    if (m_bridgePanels)
        m_bridgePanels->retireBrowserTabs(threadId);
}

void AppEnvironment::factoryReset(SettingsStore& settings, const std::function<void()>& wipeSecrets, const QString& storeFolder)
{
    logWarning(app) << QStringLiteral("FACTORY RESET — wiping all app state");
    settings.clear();
    logInfo(app) << QStringLiteral("UserDefaults cleared");
    if (wipeSecrets)
        wipeSecrets();
    logInfo(app) << QStringLiteral("Keychain cleared");
    if (!storeFolder.isEmpty()) {
        for (const QString& name : storeFileNames())
            QFile::remove(QDir(storeFolder).filePath(name)); // a missing file is fine
        logInfo(app) << QStringLiteral("SQLite store deleted");
    }
    logWarning(app) << QStringLiteral("Factory reset complete — app will start fresh");
}

void AppEnvironment::setProjectDirectory(const QString& folder)
{
    OrgWorkspace* workspace = m_workspaceManager->changeProjectDirectory(activeWorkspace(), folder);
    if (!workspace)
        return;
    if (const auto bookmark = workspace->bookmarkData())
        store().setValue(QLatin1String(kBookmarkKey), *bookmark);
}

void AppEnvironment::clearProjectDirectory()
{
    // The workspaces open go through their teardown as they are replaced.
    if (OrgWorkspace* fresh = m_workspaceManager->createInitialWorkspace(std::nullopt, std::nullopt))
        m_workspaceManager->workspaceDidChange(fresh);
    store().remove(QLatin1String(kBookmarkKey));
    logDebug(app) << QStringLiteral("Project directory cleared");
}

} // namespace velmo
