// Meeting capture's turns with a fake recogniser, fake audio sources and a
// clock moved by hand: utterances, room turns, a failing room stream, stop,
// and the link that sends segments into the asking thread.
#include "SpeechFakes.h"
#include "speech/MeetingCaptureService.h"
#include "speech/MeetingThreadLink.h"
#include "support/FakeAIService.h"

#include <QLoggingCategory>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace velmo;
using namespace velmo::test;

namespace {
using Segment = std::pair<QString, QString>;
constexpr float kSpeech = 0.2f;
constexpr float kQuiet = 0.001f;
// Quiet 1365-frame blocks that cross 2.0 s.
constexpr int kBlocksToEndUtterance = 24;

QStringList g_logLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_logLines.append(message); }

// The built-in microphone's name, found once the gate is released.
QCoro::Task<std::optional<QString>> heldLookup(QPointer<FakeAudioInput> gate)
{
    if (gate)
        co_await qCoro(gate.data(), &FakeAudioInput::released);
    co_return QStringLiteral("alsa_input.internal");
}
} // namespace

class TestMeetingCapture : public QObject {
    Q_OBJECT

    FakeClock m_clock;
    QPointer<FakeAudioInput> m_mic;
    QPointer<FakeAudioInput> m_room; // the system audio of the latest start
    int m_roomsMade = 0;
    bool m_holdRoom = false;
    QPointer<FakeRecognizer> m_recognizer;
    std::optional<AudioInputError> m_micError;
    bool m_holdMic = false;
    std::unique_ptr<FakeAudioInput> m_lookupGate; // the microphone lookup waits for it while set
    bool m_recognizerAvailable = true;
    std::unique_ptr<MeetingCaptureService> m_service;
    QList<Segment> m_segments;

    void makeService()
    {
        MeetingCaptureParts parts;
        parts.makeMic = [this](std::optional<QString> device) {
            auto mic = std::make_unique<FakeAudioInput>();
            mic->startError = m_micError;
            mic->holdStart = m_holdMic;
            mic->device = device;
            m_mic = mic.get();
            return std::unique_ptr<AudioInput>(std::move(mic));
        };
        parts.makeSystemAudio = [this] {
            auto room = std::make_unique<FakeAudioInput>();
            room->holdStart = m_holdRoom;
            m_room = room.get();
            ++m_roomsMade;
            return std::unique_ptr<AudioInput>(std::move(room));
        };
        parts.makeRecognizer = [this](QString) {
            auto recognizer = std::make_unique<FakeRecognizer>();
            recognizer->available = m_recognizerAvailable;
            m_recognizer = recognizer.get();
            return std::unique_ptr<SpeechRecognizer>(std::move(recognizer));
        };
        parts.findBuiltInMic = [this] { return heldLookup(m_lookupGate.get()); };
        parts.clock = &m_clock;
        m_service = std::make_unique<MeetingCaptureService>(std::move(parts), MeetingTuning{});
        m_service->onSegment = [this](const QString& label, const QString& text) { m_segments.append({label, text}); };
    }

    std::optional<CaptureError> start() { return QCoro::waitFor(m_service->startCapture(QStringLiteral("en"))); }
    void stop() { QCoro::waitFor(m_service->stopCapture()); }
    void pushMic(float level, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_mic->push(levelBlock(level));
        QCoreApplication::processEvents();
    }
    void pushRoom(float level, int count)
    {
        for (int i = 0; i < count; ++i)
            m_room->push(levelBlock(level));
    }
    void partial(const QString& text) { emit m_recognizer->result(m_recognizer->last, text, false); }

private slots:
    void init()
    {
        m_clock = FakeClock();
        m_micError.reset();
        m_holdMic = false;
        m_holdRoom = false;
        m_roomsMade = 0;
        m_lookupGate.reset();
        m_recognizerAvailable = true;
        m_segments.clear();
        makeService();
    }
    void cleanup() { m_service.reset(); }

