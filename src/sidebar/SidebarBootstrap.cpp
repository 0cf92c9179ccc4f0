#include "sidebar/SidebarBootstrap.h"

namespace velmo {

bool SidebarBootstrap::viewAppeared(bool hasSessionManager)
{
    if (hasSessionManager || m_started || !m_start)
        return false;
    m_started = true;
    m_start();
    return true;
}

} // namespace velmo
