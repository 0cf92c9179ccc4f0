#pragma once
// A trailing debounce: every arm() pushes the action to `delay` after the
// latest call, so a burst fires once. A held debounce never fires on its own:
// whoever holds it (a test) fires a pending action with flush(), so nothing
// depends on how fast the machine is.
#include <QObject>
#include <QTimer>

namespace velmo {

class Debounce : public QObject {
    Q_OBJECT

public:
    explicit Debounce(int delayMs, QObject* parent = nullptr);

    void arm();
    void cancel();
    bool isPending() const { return m_pending; }
    int delay() const { return m_timer.interval(); }
    void setDelay(int delayMs) { m_timer.setInterval(delayMs); }

    void hold();
    // Fires a pending action now; false when none was pending.
    bool flush();

signals:
    void fired();

private:
    QTimer m_timer;
    bool m_pending = false;
    bool m_held = false;
};

} // namespace velmo
