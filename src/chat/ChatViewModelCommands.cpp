// Slash commands: the popover's list and selection, the built-in commands,
// compaction and the resume picker.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "chat/SlashCommandRegistry.h"
#include "chat/TextTrim.h"

#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

namespace {

std::optional<AIModel> nextModel(const std::optional<AIModel>& model)
{
    if (!model)
        return AIModel::opus;
    switch (*model) {
    case AIModel::opus: return AIModel::sonnet;
    case AIModel::sonnet: return AIModel::haiku;
    case AIModel::haiku: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void ChatViewModel::setSlashSelectedIndex(int index)
{
    if (m_slashSelectedIndex == index)
        return;
    m_slashSelectedIndex = index;
    emit slashSelectedIndexChanged();
}

bool ChatViewModel::showsSlashCommandPopover() const
{
    return m_inputText.startsWith('/') && !m_inputText.contains(' ') && !m_showResumeSessionPicker;
}

QString ChatViewModel::slashQuery() const
{
    return m_inputText.startsWith('/') ? m_inputText.mid(1) : QString();
}

QList<SlashCommand> ChatViewModel::filteredSlashCommands() const
{
    ChatSessions* manager = sessions();
    const QList<SlashCommand> all = SlashCommandRegistry::allCommands(
        m_env->selectedProvider(), manager ? manager->activeAgent() : std::nullopt,
        manager ? manager->organization() : std::nullopt, m_env->selectedModel());
    const QString query = slashQuery().toLower();
    if (query.isEmpty())
        return all;
    QList<SlashCommand> kept;
    for (const SlashCommand& command : all) {
        if (command.name.toLower().contains(query) || command.description.toLower().contains(query))
            kept.append(command);
    }
    return kept;
}

void ChatViewModel::slashNavigateUp()
{
    const int n = int(filteredSlashCommands().size());
    if (n > 0)
        setSlashSelectedIndex((m_slashSelectedIndex + n - 1) % n);
}

void ChatViewModel::slashNavigateDown()
{
    const int n = int(filteredSlashCommands().size());
    if (n == 0)
        return;
    setSlashSelectedIndex((m_slashSelectedIndex + 1) % n);
    logDebug(chat) << QString::fromUtf8("slashCmd: navigateDown → index=%1/%2").arg(m_slashSelectedIndex).arg(n);
}

QCoro::Task<> ChatViewModel::confirmSlashSelection()
{
    const QList<SlashCommand> commands = filteredSlashCommands();
    logDebug(chat) << QStringLiteral("slashCmd: confirmSelection index=%1, count=%2").arg(m_slashSelectedIndex).arg(commands.size());
    if (m_slashSelectedIndex < 0 || m_slashSelectedIndex >= commands.size())
        co_return;
    const SlashCommand command = commands[m_slashSelectedIndex];
    logDebug(chat) << QStringLiteral("slashCmd: selecting: /%1 (id=%2)").arg(command.name, command.id);
    co_await executeSlashCommand(command);
}

QCoro::Task<> ChatViewModel::executeSlashCommand(SlashCommand command)
{
    setInputText(QString());
    setSlashSelectedIndex(0);
    if (command.category != SlashCommandCategory::builtin) {
        // The agent tool runs its own command, skill or routine from the turn.
        setInputText(QStringLiteral("/") + command.name);
        co_await sendMessage();
        co_return;
    }
    if (command.name == QLatin1String("clear")) {
        // The session manager archives the thread as it stands, under the title
        // its messages gave it; without one the chat empties it here.
        ChatSessions* manager = sessions();
        resetChatState(manager == nullptr);
        if (manager)
            co_await manager->clearCurrentSession();
    } else if (command.name == QLatin1String("compact")) {
        compactMessages();
    } else if (command.name == QLatin1String("plan")) {
        togglePlanMode();
    } else if (command.name == QLatin1String("model")) {
        setModel(nextModel(m_env->selectedModel()));
    } else if (command.name == QLatin1String("fast")) {
        setModel(m_env->selectedModel() == AIModel::sonnet ? std::nullopt : std::optional<AIModel>(AIModel::sonnet));
    } else if (command.name == QLatin1String("resume")) {
        openResumePicker();
    }
}

void ChatViewModel::compactMessages()
{
    RoutineExecution* thread = activeThread();
    if (!thread)
        return;
    const QList<RichMessage>& messages = thread->messages();
    const qsizetype n = messages.size();
    if (n <= kCompactKeep) {
        setError(ChatError::nothingToCompact(kCompactKeep));
        return;
    }
    // The notice counts every message compacted away so far: an earlier
    // notice removed now stands for what it counted, and the store drops with
    // them those a restart did not load.
    qsizetype removed = thread->unloadedMessageCount();
    for (qsizetype i = 0; i < n - kCompactKeep; ++i)
        removed += messages[i].isCompactionNotice() ? messages[i].compactedCount() : 1;
    QList<RichMessage> kept{RichMessage::compactionNotice(removed, messages[n - kCompactKeep].timestamp)};
    kept += messages.mid(n - kCompactKeep);
    // The thread keeps the name its first message gave it, as across a restart.
    if (const QString title = thread->title(); !thread->customTitle() && title != RoutineExecution::untitled())
        thread->setCustomTitle(title);
    thread->setMessages(kept);
    thread->setUnloadedMessageCount(0);
    // Stored at once: what was removed stays removed after a restart.
    persistThread(thread);
}

void ChatViewModel::resetChatState(bool emptyThread)
{
    if (RoutineExecution* thread = activeThread(); thread && emptyThread)
        thread->setMessages({});
    setError(std::nullopt);
    m_observedExecutionId.reset();
    m_lastSyncedGeneration = 0;
}

void ChatViewModel::openResumePicker()
{
    ChatSessions* manager = sessions();
    if (!manager)
        return;
    m_resumeSessions = manager->fetchArchivedSessions(std::nullopt, kResumeLimit);
    m_resumeSelectedIndex = 0;
    m_showResumeSessionPicker = true;
    emit resumePickerChanged();
    setInputText(QString());
}

QList<std::shared_ptr<PersistedSession>> ChatViewModel::filteredResumeSessions() const
{
    const QString query = trimSpacesAndTabs(m_inputText).toLower();
    if (query.isEmpty())
        return m_resumeSessions;
    QList<std::shared_ptr<PersistedSession>> kept;
    for (const auto& session : m_resumeSessions) {
        const auto matches = [&](const std::optional<QString>& field) { return field && field->toLower().contains(query); };
        if (matches(session->title()) || matches(session->topic()) || matches(session->agentId()))
            kept.append(session);
    }
    return kept;
}

void ChatViewModel::resumeNavigateUp()
{
    const int n = int(filteredResumeSessions().size());
    if (n == 0)
        return;
    m_resumeSelectedIndex = (m_resumeSelectedIndex + n - 1) % n;
    emit resumePickerChanged();
}

void ChatViewModel::resumeNavigateDown()
{
    const int n = int(filteredResumeSessions().size());
    if (n == 0)
        return;
    m_resumeSelectedIndex = (m_resumeSelectedIndex + 1) % n;
    emit resumePickerChanged();
}

void ChatViewModel::dismissResumePicker()
{
    m_showResumeSessionPicker = false;
    m_resumeSessions.clear();
    m_resumeSelectedIndex = 0;
    emit resumePickerChanged();
    setInputText(QString());
}

} // namespace velmo
