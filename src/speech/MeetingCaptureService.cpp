#include "speech/MeetingCaptureService.h"

#include "core/Log.h"

#include <QPointer>

namespace velmo {

namespace {
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString phaseName(RecognitionPhase phase)
{
    switch (phase) {
    case RecognitionPhase::micActive: return QStringLiteral("micActive");
    case RecognitionPhase::transitioningToRoom: return QStringLiteral("transitioningToRoom");
    case RecognitionPhase::roomActive: return QStringLiteral("roomActive");
    case RecognitionPhase::idle: return QStringLiteral("idle");
    }
    return {};
}

MeetingCaptureService::MeetingCaptureService(MeetingCaptureParts parts, MeetingTuning tuning, QObject* parent)
    : QObject(parent), m_parts(std::move(parts))
{
    if (!m_parts.clock)
        m_parts.clock = &EventLoopClock::shared();
    const MeetingTuning t = tuning.clamped();
    updateSettings(t.silenceDuration, t.silenceThreshold, t.roomFlushInterval, t.forceBuiltInMic);
}

// A start still under way keeps its coroutine and its streams; stopped here,
// they call nothing of this service again, and the start frees them once
// their open is done.
MeetingCaptureService::~MeetingCaptureService()
{
    stopHeldStreams();
    if (m_mic)
        m_mic->stop();
    if (m_systemAudio)
        m_systemAudio->stop();
}

QCoro::Task<std::optional<AudioInputError>> MeetingCaptureService::startHeld(AudioInput& stream,
    AudioInput::BlockHandler blocks, AudioInput::ErrorHandler errors)
{
    QPointer<MeetingCaptureService> self(this);
    m_heldByStarts.append(&stream);
    const std::optional<AudioInputError> error = co_await stream.start(std::move(blocks), std::move(errors));
    if (self)
        m_heldByStarts.removeOne(&stream);
    co_return error;
}

void MeetingCaptureService::stopHeldStreams()
{
    for (AudioInput* stream : std::exchange(m_heldByStarts, {}))
        stream->stop();
}

MeetingTuning MeetingCaptureService::tuning() const
{
    auto* self = const_cast<MeetingCaptureService*>(this);
    std::lock_guard lock(self->m_micLock);
    return {m_micState.silence.requiredDuration, m_micState.silence.threshold, m_roomFlushInterval, m_forceBuiltInMic};
}

QCoro::Task<std::optional<CaptureError>> MeetingCaptureService::startCapture(QString locale)
{
    logDebug(speech) << QStringLiteral("startCapture called, isCapturing=") + boolText(m_isCapturing);
    if (m_isCapturing || m_isStarting) {
        logWarning(speech) << QStringLiteral("capture: startCapture called while already capturing");
        co_return std::nullopt;
    }
    if (!m_recognizer && m_parts.makeRecognizer) {
        m_recognizer = m_parts.makeRecognizer(locale);
        if (m_recognizer) {
            connect(m_recognizer.get(), &SpeechRecognizer::result, this, &MeetingCaptureService::handleResult);
            connect(m_recognizer.get(), &SpeechRecognizer::failed, this, &MeetingCaptureService::handleFailure);
        }
    }
    const bool available = m_recognizer && m_recognizer->isAvailable();
    logDebug(speech) << QStringLiteral("Mic recognizer available: %1, locale: %2").arg(boolText(available), locale);
    if (!available) {
        m_recognizer.reset();
        co_return CaptureError{CaptureErrorKind::recognizerUnavailable, {}};
    }

    // Our own stream on the built-in source; the system default stays as it is.
    // A stop while the start awaits raises the token: the start then closes
    // what it opened and leaves capture idle.
    QPointer<MeetingCaptureService> self(this);
    m_isStarting = true;
    const quint64 token = ++m_captureToken;
    std::optional<QString> device;
    if (m_forceBuiltInMic && m_parts.findBuiltInMic) {
        device = co_await m_parts.findBuiltInMic();
        if (!self)
            co_return std::nullopt;
        if (token != m_captureToken) {
            logInfo(speech) << QStringLiteral("capture: start cancelled by a stop");
            co_return std::nullopt;
        }
        if (device)
            logInfo(speech) << QStringLiteral("audioRouter: recording from built-in mic ") + *device;
        else
            logWarning(speech) << QStringLiteral("audioRouter: no built-in mic found, will use default input");
    }
    {
        std::lock_guard lock(m_micLock);
        m_micState.generation = 0;
        m_micState.waiting.clear();
        m_micState.waitingDuration = 0.0;
        m_micState.droppedDuration = 0.0;
        m_micState.accumulatedText.clear();
        m_micState.silence.silenceAccumulator = 0.0;
    }
    // The microphone belongs to this start until it runs: a cancelled start
    // closes its own stream, never one a later start opened.
    std::unique_ptr<AudioInput> mic = m_parts.makeMic ? m_parts.makeMic(device) : nullptr;
    std::optional<AudioInputError> micError = AudioInputError::noInputDevice;
    // Handlers are named before the await: temporaries inside a co_await expression are not safe with GCC 12.
    AudioInput::BlockHandler micBlocks = [this](AudioBlock block) { handleMicBlock(std::move(block)); };
    AudioInput::ErrorHandler micErrors = [](AudioInputError error) {
        logError(speech) << QStringLiteral("capture: microphone stream error: ") + audioInputErrorText(error);
    };
    if (mic)
        micError = co_await startHeld(*mic, std::move(micBlocks), std::move(micErrors));
    if (!self)
        co_return std::nullopt;
    if (token != m_captureToken) {
        if (mic)
            mic->stop();
        logInfo(speech) << QStringLiteral("capture: start cancelled by a stop, microphone closed");
        co_return std::nullopt;
    }
    m_isStarting = false;
    m_mic = std::move(mic);
    if (micError) {
        if (m_mic)
            m_mic->stop();
        m_mic.reset();
        m_recognizer.reset();
        const CaptureErrorKind kind = *micError == AudioInputError::streamFailed ? CaptureErrorKind::invalidAudioFormat
                                                                                 : CaptureErrorKind::micPermissionDenied;
        co_return CaptureError{kind, audioInputErrorText(*micError)};
    }
    logInfo(speech) << QStringLiteral("capture: mic format: 16000.0Hz, 1ch");

    startMicRecognition();
    setPhase(RecognitionPhase::micActive);
    logInfo(speech) << QStringLiteral("Mic recognition started (phase=micActive)");
    m_isCapturing = true;
    m_userSegments = 0;
    m_roomSegments = 0;
    m_roomBuffer.clear();
    emit stateChanged();
    logInfo(speech) << QStringLiteral("Mic active, isCapturing=true");
    logDebug(speech) << QStringLiteral("Starting system audio capture...");

    // The room stream is this start's own until it runs: a stop while it opens
    // closes it, never the stream of a later start.
    std::unique_ptr<AudioInput> room = m_parts.makeSystemAudio ? m_parts.makeSystemAudio() : nullptr;
    std::optional<AudioInputError> roomError = AudioInputError::noInputDevice;
    AudioInput::BlockHandler roomBlocks = [this](AudioBlock block) { handleSystemAudioBlock(std::move(block)); };
    AudioInput::ErrorHandler roomErrors = [this, self](AudioInputError error) {
        QMetaObject::invokeMethod(this, [self, error] {
            if (self)
                self->handleSystemAudioError(error);
        }, Qt::QueuedConnection);
    };
    if (room)
        roomError = co_await startHeld(*room, std::move(roomBlocks), std::move(roomErrors));
    if (!self)
        co_return std::nullopt;
    if (token != m_captureToken) {
        if (room)
            room->stop(); // stopped while the room stream was opening
        co_return std::nullopt;
    }
    if (!roomError) {
        m_systemAudio = std::move(room);
        m_roomCaptureActive = true;
        emit stateChanged();
        logInfo(speech) << QStringLiteral("System audio capture active (interleaved recognition)");
        startFlushTimer();
        logInfo(speech) << QStringLiteral("capture: meeting capture started (mic + system audio)");
    } else {
        if (room)
            room->stop();
        m_roomCaptureActive = false;
        const QString text = audioInputErrorText(*roomError);
        logWarning(speech) << QStringLiteral("capture: system audio unavailable — the sound server's monitor could not be opened: ") + text;
        logWarning(speech) << QStringLiteral("System audio unavailable: ") + text;
        logDebug(speech) << QStringLiteral("Continuing with mic-only capture");
    }
    co_return std::nullopt;
}

void MeetingCaptureService::handleMicBlock(AudioBlock block)
{
    bool ended = false;
    {
        std::lock_guard lock(m_micLock);
        ended = m_micState.silence.process(block);
        if (m_micState.generation != 0) {
            m_recognizer->feed(m_micState.generation, block);
        } else {
            // A room turn runs: the audio waits, at most a minute of it.
            m_micState.waitingDuration += block.duration();
            m_micState.waiting.push_back(std::move(block));
            while (m_micState.waitingDuration > kMaxWaitingMicAudio && !m_micState.waiting.empty()) {
                const double dropped = m_micState.waiting.front().duration();
                m_micState.waitingDuration -= dropped;
                m_micState.droppedDuration += dropped;
                m_micState.waiting.pop_front();
            }
        }
    }
    if (ended) {
        QPointer<MeetingCaptureService> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->finalizeMicSegment();
        }, Qt::QueuedConnection);
    }
}

