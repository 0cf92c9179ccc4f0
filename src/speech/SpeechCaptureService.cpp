#include "speech/SpeechCaptureService.h"

#include "core/Log.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace velmo {

namespace {
QString stateDescription(SpeechCaptureService::State state, const QString& message)
{
    switch (state) {
    case SpeechCaptureService::State::idle: return QStringLiteral("idle");
    case SpeechCaptureService::State::recording: return QStringLiteral("recording");
    case SpeechCaptureService::State::finishing: return QStringLiteral("finishing");
    case SpeechCaptureService::State::error: return QStringLiteral("error(\"%1\")").arg(message);
    }
    return {};
}
} // namespace

SpeechCaptureService::SpeechCaptureService(MicFactory makeMic, RecognizerFactory makeRecognizer, QObject* parent)
    : QObject(parent), m_makeMic(std::move(makeMic)), m_makeRecognizer(std::move(makeRecognizer))
{
}

SpeechCaptureService::~SpeechCaptureService()
{
    if (m_mic)
        m_mic->stop();
}

void SpeechCaptureService::setState(State state, const QString& message)
{
    m_state = state;
    m_errorMessage = message;
    emit stateChanged();
}

void SpeechCaptureService::setTexts(const QString& text)
{
    m_accumulatedText = text;
    if (m_volatileText != text) {
        m_volatileText = text;
        emit volatileTextChanged();
    }
}

QCoro::Task<> SpeechCaptureService::startCapture(QString locale)
{
    if (isActive() || m_isStarting) {
        logWarning(speech) << QStringLiteral("speechCapture: startCapture called while state is ")
                + stateDescription(m_state, m_errorMessage);
        co_return;
    }
    if (!m_recognizer && m_makeRecognizer) {
        m_recognizer = m_makeRecognizer(locale);
        if (m_recognizer) {
            connect(m_recognizer.get(), &SpeechRecognizer::result, this, &SpeechCaptureService::handleResult);
            connect(m_recognizer.get(), &SpeechRecognizer::failed, this, &SpeechCaptureService::handleFailure);
        }
    }
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        m_recognizer.reset();
        setState(State::error, QStringLiteral("Speech recognizer unavailable for ") + locale);
        logError(speech) << QStringLiteral("speechCapture: recognizer unavailable for locale ") + locale;
        co_return;
    }
    logInfo(speech) << QStringLiteral("speechCapture: recognizer locale: %1, onDevice: true").arg(m_recognizer->localeName());
    setTexts({});
    m_wasCancelled = false;
    m_waiting = false;
    m_generation = m_recognizer->begin(true);
    QPointer<SpeechCaptureService> self(this);
    m_isStarting = true;
    m_mic = m_makeMic ? m_makeMic() : nullptr;
    std::optional<AudioInputError> error = AudioInputError::noInputDevice;
    SpeechRecognizer* recognizer = m_recognizer.get();
    std::atomic<quint64>* generation = &m_generation;
    // Named before the await: temporaries inside a co_await expression are not safe with GCC 12.
    AudioInput::BlockHandler blocks = [recognizer, generation](AudioBlock block) { recognizer->feed(*generation, block); };
    AudioInput::ErrorHandler errors = [](AudioInputError e) {
        logError(speech) << QStringLiteral("speechCapture: microphone stream error: ") + audioInputErrorText(e);
    };
    if (m_mic)
        error = co_await m_mic->start(std::move(blocks), std::move(errors));
    if (!self)
        co_return;
    m_isStarting = false;
    if (error) {
        m_recognizer->cancel(m_generation);
        m_generation = 0;
        if (m_mic)
            m_mic->stop();
        m_mic.reset();
        const bool denied = *error != AudioInputError::streamFailed;
        const QString text = (denied ? QStringLiteral("Microphone permission denied") : QStringLiteral("Invalid audio input format"))
            + QStringLiteral(" (") + audioInputErrorText(*error) + QLatin1Char(')');
        logError(speech) << (denied ? QStringLiteral("speechCapture: Permission denied: ") : QStringLiteral("speechCapture: Audio engine setup failed: ")) + text;
        setState(State::error, text);
        co_return;
    }
    setState(State::recording);
    logInfo(speech) << QStringLiteral("speechCapture: capture started");
}

void SpeechCaptureService::handleResult(quint64 generation, const QString& text, bool isFinal)
{
    if (generation == 0 || generation != m_generation)
        return;
    logDebug(speech) << QStringLiteral("speechCapture: partial result: ") + text.left(80);
    setTexts(text);
    if (isFinal) {
        logInfo(speech) << QStringLiteral("speechCapture: final result received");
        endWait();
    }
}

void SpeechCaptureService::handleFailure(quint64 generation, RecognitionError error)
{
    if (generation == 0 || generation != m_generation || m_wasCancelled)
        return;
    if (error == RecognitionError::failed)
        logError(speech) << QStringLiteral("speechCapture: recognition error: ") + recognitionErrorText(error);
    endWait();
}

void SpeechCaptureService::endWait()
{
    m_waitOver = true;
    if (m_waiting) {
        m_waiting = false;
        emit waitEnded();
    }
}

QCoro::Task<QString> SpeechCaptureService::stopCapture()
{
    if (m_state != State::recording) {
        logWarning(speech) << QStringLiteral("speechCapture: stopCapture called while state is ")
                + stateDescription(m_state, m_errorMessage);
        co_return QString();
    }
    setState(State::finishing);
    if (m_mic)
        m_mic->stop();
    m_mic.reset();
    m_waitOver = false;
    m_recognizer->end(m_generation);
    QPointer<SpeechCaptureService> self(this);
    if (!m_waitOver) {
        m_waiting = true;
        co_await qCoro(this, &SpeechCaptureService::waitEnded, std::chrono::milliseconds(kFinalResultWaitMs));
        if (!self)
            co_return QString();
        m_waiting = false;
    }
    m_wasCancelled = true;
    const QString result = m_accumulatedText.trimmed();
    tearDown();
    logInfo(speech) << QStringLiteral("speechCapture: capture stopped, result (%1 chars)").arg(result.size());
    logDebug(speech) << QStringLiteral("speechCapture: result: ") + result.left(80);
    co_return result;
}

void SpeechCaptureService::tearDown()
{
    if (m_generation != 0 && m_recognizer)
        m_recognizer->cancel(m_generation);
    m_generation = 0;
    setTexts({});
    setState(State::idle);
}

void SpeechCaptureService::cancelCapture()
{
    if (!isActive())
        return;
    m_wasCancelled = true;
    if (m_mic)
        m_mic->stop();
    m_mic.reset();
    if (m_generation != 0 && m_recognizer)
        m_recognizer->cancel(m_generation);
    m_generation = 0;
    setTexts({});
    endWait();
    setState(State::idle);
    logInfo(speech) << QStringLiteral("speechCapture: capture cancelled");
}

} // namespace velmo
