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

    // The child's final answer: the last assistant text of its thread.
    static QString finalAnswer(const RoutineExecution& thread);

private:
    void redirect(RoutineExecution* caller, const AIToolCall& call);
    void multiRedirect(RoutineExecution* caller, const AIToolCall& call);
    QCoro::Task<> runChain(QPointer<RoutineExecution> caller, QList<ChainStep> steps, bool passOutput);

    // Hands one task to `target`; with report back, the caller's count was raised already.
    QCoro::Task<> sendToAgent(QPointer<RoutineExecution> caller, QString target, QString body, bool preferExisting,
                              bool wantsReport);
    // Starts one chain thread and waits for its first result.
    QCoro::Task<ThreadOutcome> runChainStep(QPointer<RoutineExecution> caller, QString target, QString context);
    // A task for the agent: shown in its thread as "[Task from …] …", and
    // opening a fresh tool session with the agent's briefing composed in.
    ThreadTurn taskTurn(const Agent& agent, const QString& callerName, const QString& body) const;
    void reportBack(QPointer<RoutineExecution> caller, const QString& childName, const ThreadOutcome& outcome);
    // Sends a turn into the caller that nothing waits on; a failed delivery is
    // logged and kept in the caller's thread log, never dropped.
    QCoro::Task<> deliverToCaller(QPointer<RoutineExecution> caller, QString turn);
    ThreadCompletion watch(RoutineExecution* thread, RoutineExecution* caller);
    void unwatch(RoutineExecution* thread);

    struct Watch {
        ThreadCompletion completion;
        QMetaObject::Connection handOff;
    };
    DispatchHost& m_host;
    QHash<RoutineExecution*, Watch> m_watched;
};

} // namespace velmo