void MeetingCaptureService::handleResult(quint64 generation, const QString& text, bool isFinal)
{
    if (generation == 0)
        return;
    if (generation == m_roomGeneration) {
        const QString trimmed = text.trimmed();
        logDebug(speech) << QStringLiteral("capture: room result: isFinal=%1, text=%2").arg(boolText(isFinal), trimmed.left(80));
        if (!isFinal)
            return;
        if (!trimmed.isEmpty()) {
            emitSegment(QStringLiteral("ROOM"), trimmed);
            ++m_roomSegments;
            emit stateChanged();
        }
        finishRoomTurn();
        return;
    }
    std::lock_guard lock(m_micLock);
    // Results of an utterance already left behind change nothing.
    if (generation != m_micState.generation || text == m_micState.accumulatedText)
        return;
    m_micState.accumulatedText = text;
    logDebug(speech) << QStringLiteral("capture: mic partial: ") + text.right(60);
}

void MeetingCaptureService::handleFailure(quint64 generation, RecognitionError error)
{
    const bool benign = error != RecognitionError::failed;
    if (generation != 0 && generation == m_roomGeneration) {
        if (benign)
            logDebug(speech) << QStringLiteral("Room recognition finished (expected: %1)").arg(recognitionErrorText(error));
        else
            logError(speech) << QStringLiteral("Room recognition error: ") + recognitionErrorText(error);
        finishRoomTurn();
        return;
    }
    if (!benign)
        logError(speech) << QStringLiteral("Mic recognition error: ") + recognitionErrorText(error);
}

