#pragma once
// Fake time for the recorder's tests: a clock moved by hand and an idle timer
// that fires when the clock passes its deadline.
#include "recording/TimestampLogger.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::test {

struct FakeTime {
    QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(2, 30, 41), Qt::UTC);
    std::optional<QDateTime> deadline;
    std::function<void()> fired;

    std::function<QDateTime()> clock() { return [this] { return now; }; }

    // Moves on in steps, firing the idle timer whenever its deadline is reached.
    void advance(double seconds)
    {
        const QDateTime target = now.addMSecs(qint64(seconds * 1000));
        while (deadline && *deadline <= target) {
            now = *deadline;
            deadline.reset();
            auto f = fired;
            f();
        }
        now = target;
    }

    std::unique_ptr<IdleTimer> timer()
    {
        struct Timer : IdleTimer {
            FakeTime* time;
            explicit Timer(FakeTime* t) : time(t) {}
            void start(int ms, std::function<void()> f) override
            {
                time->deadline = time->now.addMSecs(ms);
                time->fired = std::move(f);
            }
            void stop() override { time->deadline.reset(); }
        };
        return std::make_unique<Timer>(this);
    }
};

} // namespace velmo::test
