#include "calendar/ui/CalendarPanelHost.h"

namespace velmo {

CalendarPanelHost::CalendarPanelHost(Setup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup))
{
}

CalendarPanelHost::~CalendarPanelHost() = default;

void CalendarPanelHost::renew()
{
    auto fresh = std::make_unique<CalendarViewModel>();
    if (m_setup)
        m_setup(*fresh);
    // The views let go of the old one before it is deleted.
    std::unique_ptr<CalendarViewModel> old = std::exchange(m_viewModel, std::move(fresh));
    emit viewModelChanged();
    if (old)
        old.release()->deleteLater();
}

} // namespace velmo
