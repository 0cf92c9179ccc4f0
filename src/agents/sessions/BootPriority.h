#pragma once
// Who asked for an agent process: the user's own boots never wait, the others
// queue at the process gate in the order chain, routine, redirect.
#include <QString>
#include <optional>

namespace velmo {

enum class BootPriority { manual, chain, routine, redirect };

QString rawValue(BootPriority priority);
std::optional<BootPriority> bootPriorityFromRaw(const QString& raw);
// Larger is served first among queued boots.
int queueRank(BootPriority priority);
// Routine and redirect boots fail after waiting too long; chain boots never do.
bool canExpire(BootPriority priority);

} // namespace velmo
