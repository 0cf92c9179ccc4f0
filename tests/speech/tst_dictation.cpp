// Push-to-talk dictation with a fake recogniser and microphone: the states,
// the final-result wait, cancel, a start from the error state, and the keys'
// press and release, also when the release beats the start.
#include "SpeechFakes.h"
#include "core/NotificationHub.h"
#include "speech/PushToTalkController.h"
#include "speech/SpeechCaptureService.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace velmo;
using namespace velmo::test;
using State = SpeechCaptureService::State;

class TestDictation : public QObject {
    Q_OBJECT

    QPointer<FakeAudioInput> m_mic;
    QPointer<FakeRecognizer> m_recognizer;
    std::optional<AudioInputError> m_micError;
    bool m_holdStart = false;
    std::unique_ptr<SpeechCaptureService> m_service;

    void record()
    {
        QCoro::waitFor(m_service->startCapture(QStringLiteral("en")));
        QCOMPARE(m_service->state(), State::recording);
    }
    // The final result arrives a moment after the stop asks for it.
    void finalLater(const QString& text)
    {
        QTimer::singleShot(10, this, [this, text] { emit m_recognizer->result(m_recognizer->last, text, true); });
    }

private slots:
    void init()
    {
        m_micError.reset();
        m_holdStart = false;
        m_service = std::make_unique<SpeechCaptureService>(
            [this] {
                auto mic = std::make_unique<FakeAudioInput>();
                mic->startError = m_micError;
                mic->holdStart = m_holdStart;
                m_mic = mic.get();
                return std::unique_ptr<AudioInput>(std::move(mic));
            },
            [this](QString) {
                auto recognizer = std::make_unique<FakeRecognizer>();
                m_recognizer = recognizer.get();
                return std::unique_ptr<SpeechRecognizer>(std::move(recognizer));
            });
    }
    void cleanup() { m_service.reset(); }

    void stopReturnsTheFinalText()
    {
        record();
        m_mic->push(levelBlock(0.2f, 341));
        QCOMPARE(m_recognizer->fed(m_recognizer->last), 1);
        emit m_recognizer->result(m_recognizer->last, QStringLiteral("go forward"), false);
        QCOMPARE(m_service->volatileText(), QString("go forward"));
        finalLater(QStringLiteral(" go forward ten meters \n"));
        QCOMPARE(QCoro::waitFor(m_service->stopCapture()), QString("go forward ten meters"));
        QCOMPARE(m_service->state(), State::idle);
        QVERIFY(!m_mic);
        QVERIFY(m_service->volatileText().isEmpty());
    }

    void stopWithoutFinalReturnsTheLastPartialAfterTheWait()
    {
        record();
        emit m_recognizer->result(m_recognizer->last, QStringLiteral("half a thought"), false);
        QCOMPARE(QCoro::waitFor(m_service->stopCapture()), QString("half a thought"));
    }

    void stopOutsideRecordingReturnsNothing()
    {
        QCOMPARE(QCoro::waitFor(m_service->stopCapture()), QString());
        m_service->cancelCapture(); // idle: nothing happens
        QCOMPARE(m_service->state(), State::idle);
    }

    void cancelDiscardsTheText()
    {
        record();
        emit m_recognizer->result(m_recognizer->last, QStringLiteral("never mind"), false);
        m_service->cancelCapture();
        QCOMPARE(m_service->state(), State::idle);
        QVERIFY(m_service->volatileText().isEmpty());
        QVERIFY(!m_mic);
    }

    void startFromErrorRecordsAgain()
    {
        m_micError = AudioInputError::noInputDevice;
        QCoro::waitFor(m_service->startCapture(QStringLiteral("en")));
        QCOMPARE(m_service->state(), State::error);
        QCOMPARE(m_service->errorMessage(), QString("Microphone permission denied (no input device)"));
        QVERIFY(!m_mic);
        m_micError.reset();
        record();
    }

    void releaseBeforeTheStartCompletesLeavesTheMicClosed()
    {
        m_holdStart = true;
        PushToTalkController keys(*m_service, [] { return true; }, [] { return QStringLiteral("en"); });
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::pushToTalkTranscriptionReady);
        keys.holdStarted();
        QTRY_VERIFY(m_mic);
        QVERIFY(keys.isStartPending());
        keys.holdEnded();
        QTest::qWait(20);
        QVERIFY(m_mic); // the release waits for the start
        m_mic->releaseStart();
        QTRY_VERIFY(!m_mic);
        QTRY_COMPARE(m_service->state(), State::idle);
        QCOMPARE(posted.size(), 0);
    }

    void pressAndReleasePostTheText()
    {
        PushToTalkController keys(*m_service, [] { return true; }, [] { return QStringLiteral("en"); });
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::pushToTalkTranscriptionReady);
        keys.holdStarted();
        QTRY_COMPARE(m_service->state(), State::recording);
        finalLater(QStringLiteral("hello world"));
        keys.holdEnded();
        QTRY_COMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), QString("hello world"));
    }

    void noActiveThreadRecordsNothing()
    {
        PushToTalkController keys(*m_service, [] { return false; }, [] { return QStringLiteral("en"); });
        keys.holdStarted();
        keys.holdEnded();
        QTest::qWait(10);
        QVERIFY(!m_mic);
        QCOMPARE(m_service->state(), State::idle);
    }
};

QTEST_GUILESS_MAIN(TestDictation)
#include "tst_dictation.moc"
