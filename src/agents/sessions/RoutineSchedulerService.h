#pragma once
// Fires the active workspace's enabled routines when they are due: at start and
// then every 60 s, by cadence and trigger. Schedule state (enabled ids, caps, run
// counts, last runs) is kept per project folder in the settings.
#include "organization/AgentSessionManagerInterface.h"
#include "organization/ParsedTrigger.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <functional>

namespace velmo {

class SettingsStore;

class RoutineSchedulerService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList enabledIds READ enabledIdList NOTIFY enabledIdsChanged)
    Q_PROPERTY(QVariantMap maxRuns READ maxRunsMap NOTIFY maxRunsChanged)
    Q_PROPERTY(QVariantMap runCounts READ runCountsMap NOTIFY runCountsChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kPeriodSeconds = 60;

    // The clock answers "now"; local time of day and calendar days follow the system time zone.
    explicit RoutineSchedulerService(SettingsStore& settings, Clock clock = {}, QObject* parent = nullptr);

    void start(AgentSessionManagerInterface* manager);
    void stop();
    // One scheduling pass; the ids of the routines it dispatched, in order.
    QStringList tick();

    void setEnabled(const QString& routineId, bool enabled);
    void setMaxRuns(const QString& routineId, qint64 cap);
    void resetRunCount(const QString& routineId);
    int enabledRoutineCount() const;

    const QSet<QString>& enabledIds() const { return m_enabledIds; }
    const QHash<QString, qint64>& maxRuns() const { return m_maxRuns; }
    const QHash<QString, qint64>& runCounts() const { return m_runCounts; }
    bool isRunning() const { return m_isRunning; }
    // When each routine of the loaded project last fired; unreadable entries are left out.
    QHash<QString, QDateTime> lastRuns() const;

    struct IntervalParts {
        QString interval;
        std::optional<QString> window;
        bool operator==(const IntervalParts&) const = default;
    };
    static IntervalParts splitIntervalTrigger(const std::optional<QString>& trigger);
    static QString composeIntervalTrigger(const QString& interval, const std::optional<QString>& window);
    // Rewrites every "- **Trigger:**" line of the routine's file. Values with line
    // breaks are refused (false), as is an unreadable or unwritable file.
    static bool writeTrigger(const Routine& routine, const QString& value);
    static std::optional<ParsedTrigger> parseTrigger(const std::optional<QString>& trigger, RoutineCadence cadence);
    static QList<Routine> allRoutines(const QList<Department>& departments);
    // The due test.
    static bool shouldFire(const Routine& routine, const QDateTime& now, const std::optional<QDateTime>& lastRun);

    // The per-project settings keys ("enabledRoutineIds.<project folder>").
    static QString settingsKey(const QString& base, const QString& projectPath);

signals:
    void enabledIdsChanged();
    void maxRunsChanged();
    void runCountsChanged();
    void isRunningChanged();

private:
    QStringList enabledIdList() const;
    QVariantMap maxRunsMap() const;
    QVariantMap runCountsMap() const;
    QString projectPath() const;
    void loadState();
    void storeEnabledIds();
    void storeRunCounts();
    bool isBusy(const Routine& routine) const;
    void fire(const Routine& routine, const QDateTime& now, QVariantMap& lastRuns);

    SettingsStore& m_settings;
    Clock m_clock;
    QSet<QString> m_enabledIds;
    QHash<QString, qint64> m_maxRuns;
    QHash<QString, qint64> m_runCounts;
    bool m_isRunning = false;
    AgentSessionManagerInterface* m_manager = nullptr;
    QPointer<QObject> m_managerObject;
    QString m_loadedProject;
    QTimer m_timer;
    // Dispatches started but not yet finished, per project: "<project>\n<routine id>".
    QSet<QString> m_inFlight;
};

} // namespace velmo
