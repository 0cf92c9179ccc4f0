#pragma once
// What the workspace and the routine scheduler need of a workspace's agent
// session manager. The session manager implements it; tests use small fakes.
#include "organization/Agent.h"
#include "organization/Routine.h"
#include "organization/Template.h"
#include "organization/ThreadPaths.h"

#include <QList>
#include <QUuid>
#include <optional>
#include <qcoro/qcorotask.h>

class QObject;

namespace velmo {

class ModelContext;
class RoutineExecution;

class AgentSessionManagerInterface {
public:
    virtual ~AgentSessionManagerInterface() = default;

    // The manager as a QObject, so that holders can keep a weak reference.
    virtual QObject* asObject() = 0;

    virtual std::optional<Template> organization() const = 0;
    virtual QList<Agent> agents() const = 0;

    virtual ModelContext* modelContext() const = 0;
    virtual void setModelContext(ModelContext* context) = 0;
    virtual std::optional<QString> projectDirectoryURL() const = 0;
    virtual void setProjectDirectoryURL(const std::optional<QString>& folder) = 0;

    // Parses, lints and watches the organization folder; on failure logs and keeps the old one.
    virtual void loadOrganization(const QString& organizationFolder) = 0;
    // Builds the default organization with its first-contact agent, and
    // restores the threads of the workspace of that project folder (none: no folder).
    virtual QCoro::Task<> initializeDefaultAgent(std::optional<QString> projectFolder) = 0;
    virtual void stopFileWatcher() = 0;

    virtual QList<RoutineExecution*> activeExecutions() const = 0;
    // The selected thread, else the active agent's most recent manual thread; the one the chat shows.
    virtual RoutineExecution* activeExecution() const = 0;
    // Tears every thread down, stops its agent service and empties the list and the selection.
    virtual void tearDownThreads() = 0;
    // The workspace closes (the app goes on): every caller waiting for a
    // child hears that the workspace was closed, kept for its next turn.
    virtual void endWaitsOfClosedWorkspace() {}
    // Archives the conversations of a manager that runs the default
    // organization (a later start would never restore them) where the
    // workspace files them when it moves on to a folder of those paths.
    virtual void archiveDefaultConversations(const ThreadPaths& next) {}
    virtual void setSelectedExecutionId(const std::optional<QUuid>& id) = 0;

    // Runs the routine as a fresh agent thread once it holds a process slot.
    virtual QCoro::Task<> dispatchRoutine(Routine routine) = 0;

    // Ends every thread's agent process; manual threads stay listed, background ones go.
    virtual void stopAllAIProcesses() = 0;
    // Cancels queued boots and zeroes the process slots.
    virtual void resetProcessGate() = 0;
};

} // namespace velmo
