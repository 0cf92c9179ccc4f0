#pragma once
// How long ago an agent touched an organization file, for the "+" badge.
#include <QString>
#include <optional>

namespace velmo {

enum class OrgFileRecency { underOneMinute, underFiveMinutes, underFifteenMinutes, underOneHour };

// None at 3600 s or more; a time in the future counts as under a minute.
std::optional<OrgFileRecency> recencyForElapsed(qint64 elapsedSeconds);
// The badge colour as "#AARRGGBB"; empty without a level.
QString recencyColor(std::optional<OrgFileRecency> level);

} // namespace velmo
