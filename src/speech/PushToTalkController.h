#pragma once
// What the push-to-talk keys do: a press starts dictation while a chat thread
// is active; a release stops it and posts a non-empty text, or cancels. A
// release that comes while the start is still opening the microphone waits
// for that start and then stops it, so the microphone never stays on.
#include "speech/SpeechCaptureService.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class PushToTalkController : public QObject {
    Q_OBJECT
public:
    PushToTalkController(SpeechCaptureService& service, std::function<bool()> hasActiveThread,
        std::function<QString()> locale, QObject* parent = nullptr);

    void holdStarted();
    void holdEnded();
    bool isStartPending() const { return m_startPending; }

signals:
    void startSettled();
    // The text posted as pushToTalkTranscriptionReady.
    void transcriptionReady(const QString& text);

private:
    QCoro::Task<> runStart();
    QCoro::Task<> runEnd();

    QPointer<SpeechCaptureService> m_service;
    std::function<bool()> m_hasActiveThread;
    std::function<QString()> m_locale;
    bool m_startPending = false;
};

} // namespace velmo
