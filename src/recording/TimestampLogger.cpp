#include "recording/TimestampLogger.h"

#include "core/Iso8601.h"
#include "core/Log.h"
#include "recording/UIStateTracker.h"

#include <QPointer>
#include <QTimer>

namespace velmo {
namespace {

class QtIdleTimer : public IdleTimer {
public:
    QtIdleTimer() { m_timer.setSingleShot(true); }
    void start(int milliseconds, std::function<void()> fired) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fired));
        m_timer.start(milliseconds);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

bool isAgentWork(SegmentType type) { return type == SegmentType::aiGenerating || type == SegmentType::aiToolUse; }

} // namespace

std::unique_ptr<IdleTimer> makeIdleTimer() { return std::make_unique<QtIdleTimer>(); }

TimestampLogger::TimestampLogger(UIStateTracker& tracker, Clock clock, std::unique_ptr<IdleTimer> timer, QObject* parent)
    : QObject(parent)
    , m_tracker(tracker)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_timer(timer ? std::move(timer) : makeIdleTimer())
{
}

TimestampLogger::~TimestampLogger() = default;

double TimestampLogger::elapsed() const
{
    const QDateTime now = m_clock();
    return m_recordingStart ? m_recordingStart->msecsTo(now) / 1000.0 : 0.0;
}

void TimestampLogger::startLogging()
{
    m_logging = true;
    m_recordingStart = m_clock();
    m_segments.clear();
    m_currentStart.reset(); // a segment left open by the last log never carries over
    m_currentType.reset();
    m_currentAgent.reset();
    beginSegment(SegmentType::userInput);
    logDebug(zen) << QStringLiteral("timestampLogger: Recording started");
}

void TimestampLogger::beginSegment(SegmentType type, const std::optional<QString>& agent)
{
    if (!m_logging)
        return;
    endCurrentSegment();
    m_currentStart = elapsed();
    m_currentType = type;
    m_currentAgent = agent;
    restartIdleTimer();
}

void TimestampLogger::recordUserInput()
{
    if (!m_logging)
        return;
    if (m_currentType == SegmentType::idle)
        beginSegment(SegmentType::userInput);
    restartIdleTimer();
}

void TimestampLogger::endCurrentSegment(std::optional<qint64> tokens)
{
    if (!m_logging || !m_currentStart || !m_currentType)
        return;
    const double end = elapsed();
    // Too short to keep: it stays open and the next segment replaces it.
    if (end - *m_currentStart <= kShortestSegment)
        return;
    m_segments.append({*m_currentType, *m_currentStart, end, m_currentAgent, tokens, m_tracker.snapshot()});
    m_currentStart.reset();
    m_currentType.reset();
    m_currentAgent.reset();
}

TimestampLog TimestampLogger::finalize(std::optional<DisplayInfo> display)
{
    endCurrentSegment();
    m_timer->stop();
    m_logging = false;
    const QList<TimestampSegment> merged = coalesceSegments(m_segments);
    const QDateTime start = m_recordingStart.value_or(m_clock());
    TimestampLog log;
    log.recordingId = QStringLiteral("rec_") + isoDateTimeTextWholeSeconds(start);
    log.startedAt = start;
    log.endedAt = m_clock();
    log.display = display;
    log.segments = merged;
    logDebug(zen) << QStringLiteral("timestampLogger: Finalized — %1 raw → %2 coalesced segments")
                         .arg(m_segments.size()).arg(merged.size());
    return log;
}

void TimestampLogger::restartIdleTimer()
{
    QPointer<TimestampLogger> self(this);
    m_timer->start(int(kIdleThreshold * 1000), [self] {
        if (self)
            self->idleTimedOut();
    });
}

// Agent work is never cut by idle time; the shot is spent without a new one.
void TimestampLogger::idleTimedOut()
{
    if (!m_logging || (m_currentType && isAgentWork(*m_currentType)))
        return;
    beginSegment(SegmentType::idle);
}

QList<TimestampSegment> TimestampLogger::coalesceSegments(const QList<TimestampSegment>& segments)
{
    QList<TimestampSegment> result;
    for (qsizetype i = 0; i < segments.size();) {
        if (!isAgentWork(segments[i].type)) {
            result.append(segments[i++]);
            continue;
        }
        TimestampSegment run = segments[i];
        run.type = SegmentType::aiGenerating;
        for (++i; i < segments.size() && isAgentWork(segments[i].type); ++i) {
            run.end = segments[i].end;
            if (segments[i].tokensGenerated)
                run.tokensGenerated = run.tokensGenerated.value_or(0) + *segments[i].tokensGenerated;
        }
        result.append(run);
    }
    return result;
}

} // namespace velmo
