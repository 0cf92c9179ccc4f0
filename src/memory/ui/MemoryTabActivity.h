#pragma once
// Whether a tab is shown: a hidden tab skips its store reads and remembers
// that it is stale, then reads once when it is shown again.
namespace velmo {

class MemoryTabActivity {
public:
    // True when the caller should read now; otherwise marks the tab stale.
    bool shouldRead()
    {
        m_stale = !m_active;
        return m_active;
    }
    // True when the tab became shown while stale.
    bool setActive(bool active)
    {
        m_active = active;
        return active && m_stale;
    }

private:
    bool m_active = true;
    bool m_stale = false;
};

} // namespace velmo
