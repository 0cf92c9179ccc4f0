#pragma once
// Cuts a recording's time into segments of typing, agent work and idle time.
// A quiet spell of five seconds outside agent work opens an idle segment;
// agent runs are merged when the log is finished. The clock and the idle
// timer are handed in so that tests run on fake time. After `finalize` every
// call is ignored until the next `startLogging`, so no idle timer keeps
// ticking for a log that is already written.
#include "recording/TimestampLog.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace velmo {

class UIStateTracker;

// A one-shot timer; restarting replaces the pending shot.
class IdleTimer {
public:
    virtual ~IdleTimer() = default;
    virtual void start(int milliseconds, std::function<void()> fired) = 0;
    virtual void stop() = 0;
};

std::unique_ptr<IdleTimer> makeIdleTimer();

class TimestampLogger : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr double kIdleThreshold = 5.0;
    static constexpr double kShortestSegment = 0.01;

    TimestampLogger(UIStateTracker& tracker, Clock clock = {}, std::unique_ptr<IdleTimer> timer = {},
        QObject* parent = nullptr);
    ~TimestampLogger() override;

    void startLogging();
    void beginSegment(SegmentType type, const std::optional<QString>& agent = std::nullopt);
    void recordUserInput();
    void endCurrentSegment(std::optional<qint64> tokens = std::nullopt);
    TimestampLog finalize(std::optional<DisplayInfo> display);

    bool isLogging() const { return m_logging; }
    const QList<TimestampSegment>& segments() const { return m_segments; }
    std::optional<SegmentType> currentSegmentType() const { return m_currentType; }

    static QList<TimestampSegment> coalesceSegments(const QList<TimestampSegment>& segments);

private:
    double elapsed() const;
    void restartIdleTimer();
    void idleTimedOut();

    UIStateTracker& m_tracker;
    Clock m_clock;
    std::unique_ptr<IdleTimer> m_timer;
    bool m_logging = false;
    QList<TimestampSegment> m_segments;
    std::optional<QDateTime> m_recordingStart;
    std::optional<double> m_currentStart;
    std::optional<SegmentType> m_currentType;
    std::optional<QString> m_currentAgent;
};

} // namespace velmo
