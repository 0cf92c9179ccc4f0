// The chat panel's agent browser and active agent header: both read the
// session manager; the browser's choices switch the chat or go to the project
// file explorer.
#include "chat/ChatPanelController.h"

#include "agents/sessions/AgentSessionManager.h"
#include "core/NotificationHub.h"

namespace velmo {

void ChatPanelController::connectAgentBrowser()
{
    connect(&m_agentBrowser, &AgentBrowserModel::agentSelected, this, &ChatPanelController::selectAgentFromBrowser);
    connect(&m_agentBrowser, &AgentBrowserModel::departmentSelected, this,
            &ChatPanelController::postNavigateToDepartment);
}

QObject* ChatPanelController::sessionManager() const
{
    return m_sessionManager;
}

void ChatPanelController::setSessionManager(QObject* manager)
{
    auto* full = qobject_cast<AgentSessionManager*>(manager);
    if (m_sessionManager == full)
        return;
    m_sessionManager = full;
    m_agentBrowser.setSessionManager(full);
    m_activeAgentHeader.setSessionManager(full);
    emit sessionManagerChanged();
}

void ChatPanelController::selectAgentFromBrowser(const Agent& agent)
{
    if (m_chat)
        m_chat->switchToAgent(agent);
}

void ChatPanelController::postNavigateToDepartment(const Department& department)
{
    emit NotificationHub::shared().navigateToDepartment(department.folderURL);
}

} // namespace velmo
