#pragma once
// The runtime record of one agent thread: a conversation with one agent or one
// run of a routine. Every change of its messages raises updateGeneration and
// re-arms one update 32 ms ahead, so a burst of streamed changes reaches its
// observers (the chat, the relay) once, 32 ms after the last change.
#include "agents/sessions/thread/Debounce.h"
#include "agents/sessions/thread/MessageEdits.h"
#include "organization/Agent.h"
#include "organization/Routine.h"
#include "organization/ThoughtLog.h"
#include "model/PendingAIQuestion.h"
#include "model/ProcessingStep.h"
#include "model/RichMessage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace velmo {

class AIServiceProtocol;

// A running asynchronous task that its owner can cancel.
struct TaskHandle {
    std::function<void()> cancel;
};

class RoutineExecution : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString persistedId READ persistedId WRITE setPersistedId NOTIFY persistedIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QDateTime lastInteractionAt READ lastInteractionAt NOTIFY lastInteractionAtChanged)
    Q_PROPERTY(int currentStepIndex READ currentStepIndex NOTIFY stepsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool isBooting READ isBooting WRITE setIsBooting NOTIFY isBootingChanged)
    Q_PROPERTY(bool isLoopMode READ isLoopMode WRITE setIsLoopMode NOTIFY isLoopModeChanged)
    Q_PROPERTY(bool isMeetingMode READ isMeetingMode WRITE setIsMeetingMode NOTIFY isMeetingModeChanged)
    Q_PROPERTY(bool meetingListenPending READ meetingListenPending WRITE setMeetingListenPending NOTIFY meetingListenChanged)
    Q_PROPERTY(bool isChainSpawned READ isChainSpawned WRITE setIsChainSpawned NOTIFY isChainSpawnedChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(bool isBooted READ isBooted NOTIFY aiServiceChanged)
public:
    enum class CacheWarmingState { cold, warming, warm };
    static constexpr int kUpdateDelayMs = 32;
    // While updates stream in faster than the delay, the view still refreshes this often.
    static constexpr int kUpdateMaxWaitMs = 100;
    static constexpr int kMeetingVisibleMessages = 500;
    // The logs a thread keeps at least (at most twice as many), the newest last.
    static constexpr int kKeptLogs = 100;

    RoutineExecution(std::optional<Routine> routine, Agent agent, std::optional<QString> persistedId = std::nullopt,
                     QObject* parent = nullptr);
    ~RoutineExecution() override;

    const QUuid& id() const { return m_id; }
    const QString& persistedId() const { return m_persistedId; }
    void setPersistedId(const QString& id);
    const std::optional<Routine>& routine() const { return m_routine; }
    const Agent& agent() const { return m_agent; }
    void setAgent(const Agent& agent);
    const QDateTime& startedAt() const { return m_startedAt; }
    const QDateTime& lastInteractionAt() const { return m_lastInteractionAt; }
    void setLastInteractionAt(const QDateTime& at);

    // The thread's agent service while it is booted.
    const std::shared_ptr<AIServiceProtocol>& aiService() const { return m_aiService; }
    void setAIService(std::shared_ptr<AIServiceProtocol> service);
    bool isBooted() const { return m_aiService != nullptr; }

    // The chat messages, oldest first; every change counts as an update and
    // is noted in messageEdits(). Readers keep their own copy, never a share
    // of this list: a share makes the thread's next edit copy it whole.
    const QList<RichMessage>& messages() const { return m_messages; }
    int messageCount() const { return static_cast<int>(m_messages.size()); }
    void setMessages(QList<RichMessage> messages);
    void appendMessage(RichMessage message);
    // Changes the message at `index` in place.
    void editMessage(qsizetype index, const std::function<void(RichMessage&)>& change);
    // Settles the calls of a turn that is over (see velmo::settleToolCalls).
    void settleToolCalls();
    // Which messages changed since a revision; shared so that a snapshot of
    // the thread can be asked after the thread has moved on.
    const MessageEdits& messageEdits() const { return *m_edits; }
    std::shared_ptr<const MessageEdits> sharedMessageEdits() const { return m_edits; }
    // In meeting mode only the last 500 messages, from firstVisibleMessage(); otherwise all.
    QList<RichMessage> visibleMessages() const;
    qsizetype firstVisibleMessage() const;
    // The older messages the store holds of a restored thread that it did not load.
    int unloadedMessageCount() const { return m_unloadedMessageCount; }
    void setUnloadedMessageCount(int count) { m_unloadedMessageCount = count; }

    const QList<RoutineStep>& steps() const { return m_steps; }
    int currentStepIndex() const { return m_currentStepIndex; }
    ExecutionStatus status() const { return m_status; }
    void setStatus(ExecutionStatus status);
    QString statusText() const { return rawValue(m_status); }
    // The latest logs (at least kKeptLogs of them), oldest first.
    const QList<ThoughtLog>& logs() const { return m_logs; }

    bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool value);
    bool isBooting() const { return m_isBooting; }
    void setIsBooting(bool value);
    bool isLoopMode() const { return m_isLoopMode; }
    void setIsLoopMode(bool value);
    bool isMeetingMode() const { return m_isMeetingMode; }
    void setIsMeetingMode(bool value);
    bool meetingListenPending() const { return m_meetingListenPending; }
    void setMeetingListenPending(bool value);
    const std::optional<QString>& meetingListenTopic() const { return m_meetingListenTopic; }
    void setMeetingListenTopic(const std::optional<QString>& topic);
    bool isChainSpawned() const { return m_isChainSpawned; }
    void setIsChainSpawned(bool value);
    const std::optional<QString>& pendingInitialMessage() const { return m_pendingInitialMessage; }
    void setPendingInitialMessage(const std::optional<QString>& text);
    // The agent's current activity; idle at creation and after a failure.
    const ProcessingStep& currentStep() const { return m_currentStep; }
    void setCurrentStep(const ProcessingStep& step);
    // The agent's questions still waiting for the user's answer.
    const QList<PendingAIQuestion>& pendingQuestions() const { return m_pendingQuestions; }
    void setPendingQuestions(const QList<PendingAIQuestion>& questions);
    const std::optional<QString>& customTitle() const { return m_customTitle; }
    void setCustomTitle(const std::optional<QString>& title);

    // Bookkeeping of the session manager and dispatch.
    // Reports the children this thread still waits for.
    int pendingChildReportbacks() const { return m_pendingChildReportbacks; }
    void setPendingChildReportbacks(int count) { m_pendingChildReportbacks = qMax(0, count); }
    // Turn results still to pass before a hand-off counts as complete.
    int skipResultsBeforeComplete() const { return m_skipResultsBeforeComplete; }
    void setSkipResultsBeforeComplete(int count) { m_skipResultsBeforeComplete = qMax(0, count); }
    // True from a granted boot until the first answer ends, however it ends.
    bool holdsProcessSlot() const { return m_holdsProcessSlot; }
    void setHoldsProcessSlot(bool holds) { m_holdsProcessSlot = holds; }
    CacheWarmingState cacheWarmingState() const { return m_cacheWarmingState; }
    void setCacheWarmingState(CacheWarmingState state) { m_cacheWarmingState = state; }

    // The task reading the agent's stream; replacing one cancels the other.
    bool hasListener() const { return m_listenerTask.has_value(); }
    void setListenerTask(TaskHandle task);
    void cancelListener();
    void setWarmingTask(TaskHandle task);

    quint64 updateGeneration() const { return m_updateGeneration; }
    // True while an update is scheduled and has not run.
    bool hasPendingUpdate() const { return m_update.isPending(); }
    // The trailing update's debounce (tests hold and flush it).
    Debounce& updateDebounce() { return m_update; }

    void addLog(const QString& message, ThoughtLogType type);
    void fail(const QString& message);
    void advanceStep();
    // Counts a change and re-arms the trailing update.
    void notifyUpdate();
    // Cancels the thread's tasks and pending update, disconnects the observers
    // of its hand-off and drops its agent service; messages, steps, status,
    // logs and the observers of its later updates stay.
    void tearDown();

    // The display title, on one line: the routine's name, else the custom
    // title, else the start of the first user message, else "New Thread".
    QString title() const;
    static QString untitled() { return QStringLiteral("New Thread"); }

