#include "agents/sessions/thread/Debounce.h"

namespace velmo {

Debounce::Debounce(int delayMs, QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &Debounce::flush);
}

void Debounce::arm()
{
    m_pending = true;
    if (!m_held)
        m_timer.start(); // restarting replaces the pending shot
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

bool Debounce::flush()
{
    if (!m_pending)
        return false;
    cancel();
    emit fired();
    return true;
}

} // namespace velmo
