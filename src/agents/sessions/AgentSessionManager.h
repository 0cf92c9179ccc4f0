#pragma once
// The orchestrator of one workspace: loads and watches the project's
// organization, holds its agents, their statuses and all agent threads, boots
// thread processes through the process gate, turns each thread's message
// stream into chat messages, acts on the dispatch, question and meeting
// tools, and saves, restores and finalizes threads in the object store.
// Main thread only.
#include "agents/dispatch/DispatchCoordinator.h"
#include "agents/dispatch/DispatchHost.h"
#include "agents/sessions/BootPriority.h"
#include "agents/sessions/FinalizationReason.h"
#include "agents/sessions/OrganizationFolderWatch.h"
#include "agents/sessions/ProcessConcurrencyGate.h"
#include "agents/sessions/SessionEnvironment.h"
#include "agents/sessions/ThreadStore.h"
#include "agents/sessions/thread/Debounce.h"
#include "organization/AgentSessionManagerInterface.h"
#include "organization/OrganizationEnums.h"
#include "organization/RoutineDiagnostic.h"
#include "organization/ThreadPaths.h"
#include "persistence/ChatPersistenceService.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "agents/sessions/thread/ThreadTurn.h"
#include "model/PendingAIQuestion.h"
#include "model/ProcessingStep.h"
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace velmo {

class SettingsStore;

class AgentSessionManager : public QObject,
                            public AgentSessionManagerInterface,
                            public DispatchHost,
                            public PrunedThreadsOwner {
    Q_OBJECT
    Q_PROPERTY(QString projectPath READ projectPath NOTIFY projectPathChanged)
    Q_PROPERTY(bool isDefaultOrganization READ isDefaultOrganization NOTIFY organizationChanged)
    Q_PROPERTY(int activeExecutionCount READ activeExecutionCount NOTIFY activeExecutionsChanged)
    Q_PROPERTY(QString selectedExecutionIdText READ selectedExecutionIdText NOTIFY selectedExecutionIdChanged)
    Q_PROPERTY(ProcessConcurrencyGate* processGate READ processGate CONSTANT)

public:
    static constexpr int kRecentThreadWindowSeconds = 3600;
    // What a thread shows is written this long after its changes pause, and
    // at the latest this long after the first unwritten one.
    static constexpr int kShownSaveDelayMs = 250;
    static constexpr int kShownSaveMaxWaitMs = 1000;
    // How often a save that failed is tried again while it stays unwritten.
    static constexpr int kUnwrittenRetryMs = 5000;
    // Rows one batch of a batched save writes: well within a frame.
    static constexpr int kSaveBatchRows = 500;

    AgentSessionManager(SessionEnvironment* environment, ModelContext* context = nullptr,
                        SettingsStore* settings = nullptr, QObject* parent = nullptr);
    ~AgentSessionManager() override;

    // ---- AgentSessionManagerInterface ----
    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override { return m_organization; }
    QList<Agent> agents() const override { return m_agents; }
    ModelContext* modelContext() const override { return m_store.context(); }
    void setModelContext(ModelContext* context) override;
    std::optional<QString> projectDirectoryURL() const override { return m_projectDirectory; }
    void setProjectDirectoryURL(const std::optional<QString>& folder) override;
    void loadOrganization(const QString& organizationFolder) override;
    QCoro::Task<> initializeDefaultAgent(std::optional<QString> projectFolder) override;
    void stopFileWatcher() override;
    QList<RoutineExecution*> activeExecutions() const override;
    RoutineExecution* activeExecution() const override;
    void clearActiveExecutions();
    void tearDownThreads() override;
    void endWaitsOfClosedWorkspace() override;
    void setSelectedExecutionId(const std::optional<QUuid>& id) override;
    QCoro::Task<> dispatchRoutine(Routine routine) override;
    void stopAllAIProcesses() override;
    void resetProcessGate() override;

    // ---- organization ----
    void reloadOrganization();
    QString projectPath() const { return m_projectPath; }
    // Which thread and tool-session records are this workspace's, and where it files them.
    const ThreadPaths& threadPaths() const { return m_threads; }
    // Whether Archived Chats and /resume offer the record here: the paths'
    // rule, less the threads another open workspace holds live.
    bool offers(const PersistedSession& record) const;
    // The id of the Assistant a workspace without an organization talks to.
    static QString defaultAssistantId() { return QStringLiteral("general/assistant"); }
    QString organizationFolder() const { return m_organizationFolder; }
    bool isDefaultOrganization() const { return m_isDefaultOrganization; }
    const QList<Agent>& systemAgents() const { return m_systemAgents; }
    const QList<RoutineDiagnostic>& routineDiagnostics() const { return m_routineDiagnostics; }
    OrganizationFolderWatch& folderWatch() { return m_watch; }
    std::optional<Agent> agent(const QString& agentId) const;
    // The organization's default agent, else the first-contact one, else its
    // first agent that is not a system agent.
    std::optional<Agent> defaultAgent() const;

    // ---- agents and selection ----
    AgentStatus agentStatus(const QString& agentId) const { return m_agentStatuses.value(agentId, AgentStatus::idle); }
    const QHash<QString, AgentStatus>& agentStatuses() const { return m_agentStatuses; }
    void setAgentStatus(const QString& agentId, AgentStatus status);
    const std::optional<Agent>& activeAgent() const { return m_activeAgent; }
    void setActiveAgent(const std::optional<Agent>& agent);
    // What the user is looking at: the agent of the active thread
    // (activeExecution()), else the active agent. The chat's header, its agent
    // browser and the phone all name this one; the thread is activeExecution().
    std::optional<Agent> shownAgent() const;
    const std::optional<QUuid>& selectedExecutionId() const { return m_selectedExecutionId; }
    QString selectedExecutionIdText() const;
    int activeExecutionCount() const { return int(m_executions.size()); }
    void setActiveExecutions(const QList<RoutineExecution*>& threads);
    void appendExecution(RoutineExecution* thread);
    RoutineExecution* execution(const QUuid& id) const;
    RoutineExecution* executionByPersistedId(const QString& persistedId) const;
    static bool isManual(const RoutineExecution& thread);

    QCoro::Task<> createStandbySession(Agent agent, bool forceNew, bool focus);
    // A row's "+": a new thread of the agent, opened as the user now looks at it.
    void openNewThread(const Agent& agent);
    void activateAgent(const QString& numberKey, bool newThread);
    void cycleRecentThread(bool backward);
    void closeSelectedThread();
    // The user stopped the thread's turn: whoever waits for its hand-off is told.
    void reportStopped(RoutineExecution* thread);
    QCoro::Task<> clearCurrentSession();

    // ---- number bindings and first contact ----
    QString agentNumberBindingsKey() const;
    QString firstContactAgentIdKey() const;
    const QMap<QString, QString>& agentNumberBindings() const { return m_numberBindings; }
    void setAgentNumberBinding(const QString& numberKey, const QString& agentId);
    void removeAgentNumberBinding(const QString& agentId);
    const std::optional<QString>& firstContactAgentId() const { return m_firstContactAgentId; }
    void setFirstContactAgentId(const std::optional<QString>& agentId);
    void clearFirstContactAgentId();

    // ---- boot and run ----
    // Every message for a thread's agent comes here: it is stored in the
    // thread, then sent to the thread's agent, which is started first when
    // the thread has none (see send()).
    QCoro::Task<std::optional<TurnFailure>> sendTurn(RoutineExecution* thread, ThreadTurn turn);
    // Starts the thread's agent with the message as its first turn, the
    // message stored in the thread as sendTurn stores it; without a message
    // the agent is given its briefing alone. Fails with the gate's refusal or
    // the service's error text.
    QCoro::Task<std::optional<BootFailure>> bootExecution(RoutineExecution* thread,
                                                          std::optional<QString> initialMessage = std::nullopt,
                                                          std::optional<AISessionOptions> options = std::nullopt);
    QCoro::Task<std::optional<AIServiceError>> applySessionOptions(AISessionOptions options);
    const std::optional<AISessionOptions>& pendingSessionOptions() const { return m_pendingOptions; }
    ProcessConcurrencyGate* processGate() { return &m_gate; }

    // ---- persistence ----
    QList<std::shared_ptr<PersistedSession>> fetchArchivedSessions(const std::optional<QString>& searchText, int limit) const;
    void restoreArchivedSession(const std::shared_ptr<PersistedSession>& record);
    void deleteArchivedSession(const std::shared_ptr<PersistedSession>& record);
    void finalizeExecution(RoutineExecution* thread, FinalizationReason reason);
    // The thread's owner (the manager that made it, whose workspace files it)
    // stores it as it stands, whichever manager is asked; a thread of no
    // manager is not stored. `givesATurn`: saved as a turn is given to it,
    // before its boot or send marks it busy.
    void saveThread(RoutineExecution* thread, bool givesATurn = false);
    // The same in transactions of at most kSaveBatchRows changed messages,
    // one per turn of the event loop, so that a large change never holds the
    // GUI thread past a frame: each batch writes the thread's oldest changes,
    // so the store holds the thread as a prefix of them until the last lands.
    void saveThreadInBatches(RoutineExecution* thread);
    // What a thread restored after the app ended during its turn says after
    // what that turn showed.
    static QString cutTurnText();
    // The manager that made the thread and alone writes its record; none for
    // a thread no manager made.
    static AgentSessionManager* ownerOf(const RoutineExecution* thread);
    // Writes now every change a thread shows that is not written yet, and
    // tries again what a failed save left unwritten.
    void saveShownThreads();
    // The same when their debounce fires: each thread in batches.
    void saveShownThreadsInBatches();
    // Whether this manager holds changes the store has not taken (a save
    // failed, or one is due).
    bool hasUnwrittenThreads() const
    {
        return !m_unwritten.isEmpty() || !m_shownUnsaved.isEmpty() || !m_batchedSaves.isEmpty();
    }
    // Whether a batched save of the thread still has batches to write.
    bool savesInBatches(const RoutineExecution* thread) const { return m_batchedSaves.contains(thread); }
    // The debounce of the saves of what threads show (tests hold and flush it).
    Debounce& shownSaveDebounce() { return m_shownSave; }

    // ---- PrunedThreadsOwner: the prune asks the owner ----
    QList<std::shared_ptr<PersistedSession>> liveThreads() const override;
    bool isIdle(const QString& persistedId) const override;
    // A listed thread ends through endThread, its caller told why.
    void archivePruned(const QString& persistedId) override;
    void noteSummary(const QString& persistedId, const QString& summary, const QString& topic) override;
    // Before the workspace leaves the default organization for another
    // folder: its conversations, which no later start restores, are archived
    // where ThreadPaths::keptOnMoveTo files them.
    void archiveDefaultConversations(const ThreadPaths& next) override;

    // ---- stopping ----
    void stopBackgroundProcesses();

    // ---- DispatchHost ----
    std::optional<Template> dispatchOrganization() const override { return m_organization; }
    RoutineExecution* firstManualThread(const QString& agentId) const override;
    RoutineExecution* makeThread(const Agent& agent, const std::optional<Routine>& routine, bool chainSpawned) override;
    QString contextPrompt(const Agent& agent) const override;
    QCoro::Task<std::optional<BootFailure>> sendTask(RoutineExecution* thread, ThreadTurn turn,
                                                     DispatchKind kind) override;
    QCoro::Task<std::optional<BootFailure>> deliverTurn(RoutineExecution* thread, QString text) override;
    void completeThread(RoutineExecution* thread) override;
    void failThread(RoutineExecution* thread, const QString& reason) override;
    void discardThread(RoutineExecution* thread) override;
    void holdTurn(RoutineExecution* thread, QString text) override;
    void waitStarted(RoutineExecution* thread, RoutineExecution* caller) override;
    void waitEnded(const QString& childId) override;
    void keepReport(const QString& callerId, QString turn) override;
    RoutineExecution* listedThread(const QString& persistedId) const override { return executionByPersistedId(persistedId); }

signals:
    void organizationChanged();
    void agentsChanged();
    void agentStatusesChanged();
    void activeAgentChanged();
    void activeExecutionsChanged();
    // One of the active threads changed its status (it started running, completed, failed…).
    void executionStatusChanged();
    void selectedExecutionIdChanged();
    void routineDiagnosticsChanged();
    void projectPathChanged();
    void agentNumberBindingsChanged();
    void firstContactAgentIdChanged();
    void modelContextChanged();
    void projectDirectoryURLChanged();

private:
    struct BootRequest {
        // The turn the boot sends, already in the thread; the briefing alone without one.
        std::optional<ThreadTurn> turn;
        std::optional<AISessionOptions> options;
        BootPriority priority = BootPriority::manual;
        bool listWhenGranted = false;
    };
    // A thread's own tool session, and the tool that named it.
    struct ToolSession {
        QString id;
        AIProvider provider = AIProvider::claude;
    };
    // What a boot learnt about its tool session.
    struct ThreadActivity {
        bool sawResult = false;
        bool resumed = false;
        QString answerId; // the last answer since the last result: the one the next result may repeat
    };

    // organization
    void applyOrganization(const Template& organization, bool keepStatuses);
    void lintOrganization();
    void restoreAgentSessions();
    // Takes the workspace's paths and moves the records an older store filed
    // under the folder's other paths (or spelled it through a link) to its
    // own, once, as the workspace opens.
    void openThreads(const ThreadPaths& paths);
    // The owned live records come back as threads; those whose agent is gone end.
    void restoreThreads();
    // The persisted ids of the threads other open workspaces hold live.
    QStringList threadsHeldElsewhere() const;
    void loadNumberBindings();
    void dropThreadsOfMissingAgents();
    void selectInitialAgent();
    // The user's last selected thread of this workspace, kept by
    // setSelectedExecutionId so that a start opens it again; none when it is
    // not among the live threads.
    QString openThreadKey() const;
    RoutineExecution* threadLeftOpen() const;
    // Opens that thread with its agent; false when there is none.
    bool reopenThreadLeftOpen();
    QList<Agent> allAgents(const Template& organization) const;
    void replaceAgentEverywhere(const Agent& agent);

    // threads
    RoutineExecution* newThread(const Agent& agent, const std::optional<Routine>& routine,
                                const std::optional<QString>& persistedId);
    RoutineExecution* buildStoredThread(const Agent& agent, const std::shared_ptr<PersistedSession>& record);
    void removeExecution(RoutineExecution* thread);
    ThreadSnapshot snapshotOf(const RoutineExecution& thread, bool givesATurn = false) const;
    // A thread's record follows what it shows once it is listed (or someone
    // waits for it); a conversation of nothing but its greeting is not stored.
    bool keepsAsItShows(const RoutineExecution& thread) const;
    // The thread showed a change: it is written within kShownSaveMaxWaitMs.
    void noteShownChange(RoutineExecution* thread);
    // The one write of a thread's record and messages, also of one that is
    // archived: a failure keeps the write for a later try and tells the user,
    // once, through the environment's alert.
    std::optional<StoreFailure> writeThread(const ThreadSnapshot& snapshot, bool reopen, bool archive,
                                            qsizetype rowLimit = ThreadStore::kWholeSave, bool* complete = nullptr);
    // Writes the next batch of every thread whose batched save goes on.
    void continueBatchedSaves();
    void retryUnwritten();
    // Saves the thread as it stands and archives its record: it leaves the live list for good.
    std::optional<StoreFailure> storeArchived(RoutineExecution* thread);
    std::optional<StoreFailure> storeArchived(RoutineExecution* thread, const QString& projectPath);
    // A conversation that leaves the live list for good (closed, cleared, its
    // agent gone): archived under the project path, or, when it holds nothing
    // but its greeting, removed from the store with nothing filed.
    void fileAway(RoutineExecution* thread, const QString& projectPath);
    // How an ended thread's conversation is filed: archived unless it holds
    // nothing but its greeting (then left out), archived whatever it holds
    // (the user archived it), or deleted with its messages.
    enum class Filing { archivedIfUsed, archived, deleted };
    // Where an ended thread goes: out of the list (or, never listed, dropped),
    // or kept there as a finished record.
    enum class Listing { removed, kept };
    // Ends a thread for good, however it ends (closed, cleared, archived or
    // deleted in the sidebar, its agent gone, stopped with everything, its
    // wait left open by a quit, finished, failed, its process gone): its
    // process stops, a caller waiting for its hand-off is told why in words,
    // its conversation is filed, and, leaving the list, what it handed over
    // is settled (endWaitsOf). Both sides read the stored wait.
    void endThread(RoutineExecution* thread, const QString& reason, Filing filing = Filing::archivedIfUsed,
                   ReportDelivery delivery = ReportDelivery::now, Listing listing = Listing::removed);
    // Ends the threads whose callers wait for them but that still wait for a
    // process slot: a stop refuses their boots.
    void endQueuedWaits(const QString& reason);
    // Callers of children a quit left without an answer hear so (kept for
    // their next turn), and those children are archived with their tasks.
    void reportWaitsLeftOpen();
    // The ending thread as a caller: its children's reports are kept in its
    // stored conversation (or, deleted, their waits go with it), its chains
    // stop, and a child still waiting for its slot never starts.
    void endWaitsOf(RoutineExecution* caller, const QString& reason, Filing filing);
    // A deleted caller's children report to nobody (sidebar Delete, Archived Chats' Delete).
    void forgetWaitsFor(const QString& callerId);
    // Whether the stored wait is one of this workspace's.
    bool ownsWait(const ThreadWait& wait) const;
    // A stored wait this run's dispatch does not hold (left by an earlier
    // run, or ended at once): its caller gets the turn, held for its next
    // turn, and the wait ends. Nothing is reported by a thread to itself.
    void reportStoredWait(const ThreadWait& wait, const QString& turn);
    // The turns held for the thread's agent, each followed by a blank line:
    // they go in front of the turn about to be sent, and are marked sent
    // once that send has gone (markHeldTurnsSent). Each send, named by the
    // message it sends, takes those no other send of the thread has on its way.
    QString takeHeldTurns(RoutineExecution* thread, const QString& messageId);
    void markHeldTurnsSent(RoutineExecution* thread, const QString& messageId, bool sent);
    static bool holdsOnlyGreetings(const RoutineExecution& thread);
    // The tool session a boot of the thread resumes: its own, when the
    // selected tool named it; never another thread's or its agent's.
    std::optional<QString> resumableSession(const RoutineExecution& thread) const;
    // Selects another live manual thread of the agent, else a fresh standby one.
    void moveChatOff(const RoutineExecution* leaving, const Agent& agent);
    void stopThread(RoutineExecution* thread);
    void releaseSlot(RoutineExecution* thread);
    // lostProcess: a thread of the agent has just lost its process.
    void refreshAgentStatus(const QString& agentId, bool lostProcess = false);
    void writeBindings();

    // boot and stream
    // The one road of a message to a thread's agent: the message is stored
    // in the thread and saved, then sent by naming it, to the thread's
    // running agent once its boot has ended, or as the first turn of a boot.
    QCoro::Task<std::optional<BootFailure>> send(QPointer<RoutineExecution> thread, ThreadTurn turn,
                                                 BootPriority priority, bool listWhenGranted, bool* booted = nullptr);
    QCoro::Task<std::optional<BootFailure>> boot(QPointer<RoutineExecution> thread, BootRequest request);
    void abortBoot(RoutineExecution* thread, const std::shared_ptr<AIServiceProtocol>& service);
    // Turn 1 of a boot: the briefing and the message (or the turn's own
    // opening), or the message alone on a resumed session.
    QString openingTurn(const Agent& agent, const std::optional<ThreadTurn>& turn, const QString& text,
                        bool resumed) const;
    void listen(RoutineExecution* thread, const std::shared_ptr<AIServiceProtocol>& service);
    void handleMessage(RoutineExecution* thread, const AIMessage& message);
    void handleAssistant(RoutineExecution* thread, const AIMessage& message);
    void handleToolResult(RoutineExecution* thread, const AIMessage& message);
    void handleResult(RoutineExecution* thread, const AIMessage& message);
    void handleError(RoutineExecution* thread, const AIMessage& message);
    void handleStreamEnd(RoutineExecution* thread);
    void interceptToolCall(RoutineExecution* thread, const AIToolCall& call);
    void markMeetingListenPending(RoutineExecution* thread, const std::optional<QString>& topic);
    void advanceReportedSteps(RoutineExecution* thread, const QString& text);
    void completeHandOff(RoutineExecution* thread);
    void applyPendingOptions(RoutineExecution* thread);
    QCoro::Task<> restartWithPendingOptions(AISessionOptions options);
    void recordSessionId(RoutineExecution* thread, const QString& sessionId);
    void setCurrentStep(RoutineExecution* thread, const ProcessingStep& step);
    void setProcessing(RoutineExecution* thread, bool processing);

    QPointer<QObject> m_environmentObject;
    SessionEnvironment* m_environment;
    // Asked once: a manager may be deleted after the environment that gave it.
    QPointer<ThreadSaveAlert> m_saveAlert;
    SettingsStore* m_settings;
    ThreadStore m_store;
    ProcessConcurrencyGate m_gate;
    OrganizationFolderWatch m_watch;
    DispatchCoordinator m_dispatch;

    std::optional<QString> m_projectDirectory;
    QString m_projectPath;
    ThreadPaths m_threads;
    QString m_organizationFolder;
    std::optional<Template> m_organization;
    QList<Agent> m_agents;
    QList<Agent> m_systemAgents;
    QHash<QString, AgentStatus> m_agentStatuses;
    std::optional<Agent> m_activeAgent;
    QList<QPointer<RoutineExecution>> m_executions;
    std::optional<QUuid> m_selectedExecutionId;
    QList<RoutineDiagnostic> m_routineDiagnostics;
    bool m_isDefaultOrganization = false;
    QMap<QString, QString> m_numberBindings;
    std::optional<QString> m_firstContactAgentId;
    std::optional<AISessionOptions> m_pendingOptions;
    QHash<const RoutineExecution*, ThreadActivity> m_activity;
    // Threads made for a routine, a redirect or a chain step.
    QSet<const RoutineExecution*> m_dispatchedThreads;
    // Each thread's own tool session, once its tool has named one.
    QHash<const RoutineExecution*, ToolSession> m_toolSessions;
    // The children whose stored waits this run's dispatch reports (see
    // ThreadStore's waits: the relation itself is only there).
    QSet<QString> m_waitsThisRun;
    // Per thread and per send (the id of the message it sends), the ids of
    // the held turns it took, marked sent once it has gone.
    QHash<const RoutineExecution*, QHash<QString, QStringList>> m_heldInFlight;
    // Threads whose shown changes wait for the debounced save.
    QList<QPointer<RoutineExecution>> m_shownUnsaved;
    Debounce m_shownSave{kShownSaveDelayMs, kShownSaveMaxWaitMs};
    // A write a failed save left, by persisted id: a live thread is written
    // again as it then stands, an ended one as it was when it ended.
    struct UnwrittenThread {
        ThreadSnapshot snapshot;
        bool reopen = false;
        bool archive = false;
    };
    QHash<QString, UnwrittenThread> m_unwritten;
    QTimer m_unwrittenRetry;
    // Threads whose batched save has batches left, written one per event-loop turn.
    QList<QPointer<RoutineExecution>> m_batchedSaves;
    QTimer m_nextBatch;
};

} // namespace velmo
