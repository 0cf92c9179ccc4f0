#include "sidebar/AgentRowModel.h"

#include "agents/sessions/AgentSessionManager.h"
#include "chat/ChatViewModel.h"
#include "core/SettingsStore.h"
#include "sidebar/ThreadRules.h"

namespace velmo {

AgentRowModel::AgentRowModel(Agent agent, const SidebarServices* services, QObject* parent)
    : QObject(parent)
    , m_agent(std::move(agent))
    , m_services(services)
{
    m_threads.setClock(m_services->clock);
}

void AgentRowModel::refresh()
{
    AgentSessionManager* manager = m_services->manager;
    m_threads.setThreads(manager ? threadsOfAgent(manager->activeExecutions(), m_agent.id) : QList<RoutineExecution*>{});
    m_threads.setSelectedId(manager ? manager->selectedExecutionId() : std::nullopt);
    emit changed();
}

bool AgentRowModel::isSelected() const
{
    AgentSessionManager* manager = m_services->manager;
    if (!manager || !manager->selectedExecutionId())
        return false;
    const RoutineExecution* selected = manager->execution(*manager->selectedExecutionId());
    return selected && selected->agent().id == m_agent.id;
}

bool AgentRowModel::isActive() const
{
    AgentSessionManager* manager = m_services->manager;
    return manager && manager->activeAgent() && manager->activeAgent()->id == m_agent.id;
}

bool AgentRowModel::isWorking() const
{
    for (int row = 0; row < m_threads.count(); ++row)
        if (const RoutineExecution* thread = m_threads.threadAt(row); thread && thread->isProcessing())
            return true;
    return false;
}

bool AgentRowModel::isFirstContact() const
{
    AgentSessionManager* manager = m_services->manager;
    return manager && manager->firstContactAgentId() == m_agent.id;
}

QString AgentRowModel::hotkeyNumber() const
{
    AgentSessionManager* manager = m_services->manager;
    return manager ? manager->agentNumberBindings().key(m_agent.id) : QString();
}

QString AgentRowModel::hotkeyBadge() const
{
    const QString number = hotkeyNumber();
    return number.isEmpty() ? QString() : QStringLiteral("Ctrl+") + number;
}

QString AgentRowModel::statusMark() const
{
    if (isWorking())
        return QStringLiteral("spinner");
    if (isActive())
        return QStringLiteral("active");
    return QStringLiteral("none");
}

QString AgentRowModel::firstContactActionText() const
{
    return isFirstContact() ? QStringLiteral("Remove First Contact") : QStringLiteral("Set as First Contact");
}

QString AgentRowModel::firstContactActionIcon() const
{
    return isFirstContact() ? QStringLiteral("star.slash") : QStringLiteral("star.fill");
}

QString AgentRowModel::hotkeyActionText() const
{
    return hotkeyNumber().isEmpty() ? QStringLiteral("Set Hotkey") : QStringLiteral("Remove Hotkey");
}

QString AgentRowModel::hotkeyActionIcon() const
{
    return hotkeyNumber().isEmpty() ? QStringLiteral("keyboard") : QStringLiteral("xmark.circle");
}

void AgentRowModel::open()
{
    if (ChatViewModel* chat = m_services->chat) {
        chat->switchToAgent(m_agent);
        return;
    }
    if (AgentSessionManager* manager = m_services->manager)
        manager->createStandbySession(m_agent, false, true);
}

void AgentRowModel::newThread()
{
    if (AgentSessionManager* manager = m_services->manager)
        manager->openNewThread(m_agent);
}

void AgentRowModel::toggleFirstContact()
{
    AgentSessionManager* manager = m_services->manager;
    if (!manager)
        return;
    if (isFirstContact()) {
        manager->clearFirstContactAgentId();
        return;
    }
    manager->setFirstContactAgentId(m_agent.id);
    if (m_services->settings)
        m_services->settings->setValue(manager->firstContactAgentIdKey(), m_agent.id);
}

void AgentRowModel::hotkeyAction()
{
    AgentSessionManager* manager = m_services->manager;
    if (manager && !hotkeyNumber().isEmpty()) {
        manager->removeAgentNumberBinding(m_agent.id);
        return;
    }
    setRecording(true);
}

void AgentRowModel::stopRecordingHotkey()
{
    setRecording(false);
}

bool AgentRowModel::recordKey(int key, const QString& text)
{
    if (key == Qt::Key_Escape) {
        setRecording(false);
        return true;
    }
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (!digits)
        return false;
    if (AgentSessionManager* manager = m_services->manager)
        manager->setAgentNumberBinding(text, m_agent.id);
    setRecording(false);
    return true;
}

void AgentRowModel::setRecording(bool recording)
{
    if (m_isRecordingHotkey == recording)
        return;
    m_isRecordingHotkey = recording;
    emit recordingChanged();
}

} // namespace velmo
