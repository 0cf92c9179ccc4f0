// Dictation and meeting capture on a real PulseAudio server of the test's
// own, with the real recogniser: spoken clips go in through a pipe source (the
// microphone) and a null sink (what the computer plays).
#include "platform/audio/MicInput.h"
#include "platform/audio/MonitorInput.h"
#include "speech/MeetingCaptureService.h"
#include "speech/PocketSphinxRecognizer.h"
#include "speech/SpeechCaptureService.h"
#include "support/PrivatePulse.h"

#include <QFile>
#include <atomic>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {
using Segment = std::pair<QString, QString>;
const QString kGoForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

bool hasAnyWord(const QList<Segment>& segments, const QStringList& spoken)
{
    for (const Segment& segment : segments)
        for (const QString& word : segment.second.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (spoken.contains(word))
                return true;
    return false;
}
} // namespace

class TestSpeechPulse : public QObject {
    Q_OBJECT

    const SpeechModelFiles m_files = SpeechModelFiles::forLocale(QStringLiteral("en"));
    std::unique_ptr<PrivatePulse> m_pulse;
    std::unique_ptr<MeetingCaptureService> m_meeting;
    QList<Segment> m_segments;

    void startMeeting(double roomFlushInterval)
    {
        MeetingCaptureParts parts;
        parts.makeMic = [](std::optional<QString> device) -> std::unique_ptr<AudioInput> {
            return std::make_unique<MicInput>(MicInput::kMeetingBlockFrames, device.value_or(QString()));
        };
        parts.makeSystemAudio = []() -> std::unique_ptr<AudioInput> {
            return std::make_unique<MonitorInput>(MicInput::kMeetingBlockFrames);
        };
        parts.makeRecognizer = [this](QString) { return std::make_unique<PocketSphinxRecognizer>(m_files); };
        parts.findBuiltInMic = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        parts.clock = &EventLoopClock::shared();
        MeetingTuning tuning;
        tuning.roomFlushInterval = roomFlushInterval;
        tuning.forceBuiltInMic = false;
        m_meeting = std::make_unique<MeetingCaptureService>(std::move(parts), tuning);
        m_meeting->onSegment = [this](const QString& label, const QString& text) { m_segments.append({label, text}); };
        const std::optional<CaptureError> error = QCoro::waitFor(m_meeting->startCapture(QStringLiteral("en")));
        QVERIFY2(!error, qPrintable(error ? error->description() : QString()));
        QVERIFY(m_meeting->isCapturing());
    }

