#include "memory/ui/MemoryRefreshTimer.h"

namespace velmo {

SteadyRefreshTimer::SteadyRefreshTimer(QObject* parent) : MemoryRefreshTimer(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MemoryRefreshTimer::fired);
}

void SteadyRefreshTimer::restart(int milliseconds)
{
    m_timer.start(milliseconds);
}

} // namespace velmo
