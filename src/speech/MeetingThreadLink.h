#pragma once
// Meeting capture bound to the agent thread that asked for it: each segment
// goes into that thread as a "[USER]: …" or "[ROOM]: …" turn, whichever
// thread is active. The link remembers the thread; stopping forgets it and
// its segment callback, and the thread going away stops the capture.
#include "agents/sessions/thread/RoutineExecution.h"
#include "agents/sessions/thread/ThreadTurn.h"
#include "speech/MeetingCaptureService.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class RoutineExecution;

class MeetingThreadLink : public QObject {
    Q_OBJECT
public:
    // `sendTurn` stores each transcript line in its thread and sends it to
    // the thread's agent, as every message to an agent goes; without it a
    // line only shows in the thread.
    using TurnPort = std::function<void(RoutineExecution*, ThreadTurn)>;
    MeetingThreadLink(MeetingCaptureService& service, std::function<QString()> locale, TurnPort sendTurn = {},
        QObject* parent = nullptr);

    // None once capture runs for the thread (or it asked for nothing), else the error's text.
    QCoro::Task<std::optional<QString>> startMeetingCapture(RoutineExecution* thread);
    QCoro::Task<> stopMeetingCapture();
    RoutineExecution* meetingThread() const { return m_thread; }
    MeetingCaptureService& service() { return *m_service; }

private:
    void deliver(QPointer<RoutineExecution> thread, const QString& label, const QString& text);

    QPointer<MeetingCaptureService> m_service;
    std::function<QString()> m_locale;
    TurnPort m_sendTurn;
    QPointer<RoutineExecution> m_thread;
    QMetaObject::Connection m_threadGone;
};

} // namespace velmo
