// Trigger texts as the schedule menus edit them, and the in-place rewrite of a
// routine file's trigger line.
#include "agents/sessions/RoutineSchedulerService.h"

#include "core/Log.h"
#include "organization/MarkdownLines.h"
#include "organization/RoutineMetadata.h"

namespace velmo {

RoutineSchedulerService::IntervalParts RoutineSchedulerService::splitIntervalTrigger(const std::optional<QString>& trigger)
{
    if (!trigger)
        return {};
    QString text = trimBlanks(*trigger);
    if (text.isEmpty())
        return {};
    if (text.toLower().startsWith(QLatin1String("every ")))
        text = text.mid(6);
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QStringList raw = at < 0 ? QStringList{text} : QStringList{text.left(at), text.mid(at + 1)};
    QStringList parts;
    for (const QString& part : raw) {
        if (!part.isEmpty())
            parts.append(trimBlanks(part));
    }
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return {parts.first(), std::nullopt};
    return {parts.first(), parts.at(1)};
}

QString RoutineSchedulerService::composeIntervalTrigger(const QString& interval, const std::optional<QString>& window)
{
    QString trigger = trimBlanks(interval);
    if (window && !trimBlanks(*window).isEmpty())
        trigger += QStringLiteral(" @ ") + trimBlanks(*window);
    return trigger;
}

bool RoutineSchedulerService::writeTrigger(const Routine& routine, const QString& value)
{
    const auto error = rewriteRoutineMetadata(routine.fileURL, QStringLiteral("Trigger"), value);
    if (error == MetadataWriteError::lineBreakInValue)
        logWarning(agent) << QStringLiteral("RoutineScheduler: refused a trigger with a line break for '%1'")
                                   .arg(routine.name);
    return !error;
}

} // namespace velmo
