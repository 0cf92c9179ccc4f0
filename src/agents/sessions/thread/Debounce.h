#pragma once
// A trailing debounce: every arm() pushes the action to `delay` after the
// latest call, so a burst fires once. With a maximum wait, a burst that goes on
// still fires at least once every `maxWait`, so a steady stream of updates
// cannot starve whoever listens.
// A held debounce never fires on its own: whoever holds it (a test) fires a
// pending action with flush(), or with fireIfDue() under its own clock, so
// nothing depends on how fast the machine is.
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmo {

class Debounce : public QObject {
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit Debounce(int delayMs, QObject* parent = nullptr);
    Debounce(int delayMs, int maxWaitMs, QObject* parent = nullptr);

    void arm();
    void cancel();
    bool isPending() const { return m_pending; }
    int delay() const { return m_delayMs; }
    void setDelay(int delayMs) { m_delayMs = delayMs; }
    // 0: no maximum wait, a burst fires only once it pauses.
    int maxWait() const { return m_maxWaitMs; }

    void hold();
    void setClock(Clock clock);
    // Fires a pending action now; false when none was pending.
    bool flush();
    // Fires a pending action whose time has come by the clock; false otherwise.
    bool fireIfDue();

signals:
    void fired();

private:
    qint64 dueAt() const;
    void startTimer();

    QTimer m_timer;
    Clock m_clock;
    int m_delayMs = 0;
    int m_maxWaitMs = 0;
    qint64 m_firstArmAt = 0;
    qint64 m_lastArmAt = 0;
    std::optional<qint64> m_firedAt;
    bool m_pending = false;
    bool m_held = false;
};

} // namespace velmo
