#pragma once
// The chat's view of one workspace's agent session manager. It answers the
// chat's questions from the manager and the thread records, turns boot and
// restart failures into their fixed texts, and announces, once per event-loop
// turn, that the chat should mirror again: when the selected thread, the
// active agent, the thread list or the organization changes, and when the active thread's
// processing flag or activity step changes (its messages reach the chat
// through the thread's own update hook).
#include "chat/ChatSessions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velmo {

class AgentSessionManager;

class AgentChatSessions : public QObject, public ChatSessions {
    Q_OBJECT
public:
    explicit AgentChatSessions(AgentSessionManager* manager, QObject* parent = nullptr);

    AgentSessionManager* manager() const;
    // False once the manager is gone; every answer is then empty.
    bool isAttached() const { return !m_manager.isNull(); }

    RoutineExecution* activeExecution() const override;
    std::optional<Agent> activeAgent() const override;
    std::optional<Template> organization() const override;
    const void* owner() const override { return manager(); }

    QCoro::Task<std::optional<TurnFailure>> sendTurn(RoutineExecution* thread, ThreadTurn turn) override;
    QCoro::Task<std::optional<QString>> applySessionOptions(AISessionOptions options) override;
    QCoro::Task<> clearCurrentSession() override;
    QCoro::Task<> createStandbySession(Agent agent, bool forceNew, bool focus) override;
    void reportStopped(RoutineExecution* thread) override;
    void restoreArchivedSession(const std::shared_ptr<PersistedSession>& record) override;
    QList<std::shared_ptr<PersistedSession>> fetchArchivedSessions(const std::optional<QString>& searchText,
                                                                    int limit) const override;

    ProcessingStep currentStep(const RoutineExecution* thread) const override;
    void setCurrentStep(RoutineExecution* thread, const ProcessingStep& step) override;
    QList<PendingAIQuestion> pendingQuestions(const RoutineExecution* thread) const override;
    void clearPendingQuestions(RoutineExecution* thread) override;
    void setAgentStatus(const QString& agentId, AgentStatus status) override;

    static QString noManagerText() { return QStringLiteral("No agent session manager"); }

signals:
    void activeThreadChanged();

private:
    void activeThreadMayHaveChanged();
    void watchActiveThread();

    QPointer<AgentSessionManager> m_manager;
    QPointer<RoutineExecution> m_watchedThread;
    QList<QMetaObject::Connection> m_threadConnections;
    QTimer m_announce;
};

} // namespace velmo
