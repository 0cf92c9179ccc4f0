#include "app/hotkeys/HotkeyClock.h"

#include <chrono>

namespace velmo {

HotkeyClock steadyHotkeyClock()
{
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

} // namespace velmo
