#include "onboarding/SetupServices.h"

#include <qcoro/qcorotimer.h>

namespace velmo {

QCoro::Task<> RealSetupClock::sleep(int milliseconds)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
}

} // namespace velmo
