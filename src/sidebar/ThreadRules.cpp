#include "sidebar/ThreadRules.h"

#include <algorithm>

namespace velmo {

QList<RoutineExecution*> recentThreads(const QList<RoutineExecution*>& threads, const QDateTime& now)
{
    QList<RoutineExecution*> sorted;
    for (auto* thread : threads)
        if (thread)
            sorted.append(thread);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const RoutineExecution* a, const RoutineExecution* b) { return a->lastInteractionAt() > b->lastInteractionAt(); });
    const QDateTime cutoff = now.addSecs(-kRecentThreadWindowSeconds);
    QList<RoutineExecution*> recent;
    for (auto* thread : sorted) {
        if (recent.size() == kRecentThreadLimit)
            break;
        const bool manualOrChained = !thread->routine() || thread->isChainSpawned();
        if (manualOrChained && thread->lastInteractionAt() > cutoff)
            recent.append(thread);
    }
    return recent;
}

QList<Agent> systemAgentsWithThreads(const QList<RoutineExecution*>& threads)
{
    QList<Agent> agents;
    for (auto* thread : threads) {
        if (!thread || !thread->agent().isSystem)
            continue;
        const QString& id = thread->agent().id;
        if (std::none_of(agents.cbegin(), agents.cend(), [&id](const Agent& agent) { return agent.id == id; }))
            agents.append(thread->agent());
    }
    return agents;
}

QList<RoutineExecution*> threadsOfAgent(const QList<RoutineExecution*>& threads, const QString& agentId)
{
    QList<RoutineExecution*> mine;
    for (auto* thread : threads)
        if (thread && thread->agent().id == agentId)
            mine.append(thread);
    return mine;
}

QString threadBarTitle(bool hasSessionManager, const RoutineExecution* selected, const std::optional<Agent>& activeAgent)
{
    const QString prompt = QStringLiteral("SELECT AN AGENT");
    if (!hasSessionManager)
        return prompt;
    if (selected)
        return selected->agent().name.toUpper() + QStringLiteral(" : ") + selected->title().toUpper();
    if (activeAgent)
        return QStringLiteral("CHAT: ") + activeAgent->name.toUpper();
    return prompt;
}

std::optional<double> stepFraction(const QList<RoutineStep>& steps, int currentStepIndex)
{
    if (steps.isEmpty())
        return std::nullopt;
    double done = 0;
    for (const RoutineStep& step : steps) {
        if (step.status == StepStatus::completed || step.status == StepStatus::failed)
            done += 1;
        else if (step.status == StepStatus::executing)
            done += 0.5;
    }
    // A run that moved past its last step is done whatever its steps say.
    if (currentStepIndex >= steps.size())
        done = steps.size();
    return std::clamp(done / double(steps.size()), 0.0, 1.0);
}

std::optional<QString> activityLine(const QList<ThoughtLog>& logs)
{
    if (logs.isEmpty())
        return std::nullopt;
    return logs.last().message;
}

ThreadMark instanceCardMark(bool isProcessing, ExecutionStatus status)
{
    if (isProcessing)
        return ThreadMark::spinner;
    switch (status) {
    case ExecutionStatus::running:
        return ThreadMark::running;
    case ExecutionStatus::failed:
        return ThreadMark::failed;
    case ExecutionStatus::completed:
        return ThreadMark::completed;
    case ExecutionStatus::idle:
    case ExecutionStatus::paused:
        break;
    }
    return ThreadMark::none;
}

QString rawValue(ThreadMark mark)
{
    switch (mark) {
    case ThreadMark::spinner:
        return QStringLiteral("spinner");
    case ThreadMark::running:
        return QStringLiteral("running");
    case ThreadMark::failed:
        return QStringLiteral("failed");
    case ThreadMark::completed:
        return QStringLiteral("completed");
    case ThreadMark::none:
        break;
    }
    return QStringLiteral("none");
}

QString progressTint(ExecutionStatus status)
{
    switch (status) {
    case ExecutionStatus::running:
        return QStringLiteral("running");
    case ExecutionStatus::failed:
        return QStringLiteral("failed");
    case ExecutionStatus::completed:
        return QStringLiteral("completed");
    case ExecutionStatus::idle:
    case ExecutionStatus::paused:
        break;
    }
    return QStringLiteral("accent");
}

} // namespace velmo
