#pragma once
// The time source of hold measurements, in milliseconds; tests inject their own.
#include <QtGlobal>
#include <functional>

namespace velmo {

using HotkeyClock = std::function<qint64()>;

// A monotonic clock that never goes back when the wall clock is set.
HotkeyClock steadyHotkeyClock();

} // namespace velmo
