// Plan and loop mode, the session options they imply, and loop mode's
// automatic continues.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "chat/SlashCommandRegistry.h"

#include "core/Log.h"
#include "agents/sessions/RoutineExecution.h"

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
    log(LogChannel::chat, QStringLiteral("chatMode: ") + rawValue(chatMode()), LogLevel::debug);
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
    log(LogChannel::chat, QStringLiteral("planMode: ") + (m_isPlanMode ? "ON" : "OFF"), LogLevel::debug);
    startApplyingOptions();
}

void ChatViewModel::setModel(const std::optional<AIModel>& model)
{
    m_env->setSelectedModel(model);
    const QString word = model ? SlashCommandRegistry::modelWord(model) : QStringLiteral("default");
    log(LogChannel::chat, QStringLiteral("model: ") + word, LogLevel::debug);
    startApplyingOptions();
}

QCoro::Task<> ChatViewModel::applyCurrentSessionOptions()
{
    const AISessionOptions options = currentSessionOptions();
    if (options == m_lastAppliedOptions) {
        log(LogChannel::chat, QStringLiteral("sessionOptions: No change, skipping restart"), LogLevel::debug);
        co_return;
    }
    m_lastAppliedOptions = options;
    ChatSessions* manager = sessions();
    if (!manager)
        co_return;
    const auto failure = co_await manager->applySessionOptions(options);
    if (failure)
        log(LogChannel::chat, QStringLiteral("sessionOptions: Failed to restart with new options: ") + *failure,
            LogLevel::error);
}

void ChatViewModel::scheduleAutoContinue()
{
    cancelAutoContinue();
    RoutineExecution* thread = activeThread();
    if (!thread || !thread->isLoopMode())
        return;
    if (!sessions()->pendingQuestions(thread).isEmpty()) {
        log(LogChannel::chat, QString::fromUtf8("autoContinue: skipped — pending questions"), LogLevel::debug);
        return;
    }
    if (m_autoContinueCount >= kAutoContinueLimit) {
        log(LogChannel::chat, QString::fromUtf8("autoContinue: paused — reached limit of %1").arg(kAutoContinueLimit),
            LogLevel::debug);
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
    RoutineExecution* thread = activeThread();
    if (!thread || !thread->isLoopMode())
        return;
    // The continue belongs to the thread whose turn ended, not to one switched to meanwhile.
    if (armedFor != thread->id()) {
        log(LogChannel::chat, QString::fromUtf8("autoContinue: skipped — another thread is active"), LogLevel::debug);
        return;
    }
    if (!m_inputText.trimmed().isEmpty()) {
        log(LogChannel::chat, QString::fromUtf8("autoContinue: skipped — user typed input"), LogLevel::debug);
        return;
    }
    if (!sessions()->pendingQuestions(thread).isEmpty()) {
        log(LogChannel::chat, QString::fromUtf8("autoContinue: skipped — pending questions appeared"), LogLevel::debug);
        return;
    }
    const int n = m_autoContinueCount + 1;
    setAutoContinueCount(n);
    log(LogChannel::chat, QStringLiteral("autoContinue: dispatching continue (%1/%2)").arg(n).arg(kAutoContinueLimit),
        LogLevel::debug);
    setInputText(autoContinueText(n));
    sendTurn(false);
}

} // namespace velmo
