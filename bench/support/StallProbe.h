#pragma once

// The GUI thread's longest wait between two turns of its event loop, from the
// probe's start: a timer ticks every millisecond and the probe keeps the
// widest gap between ticks, the gap still open included.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class StallProbe {
public:
    StallProbe()
    {
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_tick.start();
    }

    double longestMs() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    QTimer m_tick;
};
