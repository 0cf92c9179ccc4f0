#include "agents/dispatch/DispatchCoordinator.h"

#include "agents/dispatch/DispatchTexts.h"
#include "agents/dispatch/PromptContext.h"
#include "agents/dispatch/RouteResolver.h"
#include "core/Log.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

namespace {

bool named(const AIToolCall& call, const char* suffix)
{
    return call.name.endsWith(QLatin1String(suffix));
}

} // namespace

DispatchCoordinator::DispatchCoordinator(DispatchHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

bool DispatchCoordinator::isRoutingTool(const AIToolCall& call)
{
    return named(call, "RedirectToAgent") || named(call, "RedirectToMultipleAgents") || named(call, "ChainAgents");
}

void DispatchCoordinator::handleToolCall(RoutineExecution* caller, const AIToolCall& call)
{
    if (!caller)
        return;
    if (named(call, "RedirectToMultipleAgents")) {
        if (call.input.multiRedirectTargets && !call.input.multiRedirectTargets->isEmpty())
            multiRedirect(caller, call);
    } else if (named(call, "RedirectToAgent")) {
        redirect(caller, call);
    } else if (named(call, "ChainAgents")) {
        if (call.input.chainSteps && !call.input.chainSteps->isEmpty()) {
            caller->setPendingChildReportbacks(caller->pendingChildReportbacks() + 1);
            runChain(caller, *call.input.chainSteps, call.input.chainPassOutput.value_or(true));
        }
    }
}

QString DispatchCoordinator::finalAnswer(const RoutineExecution& thread, const QString& taskId)
{
    // The thread took the task idle, so its turn is the first to end after
    // it: what the user typed meanwhile waits for the next turn.
    const auto& messages = thread.messages();
    auto start = std::find_if(messages.cbegin(), messages.cend(), [&](const RichMessage& m) { return m.id == taskId; });
    if (start == messages.cend()) {
        while (start != messages.cbegin() && std::prev(start)->role != MessageRole::user)
            --start;
    } else {
        ++start;
    }
    QStringList parts;
    for (auto it = start; it != messages.cend(); ++it)
        if (it->role == MessageRole::assistant && !it->textContent().trimmed().isEmpty())
            parts << it->textContent().trimmed();
    return parts.join(QStringLiteral("\n\n"));
}

ThreadTurn DispatchCoordinator::taskTurn(const Agent& agent, const QString& callerName, const QString& body) const
{
    ThreadTurn turn = ThreadTurn::userText(routedTaskTurn(callerName, body));
    turn.opening = composeTaskTurn(m_host.contextPrompt(agent), callerName, body);
    return turn;
}

// A thread has one watch at a time: a new one replaces the last.
ThreadCompletion DispatchCoordinator::watch(RoutineExecution* thread, RoutineExecution* caller, const QString& taskId)
{
    unwatch(thread);
    ThreadCompletion completion;
    QPointer<RoutineExecution> guarded(thread);
    const auto handOff = connect(thread, &RoutineExecution::handOffCompleted, this, [this, guarded, completion, taskId] {
        if (!guarded)
            return;
        unwatch(guarded.data());
        completion.resolve(ThreadOutcome{true, finalAnswer(*guarded, taskId)});
    });
    m_watched.insert(thread, Watch{completion, handOff});
    if (caller)
        m_host.waitStarted(thread, caller);
    return completion;
}

void DispatchCoordinator::unwatch(RoutineExecution* thread)
{
    if (!m_watched.contains(thread))
        return;
    const Watch watch = m_watched.take(thread);
    disconnect(watch.handOff);
}

void DispatchCoordinator::threadFailed(RoutineExecution* thread, const QString& reason, ReportDelivery delivery)
{
    const ThreadCompletion completion = m_watched.value(thread).completion;
    unwatch(thread);
    if (completion.isResolved())
        return;
    completion.resolve(ThreadOutcome{false, reason, delivery});
}

RoutineExecution* DispatchCoordinator::watchedThread(const QString& persistedId) const
{
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        if (it.key()->persistedId() == persistedId)
            return it.key();
    return nullptr;
}

void DispatchCoordinator::callerEnded(RoutineExecution* caller)
{
    if (!caller || m_endedCallers.contains(caller))
        return;
    m_endedCallers.insert(caller);
    connect(caller, &QObject::destroyed, this, [this, caller] { m_endedCallers.remove(caller); });
}

DispatchCoordinator::Caller DispatchCoordinator::callerOf(RoutineExecution* thread)
{
    return Caller{thread, thread ? thread->persistedId() : QString()};
}

RoutineExecution* DispatchCoordinator::openCaller(const Caller& caller) const
{
    if (caller.thread && !m_endedCallers.contains(caller.thread.data()))
        return caller.thread.data();
    RoutineExecution* restored = caller.id.isEmpty() ? nullptr : m_host.listedThread(caller.id);
    return restored && !m_endedCallers.contains(restored) ? restored : nullptr;
}

void DispatchCoordinator::reportBack(const Caller& caller, const QString& childName, const ThreadOutcome& outcome)
{
    const QString turn = outcome.succeeded ? reportTurn(childName, outcome.text) : failedReportTurn(childName, outcome.text);
    RoutineExecution* to = openCaller(caller);
    if (!to) {
        if (!caller.id.isEmpty())
            m_host.keepReport(caller.id, turn);
        return;
    }
    // A caller restored since its thread ended counts nothing: it hears as an open one does.
    if (to == caller.thread.data())
        to->setPendingChildReportbacks(to->pendingChildReportbacks() - 1);
    if (outcome.delivery == ReportDelivery::atNextTurn)
        m_host.holdTurn(to, turn);
    else
        deliverToCaller(to, turn);
}

QCoro::Task<> DispatchCoordinator::deliverToCaller(QPointer<RoutineExecution> caller, QString turn)
{
    QPointer<DispatchCoordinator> self(this);
    const std::optional<BootFailure> failure = co_await m_host.deliverTurn(caller, turn);
    if (!self || !failure || !caller)
        co_return;
    const QString reason = describe(*failure);
    logWarning(agent) << QStringLiteral("routing: ") + QStringLiteral("%1 could not take the turn: %2").arg(caller->agent().name, reason);
    caller->addLog(QStringLiteral("Routing turn not delivered: ") + reason, ThoughtLogType::error);
}

void DispatchCoordinator::redirect(RoutineExecution* caller, const AIToolCall& call)
{
    const auto& in = call.input;
    const bool reportBack = !in.redirectFireAndForget.value_or(false);
    if (reportBack)
        caller->setPendingChildReportbacks(caller->pendingChildReportbacks() + 1);
    sendToAgent(caller, in.redirectTarget.value_or(QString()),
                routedTaskBody(in.redirectReason, in.redirectContext.value_or(QString())),
                in.redirectThread == QStringLiteral("existing"), reportBack);
}

void DispatchCoordinator::multiRedirect(RoutineExecution* caller, const AIToolCall& call)
{
    const auto& in = call.input;
    const auto& targets = *in.multiRedirectTargets;
    const bool reportBack = !in.multiRedirectFireAndForget.value_or(false);
    logInfo(agent) << QStringLiteral("routing: multi-dispatch to %1 agents").arg(targets.size());
    if (reportBack) {
        caller->setPendingChildReportbacks(caller->pendingChildReportbacks() + int(targets.size()));
        // The caller's own turn result plus one per report: only the last may complete its hand-off.
        caller->setSkipResultsBeforeComplete(int(targets.size()));
    }
    for (const auto& target : targets)
        sendToAgent(caller, target.target, routedTaskBody(in.multiRedirectReason, target.context), false, reportBack);
}

QCoro::Task<> DispatchCoordinator::sendToAgent(QPointer<RoutineExecution> caller, QString target, QString body,
                                               bool preferExisting, bool wantsReport)
{
    QPointer<DispatchCoordinator> self(this);
    const auto organization = m_host.dispatchOrganization();
    const Agent from = caller ? caller->agent() : Agent{};
    const auto agent = organization ? RouteResolver::resolve(target, *organization, from.id) : std::nullopt;
    if (!agent) {
        logWarning(agent) << QStringLiteral("routing: unknown target %1").arg(target);
        if (wantsReport && caller)
            caller->setPendingChildReportbacks(caller->pendingChildReportbacks() - 1);
        if (caller)
            deliverToCaller(caller, unknownTargetTurn(target));
        co_return;
    }

    RoutineExecution* existing = preferExisting ? m_host.firstManualThread(agent->id) : nullptr;
    // A task goes to a thread whose next turn to end is the task's own: not
    // one that still owes a caller its report (a thread reports to one caller
    // at a time), nor one busy with a turn or awaiting its own children's reports.
    if (existing
        && (m_watched.contains(existing) || existing->isProcessing() || existing->isBooting()
            || existing->pendingChildReportbacks() > 0))
        existing = nullptr;
    logInfo(agent) << QStringLiteral("routing: %1 → %2 (thread: %3, fireAndForget: %4)")
                   .arg(from.name, agent->name, existing ? QStringLiteral("existing") : QStringLiteral("new"),
                        wantsReport ? QStringLiteral("false") : QStringLiteral("true"));

    const bool madeForTask = existing == nullptr;
    const Caller reportTo = callerOf(caller);
    QPointer<RoutineExecution> child = existing ? existing : m_host.makeThread(*agent, std::nullopt, false);
    const QString childId = child->persistedId();
    ThreadTurn task = taskTurn(*agent, from.name, body);
    if (!wantsReport) {
        startTask(child, std::move(task), DispatchKind::redirect, madeForTask, std::nullopt);
        co_return;
    }
    const ThreadCompletion completion = watch(child, caller, task.message.id);
    startTask(child, std::move(task), DispatchKind::redirect, madeForTask, completion);
    const ThreadOutcome outcome = co_await completion;
    if (!self)
        co_return;
    reportBack(reportTo, agent->name, outcome);
    m_host.waitEnded(childId);
}

QCoro::Task<> DispatchCoordinator::startTask(QPointer<RoutineExecution> child, ThreadTurn turn, DispatchKind kind,
                                             bool madeForTask, std::optional<ThreadCompletion> completion)
{
    QPointer<DispatchCoordinator> self(this);
    const QString name = child ? child->agent().name : QString();
    const std::optional<BootFailure> failure = co_await m_host.sendTask(child, std::move(turn), kind);
    // A thread ended while it booted (or waited for its slot) reports that end, not the cancelled boot.
    if (!self || !failure || (completion && completion->isResolved()))
        co_return;
    logWarning(agent) << QStringLiteral("routing: %1 could not start: %2").arg(name, describe(*failure));
    if (child)
        unwatch(child.data());
    // A thread made for the task ends failed, as a routine's does; the user's own thread stays as it is.
    if (child && madeForTask)
        m_host.failThread(child, describe(*failure));
    if (completion)
        completion->resolve(ThreadOutcome{false, describe(*failure)});
}

QCoro::Task<DispatchCoordinator::StepOutcome> DispatchCoordinator::runChainStep(QPointer<RoutineExecution> caller,
                                                                               QString target, QString context)
{
    const auto organization = m_host.dispatchOrganization();
    const Agent from = caller ? caller->agent() : Agent{};
    const auto agent = organization ? RouteResolver::resolve(target, *organization, from.id) : std::nullopt;
    if (!agent)
        co_return StepOutcome{target, ThreadOutcome{false, QStringLiteral("unknown target %1").arg(target)}};
    QPointer<DispatchCoordinator> self(this);
    QPointer<RoutineExecution> child = m_host.makeThread(*agent, std::nullopt, true);
    const QString childId = child->persistedId();
    ThreadTurn task = taskTurn(*agent, from.name, context);
    const ThreadCompletion completion = watch(child, caller, task.message.id);
    startTask(child, std::move(task), DispatchKind::chain, true, completion);
    const ThreadOutcome outcome = co_await completion;
    if (!self)
        co_return StepOutcome{agent->name, ThreadOutcome{false, QStringLiteral("cancelled")}};
    if (child && outcome.succeeded)
        m_host.completeThread(child); // its output is taken
    // The chain reports (or gives the output to its next step) at once.
    m_host.waitEnded(childId);
    co_return StepOutcome{agent->name, outcome};
}

QCoro::Task<> DispatchCoordinator::runChain(QPointer<RoutineExecution> caller, QList<ChainStep> steps, bool passOutput)
{
    QPointer<DispatchCoordinator> self(this);
    const Caller reportTo = callerOf(caller);
    std::optional<QString> previous;
    QString lastAgent = QStringLiteral("chain");
    const int count = int(steps.size());
    for (int i = 0; i < count; ++i) {
        const auto& step = steps[i];
        // Each step starts for the caller open now, also one restored since it handed the chain over.
        QPointer<RoutineExecution> from = openCaller(reportTo);
        if (!from) {
            // Its caller's thread ended: no further step starts, and the caller's conversation says where it stopped.
            logInfo(agent) << QStringLiteral("chain: stopped before step %1/%2: its caller's thread ended").arg(i + 1).arg(count);
            if (!reportTo.id.isEmpty())
                m_host.keepReport(reportTo.id, chainStoppedTurn(lastAgent, i, count, previous));
            co_return;
        }
        // Built outside any co_await expression: GCC 12 destroys a temporary
        // of a conditional operator inside one twice.
        std::optional<QString> input;
        if (passOutput)
            input = previous;
        std::vector<QCoro::Task<StepOutcome>> branches;
        const bool parallel = step.parallel && !step.parallel->isEmpty();
        if (parallel) {
            logInfo(agent) << QStringLiteral("chain: step %1/%2 → %3 agents in parallel").arg(i + 1).arg(count).arg(step.parallel->size());
            for (const auto& branch : *step.parallel)
                branches.push_back(runChainStep(from, branch.target, chainStepContext(branch.context, input)));
        } else {
            logInfo(agent) << QStringLiteral("chain: step %1/%2 → %3").arg(i + 1).arg(count).arg(step.target.value_or(QString()));
            branches.push_back(runChainStep(from, step.target.value_or(QString()),
                                            chainStepContext(step.context.value_or(QString()), input)));
        }
        QList<QPair<QString, QString>> outputs;
        for (size_t b = 0; b < branches.size(); ++b) {
            const StepOutcome ended = co_await branches[b];
            if (!self)
                co_return;
            if (!ended.outcome.succeeded) {
                // The failed agent reports its own failure, named once.
                logWarning(agent) << QStringLiteral("chain: failed at step %1/%2: %3: %4")
                        .arg(i + 1).arg(count).arg(ended.agentName, ended.outcome.text);
                reportBack(reportTo, ended.agentName, ended.outcome);
                co_return;
            }
            const QString target = parallel ? step.parallel->at(qsizetype(b)).target : step.target.value_or(QString());
            outputs.append({target, ended.outcome.text});
        }
        if (parallel) {
            previous = parallelOutput(outputs);
        } else {
            previous = outputs.first().second;
            lastAgent = outputs.first().first;
        }
    }
    logInfo(agent) << QStringLiteral("chain: completed (%1 steps)").arg(count);
    reportBack(reportTo, lastAgent, ThreadOutcome{true, previous.value_or(QString())});
}

QCoro::Task<> DispatchCoordinator::dispatchRoutine(Routine routine)
{
    logInfo(agent) << QStringLiteral("DISPATCHING ROUTINE: ") + routine.name;
    const auto organization = m_host.dispatchOrganization();
    const auto agent = organization ? RouteResolver::routineAgent(routine, *organization) : std::nullopt;
    if (!agent) {
        logWarning(agent) << QStringLiteral("routing: no agent for routine %1").arg(routine.name);
        co_return;
    }
    QPointer<DispatchCoordinator> self(this);
    QPointer<RoutineExecution> thread = m_host.makeThread(*agent, routine, false);
    ThreadTurn turn = ThreadTurn::userText(routineTask(routine));
    turn.opening = composeRoutineTurn(m_host.contextPrompt(*agent), routine);
    const auto failure = co_await m_host.sendTask(thread, std::move(turn), DispatchKind::routine);
    if (!self || !failure || !thread)
        co_return;
    if (failure->kind == BootFailure::Kind::slotRefused) {
        logWarning(agent) << QStringLiteral("ProcessGate: Routine %1 could not acquire slot: %2")
                .arg(routine.name, describe(*failure));
        thread->fail(describe(*failure));
        m_host.discardThread(thread);
        co_return;
    }
    logError(agent) << QStringLiteral("Error booting agent process: ") + describe(*failure);
    m_host.failThread(thread, describe(*failure));
}

} // namespace velmo
