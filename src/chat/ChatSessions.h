#pragma once
// What the chat needs of the active workspace's agent session manager. The
// app hands the chat an adapter onto the real manager; tests use a fake.
#include "agents/sessions/thread/ThreadTurn.h"
#include "model/AISessionOptions.h"
#include "organization/Agent.h"
#include "organization/OrganizationEnums.h"
#include "organization/Template.h"
#include "model/PendingAIQuestion.h"
#include "persistence/PersistedSession.h"
#include "model/ProcessingStep.h"

#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class RoutineExecution;

class ChatSessions {
public:
    virtual ~ChatSessions() = default;

    // The selected thread, else the active agent's latest manual thread.
    virtual RoutineExecution* activeExecution() const = 0;
    virtual std::optional<Agent> activeAgent() const = 0;
    virtual std::optional<Template> organization() const = 0;
    // Who holds the threads: the same for every thread of one workspace.
    virtual const void* owner() const { return this; }

    // Stores the turn's message in the thread and sends it to the thread's
    // agent, starting the agent first when the thread has none; why it did
    // not reach the agent, when it did not.
    virtual QCoro::Task<std::optional<TurnFailure>> sendTurn(RoutineExecution* thread, ThreadTurn turn) = 0;
    // Restarts the active thread's process with the options (or defers them);
    // the error's text when the restart fails.
    virtual QCoro::Task<std::optional<QString>> applySessionOptions(AISessionOptions options) = 0;
    // Ends the active thread and opens a fresh standby thread of its agent.
    virtual QCoro::Task<> clearCurrentSession() = 0;
    virtual QCoro::Task<> createStandbySession(Agent agent, bool forceNew, bool focus) = 0;
    virtual QList<std::shared_ptr<PersistedSession>> fetchArchivedSessions(const std::optional<QString>& searchText,
                                                                            int limit) const = 0;

    // The user stopped the thread's turn: whoever waits for its hand-off is told.
    virtual void reportStopped(RoutineExecution* thread) {}
    // Brings an archived thread back as the active one.
    virtual void restoreArchivedSession(const std::shared_ptr<PersistedSession>& record) {}

    // A thread's activity line and the questions its agent waits on.
    virtual ProcessingStep currentStep(const RoutineExecution* thread) const = 0;
    virtual void setCurrentStep(RoutineExecution* thread, const ProcessingStep& step) = 0;
    virtual QList<PendingAIQuestion> pendingQuestions(const RoutineExecution* thread) const = 0;
    virtual void clearPendingQuestions(RoutineExecution* thread) = 0;
    virtual void setAgentStatus(const QString& agentId, AgentStatus status) = 0;
};

} // namespace velmo
