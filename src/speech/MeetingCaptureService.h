#pragma once
// Meeting capture: the microphone is recognised continuously and each
// utterance, ended by a stretch of silence, becomes a USER segment; system
// audio is only recorded, and when it holds speech the microphone is paused
// and all of it is recognised as one ROOM segment, then the microphone goes
// on with the audio it kept meanwhile. One recogniser serves both turns.
// Observable state lives on the main thread; audio arrives on the sources'
// threads and only touches the microphone state under its lock and the room
// buffer.
#include "platform/audio/AudioInput.h"
#include "speech/CaptureClock.h"
#include "speech/CaptureError.h"
#include "speech/MeetingTuning.h"
#include "speech/RoomAudioBuffer.h"
#include "speech/SilenceDetector.h"
#include "speech/SpeechRecognizer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace velmo {

enum class RecognitionPhase { micActive, transitioningToRoom, roomActive, idle };
QString phaseName(RecognitionPhase phase);

struct MeetingCaptureParts {
    // The microphone; a PulseAudio source name, or none for the default input.
    std::function<std::unique_ptr<AudioInput>(std::optional<QString> device)> makeMic;
    // What the computer plays; each start opens its own stream.
    std::function<std::unique_ptr<AudioInput>()> makeSystemAudio;
    std::function<std::unique_ptr<SpeechRecognizer>(QString locale)> makeRecognizer;
    // The built-in microphone's source name, when there is one; asked without
    // waiting on the GUI thread.
    std::function<QCoro::Task<std::optional<QString>>()> findBuiltInMic;
    CaptureClock* clock = nullptr;
};

class MeetingCaptureService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the environment")
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY stateChanged)
    Q_PROPERTY(int userSegmentCount READ userSegmentCount NOTIFY stateChanged)
    Q_PROPERTY(int roomSegmentCount READ roomSegmentCount NOTIFY stateChanged)
    Q_PROPERTY(bool roomCaptureActive READ roomCaptureActive NOTIFY stateChanged)

public:
    // Mic audio kept while a room turn runs.
    static constexpr double kMaxWaitingMicAudio = 60.0;
    static constexpr int kRoomTurnDelayMs = 500;

    MeetingCaptureService(MeetingCaptureParts parts, MeetingTuning tuning, QObject* parent = nullptr);
    ~MeetingCaptureService() override;

    // None once the capture runs (with or without room audio), else why not;
    // a failed start leaves nothing running. A stop while the start awaits the
    // microphone or the system audio cancels it: none, and no stream of that
    // start stays open. A start owns the streams it opens until they run or it
    // is cancelled; the service's end stops whatever a start still holds.
    QCoro::Task<std::optional<CaptureError>> startCapture(QString locale);
    QCoro::Task<> stopCapture();
    bool isStarting() const { return m_isStarting; }
    // Clamped to the same ranges as the stored values.
    void updateSettings(double silenceDuration, float silenceThreshold, double roomFlushInterval, bool forceBuiltInMic);

    std::function<void(const QString& label, const QString& text)> onSegment;

    bool isCapturing() const { return m_isCapturing; }
    int userSegmentCount() const { return m_userSegments; }
    int roomSegmentCount() const { return m_roomSegments; }
    bool roomCaptureActive() const { return m_roomCaptureActive; }
    RecognitionPhase recognitionPhase() const { return m_phase; }
    MeetingTuning tuning() const;
    const RoomAudioBuffer& roomBuffer() const { return m_roomBuffer; }
    // The flush tick, as the timer runs it.
    void flushTimerFired();

signals:
    void stateChanged();

private:
    struct MicState {
        quint64 generation = 0; // the utterance fed, 0 while mic audio waits
        std::deque<AudioBlock> waiting;
        double waitingDuration = 0.0;
        double droppedDuration = 0.0;
        QString accumulatedText;
        SilenceDetector silence;
    };

    void handleMicBlock(AudioBlock block);
    void handleSystemAudioBlock(AudioBlock block);
    void handleSystemAudioError(AudioInputError error);
    void handleResult(quint64 generation, const QString& text, bool isFinal);
    void handleFailure(quint64 generation, RecognitionError error);
    void finalizeMicSegment();
    void emitPendingMicText();
    void startMicRecognition();
    void pauseMicRecognition();
    void startFlushTimer();
    void processRoomAudioBuffers(bool tearDownMic);
    void startRoomRecognition();
    void finishRoomTurn();
    void emitSegment(const QString& label, const QString& text);
    void setPhase(RecognitionPhase phase);
    // Starts a stream the calling start holds until its open is done.
    QCoro::Task<std::optional<AudioInputError>> startHeld(AudioInput& stream, AudioInput::BlockHandler blocks,
                                                          AudioInput::ErrorHandler errors);
    void stopHeldStreams();

    MeetingCaptureParts m_parts;
    std::unique_ptr<AudioInput> m_mic;
    std::unique_ptr<AudioInput> m_systemAudio;
    // Streams a start opened and awaits: stopped when the start is cancelled
    // or the service ends, freed only by the start once their open is done.
    QList<AudioInput*> m_heldByStarts;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::mutex m_micLock;
    MicState m_micState;
    RoomAudioBuffer m_roomBuffer;
    quint64 m_roomGeneration = 0;
    quint64 m_captureToken = 0; // raised by every start and stop: older delayed work does nothing
    quint64 m_flushToken = 0;
    bool m_flushTimerActive = false;
    double m_roomFlushInterval = 10.0;
    bool m_forceBuiltInMic = true;
    bool m_isStarting = false;
    bool m_isCapturing = false;
    bool m_roomCaptureActive = false;
    int m_userSegments = 0;
    int m_roomSegments = 0;
    RecognitionPhase m_phase = RecognitionPhase::idle;
};

} // namespace velmo
