#include "organization/ui/RoutineScheduleMenu.h"

#include "agents/sessions/RoutineSchedulerService.h"
#include "organization/ParsedTrigger.h"
#include "organization/ui/RoutineEdits.h"

namespace velmo {

namespace {

QVariantMap action(const QString& title, const QString& action, const QVariant& argument = {},
                   bool checked = false, const QString& icon = {})
{
    return {{"kind", "action"}, {"title", title}, {"action", action}, {"argument", argument},
            {"checked", checked}, {"icon", checked ? QStringLiteral("checkmark") : icon}};
}

QVariantMap divider() { return {{"kind", "divider"}}; }

QVariantMap submenu(const QString& title, const QVariantList& items)
{
    return {{"kind", "submenu"}, {"title", title}, {"items", items}};
}

QString maxRunsTitle(int n) { return n == 0 ? QStringLiteral("Unlimited") : QString::number(n) + QStringLiteral(" runs"); }

// The minute of the day a time text stands for, read as the sheet and the
// scheduler read it: "8:00 PM", "20:00" and "20:00 UTC" are one time. None
// for other text.
std::optional<int> minuteOfDay(const std::optional<QString>& time)
{
    const auto parsed = sheetTimeFromTrigger(time);
    if (!parsed)
        return std::nullopt;
    return parsed->first * 60 + parsed->second;
}

// The minute a continuous routine's window starts at, when the window is one
// time and not a range.
std::optional<int> windowStart(const std::optional<QString>& window)
{
    const auto parsed = window ? trigger::parseWindow(*window) : std::nullopt;
    if (!parsed || parsed->end)
        return std::nullopt;
    return parsed->start;
}

// A time choice is ticked when it names the minute the routine's time names.
bool isCurrentTime(const QString& choice, std::optional<int> current)
{
    return current && minuteOfDay(choice) == current;
}

} // namespace

const QStringList& intervalChoices()
{
    static const QStringList list{"10m", "15m", "30m", "45m", "1h", "2h", "4h", "6h", "12h"};
    return list;
}

const QStringList& startTimeChoices()
{
    static const QStringList list{"06:00", "08:00", "09:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00", "22:00"};
    return list;
}

const QStringList& triggerTimeChoices()
{
    static const QStringList list{"06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00", "22:00", "00:00"};
    return list;
}

const QList<int>& maxRunChoices()
{
    static const QList<int> list{0, 1, 3, 5, 10, 25, 50};
    return list;
}

QVariantList buildRoutineScheduleMenu(const Routine& routine, const RoutineMenuState& state)
{
    QVariantList menu;
    menu << (state.isScheduled ? action("Disable Schedule", "toggleSchedule", {}, false, "clock.badge.xmark")
                               : action("Enable Schedule", "toggleSchedule", {}, false, "clock.badge.checkmark"));
    menu << divider() << action("View Routine", "viewRoutine", {}, false, "doc.text") << divider();

    QVariantList cadences;
    for (RoutineCadence cadence : {RoutineCadence::daily, RoutineCadence::weekly, RoutineCadence::monthly,
                                   RoutineCadence::continuous, RoutineCadence::onDemand})
        cadences << action(cadenceDisplayName(cadence), "cadence", int(cadence), cadence == routine.cadence);
    menu << submenu("Cadence", cadences);

    if (routine.cadence == RoutineCadence::continuous) {
        const auto parts = RoutineSchedulerService::splitIntervalTrigger(routine.trigger);
        QVariantList intervals;
        for (const QString& choice : intervalChoices())
            intervals << action(choice, "interval", choice, choice == parts.interval);
        menu << submenu(parts.interval.isEmpty() ? QStringLiteral("Interval")
                                                 : QStringLiteral("Interval (%1)").arg(parts.interval),
                        intervals);
        QVariantList starts{action("Any time", "anyTime", {}, !parts.window), divider()};
        const std::optional<int> start = windowStart(parts.window);
        for (const QString& choice : startTimeChoices())
            starts << action(choice, "startTime", choice, isCurrentTime(choice, start));
        menu << submenu(QStringLiteral("Start Time (%1)").arg(parts.window.value_or(QStringLiteral("any"))), starts);
    } else {
        QVariantList times;
        const std::optional<int> time = minuteOfDay(routine.trigger);
        for (const QString& choice : triggerTimeChoices())
            times << action(choice, "triggerTime", choice, isCurrentTime(choice, time));
        times << divider() << action("Custom...", "customTrigger", {}, false, "clock");
        menu << submenu(routine.trigger ? QStringLiteral("Trigger Time (%1)").arg(*routine.trigger)
                                        : QStringLiteral("Trigger Time"),
                        times);
    }

    QVariantList caps;
    if (state.maxRuns > 0)
        caps << QVariantMap{{"kind", "text"}, {"title", QStringLiteral("%1/%2 runs used").arg(state.runCount).arg(state.maxRuns)}};
    for (int n : maxRunChoices())
        caps << action(maxRunsTitle(n), "maxRuns", n, n == state.maxRuns);
    if (state.runCount >= 1)
        caps << divider() << action("Reset Counter", "resetCounter", {}, false, "arrow.counterclockwise");
    menu << submenu("Max Runs", caps);

    if (state.department && !state.department->agents.isEmpty()) {
        QVariantList agents;
        for (const Agent& agent : state.department->agents)
            agents << action(agent.name, "agent", agent.name, agent.name == routine.agentName);
        menu << submenu("Agent", agents);
    }
    return menu;
}

} // namespace velmo