void MeetingCaptureService::finalizeMicSegment()
{
    QString text;
    {
        std::lock_guard lock(m_micLock);
        text = m_micState.accumulatedText.trimmed();
        if (text.isEmpty()) {
            m_micState.silence.silenceAccumulator = 0.0;
            return;
        }
    }
    logDebug(speech) << QStringLiteral("capture: finalizing mic segment: ") + text.left(60);
    emitSegment(QStringLiteral("USER"), text);
    ++m_userSegments;
    emit stateChanged();
    {
        std::lock_guard lock(m_micLock);
        m_micState.accumulatedText.clear();
        m_micState.silence.silenceAccumulator = 0.0;
    }
    if (m_phase != RecognitionPhase::micActive)
        return;
    pauseMicRecognition();
    const bool pending = m_roomBuffer.hasPendingSpeech();
    logDebug(speech) << QStringLiteral("Room check: hasPending=%1, buffers=%2, phase=%3")
                            .arg(boolText(pending))
                            .arg(m_roomBuffer.bufferCount())
                            .arg(phaseName(m_phase));
    if (pending)
        processRoomAudioBuffers(false);
    else
        startMicRecognition();
}

// Text heard so far becomes a USER segment before the microphone is paused,
// so a room turn never loses the words of an utterance it interrupts.
void MeetingCaptureService::emitPendingMicText()
{
    QString text;
    {
        std::lock_guard lock(m_micLock);
        text = m_micState.accumulatedText.trimmed();
        m_micState.accumulatedText.clear();
    }
    if (text.isEmpty())
        return;
    emitSegment(QStringLiteral("USER"), text);
    ++m_userSegments;
    emit stateChanged();
}

