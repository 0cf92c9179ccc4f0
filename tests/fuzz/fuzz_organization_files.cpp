// The organization folder's Markdown files: charters, agent lists, routine
// files and the triggers of their schedules. The same text is read as each.
#include "FuzzTarget.h"
#include "organization/ParsedTrigger.h"
#include "organization/TemplateParserService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

using velmo::fuzz::require;

void checkTrigger(const std::optional<velmo::ParsedTrigger>& trigger)
{
    if (!trigger)
        return;
    if (trigger->kind == velmo::ParsedTrigger::Kind::timeOfDay) {
        require(trigger->hour >= 0 && trigger->hour < 24 && trigger->minute >= 0 && trigger->minute < 60,
                "a time of day is on the clock");
    } else {
        // "0m" is a valid interval: the routine is due at every pass in which it is not busy.
        require(std::isfinite(trigger->intervalSeconds) && trigger->intervalSeconds >= 0,
                "an interval is finite and not negative");
    }
    if (trigger->window) {
        const auto inDay = [](int minute) { return minute >= 0 && minute < 24 * 60; };
        require(inDay(trigger->window->start) && (!trigger->window->end || inDay(*trigger->window->end)),
                "a window lies within the day");
    }
}

// Routine files are read from disk; one file is rewritten for every input.
QString routineFile()
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QStringLiteral("fuzzed-routine.md"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);
    TemplateParserService::parseCharter(text);
    TemplateParserService::parseAgents(text, QStringLiteral("fuzz"));
    for (const RoutineCadence cadence : {RoutineCadence::daily, RoutineCadence::weekly, RoutineCadence::monthly,
                                         RoutineCadence::continuous, RoutineCadence::onDemand})
        checkTrigger(trigger::parse(text, cadence));

    QFile file(routineFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("the routine file can be written");
    file.close();
    if (const auto routine = TemplateParserService::parseRoutine(file.fileName(), QStringLiteral("fuzz")))
        checkTrigger(trigger::parse(routine->trigger, routine->cadence));
    return 0;
}
