#include "agents/sessions/thread/BootWait.h"

#include <qcoro/qcorosignal.h>

namespace velmo {

namespace {

// One signal that stands for either of two events, so one await sees both.
// Made for each wait, so a second queued emission goes with it.
class Latch : public QObject {
    Q_OBJECT
public:
    void release() { emit released(); }
signals:
    void released();
};

} // namespace

QCoro::Task<bool> bootEnded(QPointer<RoutineExecution> thread)
{
    while (thread && thread->isBooting()) {
        Latch latch;
        QObject::connect(thread, &RoutineExecution::isBootingChanged, &latch, &Latch::release);
        QObject::connect(thread, &QObject::destroyed, &latch, &Latch::release);
        co_await qCoro(&latch, &Latch::released);
    }
    co_return !thread.isNull();
}

QCoro::Task<std::shared_ptr<AIServiceProtocol>> serviceOnceBooted(QPointer<RoutineExecution> thread)
{
    const bool stands = co_await bootEnded(thread);
    co_return stands ? thread->aiService() : nullptr;
}

} // namespace velmo

#include "BootWait.moc"
