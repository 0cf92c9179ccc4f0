#pragma once
// An environment for the organization overview: a fake session manager, a real
// routine scheduler on a settings file in a temporary folder, and counters for
// the panel actions.
#include "agents/sessions/RoutineSchedulerService.h"
#include "core/SettingsStore.h"
#include "organization/FakeSessionManager.h"
#include "organization/ui/OverviewEnvironment.h"

#include <QTemporaryDir>

namespace velmo::test {

class FakeOverviewEnvironment : public QObject, public OverviewEnvironment {
    Q_OBJECT
    Q_INTERFACES(velmo::OverviewEnvironment)
public:
    FakeOverviewEnvironment()
        : settings(settingsDir.filePath("settings.json"))
        , scheduler(settings)
    {
    }

    QObject* asObject() override { return this; }
    AgentSessionManagerInterface* overviewSessionManager() const override { return hasManager ? const_cast<FakeSessionManager*>(&manager) : nullptr; }
    QString overviewProjectPath() const override { return projectPath; }
    RoutineSchedulerService* overviewScheduler() const override { return const_cast<RoutineSchedulerService*>(&scheduler); }
    QList<RoutineDiagnostic> overviewRoutineDiagnostics() const override { return diagnostics; }
    std::optional<ProcessGateState> overviewProcessGate() const override { return gate; }
    void overviewReloadOrganization() override { ++reloads; }
    void overviewStopBackgroundProcesses() override { ++stops; }
    void overviewSoftReset() override { ++softResets; }
    void observeOverviewState(QObject* receiver, std::function<void()> changed) override
    {
        connect(this, &FakeOverviewEnvironment::stateChanged, receiver, [changed] { changed(); });
    }

    void setOrganization(std::optional<Template> organization)
    {
        manager.setOrganization(std::move(organization));
        emit stateChanged();
    }

    QTemporaryDir settingsDir;
    SettingsStore settings;
    RoutineSchedulerService scheduler;
    FakeSessionManager manager;
    bool hasManager = true;
    QString projectPath;
    QList<RoutineDiagnostic> diagnostics;
    std::optional<ProcessGateState> gate = ProcessGateState{0, 10, 0};
    int reloads = 0;
    int stops = 0;
    int softResets = 0;

signals:
    void stateChanged();
};

} // namespace velmo::test
