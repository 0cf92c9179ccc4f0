#pragma once
// A refresh timer that moves only when the test advances it.
#include "memory/ui/MemoryRefreshTimer.h"

namespace velmo::test {

class ManualRefreshTimer : public MemoryRefreshTimer {
public:
    void restart(int milliseconds) override
    {
        m_dueAt = m_now + milliseconds;
        m_pending = true;
    }
    bool isPending() const override { return m_pending; }

    void advance(int milliseconds)
    {
        m_now += milliseconds;
        if (m_pending && m_now >= m_dueAt) {
            m_pending = false;
            emit fired();
        }
    }

private:
    qint64 m_now = 0;
    qint64 m_dueAt = 0;
    bool m_pending = false;
};

} // namespace velmo::test
