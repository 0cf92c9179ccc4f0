#include "organization/ui/OrganizationOverviewViewModel.h"
#include "platform/FileOpener.h"

#include "agents/sessions/RoutineSchedulerService.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "core/NotificationHub.h"
#include "core/OffThread.h"
#include "organization/RoutineMetadata.h"
#include "organization/ui/FileReveal.h"
#include "organization/ui/OrgPaths.h"
#include "organization/ui/RoutineEdits.h"
#include "organization/ui/RoutineScheduleMenu.h"
#include "platform/RecursiveFileWatcher.h"

#include <QFileInfo>
#include <qcoro/qcorotask.h>

namespace velmo {

namespace {

QCoro::Task<> dispatchAndRelease(QPointer<OrganizationOverviewViewModel> self, AgentSessionManagerInterface* manager,
                                 QPointer<QObject> managerObject, Routine routine,
                                 std::function<void()> done)
{
    if (managerObject)
        co_await manager->dispatchRoutine(routine);
    if (self)
        done();
}

} // namespace

OrganizationOverviewViewModel::OrganizationOverviewViewModel(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_openFile([](const QString& path) {
        if (!velmo::FileOpener::open(path))
            revealInFileManager(path);
    })
    , m_rows(new OrgTreeListModel(this))
    , m_today([this] { return now(); })
{
    // Bursts of changes (a load finishing, several signals) rebuild the rows once.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &OrganizationOverviewViewModel::rebuildRows);
    // Touched badges step down through their levels while the panel is open.
    m_badgeTick.setInterval(15000);
    connect(&m_badgeTick, &QTimer::timeout, this, &OrganizationOverviewViewModel::scheduleRebuild);
    // A burst of browser-weft writes reloads the integrations once, a second after the last.
    m_weftReload.setSingleShot(true);
    m_weftReload.setInterval(1000);
    connect(&m_weftReload, &QTimer::timeout, this, &OrganizationOverviewViewModel::reloadIntegrations);
    connect(&m_today, &TodayEventCounter::countChanged, this, &OrganizationOverviewViewModel::scheduleRebuild);
    connect(&NotificationHub::shared(), &NotificationHub::agentDidCreateFile, this,
            &OrganizationOverviewViewModel::markAgentTouched);
}

OrganizationOverviewViewModel::~OrganizationOverviewViewModel() = default;

void OrganizationOverviewViewModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_today.invalidate();
}

void OrganizationOverviewViewModel::setEnvironment(QObject* environment)
{
    if (environment == m_environmentObject)
        return;
    m_observation.reset();
    m_environmentObject = environment;
    m_environment = qobject_cast<OverviewEnvironment*>(environment);
    if (m_environment) {
        m_observation = std::make_unique<QObject>();
        m_environment->observeOverviewState(m_observation.get(), [this] { environmentStateChanged(); });
        m_environment->observeCalendarChanges(m_observation.get(), [this] { calendarDidChange(); });
    }
    emit environmentChanged();
    environmentStateChanged();
}

OverviewEnvironment* OrganizationOverviewViewModel::liveEnvironment() const
{
    return m_environmentObject ? m_environment : nullptr;
}

void OrganizationOverviewViewModel::environmentStateChanged()
{
    OverviewEnvironment* env = liveEnvironment();
    RoutineSchedulerService* scheduler = env ? env->overviewScheduler() : nullptr;
    if (scheduler != m_schedulerObject) {
        if (m_schedulerObject)
            disconnect(m_schedulerObject, nullptr, this, nullptr);
        m_schedulerObject = scheduler;
        if (scheduler) {
            connect(scheduler, &RoutineSchedulerService::enabledIdsChanged, this, &OrganizationOverviewViewModel::scheduleRebuild);
            connect(scheduler, &RoutineSchedulerService::maxRunsChanged, this, &OrganizationOverviewViewModel::scheduleRebuild);
            connect(scheduler, &RoutineSchedulerService::runCountsChanged, this, &OrganizationOverviewViewModel::scheduleRebuild);
        }
    }
    m_today.setProjectPath(env ? env->overviewProjectPath() : QString());
    // The first folder is taken as it is; every later change reloads the lists.
    const QString folder = organizationFolder();
    if (folder != m_observedFolder) {
        const bool reload = m_hasSeenFolder;
        m_observedFolder = folder;
        m_hasSeenFolder = true;
        if (reload)
            refresh();
    }
    scheduleRebuild();
}

std::optional<Template> OrganizationOverviewViewModel::organization() const
{
    OverviewEnvironment* env = liveEnvironment();
    AgentSessionManagerInterface* manager = env ? env->overviewSessionManager() : nullptr;
    return manager ? manager->organization() : std::nullopt;
}

QString OrganizationOverviewViewModel::organizationFolder() const
{
    const auto org = organization();
    return org ? org->sourcePath : QString();
}

std::optional<Routine> OrganizationOverviewViewModel::routine(const QString& routineId) const
{
    const auto org = organization();
    if (!org)
        return std::nullopt;
    for (const Department& department : org->departments) {
        for (const Routine& routine : department.routines) {
            if (routine.id == routineId)
                return routine;
        }
    }
    return std::nullopt;
}

// ---- nodes ----

void OrganizationOverviewViewModel::toggleNode(const QString& key)
{
    if (m_expanded.remove(key)) {
        scheduleRebuild();
        return;
    }
    m_expanded.insert(key);
    if (key.startsWith(QLatin1String("org/dept/")))
        loadDepartmentFiles(key.mid(9));
    else if (key == QLatin1String("org/integrations"))
        loadIntegrations();
    scheduleRebuild();
}

void OrganizationOverviewViewModel::loadDepartmentFiles(const QString& departmentId)
{
    if (m_departmentFiles.contains(departmentId) || m_loadingDepartments.contains(departmentId))
        return;
    const auto org = organization();
    if (!org)
        return;
    const auto it = std::find_if(org->departments.cbegin(), org->departments.cend(),
                                 [&](const Department& d) { return d.id == departmentId; });
    if (it == org->departments.cend())
        return;
    m_loadingDepartments.insert(departmentId);
    const quint64 generation = m_generation;
    const auto read = [department = *it, known = org->runtimeKnownSubfolders] {
        return readDepartmentFiles(department, known);
    };
    runOffThread(this, read, [this, departmentId, generation](const DepartmentFiles& files) {
        if (generation != m_generation)
            return; // a refresh came in between; its own read wins
        m_loadingDepartments.remove(departmentId);
        m_departmentFiles.insert(departmentId, files);
        scheduleRebuild();
        emit departmentFilesLoaded(departmentId);
    });
}

std::optional<DepartmentFiles> OrganizationOverviewViewModel::departmentFiles(const QString& departmentId) const
{
    const auto it = m_departmentFiles.constFind(departmentId);
    return it == m_departmentFiles.cend() ? std::nullopt : std::optional(*it);
}

void OrganizationOverviewViewModel::refresh()
{
    ++m_generation;
    m_departmentFiles.clear();
    m_loadingDepartments.clear();
    for (const QString& key : std::as_const(m_expanded)) {
        if (key.startsWith(QLatin1String("org/dept/")))
            loadDepartmentFiles(key.mid(9));
    }
    stopBrowserWeftWatcher();
    ++m_integrationGeneration;
    m_integrationsLoading = false;
    m_integrations.reset();
    if (m_expanded.contains(QStringLiteral("org/integrations")))
        loadIntegrations();
    scheduleRebuild();
}

// ---- touched files ----

void OrganizationOverviewViewModel::markAgentTouched(const QString& path)
{
    const QString folder = organizationFolder();
    if (folder.isEmpty() || !isPathInsideFolder(path, folder))
        return;
    m_touched.insert(canonicalOrCleanPath(path), now());
    m_badgeTick.start();
    scheduleRebuild();
}

std::optional<OrgFileRecency> OrganizationOverviewViewModel::agentTouchRecency(const QString& path)
{
    if (m_touched.isEmpty())
        return std::nullopt;
    const QString key = canonicalOrCleanPath(path);
    const auto it = m_touched.constFind(key);
    if (it == m_touched.cend())
        return std::nullopt;
    const auto level = recencyForElapsed(it->secsTo(now()));
    if (!level) {
        m_touched.remove(key);
        if (m_touched.isEmpty())
            m_badgeTick.stop();
    }
    return level;
}

// ---- calendar ----

int OrganizationOverviewViewModel::todayEventCount() const
{
    return const_cast<TodayEventCounter&>(m_today).count();
}

void OrganizationOverviewViewModel::calendarDidChange()
{
    m_today.invalidate();
}

// ---- routine edits ----

void OrganizationOverviewViewModel::updateRoutineMetadata(const QString& filePath, const QString& key,
                                                          const QString& value)
{
    rewriteRoutineMetadata(filePath, key, value);
}

void OrganizationOverviewViewModel::beginCustomTrigger(const QString& routineId)
{
    const auto found = routine(routineId);
    if (!found)
        return;
    // A trigger that is no time of day opens the sheet at noon.
    const auto time = sheetTimeFromTrigger(found->trigger).value_or(std::pair{12, 0});
    m_hour = time.first;
    m_minute = time.second;
    m_sheetError.clear();
    m_sheetRoutine = found;
    emit sheetChanged();
}

void OrganizationOverviewViewModel::setCustomTriggerHour(int hour)
{
    hour = std::clamp(hour, 0, 23);
    if (hour == m_hour)
        return;
    m_hour = hour;
    emit sheetChanged();
}

void OrganizationOverviewViewModel::setCustomTriggerMinute(int minute)
{
    minute = std::clamp(minute, 0, 59);
    if (minute == m_minute)
        return;
    m_minute = minute;
    emit sheetChanged();
}

bool OrganizationOverviewViewModel::applyCustomTrigger()
{
    if (!m_sheetRoutine)
        return false;
    const QString value = QString::asprintf("%02d:%02d", m_hour, m_minute);
    // On-demand routines keep a time of day for when they are made timed again.
    const RoutineCadence cadence = m_sheetRoutine->cadence == RoutineCadence::onDemand ? RoutineCadence::daily
                                                                                         : m_sheetRoutine->cadence;
    if (!triggerIsValidFor(value, cadence)) {
        m_sheetError = QStringLiteral("This time is not a valid trigger for a %1 routine.")
                           .arg(cadenceDisplayName(cadence).toLower());
        emit sheetChanged();
        return false;
    }
    OverviewEnvironment* env = liveEnvironment();
    if (env) {
        if (!RoutineSchedulerService::writeTrigger(*m_sheetRoutine, value)) {
            m_sheetError = QStringLiteral("The routine file could not be written.");
            emit sheetChanged();
            return false;
        }
        env->overviewReloadOrganization();
    }
    cancelCustomTrigger();
    return true;
}

void OrganizationOverviewViewModel::cancelCustomTrigger()
{
    m_sheetRoutine.reset();
    m_sheetError.clear();
    emit sheetChanged();
}

// ---- routine menu and run ----

QVariantList OrganizationOverviewViewModel::routineMenu(const QString& routineId) const
{
    const auto found = routine(routineId);
    if (!found)
        return {};
    RoutineMenuState state;
    OverviewEnvironment* env = liveEnvironment();
    if (RoutineSchedulerService* scheduler = env ? env->overviewScheduler() : nullptr) {
        state.isScheduled = scheduler->enabledIds().contains(routineId);
        state.maxRuns = scheduler->maxRuns().value(routineId, 0);
        state.runCount = scheduler->runCounts().value(routineId, 0);
    }
    if (const auto org = organization()) {
        for (const Department& department : org->departments) {
            if (department.id == found->departmentId) {
                state.department = department;
                break;
            }
        }
    }
    return buildRoutineScheduleMenu(*found, state);
}

void OrganizationOverviewViewModel::performRoutineAction(const QString& routineId, const QString& action,
                                                         const QVariant& argument)
{
    const auto found = routine(routineId);
    if (!found)
        return;
    OverviewEnvironment* env = liveEnvironment();
    RoutineSchedulerService* scheduler = env ? env->overviewScheduler() : nullptr;
    const auto writeTriggerAndReload = [&](const QString& text) {
        RoutineSchedulerService::writeTrigger(*found, text);
        if (env)
            env->overviewReloadOrganization();
    };
    const auto parts = RoutineSchedulerService::splitIntervalTrigger(found->trigger);
    if (action == QLatin1String("toggleSchedule")) {
        if (scheduler)
            scheduler->setEnabled(routineId, !scheduler->enabledIds().contains(routineId));
    } else if (action == QLatin1String("viewRoutine")) {
        openFile(found->fileURL);
    } else if (action == QLatin1String("cadence")) {
        // The cadence and a trigger it can read go in one write; the session
        // manager's folder watch reloads the organization.
        writeCadenceChange(*found, RoutineCadence(argument.toInt()));
    } else if (action == QLatin1String("interval")) {
        writeTriggerAndReload(RoutineSchedulerService::composeIntervalTrigger(argument.toString(), parts.window));
    } else if (action == QLatin1String("anyTime")) {
        writeTriggerAndReload(parts.interval);
    } else if (action == QLatin1String("startTime")) {
        writeTriggerAndReload(RoutineSchedulerService::composeIntervalTrigger(parts.interval, argument.toString()));
    } else if (action == QLatin1String("triggerTime")) {
        writeTriggerAndReload(argument.toString());
    } else if (action == QLatin1String("customTrigger")) {
        beginCustomTrigger(routineId);
    } else if (action == QLatin1String("maxRuns")) {
        if (scheduler)
            scheduler->setMaxRuns(routineId, argument.toInt());
    } else if (action == QLatin1String("resetCounter")) {
        if (scheduler)
            scheduler->resetRunCount(routineId);
    } else if (action == QLatin1String("agent")) {
        updateRoutineMetadata(found->fileURL, QStringLiteral("Agent"), argument.toString());
    }
}

void OrganizationOverviewViewModel::runRoutine(const QString& routineId)
{
    // A second click while the first dispatch is under way does nothing.
    if (m_dispatching.contains(routineId))
        return;
    const auto found = routine(routineId);
    OverviewEnvironment* env = liveEnvironment();
    AgentSessionManagerInterface* manager = env ? env->overviewSessionManager() : nullptr;
    if (!found || !manager)
        return;
    m_dispatching.insert(routineId);
    scheduleRebuild();
    dispatchAndRelease(this, manager, manager->asObject(), *found, [this, routineId] {
        m_dispatching.remove(routineId);
        scheduleRebuild();
    });
}

void OrganizationOverviewViewModel::openFile(const QString& path)
{
    if (m_openFile && !path.isEmpty())
        m_openFile(path);
}

void OrganizationOverviewViewModel::openDiagnosticFile(const QString& path)
{
    if (QFileInfo::exists(path))
        openFile(path);
    else
        revealInFileManager(QFileInfo(path).absolutePath());
}

void OrganizationOverviewViewModel::performAction(const QString& action)
{
    OverviewEnvironment* env = liveEnvironment();
    NotificationHub& hub = NotificationHub::shared();
    if (action == QLatin1String("stopBackground")) {
        if (env)
            env->overviewStopBackgroundProcesses();
    } else if (action == QLatin1String("softReset")) {
        if (env)
            env->overviewSoftReset();
    } else if (action == QLatin1String("openCalendar")) {
        emit hub.toggleCalendarPanel();
    } else if (action == QLatin1String("openInspector")) {
        emit hub.toggleMemoryInspectorPanel();
    } else if (action == QLatin1String("openKnowledgeGraph")) {
        emit hub.toggleKnowledgeGraphPanel();
    }
}

void OrganizationOverviewViewModel::scheduleRebuild()
{
    m_rebuild.start();
}

} // namespace velmo