void MeetingCaptureService::pauseMicRecognition()
{
    std::lock_guard lock(m_micLock);
    if (m_micState.generation != 0 && m_recognizer)
        m_recognizer->cancel(m_micState.generation);
    m_micState.generation = 0;
}

void MeetingCaptureService::startMicRecognition()
{
    if (!m_recognizer) {
        logWarning(speech) << QStringLiteral("startMicRecognition: missing recognizer or request");
        return;
    }
    double dropped = 0.0;
    {
        std::lock_guard lock(m_micLock);
        m_micState.generation = m_recognizer->begin(true);
        for (const AudioBlock& block : m_micState.waiting)
            m_recognizer->feed(m_micState.generation, block);
        m_micState.waiting.clear();
        m_micState.waitingDuration = 0.0;
        dropped = m_micState.droppedDuration;
        m_micState.droppedDuration = 0.0;
    }
    if (dropped > 0.0)
        logWarning(speech) << QStringLiteral("capture: dropped %1s of mic audio that waited during a room turn").arg(dropped, 0, 'f', 1);
}

void MeetingCaptureService::handleSystemAudioBlock(AudioBlock block)
{
    const float level = SilenceDetector::rms(block);
    m_roomBuffer.append(std::move(block), level);
}

void MeetingCaptureService::handleSystemAudioError(AudioInputError error)
{
    if (!m_isCapturing || !m_roomCaptureActive)
        return;
    logWarning(speech) << QStringLiteral("capture: system audio stream ended (%1), continuing with the microphone")
                              .arg(audioInputErrorText(error));
    if (m_systemAudio)
        m_systemAudio->stop();
    m_roomCaptureActive = false;
    m_flushTimerActive = false;
    ++m_flushToken;
    emit stateChanged();
}

void MeetingCaptureService::startFlushTimer()
{
    m_flushTimerActive = true;
    const quint64 token = ++m_flushToken;
    QPointer<MeetingCaptureService> self(this);
    m_parts.clock->after(int(m_roomFlushInterval * 1000), this, [self, token] {
        if (!self || token != self->m_flushToken)
            return;
        self->startFlushTimer();
        self->flushTimerFired();
    });
}

void MeetingCaptureService::flushTimerFired()
{
    if (!m_isCapturing)
        return;
    if (m_phase != RecognitionPhase::micActive) {
        logDebug(speech) << QStringLiteral("Flush timer: phase=%1, skipping").arg(phaseName(m_phase));
        return;
    }
    const bool pending = m_roomBuffer.hasPendingSpeech();
    logDebug(speech) << QStringLiteral("Flush timer: hasPending=%1, buffers=%2, phase=%3")
                            .arg(boolText(pending))
                            .arg(m_roomBuffer.bufferCount())
                            .arg(phaseName(m_phase));
    if (!pending)
        return;
    logDebug(speech) << QStringLiteral("Flush timer → processing room audio");
    processRoomAudioBuffers(true);
}

void MeetingCaptureService::processRoomAudioBuffers(bool tearDownMic)
{
    if (!m_recognizer) {
        logWarning(speech) << QStringLiteral("processRoomAudioBuffers: no recognizer (phase=%1)").arg(phaseName(m_phase));
        setPhase(RecognitionPhase::micActive);
        startMicRecognition();
        return;
    }
    setPhase(RecognitionPhase::transitioningToRoom);
    if (!tearDownMic) {
        startRoomRecognition();
        return;
    }
    emitPendingMicText();
    pauseMicRecognition();
    logDebug(speech) << QStringLiteral("Mic torn down, waiting for recognizer to release... (phase=%1)").arg(phaseName(m_phase));
    QPointer<MeetingCaptureService> self(this);
    const quint64 token = m_captureToken;
    m_parts.clock->after(kRoomTurnDelayMs, this, [self, token] {
        if (!self)
            return;
        if (self->m_isCapturing && token == self->m_captureToken)
            self->startRoomRecognition();
        else if (!self->m_isCapturing)
            self->setPhase(RecognitionPhase::idle);
    });
}

