#include "speech/CaptureClock.h"

#include <QTimer>

namespace velmo {

void EventLoopClock::after(int ms, QObject* context, std::function<void()> work)
{
    QTimer::singleShot(ms, context, std::move(work));
}

EventLoopClock& EventLoopClock::shared()
{
    static EventLoopClock clock;
    return clock;
}

} // namespace velmo
