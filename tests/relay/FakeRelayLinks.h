#pragma once
// The application as the relay sees it, for tests: workspaces with real agent
// threads (RoutineExecution) and a session link that records what the phone asked.
#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "relay/MobileRelayLinks.h"

#include <QObject>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace velmo::test {

class FakeSessions : public QObject, public RelaySessionLink {
public:
    QObject* asObject() override { return this; }
    std::optional<Template> organization() const override { return m_organization; }
    QList<Agent> agents() const override
    {
        QList<Agent> list;
        if (m_organization)
            for (const Department& d : m_organization->departments)
                list += d.agents;
        return list;
    }
    std::optional<Agent> shownAgent() const override
    {
        const RoutineExecution* thread = activeExecution();
        return thread ? std::optional<Agent>(thread->agent()) : m_activeAgent;
    }
    AgentStatus agentStatus(const QString&) const override { return AgentStatus::idle; }
    QList<RoutineExecution*> activeExecutions() const override
    {
        QList<RoutineExecution*> list;
        for (const auto& t : m_threads)
            list.append(t.get());
        return list;
    }
    RoutineExecution* activeExecution() const override
    {
        for (const auto& t : m_threads)
            if (m_selected && t->id() == *m_selected)
                return t.get();
        return m_threads.empty() ? nullptr : m_threads.back().get();
    }
    void selectExecution(const QUuid& id) override { m_selected = id; }
    // Held while `holdStandby` is set, like a slow agent start.
    QCoro::Task<> createStandbySession(Agent agent) override
    {
        while (holdStandby)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        m_activeAgent = agent;
    }
    // As the session manager does: the message goes into the thread, then to
    // its running agent (naming the message), or boots the thread.
    QCoro::Task<std::optional<QString>> sendTurn(RoutineExecution* thread, ThreadTurn turn) override
    {
        const QString messageId = turn.message.id;
        thread->appendMessage(turn.message);
        const std::shared_ptr<AIServiceProtocol> service = thread->aiService();
        if (!service) {
            bootedWith.append(turn.sentText(false));
            co_return bootError;
        }
        const AIServiceFailure failure = co_await service->sendTurn(turn.sentText(false), {}, messageId);
        std::optional<QString> text;
        if (failure)
            text = describe(*failure);
        co_return text;
    }
    QCoro::Task<> dispatchRoutine(Routine routine) override
    {
        dispatched.append(routine.id);
        co_return;
    }
    void saveThread(RoutineExecution*) override {}

    RoutineExecution* addThread(const QString& persistedId, const Agent& agent)
    {
        m_threads.push_back(std::make_unique<RoutineExecution>(std::nullopt, agent, persistedId));
        return m_threads.back().get();
    }

    std::optional<Template> m_organization;
    std::optional<Agent> m_activeAgent;
    std::optional<QUuid> m_selected;
    std::vector<std::unique_ptr<RoutineExecution>> m_threads;
    QStringList bootedWith;
    QStringList dispatched;
    std::optional<QString> bootError;
    bool holdStandby = false;
};

class FakeRelayLinks : public QObject, public MobileRelayLinks {
public:
    RelaySessionLink* sessions() override
    {
        if (realSessions)
            return realSessions;
        return hasSessions ? &fakeSessions : nullptr;
    }
    QList<RelayWorkspace> workspaces() override
    {
        return {RelayWorkspace{workspaceId, 0, QStringLiteral("shop"), projectDir, false, true, sessions()}};
    }
    void switchToWorkspace(const QUuid&) override
    {
        for (const auto& changed : m_workspaceObservers)
            changed();
    }
    std::optional<QString> projectDirectory() const override { return projectDir; }
    LayoutStyle layoutStyle() const override { return style; }
    void setLayoutStyle(LayoutStyle s) override
    {
        style = s;
        for (const auto& assigned : m_styleObservers)
            assigned(s);
    }
    bool isAdminMode() const override { return false; }
    QString appVersion() const override { return QStringLiteral("1.0"); }
    void observeWorkspaceChanges(QObject*, std::function<void()> changed) override { m_workspaceObservers.append(changed); }
    void observeLayoutStyle(QObject*, std::function<void(LayoutStyle)> assigned) override { m_styleObservers.append(assigned); }

    FakeSessions fakeSessions;
    // A real workspace's sessions, used instead of the fake ones when set.
    RelaySessionLink* realSessions = nullptr;
    bool hasSessions = true;
    QUuid workspaceId = QUuid::createUuid();
    std::optional<QString> projectDir;
    LayoutStyle style = LayoutStyle::deepOcean;
    QList<std::function<void()>> m_workspaceObservers;
    QList<std::function<void(LayoutStyle)>> m_styleObservers;
};

} // namespace velmo::test
