// Turning a thread's agent messages into chat messages and acting on them.
#include "agents/dispatch/PromptContext.h"
#include "agents/sessions/AgentSessionManager.h"
#include "core/Log.h"
#include "core/NotificationHub.h"

#include <QRegularExpression>

namespace velmo {

void AgentSessionManager::setCurrentStep(RoutineExecution* thread, const ProcessingStep& step)
{
    thread->setCurrentStep(step);
}

void AgentSessionManager::setProcessing(RoutineExecution* thread, bool processing)
{
    thread->setIsProcessing(processing);
    refreshAgentStatus(thread->agent().id);
}

// Processing while a thread of the agent works; after that active while one of
// them still has its process, idle once the last one ended (a failed start, a
// crash, a kill): an agent whose process is gone does not show as active.
void AgentSessionManager::refreshAgentStatus(const QString& agentId, bool lostProcess)
{
    bool processing = false;
    bool live = false;
    for (auto* thread : activeExecutions()) {
        if (thread->agent().id != agentId)
            continue;
        processing = processing || thread->isProcessing();
        live = live || thread->isBooted();
    }
    const AgentStatus now = agentStatus(agentId);
    if (processing)
        setAgentStatus(agentId, AgentStatus::processing);
    else if (now == AgentStatus::processing)
        setAgentStatus(agentId, live ? AgentStatus::active : AgentStatus::idle);
    else if (now == AgentStatus::active && !live && lostProcess)
        setAgentStatus(agentId, AgentStatus::idle);
}

void AgentSessionManager::releaseSlot(RoutineExecution* thread)
{
    if (!thread || !thread->holdsProcessSlot())
        return;
    thread->setHoldsProcessSlot(false);
    m_gate.release();
}

void AgentSessionManager::handleMessage(RoutineExecution* thread, const AIMessage& message)
{
    switch (message.type) {
    case AIMessage::MessageType::system:
        if (!message.content.isEmpty()) {
            thread->appendMessage(RichMessage::fromAIMessage(message));
            thread->addLog(message.content, ThoughtLogType::reasoning);
        }
        if (thread->isProcessing() && thread->currentStep().kind == ProcessingStep::Kind::idle)
            setCurrentStep(thread, ProcessingStep::thinking());
        break;
    case AIMessage::MessageType::assistant:
        handleAssistant(thread, message);
        break;
    case AIMessage::MessageType::user:
        if (message.toolResultId)
            handleToolResult(thread, message);
        else
            thread->appendMessage(RichMessage::fromAIMessage(message));
        break;
    case AIMessage::MessageType::result:
        handleResult(thread, message);
        break;
    case AIMessage::MessageType::error:
        handleError(thread, message);
        break;
    }
}

void AgentSessionManager::handleAssistant(RoutineExecution* thread, const AIMessage& message)
{
    QPointer<RoutineExecution> guarded(thread);
    thread->appendMessage(RichMessage::fromAIMessage(message));
    // The turn's answer so far: what the user typed meanwhile opens a turn of its own.
    if (!message.content.isEmpty())
        m_activity[thread].answerId = thread->messages().last().id;
    m_environment->markUnreadActivity(m_projectDirectory.value_or(QString()));
    const QString agentId = thread->agent().id;
    if (!message.toolCalls.isEmpty()) {
        m_environment->recordAIToolUse(agentId);
        const auto& last = message.toolCalls.last();
        setCurrentStep(thread, ProcessingStep::executing(last.name, last.input.displaySummary()));
    } else if (!message.content.isEmpty()) {
        m_environment->recordAIGenerating(agentId);
        setCurrentStep(thread, ProcessingStep::responding());
    }
    advanceReportedSteps(thread, message.content);
    for (const auto& call : message.toolCalls) {
        if (!guarded)
            return;
        guarded->addLog(call.input.displaySummary(), ThoughtLogType::toolUse);
        interceptToolCall(guarded, call);
    }
}

void AgentSessionManager::interceptToolCall(RoutineExecution* thread, const AIToolCall& call)
{
    if (call.input.questions && !call.input.questions->isEmpty()) {
        auto questions = thread->pendingQuestions();
        const bool known = std::any_of(questions.cbegin(), questions.cend(),
                                       [&](const PendingAIQuestion& q) { return q.toolCallId == call.id; });
        if (!known) {
            for (const auto& question : *call.input.questions)
                questions.append(PendingAIQuestion{newUuidText(), call.id, question});
            thread->setPendingQuestions(questions);
        }
    }
    if (call.name.endsWith(QLatin1String("velmo_meetings_listen")))
        markMeetingListenPending(thread, call.input.meetingTopic);
    else if (DispatchCoordinator::isRoutingTool(call))
        m_dispatch.handleToolCall(thread, call);
}

void AgentSessionManager::markMeetingListenPending(RoutineExecution* thread, const std::optional<QString>& topic)
{
    thread->setMeetingListenPending(true);
    thread->setMeetingListenTopic(topic);
    logInfo(agent) << QStringLiteral("Meeting listen pending for %1, topic: %2")
            .arg(thread->agent().name, topic.value_or(QStringLiteral("none")));
    logInfo(agent) << QStringLiteral("Waiting for user confirmation in ChatPanelView");
}

void AgentSessionManager::advanceReportedSteps(RoutineExecution* thread, const QString& text)
{
    if (!thread->routine() || text.isEmpty())
        return;
    static const QRegularExpression marker(QStringLiteral("STEP (\\d+) COMPLETE"));
    auto matches = marker.globalMatch(text);
    while (matches.hasNext()) {
        const int number = matches.next().captured(1).toInt();
        if (number == thread->currentStepIndex() + 1 && thread->currentStepIndex() < thread->steps().size())
            thread->advanceStep();
    }
}

void AgentSessionManager::handleToolResult(RoutineExecution* thread, const AIMessage& message)
{
    thread->appendMessage(RichMessage::fromAIMessage(message));
    // The call is looked for from the newest message back, read only: the
    // thread writes the one message that holds it.
    std::optional<ToolCallContent> call;
    const QList<RichMessage>& shown = thread->messages();
    for (qsizetype i = shown.size() - 1; i >= 0 && !call; --i) {
        for (qsizetype b = 0; b < shown[i].content.size(); ++b) {
            const auto* tool = shown[i].content[b].as<ToolCallContent>();
            if (!tool || tool->id != *message.toolResultId)
                continue;
            thread->editMessage(i, [&](RichMessage& holder) {
                auto* edited = holder.content[b].as<ToolCallContent>();
                edited->status = message.isError ? ToolCallStatus::failed : ToolCallStatus::completed;
                call = *edited;
            });
            break;
        }
    }
    if (call) {
        const QString name = call->toolName.toLower();
        const QString path = call->toolInput.value_or(QString());
        if ((name == QLatin1String("write") || name == QLatin1String("edit")) && !path.isEmpty())
            emit NotificationHub::shared().agentDidCreateFile(path);
    }
    if (thread->isProcessing())
        setCurrentStep(thread, ProcessingStep::thinking());
}

void AgentSessionManager::handleResult(RoutineExecution* thread, const AIMessage& message)
{
    QPointer<RoutineExecution> guarded(thread);
    ThreadActivity& activity = m_activity[thread];
    activity.sawResult = true;
    const QString answerId = std::exchange(activity.answerId, QString());
    const auto& shown = thread->messages();
    const auto answer = std::find_if(shown.crbegin(), shown.crend(), [&](const RichMessage& m) {
        return !answerId.isEmpty() && m.id == answerId;
    });
    const bool repeats = answer != shown.crend() && answer->textContent().trimmed() == message.content.trimmed();
    if (message.content.isEmpty() || repeats) {
        // The tool repeats its final answer in the result: keep one copy, with
        // the turn's cost; the answer of a failed turn is the reason it failed.
        for (qsizetype i = shown.size() - 1; i >= 0; --i)
            if (repeats ? shown[i].id == answerId : shown[i].role == MessageRole::assistant) {
                thread->editMessage(i, [&](RichMessage& kept) {
                    kept.costUsd = message.costUsd;
                    kept.durationMs = message.durationMs;
                    if (message.isError)
                        kept.status = MessageStatus::failed;
                });
                break;
            }
    } else {
        RichMessage answer = RichMessage::fromAIMessage(message);
        if (message.isError)
            answer.status = MessageStatus::failed;
        thread->appendMessage(answer);
    }
    thread->setIsBooting(false);
    setProcessing(thread, false);
    setCurrentStep(thread, ProcessingStep::idle());
    releaseSlot(thread);
    thread->addLog(QStringLiteral("Turn complete"), ThoughtLogType::info);
    if (!thread->routine() && thread->status() == ExecutionStatus::running)
        thread->setStatus(ExecutionStatus::idle);
    m_environment->recordAIFinished();
    m_environment->agentTurnCompleted();
    if (message.sessionId)
        recordSessionId(thread, *message.sessionId);
    saveThreadInBatches(thread);
    applyPendingOptions(thread);
    if (!guarded)
        return;

    if (guarded->routine()) {
        // A run whose turn failed (the model refused it, the tool gave up)
        // ends failed, on the step it was on: never as a finished run.
        if (message.isError) {
            failThread(guarded, message.content.trimmed().isEmpty() ? endingText(FinalizationReason::failed)
                                                                    : message.content.trimmed());
            return;
        }
        while (guarded->status() == ExecutionStatus::running)
            guarded->advanceStep();
        finalizeExecution(guarded, FinalizationReason::completed);
        return;
    }
    completeHandOff(guarded);
}

void AgentSessionManager::completeHandOff(RoutineExecution* thread)
{
    if (thread->skipResultsBeforeComplete() > 0) {
        thread->setSkipResultsBeforeComplete(thread->skipResultsBeforeComplete() - 1);
        return;
    }
    emit thread->handOffCompleted();
}

// An error the tool's end or its result follows ends the turn as a result
// does: the slot goes back and a caller waiting for the turn hears why,
// unless the process ended, which the stream's end reports. One the tool
// goes on after (an error line while it works, a notice that it reconnects)
// is part of the turn.
void AgentSessionManager::handleError(RoutineExecution* thread, const AIMessage& message)
{
    QPointer<RoutineExecution> guarded(thread);
    thread->appendMessage(RichMessage::fromAIMessage(message));
    thread->addLog(message.content, ThoughtLogType::error);
    // Errors the tool went on after are part of its turn, which ends as it goes on to end.
    if (message.turnGoesOn)
        return;
    thread->setIsBooting(false);
    setProcessing(thread, false);
    setCurrentStep(thread, ProcessingStep::idle());
    releaseSlot(thread);
    m_environment->recordAIFinished();
    saveThread(thread);
    applyPendingOptions(thread);
    const auto service = guarded ? guarded->aiService() : nullptr;
    if (service && service->isRunning())
        m_dispatch.threadFailed(guarded, message.content);
}

void AgentSessionManager::handleStreamEnd(RoutineExecution* thread)
{
    QPointer<RoutineExecution> guarded(thread);
    releaseSlot(thread);
    thread->setIsBooting(false);
    setProcessing(thread, false);
    setCurrentStep(thread, ProcessingStep::idle());
    thread->cancelListener();
    const auto activity = m_activity.value(thread);
    if (activity.resumed && !activity.sawResult) {
        // The thread's own tool session could not be resumed: its next boot
        // starts afresh, given the conversation.
        m_toolSessions.remove(thread);
        saveThread(thread);
    }
    if (isManual(*thread)) {
        // The next user message boots the thread again.
        if (auto service = thread->aiService()) {
            thread->setAIService(nullptr);
            service->stop();
        }
    } else if (thread->routine() && (thread->status() == ExecutionStatus::running || thread->isBooted())) {
        // A run's result finalizes it: a process that ended before one failed it.
        failThread(thread, endingText(FinalizationReason::streamEnded));
    } else if (thread->status() == ExecutionStatus::running || thread->isBooted()) {
        finalizeExecution(thread, FinalizationReason::streamEnded);
    }
    if (guarded)
        m_dispatch.threadFailed(guarded, QStringLiteral("the agent process ended"));
}

// The session is the thread's own: only this thread resumes it, never
// another thread of its agent.
void AgentSessionManager::recordSessionId(RoutineExecution* thread, const QString& sessionId)
{
    const auto service = thread->aiService();
    m_toolSessions.insert(thread, ToolSession{sessionId, service ? service->provider() : m_environment->selectedProvider()});
}

} // namespace velmo