void MeetingCaptureService::startRoomRecognition()
{
    std::vector<AudioBlock> blocks = m_roomBuffer.takeAll();
    if (blocks.empty()) {
        logWarning(speech) << QStringLiteral("startRoomRecognition: no buffers (phase=%1)").arg(phaseName(m_phase));
        setPhase(RecognitionPhase::micActive);
        startMicRecognition();
        return;
    }
    setPhase(RecognitionPhase::roomActive);
    double total = 0.0;
    for (const AudioBlock& block : blocks)
        total += block.duration();
    logDebug(speech) << QStringLiteral("Starting room recognition: %1 buffers (%2s of audio), phase=%3...")
                            .arg(blocks.size())
                            .arg(total, 0, 'f', 1)
                            .arg(phaseName(m_phase));
    m_roomGeneration = m_recognizer->begin(false);
    for (const AudioBlock& block : blocks)
        m_recognizer->feed(m_roomGeneration, block);
    m_recognizer->end(m_roomGeneration);
}

void MeetingCaptureService::finishRoomTurn()
{
    m_roomGeneration = 0;
    if (m_phase != RecognitionPhase::roomActive)
        return;
    setPhase(RecognitionPhase::micActive);
    logDebug(speech) << QStringLiteral("Room done → restarting mic recognition (phase=micActive)");
    startMicRecognition();
}

void MeetingCaptureService::emitSegment(const QString& label, const QString& text)
{
    // The words go to debug only; info carries the length.
    logInfo(speech) << QStringLiteral("capture: [%1] segment (%2 chars)").arg(label).arg(text.size());
    logDebug(speech) << QStringLiteral("capture: [%1] segment: %2").arg(label, text.left(80));
    if (onSegment)
        onSegment(label, text);
}

void MeetingCaptureService::setPhase(RecognitionPhase phase) { m_phase = phase; }

QCoro::Task<> MeetingCaptureService::stopCapture()
{
    if (m_isStarting) {
        // The start still awaits its microphone: its stream stops now and the
        // start frees it once it resumes.
        ++m_captureToken;
        m_isStarting = false;
        stopHeldStreams();
        logInfo(speech) << QStringLiteral("capture: meeting capture stopped while starting");
        co_return;
    }
    if (!m_isCapturing)
        co_return;
    ++m_captureToken;
    stopHeldStreams(); // a room stream still opening
    if (m_mic)
        m_mic->stop();
    pauseMicRecognition();
    emitPendingMicText();
    m_flushTimerActive = false;
    ++m_flushToken;
    setPhase(RecognitionPhase::idle);
    if (m_systemAudio)
        m_systemAudio->stop();
    m_systemAudio.reset();
    if (m_roomGeneration != 0 && m_recognizer)
        m_recognizer->cancel(m_roomGeneration);
    m_roomGeneration = 0;
    m_mic.reset();
    {
        std::lock_guard lock(m_micLock);
        m_micState = MicState{0, {}, 0.0, 0.0, {}, m_micState.silence};
        m_micState.silence.silenceAccumulator = 0.0;
    }
    m_roomBuffer.clear();
    m_roomCaptureActive = false;
    m_isCapturing = false;
    emit stateChanged();
    logInfo(speech) << QStringLiteral("capture: meeting capture stopped. Segments: USER=%1, ROOM=%2")
                           .arg(m_userSegments)
                           .arg(m_roomSegments);
    co_return;
}

void MeetingCaptureService::updateSettings(double silenceDuration, float silenceThreshold, double roomFlushInterval,
    bool forceBuiltInMic)
{
    const MeetingTuning t = MeetingTuning{silenceDuration, silenceThreshold, roomFlushInterval, forceBuiltInMic}.clamped();
    {
        std::lock_guard lock(m_micLock);
        m_micState.silence.requiredDuration = t.silenceDuration;
        m_micState.silence.threshold = t.silenceThreshold;
    }
    m_roomBuffer.setSilenceThreshold(t.silenceThreshold);
    m_forceBuiltInMic = t.forceBuiltInMic;
    if (t.roomFlushInterval != m_roomFlushInterval) {
        m_roomFlushInterval = t.roomFlushInterval;
        if (m_isCapturing && m_flushTimerActive)
            startFlushTimer();
    }
}

} // namespace velmo
