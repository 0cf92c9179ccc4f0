#include "agents/sessions/RoutineSchedulerService.h"

#include "core/Iso8601.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

namespace {

const QString kEnabledKey = QStringLiteral("enabledRoutineIds");
const QString kMaxRunsKey = QStringLiteral("routineMaxRuns");
const QString kRunCountsKey = QStringLiteral("routineRunCounts");
const QString kLastRunsKey = QStringLiteral("routineLastRunDates");

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A dictionary holding any value that is not an integer counts as empty.
QHash<QString, qint64> readCounts(const SettingsStore& settings, const QString& key)
{
    QHash<QString, qint64> counts;
    const QVariantMap map = settings.mapValue(key);
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!isInteger(it.value()))
            return {};
        counts.insert(it.key(), it.value().toLongLong());
    }
    return counts;
}

QVariantMap toVariantMap(const QHash<QString, qint64>& counts)
{
    QVariantMap map;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Last runs: a dictionary of ISO 8601 UTC texts; any other value empties it.
QVariantMap readLastRuns(const SettingsStore& settings, const QString& key)
{
    const QVariantMap map = settings.mapValue(key);
    for (const QVariant& value : map) {
        if (value.typeId() != QMetaType::QString)
            return {};
    }
    return map;
}

std::optional<QDateTime> parseInstant(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

int minutesOfDay(const QDateTime& date)
{
    const QTime time = date.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

bool hasNotRunThisPeriod(const QDateTime& lastRun, RoutineCadence cadence, const QDateTime& now)
{
    const QDate last = lastRun.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    switch (cadence) {
    case RoutineCadence::daily:
        return last != today;
    case RoutineCadence::weekly:
        return lastRun.secsTo(now) > 518400;
    case RoutineCadence::monthly:
        return last.month() != today.month() || last.year() != today.year();
    case RoutineCadence::continuous:
    case RoutineCadence::onDemand:
        return false;
    }
    return false;
}

} // namespace

RoutineSchedulerService::RoutineSchedulerService(SettingsStore& settings, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    m_timer.setInterval(kPeriodSeconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &RoutineSchedulerService::tick);
    loadState();
}

QString RoutineSchedulerService::settingsKey(const QString& base, const QString& projectPath)
{
    return SettingsStore::projectKey(base, projectPath);
}

QString RoutineSchedulerService::projectPath() const
{
    if (!m_managerObject || !m_manager)
        return m_loadedProject;
    return m_manager->projectDirectoryURL().value_or(QString());
}

void RoutineSchedulerService::loadState()
{
    m_loadedProject = projectPath();
    const QStringList enabled = m_settings.stringListValue(settingsKey(kEnabledKey, m_loadedProject));
    m_enabledIds = QSet<QString>(enabled.begin(), enabled.end());
    m_maxRuns = readCounts(m_settings, settingsKey(kMaxRunsKey, m_loadedProject));
    m_runCounts = readCounts(m_settings, settingsKey(kRunCountsKey, m_loadedProject));
    emit enabledIdsChanged();
    emit maxRunsChanged();
    emit runCountsChanged();
}

void RoutineSchedulerService::start(AgentSessionManagerInterface* manager)
{
    if (m_isRunning) {
        const bool changed = !m_managerObject || m_manager != manager;
        m_manager = manager;
        m_managerObject = manager ? manager->asObject() : nullptr;
        if (changed)
            logDebug(agent) << QStringLiteral("RoutineScheduler: rebound to new manager (project switch)");
        // Schedule state belongs to a project: a switch brings the new project's state.
        if (projectPath() != m_loadedProject)
            loadState();
        return;
    }
    m_manager = manager;
    m_managerObject = manager ? manager->asObject() : nullptr;
    m_isRunning = true;
    emit isRunningChanged();
    loadState();
    logDebug(agent) << QStringLiteral("RoutineScheduler: Started — %1 enabled, checking every %2s")
              .arg(m_enabledIds.size())
              .arg(kPeriodSeconds);
    tick();
    m_timer.start();
}

void RoutineSchedulerService::stop()
{
    m_timer.stop();
    if (m_isRunning) {
        m_isRunning = false;
        emit isRunningChanged();
    }
    logDebug(agent) << QStringLiteral("RoutineScheduler: Stopped");
}

QList<Routine> RoutineSchedulerService::allRoutines(const QList<Department>& departments)
{
    QList<Routine> routines;
    for (const Department& department : departments)
        routines.append(department.routines);
    return routines;
}

bool RoutineSchedulerService::isBusy(const Routine& routine) const
{
    if (m_inFlight.contains(m_loadedProject + QLatin1Char('\n') + routine.id))
        return true;
    for (RoutineExecution* execution : m_manager->activeExecutions()) {
        if (!execution || !execution->routine() || execution->routine()->id != routine.id)
            continue;
        const ExecutionStatus status = execution->status();
        if (status == ExecutionStatus::running || status == ExecutionStatus::paused)
            return true;
    }
    return false;
}

QHash<QString, QDateTime> RoutineSchedulerService::lastRuns() const
{
    QHash<QString, QDateTime> runs;
    const QVariantMap stored = readLastRuns(m_settings, settingsKey(kLastRunsKey, projectPath()));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (const auto at = parseInstant(it.value()))
            runs.insert(it.key(), *at);
    return runs;
}

QStringList RoutineSchedulerService::tick()
{
    QStringList dispatched;
    if (!m_managerObject || !m_manager)
        return dispatched;
    // The same manager may have been pointed at another project folder.
    if (projectPath() != m_loadedProject)
        loadState();
    const std::optional<Template> organization = m_manager->organization();
    if (!organization || m_enabledIds.isEmpty())
        return dispatched;
    const QDateTime now = m_clock();
    QVariantMap lastRuns = readLastRuns(m_settings, settingsKey(kLastRunsKey, m_loadedProject));

    for (const Routine& routine : allRoutines(organization->departments)) {
        if (!m_enabledIds.contains(routine.id))
            continue;
        const qint64 cap = m_maxRuns.value(routine.id, 0);
        if (cap >= 1 && m_runCounts.contains(routine.id) && m_runCounts.value(routine.id) >= cap)
            continue;
        if (isBusy(routine))
            continue;
        if (!shouldFire(routine, now, parseInstant(lastRuns.value(routine.id))))
            continue;
        fire(routine, now, lastRuns);
        dispatched.append(routine.id);
    }
    return dispatched;
}

void RoutineSchedulerService::fire(const Routine& routine, const QDateTime& now, QVariantMap& lastRuns)
{
    const qint64 count = m_runCounts.value(routine.id, 0);
    logDebug(agent) << QStringLiteral("RoutineScheduler: AUTO-FIRING '%1' (cadence: %2, trigger: %3, run %4/%5)")
              .arg(routine.name, rawValue(routine.cadence), routine.trigger.value_or(QStringLiteral("?")))
              .arg(count + 1)
              .arg(m_maxRuns.value(routine.id, 0));
    lastRuns.insert(routine.id, isoDateTimeTextWholeSeconds(now));
    m_settings.setValue(settingsKey(kLastRunsKey, m_loadedProject), lastRuns);
    m_runCounts.insert(routine.id, count + 1);
    storeRunCounts();

    // The run becomes visible among the manager's threads only once it holds a
    // process slot; until its dispatch returns it counts as busy.
    const QString flightKey = m_loadedProject + QLatin1Char('\n') + routine.id;
    m_inFlight.insert(flightKey);
    QPointer<QObject> managerObject = m_managerObject;
    AgentSessionManagerInterface* manager = m_manager;
    QMetaObject::invokeMethod(
        this,
        [this, managerObject, manager, routine, flightKey] {
            if (!managerObject) {
                m_inFlight.remove(flightKey);
                return;
            }
            QCoro::connect(manager->dispatchRoutine(routine), this, [this, flightKey] { m_inFlight.remove(flightKey); });
        },
        Qt::QueuedConnection);
}

bool RoutineSchedulerService::shouldFire(const Routine& routine, const QDateTime& now,
                                         const std::optional<QDateTime>& lastRun)
{
    if (routine.cadence == RoutineCadence::onDemand)
        return false;
    const std::optional<ParsedTrigger> parsed = parseTrigger(routine.trigger, routine.cadence);
    if (!parsed)
        return false;
    if (parsed->kind == ParsedTrigger::Kind::timeOfDay) {
        if (lastRun && !hasNotRunThisPeriod(*lastRun, routine.cadence, now))
            return false;
        const int diff = minutesOfDay(now) - (parsed->hour * 60 + parsed->minute);
        return diff == 0 || diff == 1;
    }
    if (parsed->window && !parsed->window->contains(minutesOfDay(now)))
        return false;
    if (!lastRun)
        return true;
    return static_cast<double>(lastRun->msecsTo(now)) / 1000.0 >= parsed->intervalSeconds;
}

std::optional<ParsedTrigger> RoutineSchedulerService::parseTrigger(const std::optional<QString>& trigger,
                                                                   RoutineCadence cadence)
{
    return trigger::parse(trigger, cadence);
}

void RoutineSchedulerService::setEnabled(const QString& routineId, bool enabled)
{
    if (enabled) {
        m_enabledIds.insert(routineId);
        resetRunCount(routineId);
    } else {
        m_enabledIds.remove(routineId);
    }
    storeEnabledIds();
}

void RoutineSchedulerService::setMaxRuns(const QString& routineId, qint64 cap)
{
    m_maxRuns.insert(routineId, cap);
    m_settings.setValue(settingsKey(kMaxRunsKey, m_loadedProject), toVariantMap(m_maxRuns));
    emit maxRunsChanged();
}

void RoutineSchedulerService::resetRunCount(const QString& routineId)
{
    m_runCounts.insert(routineId, 0);
    storeRunCounts();
}

void RoutineSchedulerService::storeEnabledIds()
{
    m_settings.setValue(settingsKey(kEnabledKey, m_loadedProject), QStringList(enabledIdList()));
    emit enabledIdsChanged();
}

void RoutineSchedulerService::storeRunCounts()
{
    m_settings.setValue(settingsKey(kRunCountsKey, m_loadedProject), toVariantMap(m_runCounts));
    emit runCountsChanged();
}

int RoutineSchedulerService::enabledRoutineCount() const
{
    if (m_managerObject && m_manager) {
        if (const auto organization = m_manager->organization()) {
            int count = 0;
            for (const Routine& routine : allRoutines(organization->departments))
                count += m_enabledIds.contains(routine.id) ? 1 : 0;
            return count;
        }
    }
    return static_cast<int>(m_enabledIds.size());
}

QStringList RoutineSchedulerService::enabledIdList() const
{
    QStringList ids(m_enabledIds.begin(), m_enabledIds.end());
    ids.sort();
    return ids;
}

QVariantMap RoutineSchedulerService::maxRunsMap() const { return toVariantMap(m_maxRuns); }
QVariantMap RoutineSchedulerService::runCountsMap() const { return toVariantMap(m_runCounts); }

} // namespace velmo
