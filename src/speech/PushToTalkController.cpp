#include "speech/PushToTalkController.h"

#include "core/Log.h"
#include "core/NotificationHub.h"

#include <qcoro/qcorosignal.h>

namespace velmo {

PushToTalkController::PushToTalkController(SpeechCaptureService& service, std::function<bool()> hasActiveThread,
    std::function<QString()> locale, QObject* parent)
    : QObject(parent), m_service(&service), m_hasActiveThread(std::move(hasActiveThread)), m_locale(std::move(locale))
{
}

void PushToTalkController::holdStarted()
{
    logDebug(app) << QStringLiteral("delegate: push-to-talk hold started");
    if (!m_hasActiveThread || !m_hasActiveThread()) {
        logDebug(app) << QStringLiteral("delegate: no active thread — skipping speech capture");
        return;
    }
    if (m_startPending)
        return;
    m_startPending = true;
    QCoro::connect(runStart(), this, [] {});
}

QCoro::Task<> PushToTalkController::runStart()
{
    QPointer<PushToTalkController> self(this);
    const QString locale = m_locale ? m_locale() : QStringLiteral("en");
    if (m_service)
        co_await m_service->startCapture(locale);
    if (!self)
        co_return;
    m_startPending = false;
    emit startSettled();
}

void PushToTalkController::holdEnded() { QCoro::connect(runEnd(), this, [] {}); }

QCoro::Task<> PushToTalkController::runEnd()
{
    QPointer<PushToTalkController> self(this);
    if (m_startPending) {
        co_await qCoro(this, &PushToTalkController::startSettled);
        if (!self)
            co_return;
    }
    if (!m_service)
        co_return;
    if (m_service->state() != SpeechCaptureService::State::recording) {
        m_service->cancelCapture();
        co_return;
    }
    const QString text = co_await m_service->stopCapture();
    if (!self)
        co_return;
    if (text.trimmed().isEmpty()) {
        logDebug(app) << QStringLiteral("delegate: push-to-talk: empty transcription, discarded");
        co_return;
    }
    NotificationHub::shared().post(QStringLiteral("pushToTalkTranscriptionReady"), text);
    emit transcriptionReady(text);
    logInfo(app) << QStringLiteral("delegate: push-to-talk transcription ready (%1 chars)").arg(text.size());
    logDebug(app) << QStringLiteral("delegate: push-to-talk transcription ready: ") + text.left(60);
}

} // namespace velmo
