#pragma once
// Push-to-talk dictation: records the microphone into the recogniser while
// the hotkey is held; stopping waits at most 2 s for the final text. Every
// failure ends in the error state with its text; a start from there records
// again as from idle. Main thread only; audio arrives on the microphone's thread.
#include "platform/audio/AudioInput.h"
#include "speech/SpeechRecognizer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

namespace velmo {

class SpeechCaptureService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the environment")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY stateChanged)
    Q_PROPERTY(QString volatileText READ volatileText NOTIFY volatileTextChanged)

public:
    enum class State { idle, recording, finishing, error };
    Q_ENUM(State)
    static constexpr int kFinalResultWaitMs = 2000;

    using MicFactory = std::function<std::unique_ptr<AudioInput>()>;
    using RecognizerFactory = std::function<std::unique_ptr<SpeechRecognizer>(QString locale)>;
    SpeechCaptureService(MicFactory makeMic, RecognizerFactory makeRecognizer, QObject* parent = nullptr);
    ~SpeechCaptureService() override;

    QCoro::Task<> startCapture(QString locale);
    QCoro::Task<QString> stopCapture();
    void cancelCapture();

    State state() const { return m_state; }
    const QString& errorMessage() const { return m_errorMessage; }
    // Recording or finishing: the chat shows the indicator.
    bool isActive() const { return m_state == State::recording || m_state == State::finishing; }
    const QString& volatileText() const { return m_volatileText; }
    // Whether the microphone stream is open now.
    bool isMicOpen() const { return m_mic != nullptr; }

signals:
    void stateChanged();
    void volatileTextChanged();
    void waitEnded();

private:
    void setState(State state, const QString& message = {});
    void setTexts(const QString& text);
    void handleResult(quint64 generation, const QString& text, bool isFinal);
    void handleFailure(quint64 generation, RecognitionError error);
    void endWait();
    void tearDown();

    MicFactory m_makeMic;
    RecognizerFactory m_makeRecognizer;
    std::unique_ptr<AudioInput> m_mic;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::atomic<quint64> m_generation{0};
    State m_state = State::idle;
    QString m_errorMessage;
    QString m_volatileText;
    QString m_accumulatedText;
    bool m_waiting = false;
    bool m_waitOver = false;
    bool m_wasCancelled = false;
    bool m_isStarting = false;
};

} // namespace velmo
