// Stopping a turn, the agent's questions and switching agents.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"

#include "agents/providers/AIServiceProtocol.h"
#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

} // namespace

void ChatViewModel::stopAgent()
{
    cancelAutoContinue();
    setAutoContinueCount(0);
    if (isLongRunningMode()) {
        activeThread()->setIsLoopMode(false);
        emit chatModeChanged();
        logDebug(chat) << QStringLiteral("Loop mode disabled by stop");
    }
    ChatSessions* manager = sessions();
    RoutineExecution* thread = manager ? manager->activeExecution() : nullptr;
    if (!thread)
        return;
    logDebug(chat) << QString::fromUtf8("🛑 STOP AGENT: %1 | execId=%2 | msgCount=%3 | isLoopMode=%4 | isProcessing=%5 | aiService=%6 | sessionId=%7")
            .arg(thread->agent().name, thread->id().toString(QUuid::WithoutBraces), QString::number(thread->messageCount()),
                 flag(thread->isLoopMode()), flag(thread->isProcessing()), thread->aiService() ? "alive" : "nil",
                 thread->agent().sessionId.value_or(QStringLiteral("nil")));
    const std::shared_ptr<AIServiceProtocol> service = thread->aiService();
    thread->cancelListener();
    thread->setAIService(nullptr);
    thread->setIsProcessing(false);
    thread->setIsBooting(false);
    if (manager->currentStep(thread) != ProcessingStep::idle())
        manager->setCurrentStep(thread, ProcessingStep::idle());
    thread->setStatus(ExecutionStatus::idle);
    manager->setAgentStatus(thread->agent().id, AgentStatus::active);
    RichMessage notice = RichMessage::make(QStringLiteral("Stopped by user. Send a message to continue."),
                                           MessageRole::assistant, std::nullopt);
    notice.id = QStringLiteral("stopped-") + newMessageId();
    thread->appendMessage(notice);
    manager->reportStopped(thread);
    m_globalIsProcessing = false;
    m_globalCurrentStep = ProcessingStep::idle();
    if (service) {
        // The chat shows the stop at once; the process ends right after.
        QMetaObject::invokeMethod(this, [service] { service->stop(); }, Qt::QueuedConnection);
    }
}

QList<PendingAIQuestion> ChatViewModel::pendingQuestions() const
{
    ChatSessions* manager = sessions();
    RoutineExecution* thread = manager ? manager->activeExecution() : nullptr;
    return thread ? manager->pendingQuestions(thread) : QList<PendingAIQuestion>();
}

QVariantList ChatViewModel::pendingQuestionsForView() const
{
    QVariantList list;
    for (const PendingAIQuestion& pending : pendingQuestions()) {
        QVariantList options;
        for (const AIQuestionOption& option : pending.question.options)
            options.append(QVariantMap{{"id", option.id}, {"label", option.label}, {"description", option.description}});
        const QVariantMap question{{"id", pending.question.id},         {"question", pending.question.question},
                                   {"header", pending.question.header}, {"options", options},
                                   {"multiSelect", pending.question.multiSelect}};
        list.append(QVariantMap{{"id", pending.id}, {"toolCallId", pending.toolCallId}, {"question", question}});
    }
    return list;
}

QCoro::Task<> ChatViewModel::answerQuestions(QMap<QString, QString> answers)
{
    QList<std::optional<QString>> byPosition;
    for (const PendingAIQuestion& question : pendingQuestions()) {
        const auto answer = answers.constFind(question.question.header);
        byPosition.append(answer != answers.cend() ? std::optional<QString>(*answer) : std::nullopt);
    }
    co_await answerQuestionsInOrder(std::move(byPosition));
}

QCoro::Task<> ChatViewModel::answerQuestionsInOrder(QList<std::optional<QString>> answers)
{
    const QList<PendingAIQuestion> pending = pendingQuestions();
    if (pending.isEmpty()) {
        logDebug(chat) << QStringLiteral("No pending questions to answer");
        co_return;
    }
    logDebug(chat) << QStringLiteral("Answering %1 questions").arg(answers.size());
    sessions()->clearPendingQuestions(activeThread());
    mirrorQuestions({});
    const QString text = answersTurnText(pending, answers);
    logDebug(chat) << QStringLiteral("Sending answers as message: ") + text;
    setInputText(text);
    co_await sendMessage();
}

QCoro::QmlTask ChatViewModel::submitAnswers(const QVariantMap& answers)
{
    QMap<QString, QString> texts;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return answerQuestions(std::move(texts));
}

QCoro::QmlTask ChatViewModel::submitAnswerList(const QVariantList& answers)
{
    QList<std::optional<QString>> texts;
    for (const QVariant& answer : answers)
        texts.append(answer.isNull() || !answer.isValid() ? std::nullopt : std::optional<QString>(answer.toString()));
    return answerQuestionsInOrder(std::move(texts));
}

void ChatViewModel::dismissQuestions()
{
    logDebug(chat) << QStringLiteral("Dismissing questions");
    if (RoutineExecution* thread = activeThread())
        sessions()->clearPendingQuestions(thread);
    mirrorQuestions({});
}

namespace {

std::optional<Agent> agentWithId(const Template& organization, const QString& id)
{
    for (const Department& department : organization.departments) {
        for (const Agent& agent : department.agents) {
            if (agent.id == id)
                return agent;
        }
    }
    for (const Agent& agent : organization.systemAgents) {
        if (agent.id == id)
            return agent;
    }
    return std::nullopt;
}

QCoro::Task<> noSwitch() { co_return; }

} // namespace

QCoro::QmlTask ChatViewModel::switchToAgent(const QString& agentId)
{
    ChatSessions* manager = sessions();
    const std::optional<Template> organization = manager ? manager->organization() : std::nullopt;
    std::optional<Agent> agent = organization ? agentWithId(*organization, agentId) : std::nullopt;
    if (!agent) {
        logDebug(chat) << QStringLiteral("No agent with id ") + agentId;
        return noSwitch();
    }
    return switchToAgent(std::move(*agent));
}

QCoro::Task<> ChatViewModel::switchToAgent(Agent agent)
{
    ChatSessions* manager = sessions();
    if (!manager)
        co_return;
    logDebug(chat) << QStringLiteral("Switching to agent: ") + agent.name;
    QPointer<ChatViewModel> self(this);
    co_await manager->createStandbySession(agent, false, true);
    if (!self)
        co_return;
    // The agent's thread shows with its own input and error.
    syncWithActiveExecution();
    emit chatModeChanged();
    logDebug(chat) << QStringLiteral("Switched to agent: ") + agent.name;
}

} // namespace velmo
