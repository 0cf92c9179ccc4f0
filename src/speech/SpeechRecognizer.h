#pragma once
// One speech recogniser: utterances are begun, fed, ended or cancelled, each
// under a generation number; results and errors carry that number, so a
// caller drops whatever belongs to an utterance it has already left.
// begin/end/cancel run on the main thread, feed on any thread; results and
// errors may be emitted from the recogniser's own thread.
#include "platform/audio/AudioBlock.h"

#include <QObject>
#include <QString>

namespace velmo {

enum class RecognitionError { cancelled, noSpeech, failed };

QString recognitionErrorText(RecognitionError error);

class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    // The model's locale identifier, for example "en-US".
    virtual QString localeName() const = 0;
    // Starts an utterance (cancelling one that runs) and returns its generation.
    virtual quint64 begin(bool partialResults) = 0;
    virtual void feed(quint64 generation, const AudioBlock& block) = 0;
    // No more audio: a final result follows (empty text when nothing was heard).
    virtual void end(quint64 generation) = 0;
    virtual void cancel(quint64 generation) = 0;

signals:
    void result(quint64 generation, const QString& text, bool isFinal);
    void failed(quint64 generation, velmo::RecognitionError error);
};

} // namespace velmo
