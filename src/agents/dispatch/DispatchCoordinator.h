#pragma once
// Carries out the routing tools agents call (hand a task to one agent, to
// several at once, or through a chain of steps), reports each child's result
// back into the calling thread, and runs routines as fresh agent threads.
// Every log line starts with "routing: " or "chain: ".
#include "agents/dispatch/DispatchHost.h"
#include "agents/dispatch/ThreadCompletion.h"
#include "model/AIToolCall.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace velmo {

class DispatchCoordinator : public QObject {
    Q_OBJECT

public:
    explicit DispatchCoordinator(DispatchHost& host, QObject* parent = nullptr);

    // True when the call is a routing tool this coordinator acts on.
    static bool isRoutingTool(const AIToolCall& call);
    // Acts on a routing tool call found in the caller's output.
    void handleToolCall(RoutineExecution* caller, const AIToolCall& call);

    QCoro::Task<> dispatchRoutine(Routine routine);

    // The host reports a watched thread that failed or ended without a result.
    void threadFailed(RoutineExecution* thread, const QString& reason,
                      ReportDelivery delivery = ReportDelivery::now);
    // The threads whose callers wait for them, listed or still waiting for a slot.
    QList<RoutineExecution*> watchedThreads() const { return m_watched.keys(); }
    RoutineExecution* watchedThread(const QString& persistedId) const;
    // The caller's thread ended: its children's reports are kept in its
    // stored conversation from now on, and its chains start no further step.
    void callerEnded(RoutineExecution* caller);

    // The answer to the thread's message `taskId`: every assistant text since
    // that message, in order, not a message the user typed meanwhile (nor,
    // when it is not found, before the thread's last user message).
    static QString finalAnswer(const RoutineExecution& thread, const QString& taskId);

private:
    void redirect(RoutineExecution* caller, const AIToolCall& call);
    void multiRedirect(RoutineExecution* caller, const AIToolCall& call);
    QCoro::Task<> runChain(QPointer<RoutineExecution> caller, QList<ChainStep> steps, bool passOutput);

    // Hands one task to `target`; with report back, the caller's count was raised already.
    QCoro::Task<> sendToAgent(QPointer<RoutineExecution> caller, QString target, QString body, bool preferExisting,
                              bool wantsReport);
    // How one chain step's thread ended, and the name of its agent.
    struct StepOutcome {
        QString agentName;
        ThreadOutcome outcome;
    };
    // Starts one chain thread and waits for its first result.
    QCoro::Task<StepOutcome> runChainStep(QPointer<RoutineExecution> caller, QString target, QString context);
    // Gives the child its task; a boot that fails resolves the completion
    // with its reason, unless the child ended first (that end is reported).
    QCoro::Task<> startTask(QPointer<RoutineExecution> child, ThreadTurn turn, DispatchKind kind, bool madeForTask,
                            std::optional<ThreadCompletion> completion);
    // A task for the agent: shown in its thread as "[Task from …] …", and
    // opening a fresh tool session with the agent's briefing composed in.
    ThreadTurn taskTurn(const Agent& agent, const QString& callerName, const QString& body) const;
    // The caller as its children know it: its thread while open, its stored id always.
    struct Caller {
        QPointer<RoutineExecution> thread;
        QString id;
    };
    static Caller callerOf(RoutineExecution* thread);
    // The caller's open thread: the one it handed over from, or the one it
    // was restored into since that ended; null while it is closed.
    RoutineExecution* openCaller(const Caller& caller) const;
    // The report goes to the open caller, else it is kept in the caller's stored conversation.
    void reportBack(const Caller& caller, const QString& childName, const ThreadOutcome& outcome);
    // Sends a turn into the caller that nothing waits on; a failed delivery is
    // logged and kept in the caller's thread log, never dropped.
    QCoro::Task<> deliverToCaller(QPointer<RoutineExecution> caller, QString turn);
    // Resolves at the end of the turn of the thread's message `taskId`.
    ThreadCompletion watch(RoutineExecution* thread, RoutineExecution* caller, const QString& taskId);
    void unwatch(RoutineExecution* thread);

    struct Watch {
        ThreadCompletion completion;
        QMetaObject::Connection handOff;
    };
    DispatchHost& m_host;
    QHash<RoutineExecution*, Watch> m_watched;
    QSet<const RoutineExecution*> m_endedCallers;
};

} // namespace velmo
