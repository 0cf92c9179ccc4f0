// Live updates: the relay follows one agent thread and pushes its new
// messages, questions and activity, plus workspace and theme changes.
#include "relay/MobileRelayHandler.h"

#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Log.h"
#include "model/ChatEnums.h"
#include "relay/RelayPayloads.h"

namespace velmo {
namespace {

constexpr int kWorkspaceTreeDepth = 2;

QString stepText(ProcessingStep::Kind kind)
{
    switch (kind) {
    case ProcessingStep::Kind::executing: return QStringLiteral("executing");
    case ProcessingStep::Kind::idle: return QStringLiteral("idle");
    case ProcessingStep::Kind::thinking: return QStringLiteral("thinking");
    case ProcessingStep::Kind::responding: return QStringLiteral("responding");
    }
    return QStringLiteral("idle");
}

} // namespace

void MobileRelayHandler::deliver(const QString& method, const QJsonObject& params)
{
    emit notify(MobileRPCNotification{method, params});
}

void MobileRelayHandler::attachMessageRelay()
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    RoutineExecution* thread = sessions ? sessions->activeExecution() : nullptr;
    if (!thread || (m_listeningExecutionId && *m_listeningExecutionId == thread->id()))
        return;
    // Only the followed thread reports: the old thread's callbacks go quiet.
    for (const auto& connection : std::as_const(m_threadConnections))
        disconnect(connection);
    m_threadConnections.clear();
    if (m_listeningExecutionId)
        m_lastRelayedIndex.remove(*m_listeningExecutionId);
    m_relayedQuestionIds.clear();
    m_lastBroadcastedStep.reset();
    m_listeningExecutionId = thread->id();
    m_listening = thread;
    logInfo(relay) << QStringLiteral("handler: attaching message relay to execution: ") + thread->agent().name;

    QPointer<RoutineExecution> weak(thread);
    m_threadConnections.append(connect(thread, &RoutineExecution::updated, this, [this, weak] {
        if (!weak)
            return;
        broadcastActivity(weak);
        relayNewMessages(weak);
    }));
    m_threadConnections.append(connect(thread, &RoutineExecution::currentStepChanged, this, [this, weak] {
        if (weak)
            broadcastActivity(weak);
    }));
}

void MobileRelayHandler::broadcastActivity(RoutineExecution* thread)
{
    const ProcessingStep step = thread->currentStep();
    if (m_lastBroadcastedStep && *m_lastBroadcastedStep == step)
        return;
    m_lastBroadcastedStep = step;
    QJsonObject params{{QStringLiteral("agentId"), thread->agent().id},
                       {QStringLiteral("sessionId"), thread->persistedId()},
                       {QStringLiteral("step"), stepText(step.kind)}};
    if (step.kind == ProcessingStep::Kind::executing) {
        params.insert(QStringLiteral("tool"), step.tool);
        params.insert(QStringLiteral("description"), step.description);
    }
    deliver(QStringLiteral("execution.activity"), params);
}

void MobileRelayHandler::relayNewMessages(RoutineExecution* thread)
{
    const QUuid id = thread->id();
    const int start = m_lastRelayedIndex.value(id, 0);
    const QList<RichMessage>& messages = thread->messages();
    const int count = int(messages.size());
    if (start >= count)
        return;
    // Held tool-call blocks belong to their own thread, never to another's next message.
    QList<MessageContent>& held = m_pendingToolCallBlocks[id];
    for (int i = start; i < count; ++i) {
        const RichMessage& message = messages.at(i);
        if (message.role != MessageRole::assistant && message.role != MessageRole::system)
            continue;
        if (message.isToolOnly()) {
            for (const MessageContent& block : message.content) {
                if (block.kind() == MessageContent::Kind::toolCall)
                    held.append(block);
            }
            continue;
        }
        const QList<MessageContent> content = message.content + held;
        held.clear();
        deliver(QStringLiteral("chat.messageStream"),
                {{QStringLiteral("messageId"), message.id},
                 {QStringLiteral("role"), rawValue(message.role)},
                 {QStringLiteral("content"), RelayPayloads::contentBlocks(content)},
                 {QStringLiteral("status"), rawValue(message.status)},
                 {QStringLiteral("agentId"), thread->agent().id},
                 {QStringLiteral("agentName"), thread->agent().name},
                 {QStringLiteral("sessionId"), thread->persistedId()}});
    }
    m_lastRelayedIndex.insert(id, count);
    if (!thread->isProcessing())
        deliver(QStringLiteral("chat.messageComplete"), {{QStringLiteral("agentId"), thread->agent().id},
                                                         {QStringLiteral("messageCount"), count}});
    for (const PendingAIQuestion& pending : thread->pendingQuestions()) {
        if (m_relayedQuestionIds.contains(pending.toolCallId))
            continue;
        m_relayedQuestionIds.insert(pending.toolCallId);
        QJsonArray options;
        for (const AIQuestionOption& option : pending.question.options)
            options.append(QJsonObject{{QStringLiteral("label"), option.label}, {QStringLiteral("description"), option.description}});
        deliver(QStringLiteral("chat.toolCall"), {{QStringLiteral("type"), QStringLiteral("question")},
                                                  {QStringLiteral("toolCallId"), pending.toolCallId},
                                                  {QStringLiteral("question"), pending.question.question},
                                                  {QStringLiteral("header"), pending.question.header},
                                                  {QStringLiteral("options"), options},
                                                  {QStringLiteral("multiSelect"), pending.question.multiSelect}});
    }
}

void MobileRelayHandler::broadcastThemeChanged(LayoutStyle style)
{
    deliver(QStringLiteral("theme.changed"), {{QStringLiteral("layoutStyle"), rawValue(style)}});
}

void MobileRelayHandler::broadcastWorkspaceChanged()
{
    if (!m_links)
        return;
    const QList<RelayWorkspace> workspaces = m_links->workspaces();
    const auto active = std::find_if(workspaces.begin(), workspaces.end(), [](const RelayWorkspace& w) { return w.isActive; });
    if (active == workspaces.end())
        return;
    QJsonObject params{{QStringLiteral("workspaceId"), active->id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("displayName"), active->displayName}};
    RelaySessionLink* sessions = active->sessions;
    if (!sessions) {
        params.insert(QStringLiteral("departments"), QJsonArray());
        params.insert(QStringLiteral("sessions"), QJsonArray());
        params.insert(QStringLiteral("activeAgentId"), QJsonValue());
        params.insert(QStringLiteral("projectTree"), QJsonValue());
        deliver(QStringLiteral("workspace.changed"), params);
        return;
    }
    QJsonArray departments;
    if (const auto organization = sessions->organization()) {
        for (const Department& department : organization->departments)
            departments.append(RelayPayloads::departmentSummary(department));
    }
    QJsonArray threads;
    for (RoutineExecution* thread : sessions->activeExecutions())
        threads.append(RelayPayloads::sessionSummary(*thread));
    const auto agent = sessions->shownAgent();
    params.insert(QStringLiteral("departments"), departments);
    params.insert(QStringLiteral("sessions"), threads);
    params.insert(QStringLiteral("activeAgentId"), agent ? QJsonValue(agent->id) : QJsonValue());
    params.insert(QStringLiteral("projectTree"), active->projectPath
                      ? QJsonValue(RelayPayloads::fileTree(*active->projectPath, kWorkspaceTreeDepth)) : QJsonValue());
    params.insert(QStringLiteral("layoutStyle"), rawValue(m_links->layoutStyle()));
    deliver(QStringLiteral("workspace.changed"), params);
}

} // namespace velmo
