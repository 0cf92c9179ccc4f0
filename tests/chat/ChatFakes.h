#pragma once
// Fakes of the session manager, the app environment and an agent service for
// the chat's tests.
#include "agents/sessions/thread/BootWait.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "support/FakeAIService.h"

#include <QCoroTimer>
#include <QHash>
#include <QPointer>
#include <chrono>

namespace velmo::test {

class FakeSessions : public ChatSessions {
public:
    QList<RoutineExecution*> threads;
    RoutineExecution* active = nullptr;
    std::optional<Agent> agent;
    std::optional<Template> org;
    // Boot: the thread gets this service (a new FakeService when null) unless bootError is set.
    std::optional<QString> bootError;
    QList<std::pair<RoutineExecution*, std::optional<QString>>> boots;
    QList<AISessionOptions> appliedOptions;
    int clearCalls = 0;
    QList<Agent> standbyRequests;
    QHash<const RoutineExecution*, ProcessingStep> steps;
    QHash<const RoutineExecution*, QList<PendingAIQuestion>> questions;
    QHash<QString, AgentStatus> statuses;
    QList<std::shared_ptr<PersistedSession>> archived;
    QStringList restored; // ids of archived threads brought back

    RoutineExecution* addThread(const Agent& a)
    {
        auto* thread = new RoutineExecution(std::nullopt, a);
        threads.append(thread);
        active = thread;
        agent = a;
        return thread;
    }
    ~FakeSessions() override { qDeleteAll(threads); }

    RoutineExecution* activeExecution() const override { return active; }
    std::optional<Agent> activeAgent() const override { return agent; }
    std::optional<Template> organization() const override { return org; }
    // As the session manager does: the message goes into the thread, then
    // boots it (recorded with the text it boots with) or goes to its agent
    // once its boot has ended, naming the message.
    QCoro::Task<std::optional<TurnFailure>> sendTurn(RoutineExecution* thread, ThreadTurn turn) override
    {
        QPointer<RoutineExecution> guarded(thread);
        const QString messageId = turn.message.id;
        thread->appendMessage(turn.message);
        std::optional<TurnFailure> failure;
        if (!thread->aiService()) {
            boots.append({thread, turn.sentText(false)});
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (bootError)
                failure = TurnFailure{TurnFailure::Stage::boot, *bootError};
            else if (guarded)
                guarded->setAIService(std::make_shared<FakeService>());
            co_return failure;
        }
        const bool stands = co_await bootEnded(guarded);
        const std::shared_ptr<AIServiceProtocol> service = stands && guarded ? guarded->aiService() : nullptr;
        if (!service) {
            failure = TurnFailure{TurnFailure::Stage::noService, QStringLiteral("the agent did not start")};
            co_return failure;
        }
        const bool takesFiles = service->takesImageFiles();
        QStringList files;
        if (takesFiles)
            files = turn.files;
        const AIServiceFailure sent = co_await service->sendTurn(turn.sentText(takesFiles), files, messageId);
        if (sent)
            failure = TurnFailure{TurnFailure::Stage::send, describe(*sent), *sent};
        co_return failure;
    }
    QCoro::Task<std::optional<QString>> applySessionOptions(AISessionOptions options) override
    {
        appliedOptions.append(options);
        co_return std::nullopt;
    }
    QCoro::Task<> clearCurrentSession() override
    {
        ++clearCalls;
        co_return;
    }
    QCoro::Task<> createStandbySession(Agent a, bool, bool) override
    {
        standbyRequests.append(a);
        for (RoutineExecution* thread : threads) {
            if (thread->agent().id == a.id) {
                active = thread;
                co_return;
            }
        }
        addThread(a);
    }
    QList<std::shared_ptr<PersistedSession>> fetchArchivedSessions(const std::optional<QString>&, int limit) const override
    {
        return archived.mid(0, limit);
    }
    void restoreArchivedSession(const std::shared_ptr<PersistedSession>& record) override { restored.append(record->id()); }
    ProcessingStep currentStep(const RoutineExecution* thread) const override { return steps.value(thread); }
    void setCurrentStep(RoutineExecution* thread, const ProcessingStep& step) override { steps[thread] = step; }
    QList<PendingAIQuestion> pendingQuestions(const RoutineExecution* thread) const override
    {
        return questions.value(thread);
    }
    void clearPendingQuestions(RoutineExecution* thread) override { questions.remove(thread); }
    void setAgentStatus(const QString& agentId, AgentStatus status) override { statuses[agentId] = status; }
};

class FakeEnvironment : public ChatEnvironment {
public:
    FakeSessions* manager = nullptr;
    AIProvider provider = AIProvider::claude;
    std::optional<AIModel> model;
    std::optional<QString> project;
    QStringList attachments;
    std::optional<QString> title;
    QStringList titleRequests;
    int titleDelayMs = 0;
    UpdateGateService* gate = nullptr;
    QList<const RoutineExecution*> saved; // threads the chat asked to be stored, in order

    void saveThread(RoutineExecution* thread) override { saved.append(thread); }

    ChatSessions* sessions() const override { return manager; }
    UpdateGateService* updateGate() const override { return gate; }
    AIProvider selectedProvider() const override { return provider; }
    std::optional<AIModel> selectedModel() const override { return model; }
    void setSelectedModel(const std::optional<AIModel>& m) override { model = m; }
    std::optional<QString> projectDirectory() const override { return project; }
    QStringList pendingAttachments() const override { return attachments; }
    void addPendingAttachment(const QString& path) override { attachments.append(path); }
    void removePendingAttachment(const QString& path) override { attachments.removeOne(path); }
    void clearPendingAttachments() override { attachments.clear(); }
    // Dictation listening, as the panel learns it through its observers.
    bool voiceActive = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> voiceObservers;
    bool isVoiceCaptureActive() const override { return voiceActive; }
    void observeVoiceState(QObject* receiver, std::function<void()> changed) override
    {
        voiceObservers.append({receiver, std::move(changed)});
    }
    void setVoiceActive(bool active)
    {
        voiceActive = active;
        for (const auto& [receiver, changed] : voiceObservers)
            if (receiver)
                changed();
    }
    QCoro::Task<std::optional<QString>> generateThreadTitle(AIProvider p, QString text, std::optional<QString>) override
    {
        titleRequests.append(text);
        if (titleDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(titleDelayMs));
        std::optional<QString> answer;
        if (p == AIProvider::claude)
            answer = title;
        co_return answer;
    }
};

inline Agent makeAgent(const QString& id, const QString& name)
{
    Agent agent;
    agent.id = id;
    agent.name = name;
    agent.departmentId = id.section('/', 0, 0);
    return agent;
}

} // namespace velmo::test
