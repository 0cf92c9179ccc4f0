#pragma once
// Delayed work on the main thread: a timer on the event loop in the app, a
// clock the test moves by hand.
#include <QObject>
#include <functional>

namespace velmo {

class CaptureClock {
public:
    virtual ~CaptureClock() = default;
    // Runs `work` once after `ms`, unless `context` is gone by then.
    virtual void after(int ms, QObject* context, std::function<void()> work) = 0;
};

class EventLoopClock : public CaptureClock {
public:
    void after(int ms, QObject* context, std::function<void()> work) override;
    static EventLoopClock& shared();
};

} // namespace velmo