signals:
    void persistedIdChanged();
    void agentChanged();
    void titleChanged();
    void lastInteractionAtChanged();
    void stepsChanged();
    void statusChanged();
    void logsChanged();
    void isProcessingChanged();
    void isBootingChanged();
    void isLoopModeChanged();
    void isMeetingModeChanged();
    void meetingListenChanged();
    void isChainSpawnedChanged();
    void pendingInitialMessageChanged();
    void messagesChanged();
    void currentStepChanged();
    void pendingQuestionsChanged();
    void aiServiceChanged();
    // The trailing update after a burst of changes.
    void updated();
    // The thread's hand-off is done: its dispatched turn and every report it awaited.
    void handOffCompleted();

private:
    void setStepStatus(int index, StepStatus status);
    void resetCurrentStep();
    void dropAIService();
    // The start of the first user message that has any text: as much as a
    // title can show, so a pasted message of megabytes costs a title no more
    // than its first words.
    struct FirstWords {
        QString text;
        bool cut = false;
    };
    std::optional<FirstWords> firstUserWords() const;
    QString titleOfFirstWords() const;
    // Notes an edit from message `first` on and tells the observers.
    void messagesEdited(qsizetype first);

    const QUuid m_id;
    QString m_persistedId;
    const std::optional<Routine> m_routine;
    Agent m_agent;
    const QDateTime m_startedAt;
    QDateTime m_lastInteractionAt;
    QList<RoutineStep> m_steps;
    int m_currentStepIndex = 0;
    ExecutionStatus m_status = ExecutionStatus::idle;
    QList<ThoughtLog> m_logs;
    bool m_isProcessing = false;
    bool m_isBooting = false;
    bool m_isLoopMode = false;
    bool m_isMeetingMode = false;
    bool m_meetingListenPending = false;
    std::optional<QString> m_meetingListenTopic;
    bool m_isChainSpawned = false;
    std::optional<QString> m_pendingInitialMessage;
    std::optional<QString> m_customTitle;
    // The title the first words give, kept until the messages change.
    mutable std::optional<QString> m_firstWordsTitle;
    quint64 m_updateGeneration = 0;
    Debounce m_update{kUpdateDelayMs, kUpdateMaxWaitMs};
    int m_pendingChildReportbacks = 0;
    int m_skipResultsBeforeComplete = 0;
    bool m_holdsProcessSlot = false;
    CacheWarmingState m_cacheWarmingState = CacheWarmingState::cold;
    std::optional<TaskHandle> m_listenerTask;
    std::optional<TaskHandle> m_warmingTask;
    QList<RichMessage> m_messages;
    std::shared_ptr<MessageEdits> m_edits = std::make_shared<MessageEdits>();
    // The revision of the messages when their calls were last settled.
    quint64 m_settledRevision = 0;
    int m_unloadedMessageCount = 0;
    std::shared_ptr<AIServiceProtocol> m_aiService;
    ProcessingStep m_currentStep;
    QList<PendingAIQuestion> m_pendingQuestions;
};

} // namespace velmo
