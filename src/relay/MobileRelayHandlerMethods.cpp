// The phone's requests about state, chat, agents, sessions, project files,
// routines, workspaces and the theme.
#include "relay/MobileRelayHandler.h"

#include "agents/sessions/thread/BootWait.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Log.h"
#include "files/ProjectContainment.h"
#include "model/ChatEnums.h"
#include "relay/RelayPayloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velmo {
namespace {

constexpr qint64 kMaxReadBytes = 1024 * 1024;
constexpr int kTreeDepth = 4;

MobileRPCResponse failure(const MobileRPCRequest& request, int code, const QString& message)
{
    return MobileRPCResponse::failure(request.id, code, message);
}

MobileRPCResponse noSessions(const MobileRPCRequest& request)
{
    return failure(request, RelayError::internalError, QStringLiteral("No agent session manager"));
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray sessionSummaries(RelaySessionLink& sessions)
{
    QJsonArray list;
    for (RoutineExecution* thread : sessions.activeExecutions())
        list.append(RelayPayloads::sessionSummary(*thread));
    return list;
}

QJsonArray departmentSummaries(RelaySessionLink& sessions)
{
    QJsonArray list;
    if (const auto organization = sessions.organization()) {
        for (const Department& department : organization->departments)
            list.append(RelayPayloads::departmentSummary(department));
    }
    return list;
}

QList<Routine> allRoutines(const Template& organization)
{
    QList<Routine> routines;
    for (const Department& department : organization.departments)
        routines += department.routines;
    return routines;
}

QJsonObject routinePayload(const Routine& routine)
{
    return {{QStringLiteral("id"), routine.id}, {QStringLiteral("name"), routine.name},
            {QStringLiteral("departmentId"), routine.departmentId}, {QStringLiteral("agentName"), routine.agentName},
            {QStringLiteral("cadence"), rawValue(routine.cadence)}, {QStringLiteral("purpose"), routine.purpose},
            {QStringLiteral("estimatedDuration"), routine.estimatedDuration ? QJsonValue(*routine.estimatedDuration) : QJsonValue()},
            {QStringLiteral("stepCount"), int(routine.steps.size())}};
}

// The file's text, read on a worker; none when it is not valid UTF-8 or
// unreadable. The file is opened along its resolved path without following
// links, so a link swapped in after the containment check cannot lead out.
std::optional<QString> readUtf8(const QString& path, const QString& root)
{
    const ResolvedFile file = ProjectContainment::openFileInside(path, root);
    const std::optional<QByteArray> bytes = file.readAtMost(kMaxReadBytes + 1);
    if (!bytes || bytes->size() > kMaxReadBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

MobileRPCResponse MobileRelayHandler::handleStateSync(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        return noSessions(request);
    const std::optional<Agent> shown = sessions->shownAgent();
    QJsonObject result{{QStringLiteral("departments"), departmentSummaries(*sessions)},
                       {QStringLiteral("activeAgentId"), shown ? shown->id : QString()},
                       {QStringLiteral("sessions"), sessionSummaries(*sessions)}};
    attachMessageRelay();
    const QList<RelayWorkspace> workspaces = m_links->workspaces();
    const auto active = std::find_if(workspaces.begin(), workspaces.end(), [](const RelayWorkspace& w) { return w.isActive; });
    result.insert(QStringLiteral("workspaceId"), active != workspaces.end() ? uuidText(active->id) : QString());
    result.insert(QStringLiteral("workspaceName"), active != workspaces.end() ? active->displayName : QString());
    result.insert(QStringLiteral("workspaceCount"), int(workspaces.size()));
    result.insert(QStringLiteral("layoutStyle"), rawValue(m_links->layoutStyle()));
    return MobileRPCResponse::success(request.id, result);
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleChatSendMessage(MobileRPCRequest request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        co_return noSessions(request);
    const auto text = request.stringParam(QStringLiteral("message"));
    if (!text)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'message' parameter"));
    QPointer<RoutineExecution> thread = sessions->activeExecution();
    if (!thread)
        co_return failure(request, RelayError::internalError, QStringLiteral("No active execution"));
    logInfo(relay) << QStringLiteral("handler: sending message to agent: ") + thread->agent().name;

    // Stored in the thread and kept from the moment it shows, then sent by naming it.
    ThreadTurn turn = ThreadTurn::userText(*text);
    const QString messageId = turn.message.id;
    QCoro::Task<std::optional<QString>> sending = sessions->sendTurn(thread, std::move(turn));
    if (thread)
        thread->notifyUpdate();
    const std::optional<QString> error = co_await std::move(sending);
    if (error) {
        logError(relay) << QStringLiteral("handler: failed to send message: ") + *error;
        co_return failure(request, RelayError::internalError, QStringLiteral("Failed to send: ") + *error);
    }
    attachMessageRelay();
    {
        const QJsonObject result{{QStringLiteral("status"), QStringLiteral("sent")},
                                                      {QStringLiteral("messageId"), messageId}};
        co_return MobileRPCResponse::success(request.id, result);
    }
}

std::pair<RelaySessionLink*, RoutineExecution*> MobileRelayHandler::threadAsking(const QString& toolCallId)
{
    QList<RelaySessionLink*> candidates{m_links->sessions()};
    for (const RelayWorkspace& workspace : m_links->workspaces())
        if (workspace.sessions && !candidates.contains(workspace.sessions))
            candidates.append(workspace.sessions);
    for (RelaySessionLink* sessions : std::as_const(candidates)) {
        if (!sessions)
            continue;
        for (RoutineExecution* thread : sessions->activeExecutions())
            for (const PendingAIQuestion& pending : thread->pendingQuestions())
                if (pending.toolCallId == toolCallId)
                    return {sessions, thread};
    }
    return {nullptr, nullptr};
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleChatAnswerQuestion(MobileRPCRequest request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        co_return noSessions(request);
    const auto toolCallId = request.stringParam(QStringLiteral("toolCallId"));
    const auto answer = request.stringParam(QStringLiteral("answer"));
    if (!toolCallId || !answer)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'toolCallId' or 'answer'"));
    // The card may be of a thread the desktop no longer shows: the answer goes to the thread that asked.
    const std::pair<RelaySessionLink*, RoutineExecution*> asking = threadAsking(*toolCallId);
    sessions = asking.first;
    QPointer<RoutineExecution> thread = asking.second;
    QList<PendingAIQuestion> asked;
    QList<PendingAIQuestion> remaining;
    if (thread) {
        for (const PendingAIQuestion& pending : thread->pendingQuestions())
            (pending.toolCallId == *toolCallId ? asked : remaining).append(pending);
    }
    if (asked.isEmpty()) {
        const QJsonObject result{{QStringLiteral("status"), QStringLiteral("already_answered")}};
        co_return MobileRPCResponse::success(request.id, result);
    }
    // The desktop's road: the answer is the user's next turn, stored in the
    // thread and sent by the session manager with whichever tool runs it. The
    // phone was shown the call's first question.
    thread->setPendingQuestions(remaining);
    m_relayedQuestionIds.remove(*toolCallId);
    ThreadTurn turn = ThreadTurn::userText(answersTurnText(asked, {*answer}).trimmed());
    QCoro::Task<std::optional<QString>> sending = sessions->sendTurn(thread, std::move(turn));
    if (thread)
        thread->notifyUpdate();
    const std::optional<QString> error = co_await std::move(sending);
    if (error) {
        logError(relay) << QStringLiteral("handler: Failed to send the answer: ") + *error;
        co_return failure(request, RelayError::internalError, QStringLiteral("Failed to answer: ") + *error);
    }
    {
        const QJsonObject result{{QStringLiteral("status"), QStringLiteral("answered")}};
        co_return MobileRPCResponse::success(request.id, result);
    }
}

MobileRPCResponse MobileRelayHandler::handleChatHistory(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    RoutineExecution* thread = sessions ? sessions->activeExecution() : nullptr;
    if (!thread)
        return MobileRPCResponse::success(request.id, {{QStringLiteral("messages"), QJsonArray()}});
    QJsonArray records;
    QList<MessageContent> carry;
    for (const RichMessage& message : thread->messages()) {
        if (message.isToolOnly()) {
            for (const MessageContent& block : message.content) {
                if (block.kind() == MessageContent::Kind::toolCall)
                    carry.append(block);
            }
            continue;
        }
        records.append(QJsonObject{
            {QStringLiteral("messageId"), message.id},
            {QStringLiteral("role"), rawValue(message.role)},
            {QStringLiteral("content"), RelayPayloads::contentBlocks(message.content + carry)},
            {QStringLiteral("status"), rawValue(message.status)},
            {QStringLiteral("agentId"), thread->agent().id},
            {QStringLiteral("agentName"), thread->agent().name},
            {QStringLiteral("timestamp"), message.timestamp.toUTC().toString(Qt::ISODate)},
        });
        carry.clear();
    }
    logInfo(relay) << QStringLiteral("handler: chat history: returning %1 visible messages (merged tool-call blocks) for execution '%2'")
                          .arg(records.size())
                          .arg(thread->title());
    return MobileRPCResponse::success(request.id, {{QStringLiteral("messages"), records},
                                                   {QStringLiteral("sessionId"), thread->persistedId()},
                                                   {QStringLiteral("agentId"), thread->agent().id}});
}

MobileRPCResponse MobileRelayHandler::handleAgentList(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        return noSessions(request);
    QJsonArray departments;
    if (const auto organization = sessions->organization()) {
        for (const Department& department : organization->departments) {
            QJsonArray agents;
            for (const Agent& agent : department.agents) {
                QJsonObject payload = RelayPayloads::agentSummary(agent);
                payload.insert(QStringLiteral("status"), rawValue(sessions->agentStatus(agent.id)));
                agents.append(payload);
            }
            departments.append(QJsonObject{{QStringLiteral("id"), department.id}, {QStringLiteral("name"), department.name},
                                           {QStringLiteral("agents"), agents}});
        }
    }
    return MobileRPCResponse::success(request.id, {{QStringLiteral("departments"), departments}});
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleAgentSwitch(MobileRPCRequest request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        co_return noSessions(request);
    const auto agentId = request.stringParam(QStringLiteral("agentId"));
    if (!agentId)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'agentId' parameter"));
    const QList<Agent> agents = sessions->agents();
    const auto agent = std::find_if(agents.begin(), agents.end(), [&](const Agent& a) { return a.id == *agentId; });
    if (agent == agents.end())
        co_return failure(request, RelayError::agentNotFound, QStringLiteral("Agent not found: ") + *agentId);
    const Agent chosen = *agent;
    logInfo(relay) << QStringLiteral("handler: switching to agent: ") + chosen.name;
    QPointer<QObject> guard = sessions->asObject();
    co_await sessions->createStandbySession(chosen);
    if (guard)
        attachMessageRelay();
    {
        const QJsonObject result{{QStringLiteral("agentId"), chosen.id}, {QStringLiteral("agentName"), chosen.name}};
        co_return MobileRPCResponse::success(request.id, result);
    }
}

MobileRPCResponse MobileRelayHandler::handleSessionList(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        return noSessions(request);
    QJsonArray list;
    for (RoutineExecution* thread : sessions->activeExecutions()) {
        QJsonObject payload = RelayPayloads::sessionSummary(*thread);
        payload.insert(QStringLiteral("displayName"), thread->title());
        payload.insert(QStringLiteral("isProcessing"), thread->isProcessing());
        list.append(payload);
    }
    return MobileRPCResponse::success(request.id, {{QStringLiteral("sessions"), list}});
}

MobileRPCResponse MobileRelayHandler::handleSessionSwitch(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    if (!sessions)
        return noSessions(request);
    const auto sessionId = request.stringParam(QStringLiteral("sessionId"));
    if (!sessionId)
        return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'sessionId' parameter"));
    const QList<RoutineExecution*> threads = sessions->activeExecutions();
    const auto found = std::find_if(threads.begin(), threads.end(), [&](RoutineExecution* t) { return t->persistedId() == *sessionId; });
    if (found == threads.end())
        return failure(request, RelayError::internalError, QStringLiteral("Session not found: ") + *sessionId);
    RoutineExecution* thread = *found;
    logInfo(relay) << QStringLiteral("handler: switching to session: %1 (agent: %2)").arg(thread->title(), thread->agent().name);
    sessions->selectExecution(thread->id());
    attachMessageRelay();
    return MobileRPCResponse::success(request.id, {{QStringLiteral("sessionId"), thread->persistedId()},
                                                   {QStringLiteral("agentId"), thread->agent().id},
                                                   {QStringLiteral("agentName"), thread->agent().name},
                                                   {QStringLiteral("displayName"), thread->title()}});
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleProjectTree(MobileRPCRequest request)
{
    const auto project = m_links ? m_links->projectDirectory() : std::nullopt;
    if (!project)
        co_return failure(request, RelayError::internalError, QStringLiteral("No project directory"));
    const QString root = *project;
    QFuture<QJsonObject> building = QtConcurrent::run(&RelayPayloads::fileTree, root, kTreeDepth);
    const QJsonObject tree = co_await building;
    QJsonObject result{{QStringLiteral("tree"), tree}};
    co_return MobileRPCResponse::success(request.id, result);
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleProjectReadFile(MobileRPCRequest request)
{
    const auto project = m_links ? m_links->projectDirectory() : std::nullopt;
    if (!project)
        co_return failure(request, RelayError::internalError, QStringLiteral("No project directory"));
    const auto path = request.stringParam(QStringLiteral("path"));
    if (!path)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'path' parameter"));
    const bool absolute = path->startsWith(QLatin1Char('/'));
    const QString target = QDir::cleanPath(absolute ? *path : *project + QLatin1Char('/') + *path);
    // Containment on canonical paths by components: "../", links that lead out
    // and sibling folders sharing a prefix are all refused.
    const QString canonicalRoot = ProjectContainment::canonical(*project);
    const QString canonicalTarget = ProjectContainment::canonical(target);
    if (!ProjectContainment::isInsideOrRoot(canonicalTarget, canonicalRoot)) {
        if (absolute)
            logWarning(relay) << QStringLiteral("handler: rejected path outside project: ") + path->left(40) + QStringLiteral("...");
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Path outside project directory"));
    }
    const QFileInfo info(canonicalTarget);
    if (!info.exists())
        co_return failure(request, RelayError::fileNotFound, QStringLiteral("File not found"));
    if (info.isFile() && info.size() > kMaxReadBytes)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("File too large (max 1MB)"));
    // Only regular files are read: a FIFO or device would block or never end.
    std::optional<QString> content;
    if (info.isFile() && !info.isSymLink()) {
        // A named future: temporaries inside a co_await expression are not safe with this compiler.
        QFuture<std::optional<QString>> reading = QtConcurrent::run(&readUtf8, canonicalTarget, canonicalRoot);
        content = co_await reading;
    }
    if (!content)
        co_return failure(request, RelayError::internalError, QStringLiteral("Could not read file"));
    QJsonObject result{{QStringLiteral("content"), *content}, {QStringLiteral("path"), target}};
    co_return MobileRPCResponse::success(request.id, result);
}

MobileRPCResponse MobileRelayHandler::handleConnectionStatus(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    const auto agent = sessions ? sessions->shownAgent() : std::nullopt;
    return MobileRPCResponse::success(request.id, {{QStringLiteral("connected"), true},
                                                   {QStringLiteral("hasActiveSession"), sessions != nullptr},
                                                   {QStringLiteral("activeAgentId"), agent ? QJsonValue(agent->id) : QJsonValue()},
                                                   {QStringLiteral("activeAgentName"), agent ? QJsonValue(agent->name) : QJsonValue()}});
}

MobileRPCResponse MobileRelayHandler::handleRoutineList(const MobileRPCRequest& request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    const auto organization = sessions ? sessions->organization() : std::nullopt;
    if (!organization)
        return failure(request, RelayError::internalError, QStringLiteral("No organization"));
    QJsonArray routines;
    for (const Routine& routine : allRoutines(*organization))
        routines.append(routinePayload(routine));
    return MobileRPCResponse::success(request.id, {{QStringLiteral("routines"), routines}});
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleRoutineExecute(MobileRPCRequest request)
{
    RelaySessionLink* sessions = m_links ? m_links->sessions() : nullptr;
    const auto organization = sessions ? sessions->organization() : std::nullopt;
    if (!organization)
        co_return failure(request, RelayError::internalError, QStringLiteral("No organization"));
    const auto routineId = request.stringParam(QStringLiteral("routineId"));
    if (!routineId)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'routineId'"));
    const QList<Routine> routines = allRoutines(*organization);
    const auto found = std::find_if(routines.begin(), routines.end(), [&](const Routine& r) { return r.id == *routineId; });
    if (found == routines.end())
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Routine not found: ") + *routineId);
    const Routine routine = *found;
    logInfo(relay) << QStringLiteral("handler: executing routine: ") + routine.name + QStringLiteral(" via mobile");
    QPointer<QObject> guard = sessions->asObject();
    co_await sessions->dispatchRoutine(routine);
    if (guard)
        attachMessageRelay();
    {
        const QJsonObject result{{QStringLiteral("status"), QStringLiteral("started")},
                                                      {QStringLiteral("routineId"), routine.id},
                                                      {QStringLiteral("routineName"), routine.name}};
        co_return MobileRPCResponse::success(request.id, result);
    }
}

MobileRPCResponse MobileRelayHandler::handleWorkspaceList(const MobileRPCRequest& request)
{
    if (!m_links)
        return failure(request, RelayError::internalError, QStringLiteral("No workspace manager"));
    QJsonArray list;
    for (const RelayWorkspace& workspace : m_links->workspaces()) {
        const auto organization = workspace.sessions ? workspace.sessions->organization() : std::nullopt;
        list.append(QJsonObject{
            {QStringLiteral("id"), uuidText(workspace.id)},
            {QStringLiteral("index"), workspace.index},
            {QStringLiteral("displayName"), workspace.displayName},
            {QStringLiteral("projectPath"), workspace.projectPath ? QJsonValue(*workspace.projectPath) : QJsonValue()},
            {QStringLiteral("isActive"), workspace.isActive},
            {QStringLiteral("agentCount"), workspace.sessions ? int(workspace.sessions->agents().size()) : 0},
            {QStringLiteral("departmentCount"), organization ? int(organization->departments.size()) : 0},
            {QStringLiteral("hasUnreadActivity"), workspace.hasUnreadActivity},
        });
    }
    return MobileRPCResponse::success(request.id, {{QStringLiteral("workspaces"), list}});
}

MobileRPCResponse MobileRelayHandler::handleWorkspaceSwitch(const MobileRPCRequest& request)
{
    if (!m_links)
        return failure(request, RelayError::internalError, QStringLiteral("No workspace manager"));
    const auto workspaceId = request.stringParam(QStringLiteral("workspaceId"));
    if (!workspaceId)
        return failure(request, RelayError::invalidParams, QStringLiteral("Missing 'workspaceId' parameter"));
    const QList<RelayWorkspace> workspaces = m_links->workspaces();
    const auto found = std::find_if(workspaces.begin(), workspaces.end(),
                                    [&](const RelayWorkspace& w) { return uuidText(w.id) == *workspaceId; });
    if (found == workspaces.end())
        return failure(request, RelayError::workspaceNotFound, QStringLiteral("Workspace not found: ") + *workspaceId);
    const RelayWorkspace chosen = *found;
    m_links->switchToWorkspace(chosen.id);
    attachMessageRelay();
    return MobileRPCResponse::success(request.id, {{QStringLiteral("workspaceId"), uuidText(chosen.id)},
                                                   {QStringLiteral("displayName"), chosen.displayName}});
}

MobileRPCResponse MobileRelayHandler::handleThemeSet(const MobileRPCRequest& request)
{
    const auto raw = request.stringParam(QStringLiteral("layoutStyle"));
    const auto style = raw ? layoutStyleFromRaw(*raw) : std::nullopt;
    if (!style)
        return failure(request, RelayError::invalidParams, QStringLiteral("Missing or invalid layoutStyle parameter"));
    if (m_links)
        m_links->setLayoutStyle(*style);
    return MobileRPCResponse::success(request.id, {{QStringLiteral("layoutStyle"), *raw}});
}

} // namespace velmo
