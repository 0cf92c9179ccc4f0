#pragma once
// What the relay asks of the rest of the application: the active workspace's
// agent sessions, the open workspaces, the project folder and the theme. The
// composition root implements MobileRelayLinks over its environment; the
// session side has an implementation over the agent session manager
// (SessionManagerRelayLink). Tests use small fakes. Main thread only.
#include "agents/sessions/thread/ThreadTurn.h"
#include "core/PanelLayout.h"
#include "organization/Agent.h"
#include "organization/OrganizationEnums.h"
#include "organization/Routine.h"
#include "organization/Template.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QObject;

namespace velmo {

class RoutineExecution;

// One workspace's agent session manager as the phone drives it.
class RelaySessionLink {
public:
    virtual ~RelaySessionLink() = default;
    virtual QObject* asObject() = 0;

    virtual std::optional<Template> organization() const = 0;
    virtual QList<Agent> agents() const = 0;
    // What the user is looking at: the agent of activeExecution(), else the
    // active agent. The phone is told this one, and its messages go to that thread.
    virtual std::optional<Agent> shownAgent() const = 0;
    virtual AgentStatus agentStatus(const QString& agentId) const = 0;
    virtual QList<RoutineExecution*> activeExecutions() const = 0;
    // The selected thread, else the active agent's latest manual thread.
    virtual RoutineExecution* activeExecution() const = 0;
    virtual void selectExecution(const QUuid& id) = 0;
    // Reuses the agent's manual thread or makes a standby one; focuses it.
    virtual QCoro::Task<> createStandbySession(Agent agent) = 0;
    // Stores the turn's message in the thread and sends it to the thread's
    // agent, booting the thread when it has none; the failure's text, or none.
    virtual QCoro::Task<std::optional<QString>> sendTurn(RoutineExecution* thread, ThreadTurn turn) = 0;
    // Stores the thread with every message it shows.
    virtual void saveThread(RoutineExecution* thread) = 0;
    virtual QCoro::Task<> dispatchRoutine(Routine routine) = 0;
};

// One open workspace as the phone lists it.
struct RelayWorkspace {
    QUuid id;
    int index = 0;
    QString displayName;
    std::optional<QString> projectPath;
    bool hasUnreadActivity = false;
    bool isActive = false;
    RelaySessionLink* sessions = nullptr; // null while the workspace has none
};

class MobileRelayLinks {
public:
    virtual ~MobileRelayLinks() = default;

    // The active workspace's sessions; null while it has none.
    virtual RelaySessionLink* sessions() = 0;
    virtual QList<RelayWorkspace> workspaces() = 0;
    virtual void switchToWorkspace(const QUuid& id) = 0;
    // The active workspace's project folder.
    virtual std::optional<QString> projectDirectory() const = 0;
    virtual LayoutStyle layoutStyle() const = 0;
    // Stores the style; the environment then reports it through observeLayoutStyle.
    virtual void setLayoutStyle(LayoutStyle style) = 0;
    virtual bool isAdminMode() const = 0;
    virtual QString appVersion() const = 0;

    // Called after every switch of the active workspace, once it is applied.
    virtual void observeWorkspaceChanges(QObject* receiver, std::function<void()> changed) = 0;
    // Called after every assignment of the theme, also of the value it had.
    virtual void observeLayoutStyle(QObject* receiver, std::function<void(LayoutStyle)> assigned) = 0;
};

} // namespace velmo
