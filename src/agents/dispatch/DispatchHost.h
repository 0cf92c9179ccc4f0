#pragma once
// What dispatch needs of the session manager that owns it: threads to create,
// boot, talk to and close. The manager implements it.
#include "agents/sessions/thread/ThreadTurn.h"
#include "organization/Routine.h"
#include "organization/Template.h"
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class RoutineExecution;

// Which queue a dispatched boot waits in.
enum class DispatchKind { redirect, chain, routine };

struct BootFailure {
    enum class Kind { slotRefused, startFailed, sendFailed, cancelled };
    Kind kind = Kind::cancelled;
    QString detail;
    // The agent's own error, when it did not take the turn.
    std::optional<AIServiceError> serviceError = std::nullopt;
};
// The failure's text: the gate's reason, the service's error, or "cancelled".
QString describe(const BootFailure& failure);

class DispatchHost {
public:
    virtual ~DispatchHost() = default;
    virtual std::optional<Template> dispatchOrganization() const = 0;
    // The agent's first manual thread, if any.
    virtual RoutineExecution* firstManualThread(const QString& agentId) const = 0;
    // A new thread, owned by the host and not yet listed.
    virtual RoutineExecution* makeThread(const Agent& agent, const std::optional<Routine>& routine, bool chainSpawned) = 0;
    // The identity and context prompt of an agent.
    virtual QString contextPrompt(const Agent& agent) const = 0;
    // Stores the task's message in the thread and sends it, booting the
    // thread (its opening in place of the briefing) when it has no agent
    // service; a thread that is not listed yet is listed once its slot is granted.
    virtual QCoro::Task<std::optional<BootFailure>> sendTask(RoutineExecution* thread, ThreadTurn turn,
                                                             DispatchKind kind) = 0;
    // Stores a user turn in the thread and sends it, or boots the thread with
    // it when the thread has no agent service.
    virtual QCoro::Task<std::optional<BootFailure>> deliverTurn(RoutineExecution* thread, QString text) = 0;
    // Finalizes a finished dispatched thread (completed) or a failed one.
    virtual void completeThread(RoutineExecution* thread) = 0;
    virtual void failThread(RoutineExecution* thread, const QString& reason) = 0;
    // Drops a thread that was never listed.
    virtual void discardThread(RoutineExecution* thread) = 0;
    // Keeps a user turn in the thread without sending it: its agent gets it
    // in front of its next turn.
    virtual void holdTurn(RoutineExecution* thread, QString text) = 0;
    // The caller waits for the thread's answer from now on, or no longer (its
    // report is in the caller's conversation): the host stores the wait.
    virtual void waitStarted(RoutineExecution* thread, RoutineExecution* caller) { Q_UNUSED(thread); Q_UNUSED(caller); }
    virtual void waitEnded(const QString& childId) { Q_UNUSED(childId); }
    // Keeps a report for a caller whose thread ended in its stored
    // conversation, held for its next turn once it is restored.
    virtual void keepReport(const QString& callerId, QString turn) { Q_UNUSED(callerId); Q_UNUSED(turn); }
    // The listed thread of that stored id: a caller restored from Archived
    // Chats after its first thread ended is open again under a new one.
    virtual RoutineExecution* listedThread(const QString& persistedId) const { Q_UNUSED(persistedId); return nullptr; }
};

} // namespace velmo
