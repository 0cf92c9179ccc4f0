// The activity logger on fake time: typing and idle stretches, agent runs
// merged at the end, snapshots of the panels and silence after finalize.
#include "FakeTime.h"
#include "recording/TimestampLogger.h"
#include "recording/UIStateTracker.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

struct LoggerFixture {
    FakeTime time;
    QList<TrackedWindow> windows;
    UIStateTracker tracker{[this] { return windows; }};
    TimestampLogger logger{tracker, time.clock(), time.timer()};
};

QList<SegmentType> types(const QList<TimestampSegment>& segments)
{
    QList<SegmentType> list;
    for (const auto& s : segments)
        list.append(s.type);
    return list;
}

TimestampSegment seg(SegmentType type, double start, double end, std::optional<QString> agent = {},
    std::optional<qint64> tokens = {})
{
    return {type, start, end, std::move(agent), tokens, UIState{}};
}

} // namespace

class TestTimestampLogger : public QObject {
    Q_OBJECT
private slots:
    void startAndFinalizeAtOnceGivesNoSegments()
    {
        LoggerFixture f;
        f.logger.startLogging();
        f.time.advance(0.005);
        const TimestampLog log = f.logger.finalize(DisplayInfo{1364, 766, 1});
        QVERIFY(log.segments.isEmpty());
        QCOMPARE(log.recordingId, QStringLiteral("rec_2026-12-13T02:30:41Z"));
        QCOMPARE(log.display->width, 1364);
    }

    // Type for two seconds, then stay quiet for twelve.
    void typingThenTwelveQuietSeconds()
    {
        LoggerFixture f;
        f.logger.startLogging();
        for (int i = 0; i < 4; ++i) {
            f.time.advance(0.5);
            f.logger.recordUserInput();
        }
        f.time.advance(12);
        const TimestampLog log = f.logger.finalize(std::nullopt);
        QCOMPARE(types(log.segments), (QList<SegmentType>{SegmentType::userInput, SegmentType::idle, SegmentType::idle}));
        QCOMPARE(log.segments[0].start, 0.0);
        QCOMPARE(log.segments[0].end, 7.0); // five seconds after the last keystroke
        QCOMPARE(log.segments[1].end - log.segments[1].start, 5.0);
        QCOMPARE(log.segments[2].end, 14.0); // closed by finalize
    }

    void sendDuringIdleOpensAgentWorkAndTypingKeepsIt()
    {
        LoggerFixture f;
        f.logger.startLogging();
        f.time.advance(6); // idle from 5 s
        f.logger.beginSegment(SegmentType::aiGenerating, QStringLiteral("eng/dev"));
        f.time.advance(1);
        f.logger.recordUserInput();
        f.time.advance(20); // no idle segment while the agent works
        QCOMPARE(f.logger.currentSegmentType(), SegmentType::aiGenerating);
        const TimestampLog log = f.logger.finalize(std::nullopt);
        QCOMPARE(types(log.segments), (QList<SegmentType>{SegmentType::userInput, SegmentType::idle, SegmentType::aiGenerating}));
        QCOMPARE(log.segments[2].agent, QStringLiteral("eng/dev"));
        QCOMPARE(log.segments[2].end, 27.0);
    }

    void agentRunsMergeWithSummedTokens()
    {
        const QList<TimestampSegment> raw{seg(SegmentType::userInput, 0, 2),
            seg(SegmentType::aiGenerating, 2, 4, QStringLiteral("a")),
            seg(SegmentType::aiToolUse, 4, 6, QStringLiteral("a"), 120),
            seg(SegmentType::aiGenerating, 6, 8, QStringLiteral("b"), 30), seg(SegmentType::idle, 8, 13)};
        const QList<TimestampSegment> merged = TimestampLogger::coalesceSegments(raw);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[1].type, SegmentType::aiGenerating);
        QCOMPARE(merged[1].start, 2.0);
        QCOMPARE(merged[1].end, 8.0);
        QCOMPARE(merged[1].agent, QStringLiteral("a"));
        QCOMPARE(merged[1].tokensGenerated, 150);
        const auto none = TimestampLogger::coalesceSegments(
            {seg(SegmentType::aiToolUse, 0, 1, QStringLiteral("a")), seg(SegmentType::aiGenerating, 1, 2)});
        QCOMPARE(none.size(), 1);
        QVERIFY(!none[0].tokensGenerated);
        QVERIFY(TimestampLogger::coalesceSegments({}).isEmpty());
        const auto idles = TimestampLogger::coalesceSegments({seg(SegmentType::idle, 0, 5), seg(SegmentType::idle, 5, 10)});
        QCOMPARE(idles.size(), 2);
    }

    void sameKindClosesAndReopensAndUserInputAppendsNothing()
    {
        LoggerFixture f;
        f.logger.startLogging();
        f.time.advance(1);
        f.logger.recordUserInput();
        QVERIFY(f.logger.segments().isEmpty());
        f.logger.beginSegment(SegmentType::userInput);
        QCOMPARE(f.logger.segments().size(), 1);
    }

    // The panel snapshot: the main window's frame in bottom-left coordinates.
    void snapshotsFindWindowsByTitle()
    {
        LoggerFixture f;
        f.windows = {{QStringLiteral("Spotlight"), true, QRectF(0, 0, 10, 10)},
            {QStringLiteral("Velmo"), false, QRectF(5, 5, 50, 50)},
            {QStringLiteral("Velmo chat"), true, QRectF(100, 40, 300, 600)}};
        UIState s = f.tracker.snapshot();
        QVERIFY(s.chatPanelBounds);
        QCOMPARE(s.chatPanelBounds->x, 100.0);
        QCOMPARE(s.chatPanelBounds->w, 300.0);
        QVERIFY(s.sidebarVisible);
        QVERIFY(!s.spotlightBounds); // not flagged as shown
        QCOMPARE(UIStateTracker::toBounds(QRectF(100, 40, 300, 600), 1080).y, 440.0);
        f.windows.clear();
        s = f.tracker.snapshot();
        QVERIFY(!s.chatPanelBounds);
        QVERIFY(!s.sidebarVisible);
    }

    // After finalize nothing is appended and no idle timer is re-armed.
    void callsAfterFinalizeAreIgnored()
    {
        LoggerFixture f;
        f.logger.startLogging();
        f.time.advance(2);
        f.logger.finalize(std::nullopt);
        const auto before = f.logger.segments();
        f.logger.recordUserInput();
        f.logger.beginSegment(SegmentType::aiGenerating, QStringLiteral("a"));
        f.time.advance(30);
        QVERIFY(!f.time.deadline);
        QCOMPARE(f.logger.segments(), before);
        f.logger.startLogging(); // the next recording starts afresh
        QVERIFY(f.logger.segments().isEmpty());
        QVERIFY(f.time.deadline);
    }
};

QTEST_GUILESS_MAIN(TestTimestampLogger)
#include "tst_timestamp_logger.moc"
