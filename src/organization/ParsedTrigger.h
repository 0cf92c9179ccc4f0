#pragma once
// The one trigger grammar: a time of day ("08:00", "9:30 PM") for daily, weekly
// and monthly routines; an interval with an optional daily window
// ("15m @ 08:00-18:00") for continuous ones.
#include "organization/OrganizationEnums.h"

#include <QString>
#include <optional>

namespace velmo {

struct TriggerWindow {
    int start = 0;              // minutes since local midnight
    std::optional<int> end;

    // Open-ended windows run to midnight; an end before the start spans midnight.
    bool contains(int minuteOfDay) const;
    bool operator==(const TriggerWindow&) const = default;
};

struct ParsedTrigger {
    enum class Kind { timeOfDay, interval };
    Kind kind = Kind::timeOfDay;
    int hour = 0;
    int minute = 0;
    double intervalSeconds = 0;
    std::optional<TriggerWindow> window;

    static ParsedTrigger makeTimeOfDay(int hour, int minute);
    static ParsedTrigger makeInterval(double seconds, std::optional<TriggerWindow> window);
    bool operator==(const ParsedTrigger&) const = default;
};

namespace trigger {

// Why a trigger text was refused, for the routine's diagnostics.
enum class Refusal { unreadable, twelveHourHourOutOfRange };

// `why`, when given, is set whenever the answer is none.
std::optional<ParsedTrigger> parse(const std::optional<QString>& text, RoutineCadence cadence, Refusal* why = nullptr);
// "h:mm" or "hh:mm" at the start of the text, in 24-hour form or followed by
// AM or PM (any case, dots and a blank allowed; 12 AM is midnight, 12 PM noon).
// Other text after the time is ignored.
std::optional<ParsedTrigger> parseTimeOfDay(const QString& text, Refusal* why = nullptr);
std::optional<double> parseInterval(const QString& text);
std::optional<ParsedTrigger> parseIntervalTrigger(const QString& lowerTrimmed, Refusal* why = nullptr);
std::optional<TriggerWindow> parseWindow(const QString& text, Refusal* why = nullptr);

} // namespace trigger
} // namespace velmo
