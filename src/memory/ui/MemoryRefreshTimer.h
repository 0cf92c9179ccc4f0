#pragma once
// The trailing timer behind the inspector's refresh debounce. Restarting it
// cancels the pending wait; tests drive a manual one instead of the clock.
#include <QObject>
#include <QTimer>

namespace velmo {

class MemoryRefreshTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void restart(int milliseconds) = 0;
    virtual bool isPending() const = 0;

signals:
    void fired();
};

// The real one: a single-shot timer on the monotonic clock.
class SteadyRefreshTimer : public MemoryRefreshTimer {
    Q_OBJECT
public:
    explicit SteadyRefreshTimer(QObject* parent = nullptr);
    void restart(int milliseconds) override;
    bool isPending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace velmo