    QByteArray noise(double seconds) { return noiseSamples(m_pulse->folder(), seconds); }

private slots:
    // One server for the whole run: Qt's audio engine stays bound to the
    // first server it reached.
    void initTestCase()
    {
        if (!m_files.exist())
            QSKIP("pocketsphinx-en-us is not installed");
        m_pulse = std::make_unique<PrivatePulse>();
        const QString reason = m_pulse->start();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void init()
    {
        m_segments.clear();
        QVERIFY(m_pulse->ensureNullSink());
    }

    void cleanup()
    {
        if (m_meeting)
            QCoro::waitFor(m_meeting->stopCapture());
        m_meeting.reset();
        m_pulse->stopFeeding();
        m_pulse->stopPlaying();
    }

    void cleanupTestCase() { m_pulse.reset(); }

    void dictationThroughTheMicrophoneIsExact()
    {
        QFile sentence(kGoForward);
        if (!sentence.open(QIODevice::ReadOnly))
            QSKIP("pocketsphinx-testdata is not installed");
        SpeechCaptureService dictation([] { return std::make_unique<MicInput>(MicInput::kDictationBlockFrames); },
            [this](QString) { return std::make_unique<PocketSphinxRecognizer>(m_files); });
        QCoro::waitFor(dictation.startCapture(QStringLiteral("en")));
        QCOMPARE(dictation.state(), SpeechCaptureService::State::recording);
        m_pulse->feedMic(noise(0.5) + sentence.readAll() + noise(1.0));
        QTRY_VERIFY_WITH_TIMEOUT(m_pulse->micFed(), 20000);
        QTest::qWait(500); // what the server still holds
        QCOMPARE(QCoro::waitFor(dictation.stopCapture()), QStringLiteral("go forward ten meters"));
        QVERIFY(!dictation.isMicOpen());
    }

    void spokenUtterancesBecomeUserSegments()
    {
        const QStringList utterances = {QStringLiteral("we will meet again next week"), QStringLiteral("hello world this is a test")};
        const QString clip = spokenClip(m_pulse->folder(), QStringLiteral("meeting"), utterances, 3.0);
        if (clip.isEmpty())
            QSKIP("espeak-ng and sox are needed to speak the clip");
        startMeeting(30.0);
        m_pulse->feedMic(clipSamples(clip));
        QTRY_VERIFY_WITH_TIMEOUT(m_pulse->micFed(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_segments.isEmpty(), 10000);
        QTest::qWait(1000);
        for (const Segment& segment : m_segments) {
            QCOMPARE(segment.first, QStringLiteral("USER"));
            QVERIFY(!segment.second.isEmpty());
            QVERIFY2(!segment.second.contains(QRegularExpression(QStringLiteral("[A-Z.,!?]"))), qPrintable(segment.second));
        }
        QCOMPARE(m_segments.size(), utterances.size()); // one per utterance
        QVERIFY2(hasAnyWord(m_segments, utterances.join(QLatin1Char(' ')).split(QLatin1Char(' '))),
            qPrintable(m_segments.first().second));
        QCOMPARE(m_meeting->userSegmentCount(), m_segments.size());
    }

    void playedSpeechBecomesRoomSegments()
    {
        const QString clip = spokenClip(m_pulse->folder(), QStringLiteral("room"),
            {QStringLiteral("we will meet again next week"), QStringLiteral("hello world this is a test")}, 1.5);
        if (clip.isEmpty())
            QSKIP("espeak-ng and sox are needed to speak the clip");
        startMeeting(5.0);
        QVERIFY(m_meeting->roomCaptureActive());
        m_pulse->feedMic(noise(15.0));
        QProcess* player = m_pulse->playIntoSink(clip);
        QVERIFY(player->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_segments.isEmpty(), 25000);
        for (const Segment& segment : m_segments) {
            QCOMPARE(segment.first, QStringLiteral("ROOM"));
            QVERIFY(!segment.second.isEmpty());
        }
        QCOMPARE(m_meeting->roomSegmentCount(), m_segments.size());
        QCOMPARE(m_meeting->userSegmentCount(), 0);
    }

    void noiseOnlyRoomGivesNoTurn()
    {
        const QString noiseClip = spokenClip(m_pulse->folder(), QStringLiteral("hum"), {}, 7.0);
        if (noiseClip.isEmpty())
            QSKIP("sox is needed to make the noise");
        startMeeting(5.0);
        QProcess* player = m_pulse->playIntoSink(noiseClip);
        QVERIFY(player->waitForStarted(5000));
        QVERIFY(player->waitForFinished(15000));
        QTest::qWait(1500);
        QCOMPARE(m_meeting->roomSegmentCount(), 0);
        QCOMPARE(m_meeting->recognitionPhase(), RecognitionPhase::micActive);
    }

    // A stop while the monitor stream still opens on its pool thread (the
    // user stops just after starting): the opener closes the stream once its
    // open is done, the start reports it never ran, nothing is delivered, and
    // the server keeps no recording of ours.
    void stopWhileTheMonitorOpens()
    {
        const auto recordings = [this] {
            const QString listed = m_pulse->pactl({QStringLiteral("list"), QStringLiteral("short"),
                                                   QStringLiteral("source-outputs")}).value_or(QStringLiteral("?"));
            return listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        };
        for (int round = 0; round < 5; ++round) {
            auto delivered = std::make_shared<std::atomic<int>>(0);
            MonitorInput monitor(MicInput::kMeetingBlockFrames);
            // The server holds the open until the stop is in, whatever the machine's load.
            QVERIFY(m_pulse->holdAnswers());
            QCoro::Task<std::optional<AudioInputError>> opening =
                monitor.start([delivered](AudioBlock) { ++*delivered; }, [delivered](AudioInputError) { ++*delivered; });
            monitor.stop();
            m_pulse->answerAgain();
            QVERIFY(QCoro::waitFor(std::move(opening)));
            QTRY_COMPARE(recordings(), 0);
            QTest::qWait(100);
            QCOMPARE(delivered->load(), 0);
        }
    }

    void losingTheRoomStreamKeepsTheMicrophone()
    {
        const QStringList utterances = {QStringLiteral("we will meet again next week")};
        const QString clip = spokenClip(m_pulse->folder(), QStringLiteral("after"), utterances, 3.0);
        if (clip.isEmpty())
            QSKIP("espeak-ng and sox are needed to speak the clip");
        startMeeting(5.0);
        QVERIFY(m_meeting->roomCaptureActive());
        QVERIFY(m_pulse->unloadNullSink());
        QTRY_VERIFY_WITH_TIMEOUT(!m_meeting->roomCaptureActive(), 10000);
        QVERIFY(m_meeting->isCapturing());
        m_pulse->feedMic(clipSamples(clip));
        QTRY_VERIFY_WITH_TIMEOUT(!m_segments.isEmpty(), 30000);
        QCOMPARE(m_segments.first().first, QStringLiteral("USER"));
        QVERIFY(!m_segments.first().second.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpeechPulse)
#include "tst_speech_pulse.moc"
