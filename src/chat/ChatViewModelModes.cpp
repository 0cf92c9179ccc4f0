// Plan and loop mode, the session options they imply, and loop mode's
// automatic continues.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "chat/SlashCommandRegistry.h"

#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

ChatMode ChatViewModel::chatMode() const
{
    if (m_isPlanMode)
        return ChatMode::plan;
    return isLongRunningMode() ? ChatMode::longRunning : ChatMode::default_;
}

AISessionOptions ChatViewModel::currentSessionOptions() const
{
    AISessionOptions options;
    options.permissionMode = m_isPlanMode ? AIPermissionMode::plan : AIPermissionMode::default_;
    options.model = m_env->selectedModel();
    return options;
}

void ChatViewModel::setAutoContinueCount(int count)
{
    if (m_autoContinueCount == count)
        return;
    m_autoContinueCount = count;
    emit autoContinueCountChanged();
}

void ChatViewModel::cancelAutoContinue()
{
    m_autoContinueTimer.stop();
    m_autoContinueThreadId.reset();
}

// Not awaited: the comparison and the record of the options happen at once,
// the restart itself runs on.
void ChatViewModel::startApplyingOptions()
{
    applyCurrentSessionOptions();
}

void ChatViewModel::cycleChatMode()
{
    const ChatMode current = chatMode();
    const bool plan = current == ChatMode::default_;
    const bool loop = current == ChatMode::plan;
    m_isPlanMode = plan;
    if (RoutineExecution* thread = activeThread())
        thread->setIsLoopMode(loop);
    emit chatModeChanged();
    logDebug(chat) << QStringLiteral("chatMode: ") + rawValue(chatMode());
    setAutoContinueCount(0);
    cancelAutoContinue();
    startApplyingOptions();
}

void ChatViewModel::togglePlanMode()
{
    m_isPlanMode = !m_isPlanMode;
    if (RoutineExecution* thread = activeThread())
        thread->setIsLoopMode(false);
    emit chatModeChanged();
    logDebug(chat) << QStringLiteral("planMode: ") + (m_isPlanMode ? "ON" : "OFF");
    startApplyingOptions();
}

void ChatViewModel::setModel(const std::optional<AIModel>& model)
{
    m_env->setSelectedModel(model);
    const QString word = model ? SlashCommandRegistry::modelWord(model) : QStringLiteral("default");
    logDebug(chat) << QStringLiteral("model: ") + word;
    startApplyingOptions();
}

QCoro::Task<> ChatViewModel::applyCurrentSessionOptions()
{
    const AISessionOptions options = currentSessionOptions();
    if (options == m_lastAppliedOptions) {
        logDebug(chat) << QStringLiteral("sessionOptions: No change, skipping restart");
        co_return;
    }
    m_lastAppliedOptions = options;
    ChatSessions* manager = sessions();
    if (!manager)
        co_return;
    const auto failure = co_await manager->applySessionOptions(options);
    if (failure)
        logError(chat) << QStringLiteral("sessionOptions: Failed to restart with new options: ") + *failure;
}

void ChatViewModel::scheduleAutoContinue()
{
    cancelAutoContinue();
    RoutineExecution* thread = activeThread();
    if (!thread || !thread->isLoopMode())
        return;
    if (!sessions()->pendingQuestions(thread).isEmpty()) {
        logDebug(chat) << QString::fromUtf8("autoContinue: skipped — pending questions");
        return;
    }
    if (m_autoContinueCount >= kAutoContinueLimit) {
        logDebug(chat) << QString::fromUtf8("autoContinue: paused — reached limit of %1").arg(kAutoContinueLimit);
        thread->setIsLoopMode(false);
        emit chatModeChanged();
        return;
    }
    m_autoContinueThreadId = thread->id();
    m_autoContinueTimer.start();
}

QString ChatViewModel::autoContinueText(int n)
{
    return QString::fromUtf8(
               "[Auto-continue %1/%2] You are in loop mode — the user has enabled autonomous operation. No new user "
               "input since your last response. Continue your current task and make decisions yourself — do not ask "
               "for confirmation or choices. If the task feels complete, don't stop — review your work, verify "
               "correctness, look for gaps, and go deeper. Improve, extend, or strengthen what you've built. The "
               "user will stop you when they're satisfied.")
        .arg(n)
        .arg(kAutoContinueLimit);
}

void ChatViewModel::runAutoContinue()
{
    const auto armedFor = m_autoContinueThreadId;
    m_autoContinueThreadId.reset();
    showActiveThread(); // the input checked below is the active thread's
    RoutineExecution* thread = activeThread();
    if (!thread || !thread->isLoopMode())
        return;
    // The continue belongs to the thread whose turn ended, not to one switched to meanwhile.
    if (armedFor != thread->id()) {
        logDebug(chat) << QString::fromUtf8("autoContinue: skipped — another thread is active");
        return;
    }
    if (!m_inputText.trimmed().isEmpty()) {
        logDebug(chat) << QString::fromUtf8("autoContinue: skipped — user typed input");
        return;
    }
    if (!sessions()->pendingQuestions(thread).isEmpty()) {
        logDebug(chat) << QString::fromUtf8("autoContinue: skipped — pending questions appeared");
        return;
    }
    const int n = m_autoContinueCount + 1;
    setAutoContinueCount(n);
    logDebug(chat) << QStringLiteral("autoContinue: dispatching continue (%1/%2)").arg(n).arg(kAutoContinueLimit);
    setInputText(autoContinueText(n));
    sendTurn(false);
}

} // namespace velmo