    void startOpensOwnStreamOnTheBuiltInMic()
    {
        QVERIFY(!start());
        QVERIFY(m_service->isCapturing());
        QVERIFY(m_service->roomCaptureActive());
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::micActive);
        QCOMPARE(m_mic->device.value_or(QString()), QString("alsa_input.internal"));
        QVERIFY(!start()); // a second start changes nothing
        QCOMPARE(m_mic->starts, 1);
    }

    void utteranceEndsAfterSilence()
    {
        QVERIFY(!start());
        const quint64 first = m_recognizer->last;
        pushMic(kSpeech, 5);
        partial(QStringLiteral("  hello there \n"));
        pushMic(kQuiet, kBlocksToEndUtterance - 1);
        QVERIFY(m_segments.isEmpty());
        pushMic(kQuiet, 1);
        QCOMPARE(m_segments, (QList<Segment>{{"USER", "hello there"}}));
        QCOMPARE(m_service->userSegmentCount(), 1);
        QVERIFY(m_recognizer->last > first); // a new utterance runs
        pushMic(kQuiet, 30); // silence without words emits nothing more
        QCOMPARE(m_segments.size(), 1);
        QCOMPARE(m_recognizer->fed(m_recognizer->last), 30);
    }

    // A flush in mid-utterance: what was heard so far goes out first, and the
    // microphone audio of the room turn is recognised afterwards.
    void flushMidUtteranceKeepsOrderAndWords()
    {
        QVERIFY(!start());
        pushRoom(kSpeech, 20);
        pushMic(kSpeech, 3);
        partial(QStringLiteral("we should ship"));
        m_clock.advance(10000);
        QCOMPARE(m_segments, (QList<Segment>{{"USER", "we should ship"}}));
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::transitioningToRoom);
        pushMic(kSpeech, 5); // waits while the room turn runs
        m_clock.advance(500);
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::roomActive);
        const quint64 room = m_recognizer->last;
        QCOMPARE(m_recognizer->fed(room), 20);
        QVERIFY(m_recognizer->ended(room));
        emit m_recognizer->result(room, QStringLiteral("the room says hi"), true);
        QCOMPARE(m_segments, (QList<Segment>{{"USER", "we should ship"}, {"ROOM", "the room says hi"}}));
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::micActive);
        QCOMPARE(m_recognizer->fed(m_recognizer->last), 5);
        QCOMPARE(m_service->roomSegmentCount(), 1);
    }

    void lateResultOfALeftUtteranceIsDropped()
    {
        QVERIFY(!start());
        const quint64 first = m_recognizer->last;
        partial(QStringLiteral("old words"));
        pushMic(kQuiet, kBlocksToEndUtterance);
        emit m_recognizer->result(first, QStringLiteral("old words and more"), false);
        partial(QStringLiteral("new words"));
        stop();
        QCOMPARE(m_segments, (QList<Segment>{{"USER", "old words"}, {"USER", "new words"}}));
        QCOMPARE(m_service->userSegmentCount(), 2);
    }

    void failedStartLeavesNothingRunning_data()
    {
        QTest::addColumn<bool>("recognizerAvailable");
        QTest::addColumn<int>("micError"); // -1: none
        QTest::addColumn<QString>("text");
        QTest::newRow("no input device") << true << int(AudioInputError::noInputDevice)
                                         << "Microphone permission denied (no input device)";
        QTest::newRow("server refused") << true << int(AudioInputError::serverRefused)
                                        << "Microphone permission denied (server refused)";
        QTest::newRow("no model") << false << -1 << "Speech recognizer unavailable";
    }
    void failedStartLeavesNothingRunning()
    {
        QFETCH(bool, recognizerAvailable);
        QFETCH(int, micError);
        QFETCH(QString, text);
        m_recognizerAvailable = recognizerAvailable;
        if (micError >= 0)
            m_micError = AudioInputError(micError);
        const std::optional<CaptureError> error = start();
        QVERIFY(error);
        QCOMPARE(error->description(), text);
        QVERIFY(!m_service->isCapturing());
        QVERIFY(!m_mic);        // no stream
        QVERIFY(!m_recognizer); // no recogniser
        QCOMPARE(m_roomsMade, 0);
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::idle);

        m_recognizerAvailable = true;
        m_micError.reset();
        QVERIFY(!start());
        QVERIFY(m_service->isCapturing());
    }

    // The user stops while the start still waits for the microphone: the
    // start ends without capture and closes what it opened, and a start made
    // meanwhile keeps its own stream.
    void stopDuringStartCancelsIt_data()
    {
        QTest::addColumn<bool>("holdLookup");
        QTest::addColumn<bool>("restartMeanwhile");
        QTest::newRow("during the microphone lookup") << true << false;
        QTest::newRow("during the microphone start") << false << false;
        QTest::newRow("restarted before the microphone answers") << false << true;
    }
    void stopDuringStartCancelsIt()
    {
        QFETCH(bool, holdLookup);
        QFETCH(bool, restartMeanwhile);
        if (holdLookup)
            m_lookupGate = std::make_unique<FakeAudioInput>();
        m_holdMic = !holdLookup;
        QCoro::Task<std::optional<CaptureError>> starting = m_service->startCapture(QStringLiteral("en"));
        QVERIFY(m_service->isStarting());
        QPointer<FakeAudioInput> firstMic = m_mic;
        QCOMPARE(bool(firstMic), !holdLookup);
        stop();
        QVERIFY(!m_service->isStarting());
        QVERIFY(!m_service->isCapturing());

        if (restartMeanwhile) {
            m_holdMic = false;
            QVERIFY(!start());
            QVERIFY(m_service->isCapturing());
        }
        QPointer<FakeAudioInput> laterMic = restartMeanwhile ? m_mic : nullptr;
        if (holdLookup)
            m_lookupGate->releaseStart();
        else
            firstMic->releaseStart();
        QVERIFY(!QCoro::waitFor(std::move(starting)));
        QVERIFY(!firstMic || !firstMic->running); // the cancelled start's stream is closed

        if (restartMeanwhile) {
            QVERIFY(m_service->isCapturing());
            QVERIFY(laterMic && laterMic->running);
            QCOMPARE(m_roomsMade, 1);
            pushMic(kSpeech, 2);
            QCOMPARE(m_recognizer->fed(m_recognizer->last), 2);
            return;
        }
        QVERIFY(!m_service->isCapturing());
        QVERIFY(!m_service->roomCaptureActive());
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::idle);
        QCOMPARE(m_roomsMade, 0);
        // Capture starts as usual afterwards.
        m_holdMic = false;
        m_lookupGate.reset();
        QVERIFY(!start());
        QVERIFY(m_service->isCapturing());
        QVERIFY(m_mic && m_mic->running);
    }

    // The service ends while a start awaits a stream (the app quits while the
    // microphone starts or the system audio opens): the stream is stopped at
    // once, so it calls nothing of the freed service, and the start frees it
    // only once its open is done.
    void endingDuringAStartStopsItsStream_data()
    {
        QTest::addColumn<bool>("holdRoom");
        QTest::newRow("while the microphone starts") << false;
        QTest::newRow("while the system audio opens") << true;
    }
    void endingDuringAStartStopsItsStream()
    {
        QFETCH(bool, holdRoom);
        m_holdMic = !holdRoom;
        m_holdRoom = holdRoom;
        QCoro::Task<std::optional<CaptureError>> starting = m_service->startCapture(QStringLiteral("en"));
        QPointer<FakeAudioInput> held = holdRoom ? m_room : m_mic;
        QVERIFY(held && held->opening);
        m_service.reset();
        QVERIFY2(held, "a stream is freed while its open is under way");
        QVERIFY2(!held->hasHandlers(), "the opening stream still calls the freed service");
        held->releaseStart();
        QVERIFY(!QCoro::waitFor(std::move(starting)));
        QVERIFY(!held);
    }

    // A stop while the system audio opens ends the capture at once; the
    // opening stream is stopped, never freed under its open, and let go once
    // the open is done.
    void stopDuringTheSystemAudioOpen()
    {
        m_holdRoom = true;
        QCoro::Task<std::optional<CaptureError>> starting = m_service->startCapture(QStringLiteral("en"));
        QVERIFY(m_service->isCapturing()); // the microphone runs
        QPointer<FakeAudioInput> room = m_room;
        QVERIFY(room && room->opening);
        stop();
        QVERIFY(!m_service->isCapturing());
        QVERIFY(room);
        QVERIFY(!room->hasHandlers());
        room->releaseStart();
        QVERIFY(!QCoro::waitFor(std::move(starting)));
        QVERIFY(!room);
        QVERIFY(!m_service->roomCaptureActive());
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::idle);
    }

    // A start cancelled while its system audio opens and a new capture
    // meanwhile: each has its own stream, and the cancelled start closes only
    // its own, so the new capture keeps hearing the room.
    void aCancelledStartLeavesTheNextCapturesStream()
    {
        m_holdRoom = true;
        QCoro::Task<std::optional<CaptureError>> first = m_service->startCapture(QStringLiteral("en"));
        QPointer<FakeAudioInput> firstRoom = m_room;
        QVERIFY(firstRoom && firstRoom->opening);
        stop();
        m_holdRoom = false;
        QVERIFY(!start());
        QPointer<FakeAudioInput> secondRoom = m_room;
        QVERIFY(secondRoom && secondRoom != firstRoom);
        QVERIFY(m_service->roomCaptureActive());

        firstRoom->releaseStart();
        QVERIFY(!QCoro::waitFor(std::move(first)));
        QVERIFY(!firstRoom);
        QVERIFY(m_service->isCapturing());
        QVERIFY(m_service->roomCaptureActive());
        QVERIFY(secondRoom && secondRoom->running);
        pushRoom(kSpeech, 3);
        QCOMPARE(m_service->roomBuffer().bufferCount(), 3);
    }

    void roomStreamErrorKeepsTheMicrophone()
    {
        QVERIFY(!start());
        pushRoom(kSpeech, 5);
        m_room->fail(AudioInputError::streamFailed);
        QTRY_VERIFY(!m_service->roomCaptureActive());
        QVERIFY(m_room && !m_room->running);
        QVERIFY(m_service->isCapturing());
        const quint64 mic = m_recognizer->last;
        pushMic(kSpeech, 4);
        QCOMPARE(m_recognizer->fed(mic), 4);
        m_clock.advance(60000); // no flush timer any more: no room turn
        QCOMPARE(m_recognizer->last, mic);
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::micActive);
    }

    void microphoneAudioWaitingIsCappedAtAMinute()
    {
        QVERIFY(!start());
        pushRoom(kSpeech, 5);
        m_clock.advance(10000);
        const double blockDuration = levelBlock(kSpeech).duration();
        const int pushed = int(61.0 / blockDuration) + 1;
        pushMic(kSpeech, pushed);
        m_clock.advance(500);
        emit m_recognizer->result(m_recognizer->last, QString(), true);
        const int kept = int(60.0 / blockDuration);
        QCOMPARE(m_recognizer->fed(m_recognizer->last), kept);
    }

    void quietRoomNeverTakesATurn()
    {
        QVERIFY(!start());
        const quint64 mic = m_recognizer->last;
        for (int second = 0; second < 70; ++second) {
            pushRoom(0.002f, 12);
            m_clock.advance(1000);
        }
        QCOMPARE(m_recognizer->last, mic);
        QVERIFY(m_service->roomBuffer().bufferedDuration() <= 60.0);
    }

    void stopEmitsPendingTextAndDiscardsRoomAudio()
    {
        QVERIFY(!start());
        pushRoom(kSpeech, 10);
        partial(QStringLiteral("last words"));
        stop();
        QCOMPARE(m_segments, (QList<Segment>{{"USER", "last words"}}));
        QCOMPARE(m_service->userSegmentCount(), 1);
        QCOMPARE(m_service->roomSegmentCount(), 0);
        QVERIFY(!m_service->isCapturing());
        QVERIFY(!m_service->roomCaptureActive());
        QCOMPARE(m_service->roomBuffer().bufferCount(), 0);
        QVERIFY(!m_room); // closed and let go
        QVERIFY(!m_mic);
    }

    void stopDuringTheRoomTurnDelayStartsNoTurn()
    {
        QVERIFY(!start());
        pushRoom(kSpeech, 10);
        m_clock.advance(10000);
        const quint64 before = m_recognizer->last;
        stop();
        m_clock.advance(500);
        QCOMPARE(m_recognizer->last, before);
        QCOMPARE(m_service->recognitionPhase(), RecognitionPhase::idle);
    }

    void updateSettingsClampsLikeStartUp()
    {
        m_service->updateSettings(10.0, 0.001f, 2.0, false);
        const MeetingTuning tuning = m_service->tuning();
        QCOMPARE(tuning.silenceDuration, 5.0);
        QCOMPARE(tuning.silenceThreshold, 0.005f);
        QCOMPARE(tuning.roomFlushInterval, 5.0);
        QVERIFY(!tuning.forceBuiltInMic);
        QVERIFY(!start());
        QVERIFY(!m_mic->device); // the default input without the built-in choice
    }

    // The user switches to another thread, then stops: the segments went to
    // the asking thread, each as a turn of its own handed to the sessions,
    // and stopping forgets its callback.
    void linkSendsSegmentsToTheAskingThread()
    {
        QList<RoutineExecution*> sentTo;
        QList<ThreadTurn> sent;
        MeetingThreadLink link(*m_service, [] { return QStringLiteral("en"); }, [&](RoutineExecution* thread, ThreadTurn turn) {
            sentTo.append(thread);
            sent.append(turn);
            thread->appendMessage(turn.message);
        });
        RoutineExecution asking(std::nullopt, Agent{.id = "ops/a"});
        RoutineExecution other(std::nullopt, Agent{.id = "ops/b"});
        asking.setMeetingListenPending(true);
        QVERIFY(!QCoro::waitFor(link.startMeetingCapture(&other))); // asked for nothing: nothing starts
        QVERIFY(!m_service->isCapturing());
        QVERIFY(!QCoro::waitFor(link.startMeetingCapture(&asking)));
        QVERIFY(asking.isMeetingMode());
        QVERIFY(!asking.meetingListenPending());
        QCOMPARE(link.meetingThread(), &asking);
        partial(QStringLiteral("status is green"));
        pushMic(kQuiet, kBlocksToEndUtterance);
        QCOMPARE(asking.messages().size(), 1);
        QCOMPARE(asking.messages().first().textContent(), QString("[USER]: status is green"));
        QVERIFY(asking.messages().first().isAudioMessage);
        // The line goes the way of every message to an agent, naming itself.
        QCOMPARE(sentTo, QList<RoutineExecution*>{&asking});
        QCOMPARE(sent.first().sentText(false), QString("[USER]: status is green"));
        QCOMPARE(sent.first().message.id, asking.messages().first().id);
        QCOMPARE(other.messages().size(), 0);
        QCoro::waitFor(link.stopMeetingCapture());
        QVERIFY(!m_service->isCapturing());
        QVERIFY(!m_service->onSegment);
        QVERIFY(!link.meetingThread());
    }

    void closingTheMeetingThreadStopsCapture()
    {
        MeetingThreadLink link(*m_service, [] { return QStringLiteral("en"); });
        auto* thread = new RoutineExecution(std::nullopt, Agent{.id = "ops/a"});
        thread->setMeetingListenPending(true);
        QVERIFY(!QCoro::waitFor(link.startMeetingCapture(thread)));
        delete thread;
        QTRY_VERIFY(!m_service->isCapturing());
    }

    // The request stays, so its bar shows why and the user can try again.
    void failedLinkStartKeepsTheRequest()
    {
        m_recognizerAvailable = false;
        MeetingThreadLink link(*m_service, [] { return QStringLiteral("en"); });
        RoutineExecution thread(std::nullopt, Agent{.id = "ops/a"});
        thread.setMeetingListenPending(true);
        QCOMPARE(QCoro::waitFor(link.startMeetingCapture(&thread)).value_or(QString()), QString("Speech recognizer unavailable"));
        QVERIFY(!thread.isMeetingMode());
        QVERIFY(thread.meetingListenPending());
        QVERIFY(!link.meetingThread());
    }

    // At info and above the logs carry lengths, never the recognised words.
    void recognisedWordsOnlyAtDebug_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("info") << false;
        QTest::newRow("debug") << true;
    }
    void recognisedWordsOnlyAtDebug()
    {
        QFETCH(bool, debug);
        QLoggingCategory::setFilterRules(debug ? QStringLiteral("org.velmo.Velmo.*=true")
                                               : QStringLiteral("org.velmo.Velmo.*.debug=false\norg.velmo.Velmo.*.info=true"));
        g_logLines.clear();
        QtMessageHandler previous = qInstallMessageHandler(captureLog);
        QVERIFY(!start());
        partial(QStringLiteral("zanzibar budget"));
        pushRoom(kSpeech, 10);
        m_clock.advance(10500);
        emit m_recognizer->result(m_recognizer->last, QStringLiteral("quokka roadmap"), true);
        partial(QStringLiteral("xylophone"));
        stop();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(m_segments.size(), 3);
        const QString all = g_logLines.join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("segment (15 chars)")));
        for (const char* word : {"zanzibar", "quokka", "xylophone"})
            QCOMPARE(all.contains(QLatin1String(word)), debug);
    }
};

QTEST_GUILESS_MAIN(TestMeetingCapture)
#include "tst_meeting_capture.moc"
