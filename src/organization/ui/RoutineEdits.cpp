#include "organization/ui/RoutineEdits.h"

#include "agents/sessions/RoutineSchedulerService.h"

namespace velmo {

QString cadenceDisplayName(RoutineCadence cadence)
{
    switch (cadence) {
    case RoutineCadence::daily: return QStringLiteral("Daily");
    case RoutineCadence::weekly: return QStringLiteral("Weekly");
    case RoutineCadence::monthly: return QStringLiteral("Monthly");
    case RoutineCadence::continuous: return QStringLiteral("Continuous");
    case RoutineCadence::onDemand: return QStringLiteral("On Demand");
    }
    return {};
}

QString cadenceColor(RoutineCadence cadence)
{
    switch (cadence) {
    case RoutineCadence::daily: return QStringLiteral("#0a84ff");
    case RoutineCadence::weekly: return QStringLiteral("#bf5af2");
    case RoutineCadence::monthly: return QStringLiteral("#ff9f0a");
    case RoutineCadence::continuous: return QStringLiteral("#30d158");
    case RoutineCadence::onDemand: return QStringLiteral("#8e8e93");
    }
    return {};
}

std::optional<QString> triggerForCadenceChange(RoutineCadence from, RoutineCadence to,
                                               const std::optional<QString>& trigger)
{
    if (to == RoutineCadence::onDemand || from == to)
        return std::nullopt;
    // A trigger the new cadence can read stays as the user wrote it.
    if (trigger && triggerIsValidFor(*trigger, to))
        return std::nullopt;
    if (to == RoutineCadence::continuous)
        return QString::fromLatin1(kDefaultContinuousInterval);
    const bool swap = (from == RoutineCadence::daily && to == RoutineCadence::weekly)
                      || (from == RoutineCadence::weekly && to == RoutineCadence::daily);
    if (swap) {
        if (const auto parsed = RoutineSchedulerService::parseTrigger(trigger, from))
            return QString::asprintf("%02d:%02d", parsed->hour, parsed->minute);
    }
    return QString::fromLatin1(kDefaultTimeOfDay);
}

std::optional<MetadataWriteError> writeCadenceChange(const Routine& routine, RoutineCadence to)
{
    QList<std::pair<QString, QString>> values{{QStringLiteral("Cadence"), cadenceDisplayName(to)}};
    if (const auto trigger = triggerForCadenceChange(routine.cadence, to, routine.trigger))
        values.append({QStringLiteral("Trigger"), *trigger});
    return rewriteRoutineMetadata(routine.fileURL, values);
}

bool triggerIsValidFor(const QString& trigger, RoutineCadence cadence)
{
    return RoutineSchedulerService::parseTrigger(trigger, cadence).has_value();
}

std::optional<std::pair<int, int>> sheetTimeFromTrigger(const std::optional<QString>& trigger)
{
    // The sheet reads a time as the scheduler does, with AM/PM and any text after it.
    const auto parsed = RoutineSchedulerService::parseTrigger(trigger, RoutineCadence::daily);
    if (!parsed)
        return std::nullopt;
    return std::pair{parsed->hour, parsed->minute};
}

} // namespace velmo
