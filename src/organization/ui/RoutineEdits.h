#pragma once
// The schedule edits of a routine file: display names of cadences, the trigger a
// cadence change leaves behind, and which trigger texts a cadence accepts.
#include "organization/Routine.h"
#include "organization/RoutineMetadata.h"

#include <QString>
#include <optional>

namespace velmo {

QString cadenceDisplayName(RoutineCadence cadence);
// The badge colour of a cadence as "#RRGGBB".
QString cadenceColor(RoutineCadence cadence);

inline constexpr const char* kDefaultContinuousInterval = "30m";
inline constexpr const char* kDefaultTimeOfDay = "09:00";

// The trigger to write with a cadence change, none to leave the Trigger line as
// it is: a trigger the new cadence reads is kept (Daily 08:00 stays 08:00 as
// Monthly); otherwise continuous gets the default interval and a timed cadence
// the default time; on demand keeps whatever is there.
std::optional<QString> triggerForCadenceChange(RoutineCadence from, RoutineCadence to,
                                               const std::optional<QString>& trigger);
// Writes the cadence (and the trigger that goes with it) in one write.
std::optional<MetadataWriteError> writeCadenceChange(const Routine& routine, RoutineCadence to);
// True when the routine scheduler reads `trigger` for `cadence`.
bool triggerIsValidFor(const QString& trigger, RoutineCadence cadence);

// The sheet's start values from a trigger ("9:30", "14:05 UTC"); none when it is
// not a time of day within 00:00-23:59.
std::optional<std::pair<int, int>> sheetTimeFromTrigger(const std::optional<QString>& trigger);

} // namespace velmo
