#include "agents/sessions/thread/Debounce.h"

#include <QElapsedTimer>

#include <algorithm>

namespace velmo {

namespace {

qint64 steadyNowMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

Debounce::Debounce(int delayMs, QObject* parent)
    : Debounce(delayMs, 0, parent)
{
}

Debounce::Debounce(int delayMs, int maxWaitMs, QObject* parent)
    : QObject(parent)
    , m_clock(steadyNowMs)
    , m_delayMs(delayMs)
    , m_maxWaitMs(maxWaitMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!fireIfDue() && m_pending)
            startTimer(); // the clock has not reached the due time yet
    });
}

void Debounce::arm()
{
    const qint64 now = m_clock();
    if (!m_pending)
        m_firstArmAt = now;
    m_lastArmAt = now;
    m_pending = true;
    if (!m_held)
        startTimer(); // restarting replaces the pending shot
}

qint64 Debounce::dueAt() const
{
    const qint64 trailing = m_lastArmAt + m_delayMs;
    if (m_maxWaitMs <= 0)
        return trailing;
    // A burst that began within a maximum wait of the last shot continues it:
    // the next shot is a maximum wait after that one, not after the burst's start.
    const bool continues = m_firedAt && m_firstArmAt - *m_firedAt < m_maxWaitMs;
    const qint64 since = continues ? *m_firedAt : m_firstArmAt;
    return std::min(trailing, since + m_maxWaitMs);
}

void Debounce::startTimer()
{
    m_timer.start(int(std::max<qint64>(0, dueAt() - m_clock())));
}

void Debounce::cancel()
{
    m_pending = false;
    m_timer.stop();
}

void Debounce::hold()
{
    m_held = true;
    m_timer.stop();
}

void Debounce::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

bool Debounce::flush()
{
    if (!m_pending)
        return false;
    cancel();
    m_firedAt = m_clock();
    emit fired();
    return true;
}

bool Debounce::fireIfDue()
{
    return m_pending && m_clock() >= dueAt() && flush();
}

} // namespace velmo
