#include "agents/sessions/thread/RoutineExecution.h"

#include "platform/TextMetrics.h"

namespace velmo {

namespace {

template <typename T, typename Signal>
void assign(RoutineExecution* self, T& field, const T& value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(self->*signal)();
}

} // namespace

RoutineExecution::RoutineExecution(std::optional<Routine> routine, Agent agent, std::optional<QString> persistedId,
                                   QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_persistedId(persistedId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
    , m_routine(std::move(routine))
    , m_agent(std::move(agent))
    , m_startedAt(QDateTime::currentDateTime())
    , m_lastInteractionAt(m_startedAt)
{
    if (m_routine) {
        m_steps = m_routine->steps;
        m_status = ExecutionStatus::running;
    }
    if (!m_steps.isEmpty())
        m_steps.first().status = StepStatus::executing;
    connect(&m_update, &Debounce::fired, this, &RoutineExecution::updated);
}

RoutineExecution::~RoutineExecution() = default;

void RoutineExecution::setPersistedId(const QString& id) { assign(this, m_persistedId, id, &RoutineExecution::persistedIdChanged); }

void RoutineExecution::setAgent(const Agent& agent)
{
    // Agents compare without their session id; a new session id is still kept.
    const bool changed = !(m_agent == agent);
    m_agent = agent;
    if (changed)
        emit agentChanged();
}

void RoutineExecution::setLastInteractionAt(const QDateTime& at)
{
    assign(this, m_lastInteractionAt, at, &RoutineExecution::lastInteractionAtChanged);
}

void RoutineExecution::setStatus(ExecutionStatus status) { assign(this, m_status, status, &RoutineExecution::statusChanged); }
void RoutineExecution::setIsProcessing(bool value)
{
    // A turn that is over runs no call: those it never answered show as stopped.
    if (!value)
        settleToolCalls();
    assign(this, m_isProcessing, value, &RoutineExecution::isProcessingChanged);
    // A conversation runs only while a turn of it is worked on: however the
    // turn ended (its answer, an error, a failed start, its process gone), it
    // shows as no longer running. A routine run stays running through its steps.
    if (!value && !m_routine && m_status == ExecutionStatus::running)
        setStatus(ExecutionStatus::idle);
}
void RoutineExecution::setIsBooting(bool value) { assign(this, m_isBooting, value, &RoutineExecution::isBootingChanged); }
void RoutineExecution::setIsLoopMode(bool value) { assign(this, m_isLoopMode, value, &RoutineExecution::isLoopModeChanged); }
void RoutineExecution::setIsMeetingMode(bool value) { assign(this, m_isMeetingMode, value, &RoutineExecution::isMeetingModeChanged); }
void RoutineExecution::setMeetingListenPending(bool value)
{
    assign(this, m_meetingListenPending, value, &RoutineExecution::meetingListenChanged);
}
void RoutineExecution::setMeetingListenTopic(const std::optional<QString>& topic)
{
    assign(this, m_meetingListenTopic, topic, &RoutineExecution::meetingListenChanged);
}
void RoutineExecution::setIsChainSpawned(bool value) { assign(this, m_isChainSpawned, value, &RoutineExecution::isChainSpawnedChanged); }
void RoutineExecution::setPendingInitialMessage(const std::optional<QString>& text)
{
    assign(this, m_pendingInitialMessage, text, &RoutineExecution::pendingInitialMessageChanged);
}
void RoutineExecution::setCustomTitle(const std::optional<QString>& title)
{
    assign(this, m_customTitle, title, &RoutineExecution::titleChanged);
}

void RoutineExecution::addLog(const QString& message, ThoughtLogType type)
{
    // Only the latest shows (the thread's activity line): the oldest go, so
    // a long day of turns or a flood of error lines keeps a bounded list. The
    // newest are copied out once the list holds twice as many.
    if (m_logs.size() >= 2 * kKeptLogs)
        m_logs = m_logs.sliced(m_logs.size() - kKeptLogs + 1);
    m_logs.append(ThoughtLog{QUuid::createUuid(), QDateTime::currentDateTime(), message, type});
    emit logsChanged();
}

void RoutineExecution::setStepStatus(int index, StepStatus status)
{
    m_steps[index].status = status;
}

void RoutineExecution::fail(const QString& message)
{
    if (m_currentStepIndex >= 0 && m_currentStepIndex < m_steps.size()) {
        setStepStatus(m_currentStepIndex, StepStatus::failed);
        emit stepsChanged();
    }
    setStatus(ExecutionStatus::failed);
    setIsProcessing(false);
    setIsBooting(false);
    resetCurrentStep();
    addLog(QStringLiteral("Execution failed: ") + message, ThoughtLogType::error);
}

void RoutineExecution::advanceStep()
{
    if (m_currentStepIndex >= 0 && m_currentStepIndex < m_steps.size()) {
        setStepStatus(m_currentStepIndex, StepStatus::completed);
        ++m_currentStepIndex;
        const bool more = m_currentStepIndex < m_steps.size();
        if (more)
            setStepStatus(m_currentStepIndex, StepStatus::executing);
        emit stepsChanged();
        if (more)
            return;
    }
    setStatus(ExecutionStatus::completed);
}

void RoutineExecution::notifyUpdate()
{
    ++m_updateGeneration;
    setLastInteractionAt(QDateTime::currentDateTime());
    m_update.arm();
}

namespace {

void cancelTask(std::optional<TaskHandle>& task)
{
    // Taken first: a cancel may end in code that looks at the task again.
    const std::optional<TaskHandle> taken = std::exchange(task, std::nullopt);
    if (taken && taken->cancel)
        taken->cancel();
}

} // namespace

void RoutineExecution::setListenerTask(TaskHandle task)
{
    cancelTask(m_listenerTask);
    m_listenerTask = std::move(task);
}

void RoutineExecution::cancelListener()
{
    cancelTask(m_listenerTask);
}

void RoutineExecution::setWarmingTask(TaskHandle task)
{
    cancelTask(m_warmingTask);
    m_warmingTask = std::move(task);
}

void RoutineExecution::tearDown()
{
    cancelTask(m_listenerTask);
    cancelTask(m_warmingTask);
    m_update.cancel();
    // The views observing its updates stay: a stopped thread still shows
    // what reaches it later (a report held for its next turn).
    disconnect(this, &RoutineExecution::handOffCompleted, nullptr, nullptr);
    m_pendingChildReportbacks = 0;
    m_skipResultsBeforeComplete = 0;
    dropAIService();
}

QString RoutineExecution::title() const
{
    if (m_routine)
        return m_routine->name;
    // Every view shows the title on one line; a thread keeps the title its first words gave it.
    if (m_customTitle) {
        const QString custom = oneLine(*m_customTitle).trimmed();
        if (!custom.isEmpty())
            return custom;
    }
    if (!m_firstWordsTitle)
        m_firstWordsTitle = titleOfFirstWords();
    return *m_firstWordsTitle;
}

QString RoutineExecution::titleOfFirstWords() const
{
    const std::optional<FirstWords> words = firstUserWords();
    if (!words)
        return untitled();
    const QString line = oneLine(words->text).trimmed();
    if (words->cut || graphemeCount(line) > 40)
        return graphemePrefix(line, 40) + QStringLiteral("...");
    return line;
}

} // namespace velmo
