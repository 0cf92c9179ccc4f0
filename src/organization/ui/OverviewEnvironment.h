#pragma once
// What the organization overview needs of the app-wide environment. The
// environment implements it and names it in Q_INTERFACES, so the overview finds
// it behind the QObject that the panel hands to its views.
#include "organization/AgentSessionManagerInterface.h"
#include "organization/RoutineDiagnostic.h"

#include <QObject>
#include <functional>

namespace velmo {

class RoutineSchedulerService;

struct ProcessGateState {
    int activeSlots = 0;
    int maxConcurrent = 0;
    int queued = 0;
};

class OverviewEnvironment {
public:
    virtual ~OverviewEnvironment() = default;
    virtual QObject* asObject() = 0;
    // The active workspace's session manager; null while there is none.
    virtual AgentSessionManagerInterface* overviewSessionManager() const = 0;
    // The session manager's project path (the calendar's folder); empty without one.
    virtual QString overviewProjectPath() const = 0;
    virtual RoutineSchedulerService* overviewScheduler() const = 0;
    virtual QList<RoutineDiagnostic> overviewRoutineDiagnostics() const = 0;
    // None without a full session manager.
    virtual std::optional<ProcessGateState> overviewProcessGate() const = 0;
    virtual void overviewReloadOrganization() = 0;
    virtual void overviewStopBackgroundProcesses() = 0;
    virtual void overviewSoftReset() = 0;
    // Calls `changed` whenever the session manager, its organization, diagnostics,
    // executions or process gate change, until `receiver` is destroyed.
    virtual void observeOverviewState(QObject* receiver, std::function<void()> changed) = 0;
    // Calls `changed` whenever a calendar day file was written, until `receiver` is destroyed.
    virtual void observeCalendarChanges(QObject* receiver, std::function<void()> changed)
    {
        Q_UNUSED(receiver);
        Q_UNUSED(changed);
    }
};

} // namespace velmo

Q_DECLARE_INTERFACE(velmo::OverviewEnvironment, "velmo.OverviewEnvironment")
