#include "chat/BootWait.h"

#include <qcoro/qcorosignal.h>

namespace velmo {

namespace {

// One signal that stands for either of two events, so one await sees both.
class Latch : public QObject {
    Q_OBJECT
public:
    void release() { emit released(); }
signals:
    void released();
};

} // namespace

QCoro::Task<bool> bootingChangedOrGone(QPointer<RoutineExecution> thread)
{
    if (!thread)
        co_return false;
    Latch latch;
    QObject::connect(thread, &RoutineExecution::isBootingChanged, &latch, &Latch::release);
    QObject::connect(thread, &QObject::destroyed, &latch, &Latch::release);
    co_await qCoro(&latch, &Latch::released);
    co_return !thread.isNull();
}

} // namespace velmo

#include "BootWait.moc"
