#pragma once
// The chat panel's header over the agent of the thread shown: its name, department and
// status, a "Listening" badge while any thread listens to a meeting, and a
// strip naming the first running thread with its step progress. It follows
// the session manager and each thread's status, meeting mode and steps.
// Main thread only.
#include "organization/OrganizationEnums.h"
#include "organization/Template.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class AgentSessionManager;
class RoutineExecution;

struct ActiveAgentHeaderState {
    bool isShown = false;
    QString agentName;
    QString departmentName;
    AgentStatus status = AgentStatus::idle;
    bool isListening = false;
    bool isRunning = false;
    QString runningText;  // "Running: " and the thread's title
    QString stepText;     // "3/5"; empty without steps

    bool operator==(const ActiveAgentHeaderState&) const = default;
};

class ActiveAgentHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat panel")
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
    Q_PROPERTY(QString departmentName READ departmentName NOTIFY changed)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(bool isListening READ isListening NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString runningText READ runningText NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
public:
    explicit ActiveAgentHeaderModel(QObject* parent = nullptr);

    void setSessionManager(AgentSessionManager* manager);

    // Shown while the active agent's department is in the organization (the
    // first one with that id); the executions are all of the project's.
    static ActiveAgentHeaderState stateFor(const std::optional<Template>& organization,
                                           const std::optional<Agent>& activeAgent,
                                           const QHash<QString, AgentStatus>& statuses,
                                           const QList<RoutineExecution*>& executions);

    const ActiveAgentHeaderState& state() const { return m_state; }
    bool isShown() const { return m_state.isShown; }
    QString agentName() const { return m_state.agentName; }
    QString departmentName() const { return m_state.departmentName; }
    QString statusWord() const;
    QString statusColor() const;
    bool isListening() const { return m_state.isListening; }
    bool isRunning() const { return m_state.isRunning; }
    QString runningText() const { return m_state.runningText; }
    QString stepText() const { return m_state.stepText; }

signals:
    void changed();

private:
    void followExecutions();
    void update();

    QPointer<AgentSessionManager> m_manager;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_executionConnections;
    ActiveAgentHeaderState m_state;
};

} // namespace velmo
